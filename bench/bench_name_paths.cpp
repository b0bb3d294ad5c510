// Names made from path texts on a real simulation instance, against a flat hash map from
// path text to a small record, in the same run.
// - Paths: 10k, 100k and 1M texts of a tree of fan-out 10; entity parts on a fifth of the
//   levels, bus members on a tenth.
// - Build: create_name on an argument block with a path cache (as the settings reader
//   does), and the simple form; the baseline inserts each text (target: at most 1.0x).
// - Lookup: find_in_descendants of every path from the root; the baseline finds each text
//   (target: at most 1.0x).
// - Floor of lookup: every level's children map and one child's key, fetched once.
// - Floor of the cached build: the path cache's own work alone (the parent's key found, the
//   new key filed), before any name is made.
// - Printing: get_hierarchy_path of every name, ns per path and against copying the
//   baseline's text.
// - Bytes per name of the tree (goal 150 B) and of the cache, peak RSS, and the per-name
//   time and bytes at 1M against 10k (target: at most 1.5x).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pyr_heap/pyr_heap.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_bench_support.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_mem_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"

namespace {

uint64_t live_bytes() { return mem_get_totals(vyr_mem_category()).live_bytes; }

double peak_rss_mb() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// Path texts in the order a tree is built (parents first): name i has parent i / 10 - 1.
std::vector<std::string> make_paths(size_t count) {
  std::vector<std::string> paths;
  paths.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    size_t sibling = i % 10;
    std::string level;
    if (sibling == 9) {
      level = "d[" + std::to_string(i / 10 % 8) + "]";  // a bus member
    } else if (sibling == 1 || sibling == 6) {
      level = "e" + std::to_string(sibling) + ":n" + std::to_string(sibling);  // with entity
    } else {
      level = "n" + std::to_string(sibling);
    }
    paths.push_back(i < 10 ? level : paths[i / 10 - 1] + "|" + level);
  }
  return paths;
}

// A simulation instance under the name manager for the lifetime of the object; names are
// made below the tree root, as the settings reader does.
struct INSTANCE {
  INSTANCE() {
    m_inst = new VYR_SIM_ACTION_PT_INSTANCE("bench", "user", "", "top");
    m_inst->create_type_db();
    VYR_NAME_MGR::init(m_inst);
    m_inst->initialize_name_vector("top");
    m_root = m_inst->get_rooted_at()->get_m_parent();
    m_col = m_inst->get_source_components();
  }
  ~INSTANCE() {
    delete m_inst;
    VYR_NAME_MGR::uninit();
  }
  size_t names() const { return m_inst->get_name_vector()->size(); }
  VYR_SIM_ACTION_PT_INSTANCE* m_inst;
  VYR_INSTANCE_NAME* m_root;
  VYR_SOURCE_COMPONENT_COL* m_col;
};

struct RECORD {
  uint32_t id;
  uint32_t parent;
};

struct SIZE_RESULTS {
  std::vector<double> cached_ns, simple_ns, base_build_ns;  // per path
  std::vector<double> lookup_ns, base_lookup_ns, floor_ns, cache_floor_ns;
  std::vector<double> print_ns, copy_ns;
  std::vector<double> tree_bytes, cache_bytes;
};

SIZE_RESULTS g_results[3];
const size_t kSizes[3] = {10000, 100000, 1000000};

