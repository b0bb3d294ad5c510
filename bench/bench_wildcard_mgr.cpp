// Wildcard manager: the first resolution of every name against W wildcards, beside a plain
// loop of PCRE2 matches of the same paths and patterns (target <= 1.3 at 100 wildcards);
// the synonyms-table hit against the first resolution (target <= 1/20); bytes per name of
// the table. Names: VYR_BENCH_WC_NAMES (default 1000000).
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdlib>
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
#include "vyr_wildcard_mgr_sys.h"

namespace {

// Measures how fast names are resolved against wildcard patterns, with PCRE2 as the yardstick.
// WORLD builds one hierarchy of wildcard names, each with an assignment, and of plain names to
// resolve. Each benchmark iteration times the PCRE2 loop, empties the synonyms table, and then
// makes the same resolution pass twice, so the first pass fills the table and the second reads it.
// That order must hold, or both ratios lose their meaning. Targets that were missed gather in
// g_missed, which main prints after the runs.
MRV_VARIABLE_TYPE_ENUM wildcard_type() {
  // Id 0 is the "none found" result, so the search starts at 1. The validity test comes first, so
  // the trait and resolution lookups see only ids that exist.
  for (int i = 1; i < 100000; ++i)
    if (mrv_is_variable_type(i) &&
        mrv_test_variable_trait_of(MRV_VARIABLE_TYPE_ENUM(i), MRV_VARIABLE_TRAIT_TYPE_WILDCARDS) &&
        mrv_get_resolution(MRV_VARIABLE_TYPE_ENUM(i)) != MRV_RESOLUTION_NONE)
      return MRV_VARIABLE_TYPE_ENUM(i);
  return MRV_VARIABLE_TYPE_ENUM(0);
}

// The destructor deletes inst by hand, while service is only fetched from it. Each assignment
// holds the raw records pointer, so records is declared before asgns and is destroyed after it.
struct WORLD {
  VYR_SIM_ACTION_PT_INSTANCE* inst = nullptr;
  VYR_NAME_SERVICE* service = nullptr;
  std::unique_ptr<VYR_ASGN_INFO_MGR> records{new VYR_ASGN_INFO_MGR()};
  std::vector<std::unique_ptr<VYR_ASSIGNMENT>> asgns;
  // Entry i of ids and of paths belongs to the same name, so both timed loops cover the same work.
  std::vector<uint32_t> ids;
  std::vector<std::string> paths;
  std::vector<std::string> patterns;
  MRV_VARIABLE_TYPE_ENUM type{};

  WORLD(size_t names, size_t wildcards) {
    MRV_MANAGER::init_mrv_manager();
    type = wildcard_type();
    inst = new VYR_SIM_ACTION_PT_INSTANCE("sim", "user", "", "top");
    inst->create_type_db();
    VYR_NAME_MGR::init(inst);
    inst->initialize_name_vector("top");
    service = inst->get_name_service();
    VYR_INSTANCE_NAME* top = inst->get_rooted_at();
    for (size_t k = 0; k < wildcards; ++k) {
      VYR_INSTANCE_NAME* w =
          service->create_instance_name("w" + std::to_string(k) + "_*", "ent", "work", top);
      asgns.emplace_back(new VYR_ASSIGNMENT(nullptr, nullptr, "", "t", type, nullptr, "1", nullptr,
                                            nullptr, records.get()));
      asgns.back()->create_option(nullptr, w);
      std::string p = w->get_short_hpath();
      // Rewrites p in place as a regular expression, giving the PCRE2 loop the same wildcards that
      // the manager resolves.
      gen_wildcard_to_reg_expr(p, false);
      patterns.push_back(p);
    }
    // Half the names match one wildcard each, the others none.
    for (size_t i = 0; i < names; ++i) {
      // With 100 wildcards the number runs from 0 to 199: i = 207 gives "w7_207", which "w7_*"
      // matches, while i = 150 gives "w150_150", which none matches. The wildcard count is part of
      // the modulus and must not be 0.
      std::string level = "w" + std::to_string(i % (2 * wildcards)) + "_" + std::to_string(i);
      VYR_INSTANCE_NAME* n = service->create_instance_name(level, "ent", "work", top);
      ids.push_back(n->get_name_id());
      paths.push_back(n->get_short_hpath());
    }
  }
  ~WORLD() {
    service->delete_wildcard_manager();
    // The assignments have options on names of the instance, so they go before it.
    asgns.clear();
    delete inst;
    VYR_NAME_MGR::uninit();
    MRV_MANAGER::uninit_mrv_manager();
  }
};

size_t names_wanted() {
  const char* env = std::getenv("VYR_BENCH_WC_NAMES");
  return env ? std::strtoul(env, nullptr, 10) : 1000000;
}

// The floor: every path against every pattern (anchored both ends), collecting matches.
double pcre2_loop_ns(const WORLD& w) {
  std::vector<pcre2_code*> codes;
  for (const std::string& p : w.patterns) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.c_str()), p.size(),
                                     PCRE2_ANCHORED | PCRE2_ENDANCHORED, &error, &offset, nullptr);
    // pcre2_match uses the JIT code when there is some and otherwise interprets the pattern, so
    // the result needs no test.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    codes.push_back(code);
  }
  pcre2_match_data* match = pcre2_match_data_create(4, nullptr);
  size_t hits = 0;
  double ns = vyr_bench_cpu_elapsed_ns([&] {
    // Declared outside the loop so that clear() keeps the capacity and the paths do not each pay
    // for an allocation.
    std::vector<uint32_t> found;
    for (const std::string& path : w.paths) {
      found.clear();
      for (size_t k = 0; k < codes.size(); ++k)
        if (pcre2_match(codes[k], reinterpret_cast<PCRE2_SPTR>(path.data()), path.size(), 0, 0,
                        match, nullptr) >= 0)
          found.push_back(uint32_t(k));
      hits += found.size();
    }
  });
  benchmark::DoNotOptimize(hits);
  pcre2_match_data_free(match);
  for (pcre2_code* c : codes) pcre2_code_free(c);
  return ns;
}

