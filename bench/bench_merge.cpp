// Partition merge of a child compile instance into an open top instance.
// Trees: a child of N names (fan-out 10) below its root, merged onto a partition root of a top
// that holds N names of its own; the child carries N/10 assignments, half of them entity
// settings with an option on a child name each, and N/50 source files, each a hierarchy
// dependent of a child name and a dependent of the file before it; the top already holds
// every other one of those files.
// Floor, same run: the top-side cost per child name the merge cannot avoid, one
// find_in_children on the mapped parent and one id-map insert, over the same trees.
// Targets: name phase <= 3x the floor; a second merge (every name found) <= 2x; per-name
// time of the name phase at 100k names within 1.3x of that at 10k.
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_bench_support.h"
#include "vyr_file_deps_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_section_sys.h"
#include "vyr_src_comp_sys.h"

struct VYR_NAME_MGR_TEST_ACCESS {
  static VYR_INSTANCE_NAME* create_iname(VYR_INSTANCE_NAME* parent, VYR_INSTANCE_SCHEMA* schema) {
    return VYR_NAME_MGR::create_iname(nullptr, INAME_NORMAL, parent, schema, 0, 0);
  }
  static void merge_names(const VYR_NAME_MGR::ROOT_VEC& roots, VYR_CMP_ACTION_PT_INSTANCE* child,
                          VYR_NAME_MGR::ID_MAP* ids) {
    vyr_get_current_name_mgr()->zel_merge_child_names(roots, child, ids, false, false);
  }
  static void merge_files(VYR_CMP_ACTION_PT_INSTANCE* child, VYR_NAME_MGR::ID_MAP* ids) {
    VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
    VYR_NAME_MGR::SOURCE_FILE_MAP sf_map(zrk_hash_lite_get_next_prime(60));
    mgr->zel_merge_child_source_files(child, &sf_map, false);
    mgr->zel_merge_child_file_dependencies(child, ids, &sf_map, false);
  }
};

namespace {

typedef VYR_NAME_MGR::ID_MAP ID_MAP;
const VYR_SOURCE_FILE::TYPE kVerilog = VYR_SOURCE_FILE::TYPE(8);  // the type of ".v"

std::vector<double> g_first_ratios;
std::vector<double> g_second_ratios;
std::vector<double> g_scale_ratios;

long peak_rss_kb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// What the floor walks: the child names in vector order with their parents and keys.
struct CHILD_ROW {
  uint32_t id;
  uint32_t parent;
  std::string key;
};

// n names below root, fan-out 10, breadth first; ten components in turn.
void grow(VYR_CMP_ACTION_PT_INSTANCE* inst, VYR_INSTANCE_NAME* root, size_t n,
          std::vector<CHILD_ROW>* rows) {
  VYR_SOURCE_COMPONENT_COL* col = inst->get_source_components();
  VYR_SOURCE_COMPONENT* comps[10];
  for (int c = 0; c < 10; ++c) {
    std::string name = "c" + std::to_string(c);
    comps[c] = col->find(name.c_str());
    if (!comps[c]) comps[c] = col->create(name.c_str(), VYR_SOURCE_COMPONENT::TYPE_IP);
  }
  VYR_NAME_SERVICE* service = inst->get_name_service();
  std::vector<VYR_INSTANCE_NAME*> level(1, root);
  size_t made = 0;
  while (made < n) {
    std::vector<VYR_INSTANCE_NAME*> next;
    for (VYR_INSTANCE_NAME* parent : level) {
      for (int k = 0; k < 10 && made < n; ++k, ++made) {
        std::string unit = "u" + std::to_string(k);
        VYR_INSTANCE_SCHEMA* schema =
            service->create_component_instance_schema(unit, comps[made % 10], nullptr, nullptr);
        VYR_INSTANCE_NAME* name = VYR_NAME_MGR_TEST_ACCESS::create_iname(parent, schema);
        next.push_back(name);
        if (rows) {
          rows->push_back({name->get_name_id(), parent->get_name_id(),
                           "c" + std::to_string(made % 10) + ":" + unit});
        }
      }
    }
    level.swap(next);
  }
}

struct WORLD {
  std::unique_ptr<VYR_CMP_ACTION_PT_INSTANCE> top;
  std::unique_ptr<VYR_CMP_ACTION_PT_INSTANCE> child;
  VYR_INSTANCE_NAME* part = nullptr;
  std::vector<CHILD_ROW> rows;

