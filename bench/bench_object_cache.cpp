// Sliced object cache without paging: 1M inserts, 10M random gets, erasing half, 500k more
// inserts; ns per operation of each phase and the peak RSS. Gets are timed beside a plain
// two-level table (slice array, then item array, same allocator, same objects). Then paging
// under a limited caching mode over 200 slices through the archive store: slice writes,
// reads and bytes, with get (every page comes back dirty) and with get_const, beside the floor
// of writing and reading the same slices' raw records in place, and the floor of a cache whose
// objects are each their own tracked allocation. The closing line says which
// targets are met.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "vyr_bench_support.h"
#include "zrk_object_cache_vlt.h"

namespace {

struct RECORD {
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<RECORD> s_thunk;
  uint32_t parent = 0;
  uint32_t count = 0;
  void* children = nullptr;  // not stored
  void operator<<(VYR_VLT_SEGMENT& s) {
    vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
    vyr_vlt_scope::field(s, "parent", 1);
    s.xfr_int(&parent);
    vyr_vlt_scope::field(s, "count", 2);
    s.xfr_int(&count);
  }
};
VLT_CLASS_THUNK<RECORD> RECORD::s_thunk(VYR_VLT_PLAIN_RECORD(RECORD, 0x8E4C0001, 1));

}  // namespace

ZRK_OC_DEFINE_RECORDS(RECORD);

namespace {

double elapsed_ns(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - since).count();
}

double peak_rss_mb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Results for the closing line.
double g_get_ratio = 0, g_get_const_ratio = 0, g_paging_us = 0, g_paging_floor_us = 0,
       g_paging_objects_floor_us = 0;

// The peer of a get: a table of item arrays, one per slice, allocated like the cache's.
class TWO_LEVEL_TABLE {
 public:
  explicit TWO_LEVEL_TABLE(ZRK_OBJECT_CACHE<RECORD>& cache) {
    for (uint32_t n = 0; n < cache.slice_count(); ++n) {
      RECORD** items = ZRK_OC_SLICE<RECORD>::alloc_items(cache.slice_size());
      for (uint16_t o = 0; o < cache.slice(uint16_t(n)).m_size; ++o)
        items[o] = cache.get_const(ZRK_OC_ID(uint16_t(n), o));
      m_slices.push_back(items);
    }
  }
  ~TWO_LEVEL_TABLE() {
    for (RECORD** items : m_slices) ZRK_OC_SLICE<RECORD>::free_items(items);
  }
  RECORD* get(ZRK_OC_ID id) const { return m_slices[id.slice_number][id.slice_offset]; }
  // The same with the checks a safe lookup needs and an out-of-line path for what fails them,
  // to show what the checks and that path cost in a caller's loop.
  RECORD* checked_get(ZRK_OC_ID id) {
    if (id.slice_number < m_slices.size()) {
      RECORD** items = m_slices[id.slice_number];
      if (items != nullptr && id.slice_offset < m_slice_size) return items[id.slice_offset];
    }
    return missing(id);
  }

 private:
  __attribute__((noinline, cold)) RECORD* missing(ZRK_OC_ID id) {
    m_slices.resize(size_t(id.slice_number) + 1);  // as a cache that loads a slice would
    return nullptr;
  }
  size_t m_slice_size = 1024;
  std::vector<RECORD**, VYR_STL_ALLOCATOR<RECORD**>> m_slices;
};

// ns per get of the thread's CPU time: time the machine's other loads take does not count.
template <class GET>
double time_gets(const std::vector<ZRK_OC_ID>& ids, const std::vector<uint32_t>& order, GET get) {
  uint64_t sum = 0;
  double ns = vyr_bench_cpu_elapsed_ns([&] {
    for (uint32_t i : order) sum += get(ids[i])->count;
  });
  benchmark::DoNotOptimize(sum);
  return ns / double(order.size());
}