double resolve_all_ns(WORLD& w, VYR_WILDCARD_MANAGER* mgr) {
  size_t hits = 0;
  double ns = vyr_bench_cpu_elapsed_ns([&] {
    for (uint32_t id : w.ids) hits += mgr->wildcard_resolution(id, w.type, nullptr) != nullptr;
  });
  benchmark::DoNotOptimize(hits);
  return ns;
}

std::vector<std::string> g_missed;

void BM_FirstResolution(benchmark::State& state) {
  size_t wildcards = size_t(state.range(0));
  WORLD w(names_wanted(), wildcards);
  std::vector<double> ratios, hit_ratios;
  double bytes_per_name = 0;
  for (auto _ : state) {
    double floor = pcre2_loop_ns(w);
    w.service->initialize_wildcards(MRV_VARIABLE_TRAIT_TYPE_WILDCARDS);  // empties the table
    VYR_WILDCARD_MANAGER* mgr = w.service->get_wildcard_manager();
    double first = resolve_all_ns(w, mgr);
    double hit = resolve_all_ns(w, mgr);
    ratios.push_back(first / floor);
    hit_ratios.push_back(hit / first);
    // Manual time is in seconds: 2.5e9 ns is reported as 2.5.
    state.SetIterationTime(first / 1e9);
    // Table entries (key, value, chain link), bucket slots and the id lists.
    double bytes = mgr->get_synonyms_table_size() * 16.0;
    // Capacity is counted rather than size, because reserved memory is in use too.
    for (uint32_t id : w.ids)
      if (const VYR_NAME_ID_VEC* ids = mgr->get_wildcards(id, nullptr))
        bytes += sizeof(VYR_NAME_ID_VEC) + 4.0 * ids->capacity() + 16;
    bytes_per_name = bytes / double(w.ids.size());
  }
  state.counters["first/pcre2"] = vyr_bench_median(ratios);
  state.counters["hit/first"] = vyr_bench_median(hit_ratios);
  state.counters["table_bytes_per_name"] = bytes_per_name;
  std::string what = "first resolution / PCRE2 loop, " + std::to_string(wildcards) + " wildcards";
  // The limits apply at 100 wildcards; the other sizes are only printed.
  if (wildcards == 100) {
    vyr_bench_check(g_missed, what.c_str(), ratios, 1.3);
    vyr_bench_check(g_missed, "synonyms-table hit / first resolution", hit_ratios, 0.05);
  } else {
    std::printf("%-44s median ratio %.2f\n", what.c_str(), vyr_bench_median(ratios));
  }
  std::printf("synonyms table: %.1f bytes per name\n", bytes_per_name);
}
BENCHMARK(BM_FirstResolution)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Only unknown arguments give exit code 1; a missed target still ends with 0.
  if (!vyr_bench_run(argc, argv)) return 1;
  bench_print_targets(g_missed, "first resolution <= 1.3 x PCRE2 loop; hit <= 1/20 of first");
  return 0;
}