  explicit WORLD(size_t n) {
    VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
    top.reset(VYR_CMP_ACTION_PT_INSTANCE::create("top", "top", "user", "var"));
    child.reset(VYR_CMP_ACTION_PT_INSTANCE::create("child", "part_ent", "user", "var"));
    mgr->open_cap_inst(top.get());
    VYR_SOURCE_COMPONENT_COL* col = top->get_source_components();
    VYR_SOURCE_COMPONENT* pc = col->create("part_ent", VYR_SOURCE_COMPONENT::TYPE_IP);
    part = VYR_NAME_MGR_TEST_ACCESS::create_iname(
        top->get_rooted_at(),
        top->get_name_service()->create_component_instance_schema("p", pc, nullptr, nullptr));
    VYR_INSTANCE_NAME* other = VYR_NAME_MGR_TEST_ACCESS::create_iname(
        top->get_rooted_at(),
        top->get_name_service()->create_component_instance_schema("q", pc, nullptr, nullptr));
    grow(top.get(), other, n, nullptr);
    mgr->close_cap_inst(top.get());

    mgr->open_cap_inst(child.get());
    grow(child.get(), child->get_rooted_at(), n, &rows);
    VYR_SECTION* global = child->create_subsection(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "");
    VYR_SOURCE_COMPONENT* root_comp = child->get_source_components()->find("part_ent");
    VYR_SECTION* entity = root_comp->create_subsection(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "");
    const std::string value = "on";
    const std::string none;
    for (size_t i = 0; i < n / 10; ++i) {
      const CHILD_ROW& row = rows[(i * 7919) % rows.size()];
      std::string target = "t" + std::to_string(i);
      VYR_CREATE_ASGN_INFO info;
      info.m_mrv_variable_type = static_cast<MRV_VARIABLE_TYPE_ENUM>(21);
      info.m_value = &value;
      info.m_destination = &target;
      info.m_source = &none;
      info.m_always_create = true;
      info.m_create_option = false;
      VYR_ASSIGNMENT* a = (i % 2 ? entity : global)->create_assignment(&info);
      a->set_flag(vyr_asgn_flag(5));
      if (i % 2) a->create_option(nullptr, VYR_NAME_MGR::get_iname(row.id));
    }
    VYR_FILE_DEPENDENCIES* deps = child->get_file_dependencies();
    VYR_SOURCE_FILE* previous = nullptr;
    for (size_t i = 0; i < files(n); ++i) {
      VYR_SOURCE_FILE* file = child->create_source_file(file_name(i), kVerilog);
      deps->add_dependent(VYR_NAME_MGR::get_iname(rows[(i * 7919) % rows.size()].id), file);
      if (previous) deps->add_dependent(previous, file);
      previous = file;
    }
    mgr->close_cap_inst(child.get());

    mgr->open_cap_inst(top.get());
    for (size_t i = 0; i < files(n); i += 2) top->create_source_file(file_name(i), kVerilog);
    mgr->close_cap_inst(top.get());
  }
  static size_t files(size_t n) { return n / 50; }
  static std::string file_name(size_t i) { return "rtl/f" + std::to_string(i) + ".v"; }
};

// The floor over a top that already holds every child name.
double floor_ns(WORLD& w, const ID_MAP& first) {
  ID_MAP ids;
  return vyr_bench_cpu_elapsed_ns([&] {
    VYR_INSTANCE_NAME* hit = nullptr;
    for (const CHILD_ROW& row : w.rows) {
      const uint32_t* parent = first.lookup(row.parent);
      VYR_INSTANCE_NAME* p = parent ? VYR_NAME_MGR::get_iname(*parent) : w.part;
      VYR_INSTANCE_NAME* found = p ? p->find_in_children(std::string_view(row.key)) : nullptr;
      ids.set(row.id, found ? found->get_name_id() : 0);
      hit = found;
    }
    benchmark::DoNotOptimize(hit);
  });
}

struct PHASES {
  double names_first = 0;
  double asgns = 0;
  double names_second = 0;
  double files = 0;
  double floor = 0;
  size_t names = 0;
  size_t file_count = 0;
};

PHASES run_merge(size_t n) {
  VYR_NAME_MGR::init();
  PHASES out;
  {
    WORLD w(n);
    VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
    mgr->open_cap_inst(w.top.get());
    VYR_NAME_MGR::ROOT_VEC roots(1, w.part);
    ID_MAP ids;
    out.names_first = vyr_bench_cpu_elapsed_ns(
        [&] { VYR_NAME_MGR_TEST_ACCESS::merge_names(roots, w.child.get(), &ids); });
    out.asgns = vyr_bench_cpu_elapsed_ns([&] {
      VYR_ASSIGNMENT_MERGER merger(w.top.get(), w.child.get(), &ids, "|top|p", true);
      merger.merge(roots);
    });
    out.files = vyr_bench_cpu_elapsed_ns(
        [&] { VYR_NAME_MGR_TEST_ACCESS::merge_files(w.child.get(), &ids); });
    out.file_count = WORLD::files(n);
    ID_MAP again;
    out.names_second = vyr_bench_cpu_elapsed_ns(
        [&] { VYR_NAME_MGR_TEST_ACCESS::merge_names(roots, w.child.get(), &again); });
    out.floor = floor_ns(w, ids);
    out.names = w.rows.size();
    mgr->close_cap_inst(w.top.get());
  }
  VYR_NAME_MGR::uninit();
  return out;
}

void BM_MergeNames(benchmark::State& state) {
  PHASES big, small;
  for (auto _ : state) {
    big = run_merge(100000);
    small = run_merge(10000);
    g_first_ratios.push_back(big.names_first / big.floor);
    g_second_ratios.push_back(big.names_second / big.floor);
    g_scale_ratios.push_back((big.names_first / double(big.names)) /
                             (small.names_first / double(small.names)));
  }
  state.counters["names_ns_per_name"] = big.names_first / double(big.names);
  state.counters["second_ns_per_name"] = big.names_second / double(big.names);
  state.counters["floor_ns_per_name"] = big.floor / double(big.names);
  state.counters["asgn_phase_ms"] = big.asgns / 1e6;
  state.counters["file_phase_ms"] = big.files / 1e6;
  state.counters["file_ns_per_file"] = big.files / double(big.file_count);
  state.counters["peak_rss_MB"] = double(peak_rss_kb()) / 1024.0;
}

}  // namespace

BENCHMARK(BM_MergeNames)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  vyr_bench_check(missed, "name phase over the per-name floor", g_first_ratios, 3.0);
  vyr_bench_check(missed, "second merge over the per-name floor", g_second_ratios, 2.0);
  vyr_bench_check(missed, "name phase per name, 100k over 10k", g_scale_ratios, 1.3);
  std::printf("peak RSS %ld kB\n", peak_rss_kb());
  bench_print_targets(missed, "name phase <= 3x, second merge <= 2x, 100k/10k <= 1.3x");
  return 0;
}