void BM_ObjectCacheWorkload(benchmark::State& state) {
  const uint32_t inserts = 1000000, gets = 10000000, more = 500000, repeats = 5;
  for (auto _ : state) {
    ZRK_OBJECT_CACHE<RECORD> cache("db/name", 1024);
    std::vector<ZRK_OC_ID> ids;
    ids.reserve(inserts + more);
    auto t = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < inserts; ++i) ids.push_back(cache.insert(new RECORD));
    double insert_ns = elapsed_ns(t) / inserts;

    std::mt19937 rng(1);
    std::vector<uint32_t> order(gets);
    for (auto& o : order) o = rng() % inserts;
    double get_ns = time_gets(ids, order, [&](ZRK_OC_ID id) { return cache.get_const(id); });

    // Repeats of a tenth of the gets, ours and the table's side by side; ratios per repeat.
    TWO_LEVEL_TABLE table(cache);
    order.resize(gets / 10);
    std::vector<double> ours_const, ours_get, peer, const_ratio, get_ratio, checked;
    for (uint32_t r = 0; r < repeats; ++r) {
      double p = time_gets(ids, order, [&](ZRK_OC_ID id) { return table.get(id); });
      double c = time_gets(ids, order, [&](ZRK_OC_ID id) { return cache.get_const(id); });
      double g = time_gets(ids, order, [&](ZRK_OC_ID id) { return cache.get(id); });
      checked.push_back(time_gets(ids, order, [&](ZRK_OC_ID id) { return table.checked_get(id); }) /
                        p);
      peer.push_back(p);
      ours_const.push_back(c);
      ours_get.push_back(g);
      const_ratio.push_back(c / p);
      get_ratio.push_back(g / p);
    }
    g_get_const_ratio = vyr_bench_median(const_ratio);
    g_get_ratio = vyr_bench_median(get_ratio);
    state.counters["rep_get_const_ns"] = vyr_bench_median(ours_const);
    state.counters["rep_get_ns"] = vyr_bench_median(ours_get);
    state.counters["rep_table_ns"] = vyr_bench_median(peer);
    state.counters["get_const_vs_table"] = g_get_const_ratio;
    state.counters["get_vs_table"] = g_get_ratio;
    state.counters["checked_table_vs_table"] = vyr_bench_median(checked);

    t = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < inserts; i += 2) cache.erase(ids[i]);
    double erase_ns = elapsed_ns(t) / (inserts / 2);

    t = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < more; ++i) ids.push_back(cache.insert(new RECORD));
    double more_ns = elapsed_ns(t) / more;

    state.counters["insert_ns"] = insert_ns;
    state.counters["get_ns"] = get_ns;
    state.counters["erase_ns"] = erase_ns;
    state.counters["insert_after_erase_ns"] = more_ns;
    state.counters["slices"] = cache.slice_count();
  }
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

struct PAGING_COUNTS {
  uint64_t writes = 0, reads = 0, bytes_written = 0, bytes_read = 0;
  double write_ns = 0, read_ns = 0;  // inside the store's write and read
};

// The archive store, counting slices and bytes that pass through it.
class COUNTING_STORE : public ZRK_OC_FILE_STORE<RECORD> {
 public:
  COUNTING_STORE(const std::string& base, PAGING_COUNTS* counts)
      : ZRK_OC_FILE_STORE<RECORD>(base), m_counts(counts) {}
  bool write_slice(uint16_t n, const std::string& file,
                   const ZRK_OC_SLICE<RECORD>& slice) override {
    auto t = std::chrono::steady_clock::now();
    bool ok = ZRK_OC_FILE_STORE<RECORD>::write_slice(n, file, slice);
    m_counts->write_ns += elapsed_ns(t);
    if (ok) {
      ++m_counts->writes;
      m_counts->bytes_written += std::filesystem::file_size(file);
    }
    return ok;
  }
  bool read_slice(uint16_t n, const std::string& file, ZRK_OC_SLICE<RECORD>& out) override {
    uint64_t bytes = std::filesystem::file_size(file);
    auto t = std::chrono::steady_clock::now();
    bool ok = ZRK_OC_FILE_STORE<RECORD>::read_slice(n, file, out);
    m_counts->read_ns += elapsed_ns(t);
    if (ok) {
      ++m_counts->reads;
      m_counts->bytes_read += bytes;
    }
    return ok;
  }

 private:
  PAGING_COUNTS* m_counts;
};

