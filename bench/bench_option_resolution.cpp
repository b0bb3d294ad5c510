// Option resolution on a real name tree of a simulation instance (fan-out 8, filled
// breadth-first to depth 7), with a relative variable set on 1% of the names, on the schemas
// of another 1% and on the action-point root.
// - get_option on every name, resolution cache on and cleared first, against one
//   find_single_option per ancestor (the name and its schema, up to the root) in the same
//   run, with the same answers (target: at most 3x).
// - get_multi_options with flags 6 on every name: ns per name at 1M names against 100k
//   (target: at most 1.25x).
// - find_descendants_matching_wildcard from the root against printing each name's short path
//   and one PCRE2 match of the same expression (target: at most 1.2x).
#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "pyr_basics/pyr_basics.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_bench_support.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_section_sys.h"

namespace {

const MRV_VARIABLE_TYPE_ENUM kRelative = MRV_VARIABLE_TYPE_ENUM(11);  // fanout_cap

// A simulation instance under the name manager with a tree of `count` names below its
// action-point root, and the options of the relative variable.
struct TREE {
  explicit TREE(size_t count) {
    MRV_MANAGER::init_mrv_manager();
    m_inst = new VYR_SIM_ACTION_PT_INSTANCE("bench", "user", "", "top");
    m_inst->create_type_db();
    VYR_NAME_MGR::init(m_inst);
    m_inst->initialize_name_vector("top");
    m_service = m_inst->get_name_service();
    m_root = m_inst->get_rooted_at();
    m_service->enable_asgn_cache();
    // Breadth-first, eight children per parent: depth 7 holds the last ones.
    m_names.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      VYR_INSTANCE_NAME* parent = i < 8 ? m_root : m_names[i / 8 - 1];
      m_names.push_back(
          m_service->create_instance_name("u" + std::to_string(i % 8), "", "", parent));
    }
    option(m_root, "root");
    for (size_t i = 37; i < count; i += 100) option(m_names[i], "name");
    for (size_t i = 71; i < count; i += 100)
      if (VYR_OPTION_TARGET* schema = m_names[i]->get_schema()) option(schema, "schema");
  }
  ~TREE() {
    m_asgns.clear();
    delete m_inst;
    VYR_NAME_MGR::uninit();
    MRV_MANAGER::uninit_mrv_manager();
  }
  void option(VYR_OPTION_TARGET* on, const char* value) {
    std::string target = "t" + std::to_string(m_asgns.size());
    m_asgns.emplace_back(new VYR_ASSIGNMENT(nullptr, nullptr, "", target.c_str(), kRelative,
                                            nullptr, value, nullptr, nullptr, m_records.get()));
    m_asgns.back()->create_option(nullptr, on);
  }
  // Empties the resolution cache: every lookup starts cold.
  void cold_cache() {
    m_service->disable_asgn_cache();
    m_service->enable_asgn_cache();
  }

  VYR_SIM_ACTION_PT_INSTANCE* m_inst;
  VYR_NAME_SERVICE* m_service;
  VYR_INSTANCE_NAME* m_root;
  std::vector<VYR_INSTANCE_NAME*> m_names;
  std::unique_ptr<VYR_ASGN_INFO_MGR> m_records{new VYR_ASGN_INFO_MGR()};
  std::vector<std::unique_ptr<VYR_ASSIGNMENT>> m_asgns;
};

// The floor of a relative lookup: the name's and its schema's own option, level by level.
VYR_OPTION* ancestors_floor(const VYR_INSTANCE_NAME* name) {
  for (const VYR_INSTANCE_NAME* at = name; at; at = at->get_m_parent()) {
    if (VYR_OPTION* own = at->find_single_option(kRelative)) return own;
    if (const VYR_OPTION_TARGET* schema = at->get_schema())
      if (VYR_OPTION* on_schema = schema->find_single_option(kRelative)) return on_schema;
  }
  return nullptr;
}

struct RESULTS {
  std::vector<double> resolution_ratio, multi_growth, wildcard_ratio;
} g;

