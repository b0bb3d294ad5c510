// Names of a real simulation instance, made and collected through its name service.
// - Creation: 1M names through the level form of create_instance_name, as 1000 parents of
//   1000 children and as a tree of fan-out 4, against inserting the same texts into one
//   std::set<std::string> per parent in the same run (target: at most 10x), and the
//   per-name time at 1M against that at 100k (target: at most 1.3x).
// - find_in_children among 100k children against std::set::find (target: at most 6x).
// - Collections: keep_obsv_names keeping 10% and 90% of 1M names; per-name times within
//   1.5x of each other.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_bench_support.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"

namespace {

// A simulation instance under the name manager for the lifetime of the object.
struct INSTANCE {
  // The order matters to what is read later: the type database is made first, then the name
  // manager takes the instance, then the name vector is set up. The service and the top name are
  // fetched last and kept, so that make() costs no extra lookups inside a timed loop.
  INSTANCE() {
    m_inst = new VYR_SIM_ACTION_PT_INSTANCE("bench", "user", "", "top");
    m_inst->create_type_db();
    VYR_NAME_MGR::init(m_inst);
    m_inst->initialize_name_vector("top");
    m_service = m_inst->get_name_service();
    m_top = m_inst->get_rooted_at();
  }
  ~INSTANCE() {
    delete m_inst;
    VYR_NAME_MGR::uninit();
  }
  VYR_INSTANCE_NAME* make(const std::string& level, VYR_INSTANCE_NAME* parent) {
    return m_service->create_instance_name(level, "", "", parent);
  }
  // Owned by this object and deleted in its destructor. The service and the top name are reached
  // through it, are not deleted separately, and must not be used after it is gone.
  VYR_SIM_ACTION_PT_INSTANCE* m_inst;
  VYR_NAME_SERVICE* m_service;
  VYR_INSTANCE_NAME* m_top;
};

// A shape of parents and child texts: parent index (-1 = top) and text per name, in the order
// made.
struct SHAPE {
  // An entry must be -1 or the index of an earlier name, because the creation loops read
  // made[parent] while they are still filling made.
  std::vector<int> parent;
  std::vector<std::string> text;
};

// Needs at least 1000 names, or there are no parents and the shape is empty. The total includes
// the parents: for 1,000,000 names, 1000 parents leave 999,000 children, so p0 to p998 get 1000
// each and p999 gets none.
SHAPE wide(size_t names) {
  SHAPE s;
  size_t parents = names / 1000;
  for (size_t p = 0; p < parents; ++p) {
    s.parent.push_back(-1);
    s.text.push_back("p" + std::to_string(p));
  }
  for (size_t p = 0; p < parents; ++p)
    for (size_t c = 0; s.text.size() < names && c < 1000; ++c) {
      s.parent.push_back(int(p));
      s.text.push_back("c" + std::to_string(c));
    }
  return s;
}

// Names 0 to 3 go below the top, then each group of four shares parent i / 4 - 1: names 4 to 7
// have parent 0 and the texts n0_4, n1_5, n2_6 and n3_0. The i % 4 part alone keeps siblings
// distinct; the i % 7 part varies the text between groups.
SHAPE fan_out_4(size_t names) {
  SHAPE s;
  for (size_t i = 0; i < names; ++i) {
    s.parent.push_back(i < 4 ? -1 : int(i / 4 - 1));
    s.text.push_back("n" + std::to_string(i % 4) + "_" + std::to_string(i % 7));
  }
  return s;
}

// Totals over the whole shape, not per name; callers divide.
struct CREATION {
  double ours_ns = 0, peer_ns = 0;
};

CREATION create(const SHAPE& shape) {
  CREATION r;
  {
    // The inner scope destroys the instance before the sets are built, so the two structures are
    // not in memory together and the destruction falls outside both timings.
    INSTANCE inst;
    std::vector<VYR_INSTANCE_NAME*> made(shape.text.size());
    r.ours_ns = vyr_bench_cpu_elapsed_ns([&] {
      for (size_t i = 0; i < shape.text.size(); ++i) {
        VYR_INSTANCE_NAME* parent = shape.parent[i] < 0 ? inst.m_top : made[shape.parent[i]];
        made[i] = inst.make(shape.text[i], parent);
      }
    });
    benchmark::DoNotOptimize(made.back());
  }
  // Indexed by parent + 1, so that the top's -1 lands in set 0. The sets exist before the clock
  // starts, which leaves only the insertions in the peer's time.
  std::vector<std::set<std::string>> sets(shape.text.size() + 1);
  r.peer_ns = vyr_bench_cpu_elapsed_ns([&] {
    for (size_t i = 0; i < shape.text.size(); ++i) sets[shape.parent[i] + 1].insert(shape.text[i]);
  });
  benchmark::DoNotOptimize(sets.back().size());
  return r;
}

// Filled by the benchmarks, one entry per iteration, and read by main after the run. An empty
// vector means that the benchmark did not run.
struct RESULTS {
  std::vector<double> wide_ratio, fan_ratio, wide_growth, fan_growth, find_ratio;
  std::vector<double> keep10_ns, keep90_ns;
} g;

void BM_CreateNames(benchmark::State& state) {
  for (auto _ : state) {
    CREATION wide_small = create(wide(100000)), wide_large = create(wide(1000000));
    CREATION fan_small = create(fan_out_4(100000)), fan_large = create(fan_out_4(1000000));
    g.wide_ratio.push_back(wide_large.ours_ns / wide_large.peer_ns);
    g.fan_ratio.push_back(fan_large.ours_ns / fan_large.peer_ns);
    // Totals are brought to time per name before they are compared: 500 ms for 1M names and 40 ms
    // for 100k are 500 ns and 400 ns, a growth of 1.25.
    g.wide_growth.push_back((wide_large.ours_ns / 1e6) / (wide_small.ours_ns / 1e5));
    g.fan_growth.push_back((fan_large.ours_ns / 1e6) / (fan_small.ours_ns / 1e5));
    // These counters are overwritten in each iteration and so show the last one, whereas the
    // ratios after the loop are medians over all iterations.
    state.counters["wide_ns_per_name"] = wide_large.ours_ns / 1e6;
    state.counters["wide_set_ns_per_name"] = wide_large.peer_ns / 1e6;
    state.counters["fan4_ns_per_name"] = fan_large.ours_ns / 1e6;
    state.counters["fan4_set_ns_per_name"] = fan_large.peer_ns / 1e6;
  }
  state.counters["wide_over_set"] = vyr_bench_median(g.wide_ratio);
  state.counters["fan4_over_set"] = vyr_bench_median(g.fan_ratio);
  state.counters["wide_1M_over_100k"] = vyr_bench_median(g.wide_growth);
  state.counters["fan4_1M_over_100k"] = vyr_bench_median(g.fan_growth);
}

void BM_FindInChildren(benchmark::State& state) {
  INSTANCE inst;
  std::vector<std::string> texts;
  std::set<std::string> peer;
  VYR_INSTANCE_NAME* parent = inst.make("wide", inst.m_top);
  for (int i = 0; i < 100000; ++i) {
    texts.push_back("child_" + std::to_string(i));
    inst.make(texts.back(), parent);
    peer.insert(texts.back());
  }
  std::mt19937 rng(11);
  // Lookups should not follow the order of insertion. The fixed seed repeats the same order from
  // run to run, and both sides search in that order.
  std::shuffle(texts.begin(), texts.end(), rng);
  for (auto _ : state) {
    // Both loops add to this count, and handing it to DoNotOptimize keeps the compiler from
    // dropping the searches.
    size_t found = 0;
    double ours = vyr_bench_cpu_elapsed_ns([&] {
      for (const std::string& t : texts) found += parent->find_in_children(t) != nullptr;
    });
    double theirs = vyr_bench_cpu_elapsed_ns([&] {
      for (const std::string& t : texts) found += peer.find(t) != peer.end();
    });
    benchmark::DoNotOptimize(found);
    g.find_ratio.push_back(ours / theirs);
    state.counters["find_ns"] = ours / double(texts.size());
    state.counters["set_find_ns"] = theirs / double(texts.size());
  }
  state.counters["find_over_set"] = vyr_bench_median(g.find_ratio);
}

// keep_obsv_names over 1000 x 1000 names with every tenth (or every tenth skipped) leaf
// flagged USER_ENTERED; the time per name of the vector.
double keep_collection_ns(bool keep_most) {
  // Built afresh in each call, because the collection changes the names it works on. Creation and
  // flagging stay outside the timing.
  INSTANCE inst;
  SHAPE shape = wide(1000000);
  std::vector<VYR_INSTANCE_NAME*> made(shape.text.size());
  for (size_t i = 0; i < shape.text.size(); ++i) {
    VYR_INSTANCE_NAME* parent = shape.parent[i] < 0 ? inst.m_top : made[shape.parent[i]];
    made[i] = inst.make(shape.text[i], parent);
    // With keep_most false, indexes 0, 10, 20 and so on are flagged, a tenth; with true, all the
    // others, nine tenths. The index also runs over the 1000 parents at the front of the shape.
    bool flagged = (i % 10 == 0) != keep_most;
    if (flagged) made[i]->get_flags().set_flag(VYR_INSTANCE_NAME_FLAG::USER_ENTERED);
  }
  // Read before the collection, so that the divisor is the number of names it starts from, however
  // many it keeps.
  size_t size = inst.m_inst->get_name_vector()->size();
  return vyr_bench_cpu_elapsed_ns(
             [&] { inst.m_service->keep_obsv_names(VYR_INSTANCE_NAME_FLAG::MEMORY); }) /
         double(size);
}

void BM_KeepCollection(benchmark::State& state) {
  for (auto _ : state) {
    g.keep10_ns.push_back(keep_collection_ns(false));
    g.keep90_ns.push_back(keep_collection_ns(true));
  }
  state.counters["keep10_ns_per_name"] = vyr_bench_median(g.keep10_ns);
  state.counters["keep90_ns_per_name"] = vyr_bench_median(g.keep90_ns);
}

}  // namespace

