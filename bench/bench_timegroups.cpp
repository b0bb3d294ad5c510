// process_timegroups (groups of 10 members) and mk_options_for_duplicated_names (100 entity-level
// wildcard assignments, one duplicate per primary), in ns per item at 1M items against 100k.
#include <cstdio>
#include <string>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_bench_support.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

// Measures whether two passes over a compile instance keep a steady cost per item when the input
// grows tenfold. Each measurement builds a WORLD of its own, fills it with make_timegroups or
// make_duplicates outside the clock, and times the pass alone. BM_PerItem hands ns_per_item to the
// growth helper together with the ratio list of its kind, and main checks both lists after the
// run.
typedef VYR_INSTANCE_NAME_FLAG FLAG;

// The values serve as the benchmark argument and as the index into g_ratios, so a new kind needs a
// larger array too.
enum KIND { TIMEGROUPS, DUPLICATES };
constexpr uint32_t kMembersPerGroup = 10;
constexpr uint32_t kPatterns = 100;
constexpr uint32_t kBlocks = 1000;

struct WORLD {
  WORLD() {
    inst = new VYR_CMP_ACTION_PT_INSTANCE("cap", "user", "var", "top");
    inst->create_type_db();
    VYR_NAME_MGR::init(inst);
    inst->initialize_name_vector("top");
    service = inst->get_name_service();
    root = inst->get_rooted_at();
  }
  ~WORLD() {
    // The instance is deleted while the name manager is still initialised.
    delete inst;
    VYR_NAME_MGR::uninit();
  }
  VYR_INSTANCE_NAME* leaf(const std::string& name, VYR_INSTANCE_NAME* parent) {
    return service->create_instance_name(name, "", "", parent);
  }

  // items / 10 timegroups, each naming 10 existing nodes below the rooted-at name.
  void make_timegroups(uint32_t items) {
    for (uint32_t i = 0; i < items; ++i) leaf("n" + std::to_string(i), root);
    // A remainder would be left out: 25 items would give 2 groups and leave n20 to n24 in none.
    // Both sizes used here divide evenly.
    for (uint32_t g = 0; g < items / kMembersPerGroup; ++g) {
      VYR_SECTION* tg =
          inst->create_subsection(MRV_SECTION_TYPE_TIMEGROUP, ("tg" + std::to_string(g)).c_str());
      for (uint32_t m = 0; m < kMembersPerGroup; ++m) {
        // Group 3, member 4 names n34, so each node belongs to one group only. The node is passed
        // as the assignment's value; source and target stay empty.
        std::string node = "n" + std::to_string(g * kMembersPerGroup + m);
        tg->create_assignment(nullptr, nullptr, "", "", MRV_VARIABLE_TYPE_TGROUP_MEMBER, nullptr,
                              node.c_str(), nullptr);
      }
    }
  }

  // items primaries p<k>_<j> spread over 1000 instances of component sub, each with its
  // duplicate q<k>_<j>; pattern k of sub's settings ("p<k>_*") reaches the primaries of
  // k = index % 100, as an expansion left them: one option each.
  void make_duplicates(uint32_t items) {
    VYR_SOURCE_COMPONENT* sub =
        inst->get_source_components()->create("sub", VYR_SOURCE_COMPONENT::TYPE_IP);
    VYR_SECTION* section = sub->create_subsection(static_cast<MRV_SECTION_TYPE_ENUM>(37), "");
    std::vector<VYR_ASSIGNMENT*> patterns;
    for (uint32_t k = 0; k < kPatterns; ++k) {
      std::string target = "p" + std::to_string(k) + "_*";
      patterns.push_back(section->create_assignment(nullptr, nullptr, "", target.c_str(),
                                                    static_cast<MRV_VARIABLE_TYPE_ENUM>(10),
                                                    nullptr, "high", nullptr));
    }
    std::vector<VYR_INSTANCE_NAME*> blocks;
    for (uint32_t b = 0; b < kBlocks; ++b) {
      // All blocks are instances of the same component, so the 100 patterns stored once on sub
      // apply below each of the 1000.
      VYR_INSTANCE_SCHEMA* schema =
          service->create_component_instance_schema("u" + std::to_string(b), sub, nullptr, nullptr);
      blocks.push_back(
          VYR_INSTANCE_NAME::create_normal_name(nullptr, root, schema, FLAG(FLAG::FROM_SOURCE)));
    }
    for (uint32_t i = 0; i < items; ++i) {
      VYR_INSTANCE_NAME* block = blocks[i % kBlocks];
      // Item 250123 goes into block u123 as p23_2501 with the duplicate q23_2501. Because 100
      // divides 1000, a block holds primaries of a single pattern: u123 has only p23 names.
      std::string tail = std::to_string(i % kPatterns) + "_" + std::to_string(i / kPatterns);
      VYR_INSTANCE_NAME* primary = leaf("p" + tail, block);
      dups.emplace(primary, leaf("q" + tail, block));
      // Only the primary gets an option. The duplicate is left without one, and making it is the
      // work being timed.
      patterns[i % kPatterns]->create_option(primary);
    }
  }

  VYR_CMP_ACTION_PT_INSTANCE* inst;
  VYR_NAME_SERVICE* service;
  VYR_INSTANCE_NAME* root;
  VYR_CMP_ACTION_PT_INSTANCE::DUPLICATE_TARGET_MAP dups;
};

// The world is new for each call, so nothing carries over from one size to the next, and its
// destruction falls outside the measured time.
double ns_per_item(uint32_t items, KIND kind) {
  WORLD world;
  if (kind == TIMEGROUPS) {
    world.make_timegroups(items);
    return vyr_bench_cpu_elapsed_ns([&] { world.inst->process_timegroups(); }) / items;
  }
  world.make_duplicates(items);
  VYR_OPTION_LIST created;
  double ns = vyr_bench_cpu_elapsed_ns(
      [&] { world.inst->mk_options_for_duplicated_names(world.dups, &created); });
  // One new option per duplicate is expected; another count is printed but does not stop the
  // measurement.
  if (created.size() != items) std::printf("unexpected: %zu options made\n", created.size());
  return ns / items;
}

std::vector<double> g_ratios[2];

void BM_PerItem(benchmark::State& state) {
  KIND kind = KIND(state.range(0));
  vyr_bench_growth_100k_1m(state, g_ratios[kind], "ns_per_item",
                           [kind](size_t n) { return ns_per_item(uint32_t(n), kind); });
}

}  // namespace

// Registered twice because the two kinds need different iteration counts.
BENCHMARK(BM_PerItem)
    ->ArgName("kind")
    ->Arg(TIMEGROUPS)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// 100 questions per primary: one round of each size.
BENCHMARK(BM_PerItem)
    ->ArgName("kind")
    ->Arg(DUPLICATES)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  // The limit applies to cost per item: 100 ns at 100k items may become at most 125 ns at 1M.
  vyr_bench_check(missed, "process_timegroups, 1M over 100k members", g_ratios[TIMEGROUPS], 1.25);
  vyr_bench_check(missed, "mk_options_for_duplicated_names, 1M / 100k", g_ratios[DUPLICATES], 1.25);
  bench_print_targets(missed, "ns per item grows within 1.25x from 100k to 1M items");
  return 0;
}
