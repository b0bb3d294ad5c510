// The debug commands' name search on a compile instance of 1M names (fan-out 10, kinds
// mixed, a tenth with a location assignment, so 100k assignments).
// - VYR_SEARCH_ENGINE's walk for "all" without a pattern, with "*" and with a two-level
//   pattern, against the bare descendant iterator printing each relative path and one PCRE2
//   whole match, in the same run (target: at most 1.3x).
// - get_vyr_names through Tcl_Eval against the engine's walk collecting the same ids
//   (target: at most 1.2x).
// - get_vyr_options without -to over the 100k assignments, through Tcl_Eval, against a plain
//   walk of their options (target: at most 2x).
#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <pcre2.h>
#include <tcl.h>

#include <cstdio>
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
#include "vyr_search_engine_sys.h"
#include "vyr_section_sys.h"
#include "vyr_tcl_debug_sys.h"
#include "vyr_tcl_sys.h"

namespace {

// Times name search and option collection side by side with a cheaper way of getting the same
// answer. world() builds one database that all the benchmarks share, and each iteration runs both
// sides back to back and pushes their CPU time ratio into g. The Tcl benchmarks call tcl_ready
// before eval_count, which needs the interpreter that tcl_ready makes. main runs the benchmarks
// first and then holds the collected ratios against their limits.
const size_t kNames = 1000000;
// Every engine walk here gets this same mask, so the walks differ from each other only in their
// pattern.
const uint32_t kAllNames = 0x30CFFFC;

// A compile instance with the names, loaded as the debug commands' database.
struct WORLD {
  // The type database and the name manager are set up before the name vector, and the names come
  // last because they hang below the root taken from the instance.
  WORLD() {
    MRV_MANAGER::init_mrv_manager();
    m_cap = new VYR_CMP_ACTION_PT_INSTANCE("bench", "UNKNOWN", "V1", "bench");
    m_cap->create_type_db();
    VYR_NAME_MGR::init(m_cap);
    m_cap->initialize_name_vector("bench");
    m_root = m_cap->get_rooted_at();
    VYR_NAME_SERVICE* service = m_cap->get_name_service();
    typedef VYR_INSTANCE_NAME_FLAG F;
    const uint32_t kinds[] = {F::REG, F::COMB, F::INPUT, F::OUTPUT, F::BIDIR, F::MEMORY, 0};
    std::vector<VYR_INSTANCE_NAME*> names;
    names.reserve(kNames);
    for (size_t i = 0; i < kNames; ++i) {
      // The index alone decides the tree: names 0 to 9 hang below the root, 10 to 19 below name 0,
      // 20 to 29 below name 1. The parent's index is smaller than i, so the parent already exists.
      VYR_INSTANCE_NAME* parent = i < 10 ? m_root : names[i / 10 - 1];
      VYR_INSTANCE_NAME* name =
          service->create_instance_name("n" + std::to_string(i % 10), "", "", parent);
      // Overwrites the whole flag word. The kind repeats every 7 names and the origin every 3, so
      // all 21 combinations occur; one of the seven kinds is 0, a name with no kind bit.
      name->get_flag().m_flag = kinds[i % 7] | F::PRE_SYNTHESIS |
                                (i % 3 ? F::USER_ENTERED : F::FROM_SOURCE);
      names.push_back(name);
      // Picks i = 3, 13, 23 and so on, which are the names called n3. The target text carries i,
      // so no two assignments share it.
      if (i % 10 == 3) {
        std::string target = "t" + std::to_string(i);
        VYR_ASSIGNMENT* asgn = m_cap->create_assignment(nullptr, nullptr, nullptr, target.c_str(),
                                                        MRV_VARIABLE_TYPE_PIN_SITE, nullptr,
                                                        "Pin_A1", nullptr);
        // The option ties the assignment to its name; these options are what the walk in
        // BM_GetVyrOptionsThroughTcl collects.
        if (asgn) asgn->create_option(nullptr, name);
      }
    }
    // The name manager is closed again once the names exist, so code that walks them opens the
    // instance for itself with VYR_TCL_CAP_SCOPE.
    VYR_NAME_MGR::uninit();
    VYR_TCL_STATE::get().set_loaded(m_cap);
  }
  // Undoes the setup backwards: the interpreter goes while the database is still loaded, and the
  // manager initialised first goes last. m_cap is given up through unload and not deleted here.
  ~WORLD() {
    if (m_interp) Tcl_DeleteInterp(m_interp);
    VYR_TCL_STATE::get().unload();
    MRV_MANAGER::uninit_mrv_manager();
  }
  // Evaluates a command whose result is a collection; its member count, -1 on an error.
  long eval_count(const char* script) {
    if (Tcl_Eval(m_interp, script) != TCL_OK) return -1;
    // Copied at once, because the next Tcl_Eval replaces the interpreter's result.
    std::string handle = Tcl_GetStringResult(m_interp);
    RIVU_TCL_COLLECTION_ITER* iter = rivu_find_collection(handle.c_str());
    // A result that names no collection also gives -1, the same as a failed command.
    long count = iter ? long(iter->count()) : -1;
    // Drops the collection so that repeated calls do not pile them up. When eval_count is timed,
    // this deletion is part of the measured time.
    Tcl_Eval(m_interp, ("rivu_collection_delete " + handle).c_str());
    return count;
  }

