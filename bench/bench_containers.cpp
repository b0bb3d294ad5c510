// ZRK_HASH against std::unordered_map and absl::flat_hash_map (when installed) in the same
// run: 1M u32 keys and 100k string keys. Each repeat builds every table from empty, then
// finds every key in shuffled order (hit), finds as many absent keys (miss) and erases every
// key in shuffled order. Times are the thread's CPU time; bytes per entry are the heap bytes the
// full table holds. The summary gives medians over the repeats and the ratios, the insert figure of
// a table made at its final size (the share of the fixed growth rule's re-bucketing), and its
// closing line the targets met.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#ifdef VYR_BENCH_HAVE_ABSL
#include "absl/container/flat_hash_map.h"
#endif
#include "vyr_bench_support.h"
#include "zrk_hash.h"

namespace {

enum OP { INSERT, HIT, MISS, ERASE, OPS };
const char* const k_op_names[OPS] = {"insert", "hit", "miss", "erase"};

struct RESULT {
  double ns[OPS];
  double bytes_per_entry;
};

// Heap bytes in use, mapped blocks included (large arrays and chunks are mapped).
size_t heap_in_use() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The thread's CPU time: time the machine's other loads take from this one does not count.
double now_ns() { return vyr_bench_thread_cpu_ns(); }

template <class K>
struct KEY_SET {
  std::vector<K> keys;      // insertion order
  std::vector<K> shuffled;  // the same keys, lookup and erase order
  std::vector<K> absent;
};

// Table adapters: insert, find (value or null) and erase.
template <class K>
struct ZRK_SIDE {
  typedef ZRK_HASH<K, uint32_t> TABLE;
  static void insert(TABLE& t, const K& k, uint32_t v) { t.insert(k, v); }
  static const uint32_t* find(const TABLE& t, const K& k) { return t.find(k); }
  static void erase(TABLE& t, const K& k) { t.erase(k); }
};

template <class MAP>
struct STL_SIDE {
  typedef MAP TABLE;
  template <class K>
  static void insert(TABLE& t, const K& k, uint32_t v) {
    t.emplace(k, v);
  }
  template <class K>
  static const uint32_t* find(const TABLE& t, const K& k) {
    auto it = t.find(k);
    return it == t.end() ? nullptr : &it->second;
  }
  template <class K>
  static void erase(TABLE& t, const K& k) {
    t.erase(k);
  }
};

template <class SIDE, class K>
RESULT run_once(const KEY_SET<K>& set) {
  RESULT r{};
  const double n = double(set.keys.size());
  uint64_t sum = 0;
  size_t before = heap_in_use();
  {
    auto* table = new typename SIDE::TABLE();
    double t0 = now_ns();
    for (size_t i = 0; i < set.keys.size(); ++i) SIDE::insert(*table, set.keys[i], uint32_t(i));
    double t1 = now_ns();
    r.bytes_per_entry = (double(heap_in_use()) - double(before)) / n;
    for (const K& k : set.shuffled) sum += *SIDE::find(*table, k);
    double t2 = now_ns();
    for (const K& k : set.absent) sum += SIDE::find(*table, k) != nullptr;
    double t3 = now_ns();
    for (const K& k : set.shuffled) SIDE::erase(*table, k);
    double t4 = now_ns();
    r.ns[INSERT] = (t1 - t0) / n;
    r.ns[HIT] = (t2 - t1) / n;
    r.ns[MISS] = (t3 - t2) / double(set.absent.size());
    r.ns[ERASE] = (t4 - t3) / n;
    delete table;
  }
  benchmark::DoNotOptimize(sum);
  return r;
}

// The insert figure of a table made at the bucket count that the inserts grow it to: what
// the inserts cost without the re-bucketing that the fixed growth rule does on the way.
template <class K>
double presized_insert_ns(const KEY_SET<K>& set) {
  uint32_t buckets;
  {
    ZRK_HASH<K, uint32_t> grown;
    for (size_t i = 0; i < set.keys.size(); ++i) grown.insert(set.keys[i], uint32_t(i));
    buckets = grown.bucket_count();
  }
  ZRK_HASH<K, uint32_t> table(buckets);
  double t0 = now_ns();
  for (size_t i = 0; i < set.keys.size(); ++i) table.insert(set.keys[i], uint32_t(i));
  double ns = (now_ns() - t0) / double(set.keys.size());
  benchmark::DoNotOptimize(table.size());
  return table.bucket_count() == buckets ? ns : 0;  // 0: the table grew after all
}

enum SIDE_ID { OURS, STD, ABSL, SIDES };
const char* const k_side_names[SIDES] = {"ZRK_HASH", "std::unordered_map", "absl::flat_hash_map"};
#ifdef VYR_BENCH_HAVE_ABSL
const bool k_have_absl = true;
#else
const bool k_have_absl = false;
#endif

struct RUNS {
  const char* name = nullptr;
  std::vector<RESULT> runs[SIDES];
  std::vector<double> presized_insert_ns;  // ours, made at its final size
};
RUNS g_u32, g_string;

template <class K, class STD_MAP, class ABSL_MAP>
void repeat(benchmark::State& state, const KEY_SET<K>& set, RUNS* out) {
  for (auto _ : state) {
    out->runs[OURS].push_back(run_once<ZRK_SIDE<K>>(set));
    out->presized_insert_ns.push_back(presized_insert_ns(set));
    out->runs[STD].push_back(run_once<STL_SIDE<STD_MAP>>(set));
    if (k_have_absl) out->runs[ABSL].push_back(run_once<STL_SIDE<ABSL_MAP>>(set));
  }
  const RESULT& last = out->runs[OURS].back();
  for (int op = 0; op < OPS; ++op)
    state.counters[std::string("zrk_") + k_op_names[op] + "_ns"] = last.ns[op];
  state.counters["zrk_bytes_per_entry"] = last.bytes_per_entry;
}

const KEY_SET<uint32_t>& u32_keys() {
  static KEY_SET<uint32_t> set = [] {
    KEY_SET<uint32_t> s;
    std::mt19937 rng(3);
    std::unordered_set<uint32_t> seen;
    while (s.keys.size() < 1000000) {
      uint32_t k = rng();
      if (seen.insert(k).second) s.keys.push_back(k);
    }
    while (s.absent.size() < 1000000) {
      uint32_t k = rng();
      if (seen.insert(k).second) s.absent.push_back(k);
    }
    s.shuffled = s.keys;
    std::shuffle(s.shuffled.begin(), s.shuffled.end(), rng);
    return s;
  }();
  return set;
}

const KEY_SET<std::string>& string_keys() {
  static KEY_SET<std::string> set = [] {
    KEY_SET<std::string> s;
    auto path = [](int i) {
      return "top|core_" + std::to_string(i % 97) + "|reg[" + std::to_string(i) + "]";
    };
    for (int i = 0; i < 100000; ++i) s.keys.push_back(path(i));
    for (int i = 100000; i < 200000; ++i) s.absent.push_back(path(i));
    s.shuffled = s.keys;
    std::mt19937 rng(5);
    std::shuffle(s.shuffled.begin(), s.shuffled.end(), rng);
    return s;
  }();
  return set;
}

#ifdef VYR_BENCH_HAVE_ABSL
template <class K>
using ABSL_MAP = absl::flat_hash_map<K, uint32_t>;
#else
template <class K>
using ABSL_MAP = std::unordered_map<K, uint32_t>;  // never run
#endif

void BM_HashU32Keys(benchmark::State& state) {
  g_u32.name = "1M u32 keys";
  repeat<uint32_t, std::unordered_map<uint32_t, uint32_t>, ABSL_MAP<uint32_t>>(state, u32_keys(),
                                                                               &g_u32);
}

void BM_HashStringKeys(benchmark::State& state) {
  g_string.name = "100k string keys";
  repeat<std::string, std::unordered_map<std::string, uint32_t>, ABSL_MAP<std::string>>(
      state, string_keys(), &g_string);
}

// Median over repeats of one figure of a side, or of the per-repeat ratio ours / other.
template <class F>
double figure(const RUNS& r, SIDE_ID side, F get) {
  std::vector<double> v;
  for (const RESULT& x : r.runs[side]) v.push_back(get(x));
  return vyr_bench_median(v);
}
template <class F>
double ratio(const RUNS& r, SIDE_ID other, F get) {
  std::vector<double> v;
  for (size_t i = 0; i < r.runs[OURS].size() && i < r.runs[other].size(); ++i)
    v.push_back(get(r.runs[OURS][i]) / get(r.runs[other][i]));
  return vyr_bench_median(v);
}

// Prints one key set's table; appends the targets it misses.
void summary(const RUNS& r, bool bytes_target, std::vector<std::string>* missed) {
  if (r.runs[OURS].empty()) return;
  bool absl = !r.runs[ABSL].empty();
  std::printf("\n%s (median of %zu repeats)\n", r.name, r.runs[OURS].size());
  std::printf("%-16s %12s %12s %12s %10s %10s\n", "", k_side_names[OURS], "std",
              absl ? "absl" : "-", "ours/std", absl ? "ours/absl" : "-");
  for (int op = 0; op <= OPS; ++op) {
    auto get = [op](const RESULT& x) { return op < OPS ? x.ns[op] : x.bytes_per_entry; };
    const char* label = op < OPS ? k_op_names[op] : "bytes/entry";
    double to_std = ratio(r, STD, get);
    std::printf("%-16s %12.1f %12.1f", op < OPS ? (std::string(label) + " ns").c_str() : label,
                figure(r, OURS, get), figure(r, STD, get));
    if (absl) {
      double to_absl = ratio(r, ABSL, get);
      std::printf(" %12.1f %10.2f %10.2f\n", figure(r, ABSL, get), to_std, to_absl);
      double limit = op == HIT ? 1.3 : op == MISS || op == OPS ? 0 : 2.0;
      if (limit > 0 && to_absl > limit)
        missed->push_back(std::string(r.name) + " " + label + " <= " + (op == HIT ? "1.3" : "2") +
                          "x absl");
    } else {
      std::printf(" %12s %10.2f %10s\n", "-", to_std, "-");
    }
    if (op < OPS && to_std > 1.0) missed->push_back(std::string(r.name) + " " + label + " <= std");
  }
  std::vector<double> presized_ratio;
  for (size_t i = 0; i < r.presized_insert_ns.size() && i < r.runs[ABSL].size(); ++i)
    presized_ratio.push_back(r.presized_insert_ns[i] / r.runs[ABSL][i].ns[INSERT]);
  double grown = figure(r, OURS, [](const RESULT& x) { return x.ns[INSERT]; });
  double presized = vyr_bench_median(r.presized_insert_ns);
  std::printf("insert at final size %.1f ns", presized);
  if (absl) std::printf(" (%.2fx absl)", vyr_bench_median(presized_ratio));
  std::printf("; re-bucketing under the fixed growth %.1f ns per insert (%.0f%% of an insert)\n",
              grown - presized, grown > 0 ? 100 * (grown - presized) / grown : 0);
  if (bytes_target) {
    double bytes = figure(r, OURS, [](const RESULT& x) { return x.bytes_per_entry; });
    if (bytes > 40) missed->push_back(std::string(r.name) + " <= 40 B/entry");
  }
}

// The string keys' hash alone, the fixed shift-xor over bytes against the peers' hashes.
void string_hash_costs() {
  const std::vector<std::string>& keys = string_keys().shuffled;
  auto per_key = [&keys](auto hash) {
    std::vector<double> v;
    uint64_t sum = 0;
    for (int rep = 0; rep < 7; ++rep) {
      double t0 = now_ns();
      for (const std::string& k : keys) sum += hash(k);
      v.push_back((now_ns() - t0) / double(keys.size()));
    }
    benchmark::DoNotOptimize(sum);
    return vyr_bench_median(v);
  };
  std::printf("string hash alone, ns/key: ZRK %.1f, std::hash %.1f",
              per_key([](const std::string& k) { return ZRK_STL_STRING_OPS::hash(k); }),
              per_key([](const std::string& k) { return std::hash<std::string>()(k); }));
#ifdef VYR_BENCH_HAVE_ABSL
  std::printf(", absl::Hash %.1f",
              per_key([](const std::string& k) { return absl::Hash<std::string>()(k); }));
#endif
  std::printf("\n");
}

}  // namespace

BENCHMARK(BM_HashU32Keys)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashStringKeys)->Iterations(7)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  summary(g_u32, true, &missed);
  summary(g_string, false, &missed);
  if (!g_string.runs[OURS].empty()) string_hash_costs();
  std::printf("\n");
  if (!k_have_absl) std::printf("absl not found: the absl targets are not checked\n");
  bench_print_targets(missed,
                      std::string("every operation <= std::unordered_map") +
                          (k_have_absl ? ", insert and erase <= 2x absl, hit <= 1.3x absl" : "") +
                          ", u32 <= 40 B/entry");
  benchmark::Shutdown();
  return 0;
}
