// Short names and the resolution cache, each beside its floor in the same run:
// - VYR_SHORT_NAME_DB::initialize on a tree of a simulation instance (fan-out 8, 50
//   entities): ns per name at 1M names against 100k (target: at most 1.25x);
// - a hit of the relative-assignment resolution cache holding 100k names against one
//   find_single_option on a target of 8 options (target: at most 3x), and the cache's
//   bytes per entry.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_bench_support.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_short_name_sys.h"

namespace {

// Measures how short-name initialization scales with the number of names, and what a resolution
// cache hit costs beside a direct option search. Each benchmark takes its own timings inside the
// iteration and appends ratios to the shared results in g, because the framework's time for an
// iteration also covers setup such as building trees. After the run, main compares the medians
// with the targets, so the benchmarks have to finish before the checks read g.
struct TREE {
  explicit TREE(size_t count) {
    m_inst = new VYR_SIM_ACTION_PT_INSTANCE("bench", "user", "", "top");
    m_inst->create_type_db();
    VYR_NAME_MGR::init(m_inst);
    m_inst->initialize_name_vector("top");
    VYR_NAME_SERVICE* service = m_inst->get_name_service();
    std::vector<VYR_INSTANCE_NAME*> names;
    names.reserve(count);
    VYR_INSTANCE_NAME* root = m_inst->get_rooted_at();
    for (size_t i = 0; i < count; ++i) {
      // Names 0 to 7 hang below the root; later ones use i / 8 - 1, so 8 to 15 go below name 0 and
      // 16 to 23 below name 1. That index is smaller than i, so the parent already exists, and the
      // i % 8 labels differ among siblings.
      VYR_INSTANCE_NAME* parent = i < 8 ? root : names[i / 8 - 1];
      names.push_back(service->create_instance_name("u" + std::to_string(i % 8),
                                                    "e" + std::to_string(i % 50), "work", parent));
    }
  }
  ~TREE() {
    // The instance goes first, while the name manager it was registered with is still up.
    delete m_inst;
    VYR_NAME_MGR::uninit();
  }
  VYR_SIM_ACTION_PT_INSTANCE* m_inst;
};

struct RESULTS {
  std::vector<double> init_growth, hit_ratio, scattered_ratio;
  double bytes_per_entry = 0;
} g;

// Takes the median of three repeated runs on one tree, divided by the name count. The tree is
// freed on return, so the two sizes are not held together.
double init_ns_per_name(size_t count) {
  TREE tree(count);
  VYR_SHORT_NAME_DB* db = tree.m_inst->get_short_name_db();
  db->initialize(tree.m_inst);  // warm
  std::vector<double> runs;
  for (int i = 0; i < 3; ++i)
    runs.push_back(vyr_bench_cpu_elapsed_ns([&] { db->initialize(tree.m_inst); }));
  return vyr_bench_median(runs) / double(count);
}

void BM_ShortNameInitScaling(benchmark::State& state) {
  for (auto _ : state) {
    double small = init_ns_per_name(100000);
    double large = init_ns_per_name(1000000);
    // Both figures are per name, so linear cost gives 1.0; 100 ns growing to 120 ns gives 1.2.
    g.init_growth.push_back(large / small);
    std::printf("initialize: %.1f ns/name at 100k, %.1f ns/name at 1M\n", small, large);
  }
  state.counters["init_1M_over_100k"] = vyr_bench_median(g.init_growth);
}

class TARGET : public VYR_OPTION_TARGET {};

void BM_CacheHitAgainstFindSingleOption(benchmark::State& state) {
  const int kPlainTypes[] = {21, 11, 12, 22, 10, 13, 14, 2};
  std::unique_ptr<VYR_ASGN_INFO_MGR> mgr(new VYR_ASGN_INFO_MGR());
  std::vector<std::unique_ptr<VYR_ASSIGNMENT>> asgns;
  TARGET target;
  for (int type : kPlainTypes) {
    asgns.emplace_back(new VYR_ASSIGNMENT(nullptr, nullptr, "", "t",
                                          static_cast<MRV_VARIABLE_TYPE_ENUM>(type), nullptr, "1",
                                          nullptr, nullptr, mgr.get()));
    asgns.back()->create_option(&target);
  }
  // Looks for the type whose option was created last of the eight.
  const MRV_VARIABLE_TYPE_ENUM wanted = static_cast<MRV_VARIABLE_TYPE_ENUM>(kPlainTypes[7]);
  VYR_OPTION* answer = target.find_single_option(wanted);
  constexpr uint32_t kNames = 100000;
  constexpr int kLookups = 1000000;
  {
    size_t before = mallinfo2().uordblks;
    VYR_ASGN_RESOLUTION_CACHE* cache = new VYR_ASGN_RESOLUTION_CACHE;
    // Ids run from 1 to 100000, and the reads below add 1 to a remainder, so they ask only for
    // stored ids.
    for (uint32_t id = 1; id <= kNames; ++id) cache->write_cache(id, wanted, answer);
    g.bytes_per_entry = double(mallinfo2().uordblks - before) / kNames;
    for (auto _ : state) {
      bool found = false;
      // Collects pointers and flags so that the compiler cannot drop the lookups as unused; the
      // options are not dereferenced through it.
      uint64_t sink = 0;
      // Ascending ids, as a resolution over all names asks; then scattered ids.
      double hit_ns = vyr_bench_cpu_elapsed_ns([&] {
        for (int i = 0; i < kLookups; ++i) {
          VYR_OPTION* o = cache->read_cache(1 + uint32_t(i) % kNames, wanted, &found);
          sink += reinterpret_cast<uintptr_t>(o) + found;
        }
      });
      double scattered_ns = vyr_bench_cpu_elapsed_ns([&] {
        for (int i = 0; i < kLookups; ++i) {
          // Steps 7919 ids at a time: i = 1 reads id 7920 and i = 2 reads 15839. The unsigned
          // product may wrap for large i, but the remainder keeps the id in range.
          VYR_OPTION* o = cache->read_cache(1 + (uint32_t(i) * 7919u) % kNames, wanted, &found);
          sink += reinterpret_cast<uintptr_t>(o) + found;
        }
      });
      double floor_ns = vyr_bench_cpu_elapsed_ns([&] {
        for (int i = 0; i < kLookups; ++i) {
          // Makes the compiler assume the target may have changed, so it cannot do the search once
          // and reuse the result.
          benchmark::DoNotOptimize(&target);
          sink += reinterpret_cast<uintptr_t>(target.find_single_option(wanted));
        }
      });
      benchmark::DoNotOptimize(sink);
      // Both loops make the same number of lookups, so the ratio of totals is the ratio per
      // lookup.
      g.hit_ratio.push_back(hit_ns / floor_ns);
      g.scattered_ratio.push_back(scattered_ns / floor_ns);
      std::printf(
          "cache hit %.1f ns ascending, %.1f ns scattered; find_single_option of 8 %.1f ns\n",
          hit_ns / kLookups, scattered_ns / kLookups, floor_ns / kLookups);
    }
    delete cache;  // its closing line goes to the debug channel
  }
  // Drops the options while the assignments that created them and the manager are still alive.
  target.destroy_all_options();
  state.counters["hit_over_find"] = vyr_bench_median(g.hit_ratio);
  state.counters["bytes_per_entry"] = g.bytes_per_entry;
}

}  // namespace

// Iterations are fixed because one already does large batches of work; each adds one sample to the
// median.
BENCHMARK(BM_ShortNameInitScaling)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheHitAgainstFindSingleOption)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  vyr_bench_check(missed, "short-name initialize: 1M / 100k per name", g.init_growth, 1.25);
  vyr_bench_check(missed, "cache hit (100k names) / find_single_option of 8", g.hit_ratio, 3);
  std::printf("scattered ids: median ratio %.2f (no target)\n",
              vyr_bench_median(g.scattered_ratio));
  std::printf("resolution cache: %.0f bytes per entry\n", g.bytes_per_entry);
  bench_print_targets(missed, "short-name initialize scaling, resolution cache hit");
  // A missed target is only printed; the exit code is 1 only when the benchmark run itself returns
  // false.
  return 0;
}
