// Unique synthesized names of one text (u1~r, u1~r0, u1~r1, ...) below one parent: the time
// per name when n are made in turn, beside the same names made by trying each counter with a
// lookup until one is free (the floor to beat), with the ratio of the two and the growth of
// the per-name time from 250 to 4000 names.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_bench_support.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"

namespace {

// A simulation instance under the name manager with a name u1 below the tree, for the life
// of the object.
struct WORLD {
  VYR_SIM_ACTION_PT_INSTANCE* inst;
  VYR_INSTANCE_NAME* parent = nullptr;
  VYR_INSTANCE_NAME* u1 = nullptr;
  WORLD() {
    inst = new VYR_SIM_ACTION_PT_INSTANCE("sim", "user", "", "top");
    inst->create_type_db();
    VYR_NAME_MGR::init(inst);
    inst->initialize_name_vector("top");
    VYR_NAME_SERVICE* service = inst->get_name_service();
    VYR_INSTANCE_NAME* root = inst->get_rooted_at()->get_m_parent();
    parent = service->create_instance_name("p", "ent", "work", root);
    u1 = service->create_instance_name("u1", "ent", "work", parent);
  }
  ~WORLD() {
    delete inst;
    VYR_NAME_MGR::uninit();
  }
};

double ns_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t).count();
}

// The floor: each counter looked up in turn, then the free text made as a plain text.
VYR_INSTANCE_NAME* make_by_trying(VYR_INSTANCE_NAME* parent, VYR_INSTANCE_NAME* u1) {
  const std::string stem = "ent:u1~r";
  std::string text = "r";
  if (parent->find_in_children(std::string_view(stem))) {
    for (uint32_t counter = 0;; ++counter) {
      std::string key = stem + std::to_string(counter);
      if (!parent->find_in_children(std::string_view(key))) {
        text += std::to_string(counter);
        break;
      }
    }
  }
  return VYR_SYN_INSTANCE_NAME::create_or_reuse_synthesized_name(u1, text, false);
}

std::map<int64_t, double> g_unique_ns, g_trying_ns;

template <class MAKE>
void per_name(benchmark::State& state, std::map<int64_t, double>& out, MAKE make) {
  const int64_t n = state.range(0);
  std::vector<double> samples;
  for (auto _ : state) {
    state.PauseTiming();
    {
      WORLD world;
      state.ResumeTiming();
      auto t = std::chrono::steady_clock::now();
      for (int64_t i = 0; i < n; ++i) benchmark::DoNotOptimize(make(world));
      samples.push_back(ns_since(t) / double(n));
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  out[n] = vyr_bench_median(samples);
  state.counters["ns_per_name"] = out[n];
}

void BM_Unique(benchmark::State& state) {
  per_name(state, g_unique_ns, [](WORLD& w) {
    return VYR_SYN_INSTANCE_NAME::create_unique_synthesized_name(w.u1, "r");
  });
}

void BM_TryingEachCounter(benchmark::State& state) {
  per_name(state, g_trying_ns, [](WORLD& w) { return make_by_trying(w.parent, w.u1); });
}

BENCHMARK(BM_Unique)->Arg(250)->Arg(1000)->Arg(4000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TryingEachCounter)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(4000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  for (const auto& row : g_unique_ns) {
    auto floor = g_trying_ns.find(row.first);
    if (floor == g_trying_ns.end() || floor->second <= 0) continue;
    std::printf(
        "%5lld names of one text: %9.0f ns per name, trying each counter %9.0f ns, "
        "ratio %.3f\n",
        static_cast<long long>(row.first), row.second, floor->second, row.second / floor->second);
    vyr_bench_check(missed, ("unique names vs trying, n=" + std::to_string(row.first)).c_str(),
                    {row.second / floor->second}, 1.0);
  }
  if (g_unique_ns.count(250) && g_unique_ns.count(4000) && g_unique_ns[250] > 0)
    std::printf("per-name growth 250 -> 4000 names: %.2f\n", g_unique_ns[4000] / g_unique_ns[250]);
  bench_print_targets(missed, "unique names no slower than trying each counter");
  return 0;
}
