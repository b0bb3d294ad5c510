// Chip location assignments: 100k location requests on 100k names below a compile action
// point's root, ns per assignment, beside the same requests on a plain section of the
// same ring (the section's own location path, no chip work), with the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_bench_support.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"

namespace {

// A simulation instance under the name manager with n names below its rooted-at name.
struct TREE {
  explicit TREE(int n) : inst(new VYR_SIM_ACTION_PT_INSTANCE("sim", "user", "", "top")) {
    MRV_MANAGER::init_mrv_manager();
    inst->create_type_db();
    VYR_NAME_MGR::init(inst);
    inst->initialize_name_vector("top");
    VYR_NAME_SERVICE* service = inst->get_name_service();
    VYR_INSTANCE_NAME* top = inst->get_rooted_at();
    names.reserve(n);
    for (int i = 0; i < n; ++i)
      names.push_back(service->create_instance_name("n" + std::to_string(i), "ent", "work", top));
    values.resize(n);
    for (int i = 0; i < n; ++i) values[i] = "PIN_" + std::to_string(i);
    cap.reset(new VYR_CMP_ACTION_POINT("cap", top));
  }
  ~TREE() {
    cap.reset();
    delete inst;
    VYR_NAME_MGR::uninit();
    MRV_MANAGER::uninit_mrv_manager();
  }
  VYR_SIM_ACTION_PT_INSTANCE* inst;
  std::vector<VYR_INSTANCE_NAME*> names;
  std::vector<std::string> values;
  std::unique_ptr<VYR_CMP_ACTION_POINT> cap;
};

// ns per assignment by name count.
std::map<int, double> g_chip_ns;
std::map<int, double> g_section_ns;

// Makes the section, places every name once, and frees it outside the timing.
template <class MAKE, class PLACE>
void run(benchmark::State& state, std::map<int, double>* ns_each, MAKE make, PLACE place) {
  const int n = static_cast<int>(state.range(0));
  TREE tree(n);
  std::vector<double> times;
  for (auto _ : state) {
    state.PauseTiming();
    auto* section = make(tree);
    state.ResumeTiming();
    double ns = vyr_bench_elapsed_ns([&] {
      VYR_CREATE_LOC_ASGN_INFO info;
      info.m_mrv_variable_type = MRV_VARIABLE_TYPE_PIN_SITE;
      for (int i = 0; i < n; ++i) {
        info.m_value = &tree.values[i];
        info.m_target_iname = tree.names[i];
        benchmark::DoNotOptimize(place(section, &info));
      }
    });
    times.push_back(ns / n);
    state.PauseTiming();
    delete section;
    state.ResumeTiming();
  }
  (*ns_each)[n] = vyr_bench_median(times);
  state.counters["ns_per_assignment"] = (*ns_each)[n];
}

void BM_ChipLocationAssignments(benchmark::State& state) {
  run(
      state, &g_chip_ns,
      [](TREE& t) { return new VYR_CHIP("c", VYR_CHIP_TYPE_DEFAULT, t.cap.get(), t.cap.get()); },
      [](VYR_CHIP* chip, const VYR_CREATE_LOC_ASGN_INFO* info) {
        return chip->create_assignment(info);
      });
}
BENCHMARK(BM_ChipLocationAssignments)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SectionLocationAssignments(benchmark::State& state) {
  run(
      state, &g_section_ns,
      [](TREE& t) { return new VYR_SECTION(MRV_SECTION_TYPE_CHIP, "c", t.cap.get()); },
      [](VYR_SECTION* section, const VYR_CREATE_LOC_ASGN_INFO* info) {
        return section->create_assignment(info);
      });
}
BENCHMARK(BM_SectionLocationAssignments)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  for (const auto& chip : g_chip_ns) {
    auto section = g_section_ns.find(chip.first);
    if (section == g_section_ns.end() || section->second <= 0) continue;
    std::printf(
        "%d chip location assignments: %.0f ns each; section's own path %.0f ns each; "
        "ratio %.2f\n",
        chip.first, chip.second, section->second, chip.second / section->second);
  }
  return 0;
}