  // An interpreter with the debug package, made on first use.
  bool tcl_ready() {
    // The interpreter is kept even when the package fails to load, so a failure is remembered in
    // m_tcl_ok and not tried again. Asking for the command by name proves it was registered, since
    // info commands gives an empty result for an unknown one.
    if (!m_interp) {
      m_interp = Tcl_CreateInterp();
      m_tcl_ok = Vyr_debug_Init(m_interp) == TCL_OK &&
                 Tcl_Eval(m_interp, "info commands get_vyr_names") == TCL_OK &&
                 std::string(Tcl_GetStringResult(m_interp)) == "get_vyr_names";
    }
    return m_tcl_ok;
  }

  VYR_CMP_ACTION_PT_INSTANCE* m_cap;
  VYR_INSTANCE_NAME* m_root;
  Tcl_Interp* m_interp = nullptr;
  bool m_tcl_ok = false;
};

WORLD& world() {
  // Built by the first benchmark that asks for it, outside its timed lambdas, and destroyed at
  // program exit.
  static WORLD w;
  return w;
}

// One list for each benchmark, filled once per iteration and read by main after the run.
struct RESULTS {
  std::vector<double> all_ratio, star_ratio, two_level_ratio, names_ratio, options_ratio;
} g;

// The engine's walk from the root, the instance open on the name manager as the commands
// open it; the ids collected.
std::vector<uint32_t> engine_walk(const std::string& pattern, uint32_t options) {
  std::vector<uint32_t> ids;
  // Declared before the engine so that it is destroyed after it, which keeps the instance open for
  // the engine's whole life.
  VYR_TCL_CAP_SCOPE scope(world().m_cap);
  VYR_SEARCH_ENGINE engine(world().m_root, "", pattern, options, true);
  while (VYR_INSTANCE_NAME* name = engine.find_next()) ids.push_back(name->get_name_id());
  return ids;
}

void engine_against_floor(benchmark::State& state, const std::string& wildcard,
                          std::vector<double>* ratios) {
  WORLD& w = world();
  // The floor needs some pattern to match, so an empty wildcard becomes "*" here, while the engine
  // below still receives the empty text.
  std::string expression = wildcard.empty() ? std::string("*") : wildcard;
  gen_wildcard_to_reg_expr(expression, false);
  // No pattern at all: the engine compiles none.
  std::string pattern = wildcard;
  if (!pattern.empty()) gen_wildcard_to_reg_expr(pattern, false);
  int error = 0;
  PCRE2_SIZE offset = 0;
  // Both anchors together make PCRE2 accept a path only when the pattern covers it from start to
  // end.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.c_str()),
                                   expression.size(), PCRE2_ANCHORED | PCRE2_ENDANCHORED, &error,
                                   &offset, nullptr);
  if (!code) {
    state.SkipWithError("pattern does not compile");
    return;
  }
  // The result can be ignored: without JIT support pcre2_match falls back to its interpreter.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  // Created once and reused for each name, which keeps the allocation out of the timed loop.
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
  for (auto _ : state) {
    std::vector<uint32_t> ids;
    double ours_ns = vyr_bench_cpu_elapsed_ns([&] { ids = engine_walk(pattern, kAllNames); });
    size_t matched = 0;
    std::string path;
    double floor_ns = vyr_bench_cpu_elapsed_ns([&] {
      VYR_TCL_CAP_SCOPE scope(w.m_cap);
      for (VYR_DESCENDANT_ITERATOR it(w.m_root, false); it != VYR_DESCENDANT_ITERATOR(); ++it) {
        (*it)->get_hierarchy_path(w.m_root, &path, false, VYR_HPATH_FORMAT_DEFAULT);
        // A negative result means no match or an error, so the comparison adds 1 for a match and 0
        // otherwise.
        matched += pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(path.data()), path.size(), 0, 0,
                               match, nullptr) >= 0;
      }
    });
    ratios->push_back(ours_ns / floor_ns);
    // Both counts are reported for reading side by side; nothing compares them, and the last
    // iteration's values are the ones that remain.
    state.counters["found"] = double(ids.size());
    state.counters["floor_matched"] = double(matched);
    state.counters["engine_ns_per_name"] = ours_ns / double(kNames);
    state.counters["floor_ns_per_name"] = floor_ns / double(kNames);
  }
  state.counters["engine_over_floor"] = vyr_bench_median(*ratios);
  pcre2_match_data_free(match);
  pcre2_code_free(code);
}