void run_size(benchmark::State& state) {
  const size_t index = size_t(state.range(0));
  const size_t count = kSizes[index];
  SIZE_RESULTS& r = g_results[index];
  std::vector<std::string> paths = make_paths(count);
  for (auto _ : state) {
    const double n = double(count);
    // With the path cache; the whole tree then serves lookup and printing.
    {
      INSTANCE inst;
      uint64_t before = live_bytes();
      std::unique_ptr<VYR_HASH_MAP_OF_INAME> cache(new VYR_HASH_MAP_OF_INAME);
      VYR_CREATE_NAME_INFO info;
      info.m_cache = cache.get();
      VYR_INAME_VEC created;
      std::vector<VYR_INSTANCE_NAME*> made(count);
      bool ok = true;
      r.cached_ns.push_back(vyr_bench_elapsed_ns([&] {
                              for (size_t i = 0; i < count; ++i) {
                                info.init(inst.m_col, inst.m_root, &paths[i], 0, 0, false);
                                ok &= VYR_INSTANCE_NAME::create_name(&info, &made[i], &created);
                              }
                            }) /
                            n);
      if (!ok) state.SkipWithError("creation failed");
      {
        VYR_HASH_MAP_OF_INAME alone;
        size_t parents = 0;
        r.cache_floor_ns.push_back(vyr_bench_elapsed_ns([&] {
                                     for (size_t i = 0; i < count; ++i) {
                                       std::string_view path = paths[i];
                                       size_t bar = path.rfind('|');
                                       if (bar != std::string_view::npos)
                                         parents += alone.find(path.substr(0, bar)) != alone.end();
                                       alone.add(path, made[i]);
                                     }
                                   }) /
                                   n);
        if (parents + 10 != count) state.SkipWithError("cache floor missed a parent");
      }
      uint64_t with_cache = live_bytes();
      size_t names = inst.names();
      std::vector<VYR_INSTANCE_NAME*> found(count);
      r.lookup_ns.push_back(vyr_bench_elapsed_ns([&] {
                              for (size_t i = 0; i < count; ++i)
                                found[i] = inst.m_root->find_in_descendants(paths[i], true);
                            }) /
                            n);
      for (size_t i = 0; i < count; ++i)
        if (found[i] != made[i]) state.SkipWithError("lookup differs");
      // The floor of any search by level: each level's children map and one child's key,
      // fetched once (a search compares several children per level).
      size_t touched = 0;
      r.floor_ns.push_back(vyr_bench_elapsed_ns([&] {
                             for (size_t i = 0; i < count; ++i) {
                               for (const VYR_INSTANCE_NAME* cur = made[i];
                                    cur && cur != inst.m_root; cur = cur->get_m_parent()) {
                                 const VYR_INSTANCE_NAME* parent = cur->get_m_parent();
                                 touched += parent && parent->get_m_children() != nullptr;
                                 const VYR_INSTANCE_SCHEMA* schema = cur->get_schema();
                                 if (schema) touched += size_t(schema->schema_name()->c_str()[0]);
                               }
                             }
                           }) /
                           n);
      benchmark::DoNotOptimize(touched);
      std::string text;
      size_t length = 0;
      r.print_ns.push_back(vyr_bench_elapsed_ns([&] {
                             for (size_t i = 0; i < count; ++i) {
                               made[i]->get_hierarchy_path(&text);
                               length += text.size();
                             }
                           }) /
                           n);
      benchmark::DoNotOptimize(length);
      cache.reset();
      uint64_t tree_only = live_bytes();
      r.tree_bytes.push_back(double(tree_only - before) / double(names));
      r.cache_bytes.push_back(double(with_cache - tree_only) / double(names));
      state.counters["names"] = double(names);
    }
    // The simple form: a search of every path, then the missing level.
    {
      INSTANCE inst;
      VYR_INSTANCE_NAME* last = nullptr;
      r.simple_ns.push_back(vyr_bench_elapsed_ns([&] {
                              for (size_t i = 0; i < count; ++i)
                                last = VYR_INSTANCE_NAME::create_name(inst.m_root, paths[i], 0, 0,
                                                                      inst.m_col, true);
                            }) /
                            n);
      if (last == nullptr) state.SkipWithError("simple creation failed");
    }
    // Baseline: a flat hash map from path text to a small record.
    {
      std::unordered_map<std::string, RECORD> map;
      r.base_build_ns.push_back(vyr_bench_elapsed_ns([&] {
                                  for (size_t i = 0; i < count; ++i)
                                    map.emplace(paths[i], RECORD{uint32_t(i), uint32_t(i / 10)});
                                }) /
                                n);
      size_t hits = 0;
      r.base_lookup_ns.push_back(vyr_bench_elapsed_ns([&] {
                                   for (size_t i = 0; i < count; ++i)
                                     hits += map.find(paths[i]) != map.end();
                                 }) /
                                 n);
      benchmark::DoNotOptimize(hits);
      std::string text;
      size_t length = 0;
      r.copy_ns.push_back(vyr_bench_elapsed_ns([&] {
                            for (auto& entry : map) {
                              text = entry.first;
                              length += text.size();
                            }
                          }) /
                          n);
      benchmark::DoNotOptimize(length);
    }
  }
  state.counters["cached_ns_per_path"] = vyr_bench_median(r.cached_ns);
  state.counters["simple_ns_per_path"] = vyr_bench_median(r.simple_ns);
  state.counters["base_build_ns"] = vyr_bench_median(r.base_build_ns);
  state.counters["lookup_ns"] = vyr_bench_median(r.lookup_ns);
  state.counters["base_lookup_ns"] = vyr_bench_median(r.base_lookup_ns);
  state.counters["floor_ns"] = vyr_bench_median(r.floor_ns);
  state.counters["print_ns"] = vyr_bench_median(r.print_ns);
  state.counters["copy_ns"] = vyr_bench_median(r.copy_ns);
  state.counters["tree_B_per_name"] = vyr_bench_median(r.tree_bytes);
  state.counters["cache_B_per_name"] = vyr_bench_median(r.cache_bytes);
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_NamePaths(benchmark::State& state) { run_size(state); }

std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> out;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) out.push_back(a[i] / b[i]);
  return out;
}

}  // namespace