// The clock of the floors over `slices` slices held in memory up to `mode` at a time, and
// the same random gets as the cache's run. A floor gives its storage: whether slice n is in
// memory, how it leaves and comes back, and the count field of an object.
template <class RESIDENT, class SWAP_OUT, class SWAP_IN, class COUNT>
double floor_clock_us(uint32_t slices, uint32_t slice_size, uint16_t mode, uint32_t gets,
                      RESIDENT resident, SWAP_OUT swap_out, SWAP_IN swap_in, COUNT count) {
  uint32_t loaded = slices, hand = 0;
  auto evict = [&]() {
    do hand = hand + 1 == slices ? 0 : hand + 1;
    while (!resident(hand));
    swap_out(hand);
    --loaded;
  };
  while (loaded > mode) evict();
  std::mt19937 rng(5);
  auto t = std::chrono::steady_clock::now();
  uint64_t sum = 0;
  for (uint32_t i = 0; i < gets; ++i) {
    uint32_t id = rng() % (slices * slice_size);
    uint32_t n = id / slice_size;
    if (!resident(n)) {
      if (loaded + 1 > mode) evict();
      swap_in(n);
      ++loaded;
    }
    sum += count(n, id % slice_size);
  }
  benchmark::DoNotOptimize(sum);
  return elapsed_ns(t) / gets / 1000;
}

// The floor of paging: each slice's records written raw into its own open file with pwrite
// and read back with pread.
double paging_floor_us(uint32_t slices, uint32_t slice_size, uint16_t mode, uint32_t gets,
                       const std::string& dir) {
  std::vector<int> fds(slices);
  std::vector<std::vector<RECORD>> resident(slices);
  for (uint32_t n = 0; n < slices; ++n) {
    fds[n] = ::open((dir + "/floor." + std::to_string(n)).c_str(), O_RDWR | O_CREAT, 0600);
    resident[n].resize(slice_size);
  }
  const size_t bytes = size_t(slice_size) * sizeof(RECORD);
  double us = floor_clock_us(
      slices, slice_size, mode, gets, [&](uint32_t n) { return !resident[n].empty(); },
      [&](uint32_t n) {
        benchmark::DoNotOptimize(::pwrite(fds[n], resident[n].data(), bytes, 0));
        resident[n] = std::vector<RECORD>();
      },
      [&](uint32_t n) {
        resident[n].resize(slice_size);
        benchmark::DoNotOptimize(::pread(fds[n], resident[n].data(), bytes, 0));
      },
      [&](uint32_t n, uint32_t o) { return resident[n][o].count; });
  for (int fd : fds) ::close(fd);
  return us;
}

// The floor of a cache that owns one tracked allocation per object, as this one does: a swap
// opens the slice's file by name, writes or reads the fields raw, and frees or makes each
// object (allocations counted once per swap).
double paging_objects_floor_us(uint32_t slices, uint32_t slice_size, uint16_t mode, uint32_t gets,
                               const std::string& dir) {
  std::vector<std::vector<RECORD*>> resident(slices);
  for (auto& items : resident)
    for (uint32_t o = 0; o < slice_size; ++o) items.push_back(new RECORD);
  std::vector<uint32_t> raw(size_t(slice_size) * 2);
  const size_t bytes = raw.size() * sizeof(uint32_t);
  auto file = [&](uint32_t n) { return dir + "/objects." + std::to_string(n); };
  double us = floor_clock_us(
      slices, slice_size, mode, gets, [&](uint32_t n) { return !resident[n].empty(); },
      [&](uint32_t n) {
        MEM_COUNT_BATCH counting;  // counted once per swap, as the cache counts
        for (uint32_t o = 0; o < slice_size; ++o) {
          raw[2 * o] = resident[n][o]->parent;
          raw[2 * o + 1] = resident[n][o]->count;
          delete resident[n][o];
        }
        int fd = ::open(file(n).c_str(), O_WRONLY | O_CREAT, 0600);
        benchmark::DoNotOptimize(::pwrite(fd, raw.data(), bytes, 0));
        ::close(fd);
        resident[n].clear();
      },
      [&](uint32_t n) {
        int fd = ::open(file(n).c_str(), O_RDONLY);
        benchmark::DoNotOptimize(::pread(fd, raw.data(), bytes, 0));
        ::close(fd);
        MEM_COUNT_BATCH counting;
        for (uint32_t o = 0; o < slice_size; ++o) {
          RECORD* r = new RECORD;
          r->parent = raw[2 * o];
          r->count = raw[2 * o + 1];
          resident[n].push_back(r);
        }
      },
      [&](uint32_t n, uint32_t o) { return resident[n][o]->count; });
  for (auto& items : resident)
    for (RECORD* r : items) delete r;
  return us;
}

