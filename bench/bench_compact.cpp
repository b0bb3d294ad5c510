// Renumbering of the name vector.
// compact_name_vector on 1M name slots of which 30% were collected (leaves), against building
// the surviving tree (fan-out 10) through create_child in the same run (target: at most 1x).
// The same at 100k slots: per-name time at 1M at most 1.25x that at 100k.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_bench_support.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

std::vector<double> g_build_ratios;
std::vector<double> g_linear_ratios;
size_t g_count = 0;

// A third of the leaves (names without a child below the count): 30% of the names.
bool is_gap(size_t k) { return 10 * k + 1 >= g_count && k % 3 == 0; }

struct TREE {
  VYR_CMP_ACTION_PT_INSTANCE* inst = nullptr;
  VYR_INAME_VEC names;  // in creation order; the tree name first
};

// An instance whose tree gets `count` names in breadth-first order, fan-out 10: name k's
// parent is name (k - 1) / 10 and it has the schema of its place among its siblings. With
// `skip` set, the names it selects are left out. The manager stays open on the instance.
TREE build(size_t count, bool (*skip)(size_t)) {
  TREE tree;
  tree.inst = new VYR_CMP_ACTION_PT_INSTANCE("cap", "u", "", "top");
  tree.inst->create_type_db();
  VYR_NAME_MGR::init(tree.inst);
  tree.inst->initialize_name_vector("top");
  VYR_NAME_SERVICE* service = tree.inst->get_name_service();
  VYR_SOURCE_COMPONENT* comp = tree.inst->get_source_components()->find("");
  VYR_INSTANCE_SCHEMA* schemas[10];
  for (int i = 0; i < 10; ++i)
    schemas[i] =
        service->create_component_instance_schema("c" + std::to_string(i), comp, nullptr, nullptr);
  tree.names.reserve(count);
  tree.names.push_back(tree.inst->get_action_pt_tree());
  for (size_t k = 1; k < count; ++k) {
    VYR_INSTANCE_NAME* parent = tree.names[(k - 1) / 10];
    if ((skip && skip(k)) || !parent) {
      tree.names.push_back(nullptr);
      continue;
    }
    tree.names.push_back(VYR_INSTANCE_NAME::create_child(
        nullptr, INAME_NORMAL, parent, schemas[(k - 1) % 10], VYR_INSTANCE_NAME_FLAG(), 0));
  }
  return tree;
}

void drop(TREE& tree) {
  VYR_NAME_MGR::uninit();
  delete tree.inst;
}

// Thread CPU ns per surviving name of the renumbering, and of building the surviving tree.
void run(size_t count, double* compact_ns, double* build_ns) {
  g_count = count;
  TREE peer;
  double built = vyr_bench_cpu_elapsed_ns([&] { peer = build(count, &is_gap); });
  drop(peer);

  TREE tree = build(count, nullptr);
  size_t survivors = 0;
  for (size_t k = 1; k < count; ++k) {
    if (is_gap(k))
      VYR_NAME_MGR::destroy_iname(tree.names[k]->get_name_id());
    else
      ++survivors;
  }
  VYR_NAME_MGR::garbage_collect(tree.inst);
  VYR_NAME_MGR::ID_MAP map;
  double compacted = vyr_bench_cpu_elapsed_ns([&] { VYR_NAME_MGR::compact_name_vector(&map); });
  if (map.size() < survivors) std::printf("unexpected map size %u\n", unsigned(map.size()));
  drop(tree);
  *compact_ns = compacted / double(survivors);
  *build_ns = built / double(survivors);
}

void BM_CompactNameVector(benchmark::State& state) {
  double c1m = 0, b1m = 0, c100k = 0, b100k = 0;
  for (auto _ : state) {
    double c, b, cs, bs;
    run(1000000, &c, &b);
    run(100000, &cs, &bs);
    c1m += c;
    b1m += b;
    c100k += cs;
    b100k += bs;
    g_build_ratios.push_back(c / b);
    g_linear_ratios.push_back(c / cs);
  }
  double n = double(state.iterations());
  state.counters["compact_ns_per_name_1M"] = c1m / n;
  state.counters["build_ns_per_name_1M"] = b1m / n;
  state.counters["compact_ns_per_name_100k"] = c100k / n;
  state.counters["build_ns_per_name_100k"] = b100k / n;
}

}  // namespace

BENCHMARK(BM_CompactNameVector)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  vyr_bench_check(missed, "compaction over create_child build, 1M", g_build_ratios, 1.0);
  vyr_bench_check(missed, "compaction per name, 1M over 100k", g_linear_ratios, 1.25);
  bench_print_targets(missed, "compaction <= 1x the build, linear within 1.25x");
  return 0;
}
