// Collection by the name manager: garbage_collect, keep_obsv_name (10% and 50% of the names
// dropped) and the collect-all sweep, in ns per name at 1M names against 100k names.
#include <cstdio>
#include <string>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_bench_support.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;

// The values serve both as benchmark arguments and as indices into g_ratios, so they must stay
// consecutive from 0 and match that array's size.
enum KIND { COLLECT, KEEP_10, KEEP_50, COLLECT_ALL };

// A tree of `count` names under the root: 1000 blocks of leaves. Every `drop_every`-th
// leaf is the one to go: marked DESTROY for COLLECT, left without USER_ENTERED otherwise.
struct WORLD {
  WORLD(uint32_t count, uint32_t drop_every, KIND kind) {
    inst = new VYR_SIM_ACTION_PT_INSTANCE("sim", "user", "", "top");
    inst->create_type_db();
    VYR_NAME_MGR::init(inst);
    inst->initialize_name_vector("top");
    VYR_NAME_SERVICE* service = inst->get_name_service();
    VYR_INSTANCE_NAME* top = inst->get_rooted_at();
    top->get_flags().set_flag(FLAG::USER_ENTERED);
    // A block counts as one of its own names, so it gets per_block - 1 leaves: at 100,000 names,
    // 1000 blocks of 1 + 99. The root comes on top. Counts should be multiples of 1000.
    const uint32_t per_block = count / 1000;
    // Runs on across blocks, so the leaves to drop are spread evenly over the whole tree.
    uint32_t made = 0;
    for (uint32_t b = 0; b < 1000; ++b) {
      VYR_INSTANCE_NAME* block =
          service->create_instance_name("b" + std::to_string(b), "", "", top);
      for (uint32_t i = 0; i + 1 < per_block; ++i, ++made) {
        VYR_INSTANCE_NAME* leaf =
            service->create_instance_name("l" + std::to_string(i), "", "", block);
        bool drop = made % drop_every == 0;
        if (kind == COLLECT && drop) leaf->get_flags().set_flag(FLAG::DESTROY);
        if (kind != COLLECT && !drop) leaf->get_flags().set_flag(FLAG::USER_ENTERED);
      }
    }
    // Taken before any collection, so the time is divided by the names present at the start, not
    // by the survivors.
    names = uint32_t(inst->get_name_vector()->size());
  }
  ~WORLD() {
    // The instance goes first, while the name manager it was registered with is still up.
    delete inst;
    VYR_NAME_MGR::uninit();
  }
  VYR_SIM_ACTION_PT_INSTANCE* inst;
  uint32_t names;
};

double ns_per_name(uint32_t count, KIND kind) {
  // Every 2nd leaf gives 50%; every 10th gives 10%, which COLLECT and COLLECT_ALL use too.
  uint32_t drop_every = kind == KEEP_50 ? 2 : 10;
  WORLD world(count, drop_every, kind);
  // Only the collection is inside the measured call; building and destroying the tree are not.
  double ns = vyr_bench_cpu_elapsed_ns([&] {
    switch (kind) {
      case COLLECT: VYR_NAME_MGR::garbage_collect(world.inst); break;
      case KEEP_10:
      case KEEP_50: VYR_NAME_MGR::keep_obsv_name(world.inst, FLAG::PRE_SYNTHESIS, false); break;
      case COLLECT_ALL: VYR_NAME_MGR::garbage_collect_all(); break;
    }
  });
  return ns / world.names;
}

// One list of growth ratios per KIND, filled by BM_Collection and judged in main.
std::vector<double> g_ratios[4];

void BM_Collection(benchmark::State& state) {
  KIND kind = KIND(state.range(0));
  vyr_bench_growth_100k_1m(state, g_ratios[kind], "ns_per_name",
                           [kind](size_t n) { return ns_per_name(uint32_t(n), kind); });
}

}  // namespace

BENCHMARK(BM_Collection)
    ->ArgName("kind")
    ->Arg(COLLECT)
    ->Arg(KEEP_10)
    ->Arg(KEEP_50)
    ->Arg(COLLECT_ALL)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  // A limit of 1.25 allows 100 ns per name at 100k to become at most 125 ns at 1M.
  vyr_bench_check(missed, "garbage_collect, 1M over 100k names", g_ratios[COLLECT], 1.25);
  vyr_bench_check(missed, "keep_obsv_name 10% dropped, 1M over 100k", g_ratios[KEEP_10], 1.25);
  vyr_bench_check(missed, "keep_obsv_name 50% dropped, 1M over 100k", g_ratios[KEEP_50], 1.25);
  vyr_bench_check(missed, "collect-all sweep, 1M over 100k names", g_ratios[COLLECT_ALL], 1.25);
  bench_print_targets(missed, "collection per name grows within 1.25x from 100k to 1M names");
  return 0;
}