void BM_GetOptionAgainstAncestors(benchmark::State& state) {
  TREE tree(1000000);
  for (auto _ : state) {
    tree.cold_cache();
    std::vector<VYR_OPTION*> ours(tree.m_names.size()), floor(tree.m_names.size());
    double ours_ns = vyr_bench_cpu_elapsed_ns([&] {
      for (size_t i = 0; i < tree.m_names.size(); ++i)
        ours[i] = VYR_OPTION::get_option(tree.m_names[i], kRelative, false);
    });
    double floor_ns = vyr_bench_cpu_elapsed_ns([&] {
      for (size_t i = 0; i < tree.m_names.size(); ++i) floor[i] = ancestors_floor(tree.m_names[i]);
    });
    size_t differ = 0;
    for (size_t i = 0; i < ours.size(); ++i) differ += ours[i] != floor[i];
    if (differ) std::printf("get_option and the ancestor walk differ on %zu names\n", differ);
    g.resolution_ratio.push_back(ours_ns / floor_ns);
    state.counters["get_option_ns"] = ours_ns / double(ours.size());
    state.counters["ancestors_ns"] = floor_ns / double(ours.size());
  }
  state.counters["get_option_over_ancestors"] = vyr_bench_median(g.resolution_ratio);
}

// ns per name of get_multi_options (flags 6) over a tree of `count` names, cache cold. One
// instance at a time: the name manager serves one.
double multi_ns_per_name(size_t count) {
  TREE tree(count);
  size_t found = 0;
  VYR_OPTION_LIST list;
  double ns = vyr_bench_cpu_elapsed_ns([&] {
    for (VYR_INSTANCE_NAME* name : tree.m_names) {
      list.clear();
      found += VYR_OPTION::get_multi_options(name, kRelative, &list, 6, false);
    }
  });
  benchmark::DoNotOptimize(found);
  return ns / double(tree.m_names.size());
}

void BM_MultiCollectionScaling(benchmark::State& state) {
  for (auto _ : state) {
    double at_100k = multi_ns_per_name(100000);
    double at_1m = multi_ns_per_name(1000000);
    g.multi_growth.push_back(at_1m / at_100k);
    state.counters["multi_ns_100k"] = at_100k;
    state.counters["multi_ns_1M"] = at_1m;
  }
  state.counters["multi_1M_over_100k"] = vyr_bench_median(g.multi_growth);
}

void BM_WildcardAgainstPrintAndMatch(benchmark::State& state) {
  TREE tree(1000000);
  const std::string pattern = "*u3|u5*";
  std::string expression(pattern);
  gen_wildcard_to_reg_expr(expression, false);
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.c_str()), expression.size(),
                    PCRE2_ANCHORED | PCRE2_ENDANCHORED | PCRE2_DOTALL, &error, &offset, nullptr);
  if (!code) {
    state.SkipWithError("pattern does not compile");
    return;
  }
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
  // The same breadth-first order, start included.
  std::vector<VYR_INSTANCE_NAME*> order;
  for (VYR_DESCENDANT_ITERATOR it = tree.m_root->begin_descendant();
       it != tree.m_root->end_descendant(); ++it)
    order.push_back(*it);
  for (auto _ : state) {
    VYR_INAME_VEC found;
    double ours_ns = vyr_bench_cpu_elapsed_ns(
        [&] { tree.m_root->find_descendants_matching_wildcard(pattern, &found); });
    size_t matched = 0;
    std::string path;
    double floor_ns = vyr_bench_cpu_elapsed_ns([&] {
      for (VYR_INSTANCE_NAME* name : order) {
        name->get_short_hpath(&path, VYR_HPATH_FORMAT_DEFAULT);
        matched += pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(path.data()), path.size(), 0, 0,
                               match, nullptr) >= 0;
      }
    });
    if (matched != found.size())
      std::printf("wildcard walk found %zu names, the floor %zu\n", found.size(), matched);
    g.wildcard_ratio.push_back(ours_ns / floor_ns);
    state.counters["found"] = double(found.size());
    state.counters["walk_ns_per_name"] = ours_ns / double(order.size());
    state.counters["print_match_ns_per_name"] = floor_ns / double(order.size());
  }
  state.counters["walk_over_print_match"] = vyr_bench_median(g.wildcard_ratio);
  pcre2_match_data_free(match);
  pcre2_code_free(code);
}

}  // namespace

BENCHMARK(BM_GetOptionAgainstAncestors)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiCollectionScaling)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WildcardAgainstPrintAndMatch)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  vyr_bench_check(missed, "get_option / find_single_option per ancestor", g.resolution_ratio, 3);
  vyr_bench_check(missed, "multi collection flags 6: 1M / 100k per name", g.multi_growth, 1.25);
  vyr_bench_check(missed, "wildcard walk / print + PCRE2 match", g.wildcard_ratio, 1.2);
  bench_print_targets(missed, "option resolution, multi collection scaling, wildcard walk");
  return 0;
}
