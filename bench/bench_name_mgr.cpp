// The name manager and the instance.
// Open/close: 1M open_cap_inst/close_cap_inst pairs against 1M lock/unlock pairs of a bare
// std::recursive_mutex in the same run (target: at most 10x).
// Libraries: set_iname_library on 100k names with 1,000 libraries against the same with 10
// (target: at most 1.5x per call).
// Destruction: an instance of 1M names with 10k assignments attached to one target against
// one of 100k names with the same assignments (target: per-name time at most 1.3x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vyr_action_pt_inst_impl.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_bench_support.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

std::vector<double> g_open_ratios;
std::vector<double> g_library_ratios;
std::vector<double> g_destroy_ratios;

// A compile instance with a name vector and no body.
struct BARE_CAP : VYR_CMP_ACTION_PT_INSTANCE {
  BARE_CAP() { get_name_vector()->resize(16); }
};

void BM_OpenClosePair(benchmark::State& state) {
  BARE_CAP inst;
  VYR_NAME_MGR::init();
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  std::recursive_mutex peer;
  const int kPairs = 1000000;
  double ours_ns = 0, peer_ns = 0;
  for (auto _ : state) {
    double o = vyr_bench_elapsed_ns([&] {
      for (int i = 0; i < kPairs; ++i) {
        mgr->open_cap_inst(&inst);
        mgr->close_cap_inst(&inst);
      }
    });
    double p = vyr_bench_elapsed_ns([&] {
      for (int i = 0; i < kPairs; ++i) {
        peer.lock();
        benchmark::ClobberMemory();
        peer.unlock();
      }
    });
    ours_ns += o;
    peer_ns += p;
    g_open_ratios.push_back(o / p);
  }
  VYR_NAME_MGR::uninit();
  double pairs = double(kPairs) * double(state.iterations());
  state.counters["ours_ns_per_pair"] = ours_ns / pairs;
  state.counters["mutex_ns_per_pair"] = peer_ns / pairs;
  state.counters["ours_over_mutex"] = ours_ns / peer_ns;
}

// Names for the library table: the table keys them by id only.
struct ID_NAME : VYR_GROUP_INSTANCE_NAME {
  explicit ID_NAME(uint32_t id) : VYR_GROUP_INSTANCE_NAME(static_cast<VYR_NAME_SERVICE*>(nullptr)) {
    set_name_id(id);
  }
};

double library_calls_ns(uint32_t libraries, const std::vector<std::unique_ptr<ID_NAME>>& names) {
  VYR_ACTION_PT_INSTANCE_IMPL body;
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < libraries; ++i) texts.push_back("lib_" + std::to_string(i * 7919));
  for (const std::string& t : texts) body.add_library(t.c_str());
  return vyr_bench_elapsed_ns([&] {
           for (size_t i = 0; i < names.size(); ++i) {
             body.set_iname_library(names[i].get(), texts[i % libraries].c_str());
           }
         }) /
         double(names.size());
}

void BM_SetInameLibrary(benchmark::State& state) {
  std::vector<std::unique_ptr<ID_NAME>> names;
  for (uint32_t i = 1; i <= 100000; ++i) names.emplace_back(new ID_NAME(i));
  double many = 0, few = 0;
  for (auto _ : state) {
    double m = library_calls_ns(1000, names);
    double f = library_calls_ns(10, names);
    many += m;
    few += f;
    g_library_ratios.push_back(m / f);
  }
  state.counters["ns_per_call_1000_libraries"] = many / double(state.iterations());
  state.counters["ns_per_call_10_libraries"] = few / double(state.iterations());
}

// Builds an instance of about `names` names below its tree and 10k assignments attached
// to one target, then times its destruction; ns per name.
double destroy_ns_per_name(size_t names) {
  VYR_CMP_ACTION_PT_INSTANCE* inst = new VYR_CMP_ACTION_PT_INSTANCE("cap", "u", "", "top");
  inst->create_type_db();
  VYR_NAME_MGR::init(inst);
  inst->initialize_name_vector("top");
  VYR_NAME_SERVICE* service = inst->get_name_service();
  VYR_SOURCE_COMPONENT* comp = inst->get_source_components()->find("");
  VYR_INSTANCE_SCHEMA* schema =
      service->create_component_instance_schema("n", comp, nullptr, nullptr);
  VYR_INSTANCE_NAME* tree = inst->get_action_pt_tree();
  // Chains of 1,000 names, each name the one child of the one before; the chain heads
  // below the tree have schemas of their own.
  VYR_INSTANCE_NAME* parent = tree;
  for (size_t i = 0; i < names; ++i) {
    VYR_INSTANCE_SCHEMA* s = schema;
    if (i % 1000 == 0) {
      parent = tree;
      s = service->create_component_instance_schema("h" + std::to_string(i), comp, nullptr,
                                                    nullptr);
    }
    parent = VYR_INSTANCE_NAME::create_normal_name(nullptr, parent, s, VYR_INSTANCE_NAME_FLAG());
  }
  VYR_ASSIGNMENT_TARGET* target =
      new VYR_ASSIGNMENT_TARGET(static_cast<VYR_SECTION*>(inst)->get_asgn_info_mgr());
  for (int i = 0; i < 10000; ++i) {
    std::string text = "top|t" + std::to_string(i);
    inst->create_assignment(target, nullptr, "", text.c_str(), MRV_VARIABLE_TYPE_ENUM(10), nullptr,
                            "v", nullptr, true);
  }
  VYR_NAME_MGR::uninit();
  double ns = vyr_bench_elapsed_ns([&] { delete inst; });
  delete target;
  return ns / double(names);
}

void BM_DestroyInstance(benchmark::State& state) {
  vyr_bench_growth_100k_1m(state, g_destroy_ratios, "ns_per_name",
                           [](size_t n) { return destroy_ns_per_name(n); });
}

}  // namespace

BENCHMARK(BM_OpenClosePair)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetInameLibrary)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyInstance)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  vyr_bench_check(missed, "open/close pair over recursive mutex pair", g_open_ratios, 10.0);
  vyr_bench_check(missed, "set_iname_library, 1,000 over 10 libraries", g_library_ratios, 1.5);
  vyr_bench_check(missed, "destruction per name, 1M over 100k names", g_destroy_ratios, 1.3);
  bench_print_targets(missed, "open/close <= 10x, libraries <= 1.5x, destruction <= 1.3x");
  return 0;
}
