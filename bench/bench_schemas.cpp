// Schemas of a compile instance: a group's get_member over a bus in a component schema
// (per-member time at 4096 members against 256, beside a list scan per member), and the component
// schema's collection of its lists (per-entry time at 100k entries against 10k).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_bench_support.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_mgr_sys.h"

namespace {

// An open compile instance for the life of the object.
struct WORLD {
  VYR_CMP_ACTION_PT_INSTANCE* inst;
  WORLD() {
    VYR_NAME_MGR::init();
    inst = new VYR_CMP_ACTION_PT_INSTANCE("top", "top", "", "top");
    vyr_get_current_name_mgr()->open_cap_inst(inst);
  }
  ~WORLD() {
    vyr_get_current_name_mgr()->close_cap_inst(inst);
    delete inst;
    VYR_NAME_MGR::uninit();
  }
};

double ns_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t).count();
}

std::map<int64_t, double> g_member_ns, g_scan_ns, g_compact_ns;

// A bus of ports in a component schema beside 64 other ports, in a fresh instance per run,
// its members made first when `made`; the median time per item of `timed`, which returns the
// number of items it handled.
template <class TIMED>
double per_item_on_bus(benchmark::State& state, int members, bool made, TIMED timed) {
  std::vector<double> per_item;
  for (auto _ : state) {
    state.PauseTiming();
    {
      WORLD world;
      VYR_COMPONENT_SCHEMA cs(static_cast<YGT_ADD_NETLIST*>(nullptr));
      VYR_GROUP_INSTANCE_SCHEMA* bus =
          cs.create_group_ischema("bus", VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_PORTS, nullptr);
      for (int i = 0; i < 64; ++i) cs.create_port_ischema("p" + std::to_string(i), nullptr);
      if (made)
        for (int i = 0; i < members; ++i) bus->get_member(i);
      state.ResumeTiming();
      auto t = std::chrono::steady_clock::now();
      double items = timed(cs, bus);
      per_item.push_back(ns_since(t) / items);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  return vyr_bench_median(per_item);
}

// Creating every member of the bus, then finding each again.
void BM_GroupGetMember(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  g_member_ns[members] = per_item_on_bus(
      state, members, false, [members](VYR_COMPONENT_SCHEMA&, VYR_GROUP_INSTANCE_SCHEMA* bus) {
        for (int pass = 0; pass < 2; ++pass)
          for (int i = 0; i < members; ++i) benchmark::DoNotOptimize(bus->get_member(i));
        return 2.0 * members;
      });
  state.counters["ns_per_member"] = g_member_ns[members];
}

// The peer: finding each member by a scan of the component schema's list, as without index.
void BM_ScanForMember(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  g_scan_ns[members] = per_item_on_bus(
      state, members, true, [members](VYR_COMPONENT_SCHEMA& cs, VYR_GROUP_INSTANCE_SCHEMA*) {
        for (int i = 0; i < members; ++i) {
          std::string text = "bus[" + std::to_string(i) + "]";
          for (auto it = cs.begin_port_ischema(); it != cs.end_port_ischema(); ++it)
            if ((*it)->schema_name()->compare(text) == 0) {
              benchmark::DoNotOptimize(*it);
              break;
            }
        }
        return double(members);
      });
  state.counters["ns_per_member"] = g_scan_ns[members];
}
BENCHMARK(BM_ScanForMember)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_GroupGetMember)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(7);

// One collection over the three lists: half the entries stay, a quarter leave to be erased by
// the name service, a quarter leave the store too.
void BM_CompactLists(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  std::vector<double> per_entry;
  for (auto _ : state) {
    state.PauseTiming();
    {
      WORLD world;
      VYR_COMPONENT_SCHEMA cs(static_cast<YGT_ADD_NETLIST*>(nullptr));
      for (int i = 0; i < entries; ++i) {
        std::string id = "n" + std::to_string(i);
        VYR_INSTANCE_SCHEMA* s =
            i % 8 == 0 ? static_cast<VYR_INSTANCE_SCHEMA*>(cs.create_group_ischema(
                             id, VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_PORTS, nullptr))
                       : static_cast<VYR_INSTANCE_SCHEMA*>(cs.create_port_ischema(id, nullptr));
        uint32_t flags[] = {VYR_INSTANCE_SCHEMA::KEEP, VYR_INSTANCE_SCHEMA::OWN_BY_NAME,
                            VYR_INSTANCE_SCHEMA::KEEP, 0};
        s->set_flag(flags[(i / 3) % 4] | VYR_INSTANCE_SCHEMA::VISITED);
      }
      state.ResumeTiming();
      auto t = std::chrono::steady_clock::now();
      cs.garbage_collect();
      per_entry.push_back(ns_since(t) / entries);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  g_compact_ns[entries] = vyr_bench_median(per_entry);
  state.counters["ns_per_entry"] = g_compact_ns[entries];
}
BENCHMARK(BM_CompactLists)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  if (g_member_ns.count(256) && g_member_ns.count(4096)) {
    double ratio = g_member_ns[4096] / g_member_ns[256];
    std::printf("get_member: %.1f ns per member at 4096, %.1f at 256: %.2fx (<= 1.5x: %s)\n",
                g_member_ns[4096], g_member_ns[256], ratio, vyr_bench_verdict(ratio <= 1.5));
    if (ratio > 1.5) missed.push_back("get_member at 4096 members");
  }
  if (g_scan_ns.count(256) && g_scan_ns.count(4096))
    std::printf("peer, a list scan per member: %.1f ns at 4096, %.1f at 256: %.2fx\n",
                g_scan_ns[4096], g_scan_ns[256], g_scan_ns[4096] / g_scan_ns[256]);
  if (g_compact_ns.count(10000) && g_compact_ns.count(100000)) {
    double ratio = g_compact_ns[100000] / g_compact_ns[10000];
    std::printf("collection: %.1f ns per entry at 100k, %.1f at 10k: %.2fx (<= 1.5x: %s)\n",
                g_compact_ns[100000], g_compact_ns[10000], ratio, vyr_bench_verdict(ratio <= 1.5));
    if (ratio > 1.5) missed.push_back("collection at 100k entries");
  }
  bench_print_targets(missed, "get_member and collection per-item times flat");
  return 0;
}