void BM_EngineAllNoPattern(benchmark::State& state) {
  engine_against_floor(state, "", &g.all_ratio);
}
void BM_EngineStar(benchmark::State& state) { engine_against_floor(state, "*", &g.star_ratio); }
void BM_EngineTwoLevelPattern(benchmark::State& state) {
  engine_against_floor(state, "n3|n5*", &g.two_level_ratio);
}

void BM_GetVyrNamesThroughTcl(benchmark::State& state) {
  WORLD& w = world();
  if (!w.tcl_ready()) {
    state.SkipWithError("the debug package did not register");
    return;
  }
  for (auto _ : state) {
    std::vector<uint32_t> ids;
    // engine_walk takes a regular expression and does no translation, so ".*" stands here for the
    // "*" given to the command.
    double engine_ns = vyr_bench_cpu_elapsed_ns([&] { ids = engine_walk(".*", kAllNames); });
    long count = 0;
    double tcl_ns = vyr_bench_cpu_elapsed_ns([&] { count = w.eval_count("get_vyr_names *"); });
    // A mismatch, or the -1 of a failed command, is printed, but the ratio is still recorded.
    if (count != long(ids.size()))
      std::printf("get_vyr_names gave %ld names, the engine %zu\n", count, ids.size());
    g.names_ratio.push_back(tcl_ns / engine_ns);
    state.counters["names"] = double(count);
  }
  state.counters["tcl_over_engine"] = vyr_bench_median(g.names_ratio);
}

void BM_GetVyrOptionsThroughTcl(benchmark::State& state) {
  WORLD& w = world();
  if (!w.tcl_ready()) {
    state.SkipWithError("the debug package did not register");
    return;
  }
  // The first call numbers the options; the measured calls find their ids.
  long first = w.eval_count("get_vyr_options");
  for (auto _ : state) {
    size_t options = 0;
    double floor_ns = vyr_bench_cpu_elapsed_ns([&] {
      std::vector<VYR_OPTION*> seen;
      VYR_TCL_CAP_SCOPE scope(w.m_cap);
      for (VYR_ASSIGNMENT_ITERATOR it = w.m_cap->begin_all_assignments();
           it != w.m_cap->end_all_assignments(); ++it) {
        for (auto o = (*it)->begin_generated_option(); o != (*it)->end_generated_option(); ++o)
          seen.push_back(*o);
      }
      options = seen.size();
    });
    long count = 0;
    double tcl_ns = vyr_bench_cpu_elapsed_ns([&] { count = w.eval_count("get_vyr_options"); });
    // The unmeasured first call must also agree, which shows that numbering the options did not
    // change how many are found.
    if (count != long(options) || first != count)
      std::printf("get_vyr_options gave %ld (first %ld) options, the walk %zu\n", count, first,
                  options);
    g.options_ratio.push_back(tcl_ns / floor_ns);
    state.counters["options"] = double(count);
  }
  state.counters["tcl_over_walk"] = vyr_bench_median(g.options_ratio);
}

}  // namespace

// Three iterations give three ratios, so one disturbed run does not move the median far.
BENCHMARK(BM_EngineAllNoPattern)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineStar)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineTwoLevelPattern)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetVyrNamesThroughTcl)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetVyrOptionsThroughTcl)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The checks have to follow the run, because the benchmarks fill the lists. A missed target is
  // printed but leaves the exit code at 0.
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  vyr_bench_check(missed, "engine all, no pattern / print + PCRE2", g.all_ratio, 1.3);
  vyr_bench_check(missed, "engine \"*\" / print + PCRE2", g.star_ratio, 1.3);
  vyr_bench_check(missed, "engine two-level pattern / print + PCRE2", g.two_level_ratio, 1.3);
  vyr_bench_check(missed, "get_vyr_names via Tcl_Eval / engine walk", g.names_ratio, 1.2);
  vyr_bench_check(missed, "get_vyr_options via Tcl_Eval / option walk", g.options_ratio, 2);
  bench_print_targets(missed, "engine walks, get_vyr_names, get_vyr_options");
  return 0;
}