BENCHMARK(BM_NamePaths)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamePaths)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamePaths)->Arg(2)->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  for (size_t s = 0; s < 3; ++s) {
    const SIZE_RESULTS& r = g_results[s];
    if (r.cached_ns.empty()) continue;
    std::printf(
        "%zu paths: build %.0f ns (cache) %.0f ns (simple) vs %.0f ns; lookup %.0f vs "
        "%.0f ns; print %.0f ns (%.1fx copy); tree %.0f B/name, cache %.0f B/name\n",
        kSizes[s], vyr_bench_median(r.cached_ns), vyr_bench_median(r.simple_ns),
        vyr_bench_median(r.base_build_ns), vyr_bench_median(r.lookup_ns),
        vyr_bench_median(r.base_lookup_ns), vyr_bench_median(r.print_ns),
        vyr_bench_median(r.print_ns) / vyr_bench_median(r.copy_ns), vyr_bench_median(r.tree_bytes),
        vyr_bench_median(r.cache_bytes));
  }
  const SIZE_RESULTS& big = g_results[2];
  const SIZE_RESULTS& small = g_results[0];
  if (!big.cached_ns.empty()) {
    vyr_bench_check(missed, "1M build with cache / hash map",
                    ratios(big.cached_ns, big.base_build_ns), 1.0);
    vyr_bench_check(missed, "1M build, simple form / hash map",
                    ratios(big.simple_ns, big.base_build_ns), 1.0);
    vyr_bench_check(missed, "1M lookup / hash map", ratios(big.lookup_ns, big.base_lookup_ns), 1.0);
    std::printf("%-44s %.2f (one key per level, no target)\n", "1M lookup floor / hash map",
                vyr_bench_median(ratios(big.floor_ns, big.base_lookup_ns)));
    std::printf("%-44s %.2f (the cache alone, no name made; no target)\n",
                "1M cached-build floor / hash map",
                vyr_bench_median(ratios(big.cache_floor_ns, big.base_build_ns)));
    std::printf("%-44s %.2f (printing, no target)\n", "1M print / copy of the text",
                vyr_bench_median(big.print_ns) / vyr_bench_median(big.copy_ns));
    std::printf("%-44s %.0f B (goal 150)\n", "1M tree bytes per name",
                vyr_bench_median(big.tree_bytes));
    std::printf("%-44s %.0f MB\n", "peak RSS", peak_rss_mb());
  }
  if (!big.cached_ns.empty() && !small.cached_ns.empty()) {
    auto growth = [&](const char* what, const std::vector<double>& a,
                      const std::vector<double>& b) {
      double value = vyr_bench_median(a) / vyr_bench_median(b);
      std::printf("%-44s %.2f (target <= 1.5) %s\n", what, value, vyr_bench_verdict(value <= 1.5));
      if (value > 1.5) missed.push_back(what);
    };
    growth("build per name, 1M / 10k", big.cached_ns, small.cached_ns);
    growth("lookup per name, 1M / 10k", big.lookup_ns, small.lookup_ns);
    growth("tree bytes per name, 1M / 10k", big.tree_bytes, small.tree_bytes);
  }
  bench_print_targets(missed, "build and lookup against the hash map, growth to 1M");
  return 0;
}