void BM_ObjectCachePaging(benchmark::State& state) {
  const uint32_t slices = 200, slice_size = 1024, gets = 20000;
  const uint16_t mode = uint16_t(state.range(0));
  const bool reads_only = state.range(1) != 0;  // get_const: pages are never dirtied
  char dir_template[] = "/tmp/vyrbench.XXXXXX";
  std::string dir = mkdtemp(dir_template);
  PAGING_COUNTS counts;
  double get_ns = 0;
  for (auto _ : state) {
    ZRK_OBJECT_CACHE<RECORD> cache(dir + "/name", slice_size);
    cache.set_store_factory(
        [&](const std::string& base) { return std::make_unique<COUNTING_STORE>(base, &counts); });
    std::vector<ZRK_OC_ID> ids;
    for (uint32_t i = 0; i < slices * slice_size; ++i) ids.push_back(cache.insert(new RECORD));
    cache.set_caching_mode(mode);
    cache.enforce_caching_mode();
    std::mt19937 rng(5);
    auto t = std::chrono::steady_clock::now();
    uint64_t sum = 0;
    for (uint32_t i = 0; i < gets; ++i) {
      ZRK_OC_ID id = ids[rng() % ids.size()];
      sum += (reads_only ? cache.get_const(id) : cache.get(id))->count;
    }
    get_ns += elapsed_ns(t) / gets;
    benchmark::DoNotOptimize(sum);
  }
  double floor_us = paging_floor_us(slices, slice_size, mode, gets, dir);
  double objects_floor_us = paging_objects_floor_us(slices, slice_size, mode, gets, dir);
  std::filesystem::remove_all(dir);
  double n = double(state.iterations());
  if (mode == 100 && !reads_only) {
    g_paging_us = get_ns / n / 1000;
    g_paging_floor_us = floor_us;
    g_paging_objects_floor_us = objects_floor_us;
  }
  state.counters["get_us"] = get_ns / n / 1000;
  state.counters["floor_get_us"] = floor_us;
  state.counters["vs_floor"] = get_ns / n / 1000 / floor_us;
  state.counters["objects_floor_get_us"] = objects_floor_us;
  state.counters["vs_objects_floor"] = get_ns / n / 1000 / objects_floor_us;
  state.counters["slice_writes"] = double(counts.writes) / n;
  state.counters["slice_reads"] = double(counts.reads) / n;
  state.counters["us_per_slice_write"] = counts.writes ? counts.write_ns / counts.writes / 1000 : 0;
  state.counters["us_per_slice_read"] = counts.reads ? counts.read_ns / counts.reads / 1000 : 0;
  state.counters["mb_written"] = double(counts.bytes_written) / n / 1e6;
  state.counters["mb_read"] = double(counts.bytes_read) / n / 1e6;
}

}  // namespace

// Arguments: the caching mode, and 1 for reads through get_const.
BENCHMARK(BM_ObjectCachePaging)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({190, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectCacheWorkload)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  auto verdict = vyr_bench_verdict;
  std::printf(
      "object cache: get %.2fx and get_const %.2fx the two-level table (<= 1.2x: %s); "
      "paging at 100 of 200 slices %.1f us per get, floor %.1f us, one object per allocation "
      "%.1f us (<= 30 us: %s)\n",
      g_get_ratio, g_get_const_ratio,
      verdict(g_get_ratio > 0 && g_get_ratio <= 1.2 && g_get_const_ratio <= 1.2), g_paging_us,
      g_paging_floor_us, g_paging_objects_floor_us, verdict(g_paging_us > 0 && g_paging_us <= 30));
  return 0;
}