// A fixed iteration count spares the library its trial runs to find one, which would be slow at
// this size and would add samples to g.
BENCHMARK(BM_CreateNames)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindInChildren)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepCollection)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  std::string met;
  // A missed target is only recorded and printed; the exit code stays 0.
  auto check = [&](const char* what, double value, double limit) {
    std::printf("%-40s %6.2f (target <= %.1f) %s\n", what, value, limit,
                vyr_bench_verdict(value <= limit));
    if (value > limit)
      missed.push_back(what);
    else
      met += std::string(met.empty() ? "" : ", ") + what;
  };
  // One test covers all four vectors, since each iteration of the creation benchmark appends to
  // them together.
  if (!g.wide_ratio.empty()) {
    check("create 1000 x 1000 / std::set", vyr_bench_median(g.wide_ratio), 10);
    check("create fan-out 4 / std::set", vyr_bench_median(g.fan_ratio), 10);
    check("create 1000 x 1000: 1M / 100k per name", vyr_bench_median(g.wide_growth), 1.3);
    check("create fan-out 4: 1M / 100k per name", vyr_bench_median(g.fan_growth), 1.3);
  }
  if (!g.find_ratio.empty())
    check("find_in_children 100k / std::set::find", vyr_bench_median(g.find_ratio), 6);
  if (!g.keep10_ns.empty()) {
    double a = vyr_bench_median(g.keep10_ns), b = vyr_bench_median(g.keep90_ns);
    // Larger over smaller makes the check symmetric: 90 ns and 120 ns give 1.33 whichever variant
    // is slower.
    check("collection keep 10% vs 90% per name", std::max(a, b) / std::min(a, b), 1.5);
  }
  bench_print_targets(missed, met);
  return 0;
}
