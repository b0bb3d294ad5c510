// Wildcard match cache: expand_single_pt_wildcard_asgns over N names (VYR_BENCH_WCARD_NAMES,
// default 1000000) with (a) 100 instance patterns and (b) component instances of 100 names
// each under 5 entity patterns, beside printing each relative path plus one PCRE2 match per
// question without cache (target <= 1.3; cache memory in (b) below 200 MB); then
// get_pt_to_pt_assignments for 10k destinations x 50 candidates in one pass: its hit rate,
// and a repeated question against computing it (target >= 5 x cheaper).
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "pyr_basics/pyr_basics.h"
#include "pyr_notes/pyr_notes.h"
#include "pyr_tmpl/zrk_regexp.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_bench_support.h"
#include "vyr_inst_name_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_section_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_wcard_cache_sys.h"

namespace {

// Compares wildcard expansion through the match cache with printing and matching each path afresh,
// and weighs the cache itself. Each benchmark builds a WORLD, fills it with names and wildcard
// assignments, and prepares its list of questions before any clock starts. The two expansion
// benchmarks then time FLOOR and the expansion in the same iteration, while BM_PtToPt times one
// pass of queries and repeated questions on a separate cache. The benchmarks record missed targets
// in g_missed themselves, and main prints them after the run.
const MRV_VARIABLE_TYPE_ENUM kNetAlias = MRV_VARIABLE_TYPE_ENUM(22);
const MRV_VARIABLE_TYPE_ENUM kLinkDelay = MRV_VARIABLE_TYPE_ENUM(20);
// These two flags are set by hand in add, from the wildcard characters found in the target and
// source texts.
const VYR_ASSIGNMENT::FLAG_ENUM kTargetWildcard = VYR_ASSIGNMENT::FLAG_ENUM(3);
const VYR_ASSIGNMENT::FLAG_ENUM kSourceWildcard = VYR_ASSIGNMENT::FLAG_ENUM(4);

// The trees are built in whole units, so the count is rounded down to a multiple of 1000 in (a)
// and of 100 in (b).
size_t names_wanted() {
  const char* env = std::getenv("VYR_BENCH_WCARD_NAMES");
  return env ? std::strtoul(env, nullptr, 10) : 1000000;
}

// Swallows debug messages for as long as a WORLD lives, which keeps their output out of the
// timings.
void quiet_sink(void*, const char*, int, const char*) {}

// A compile instance open on the name manager.
struct WORLD {
  VYR_CMP_ACTION_PT_INSTANCE* inst = nullptr;
  VYR_NAME_SERVICE* service = nullptr;
  VYR_INSTANCE_NAME* tree = nullptr;
  MSG_DEBUG_SINK previous{};

  WORLD() {
    MRV_MANAGER::init_mrv_manager();
    inst = new VYR_CMP_ACTION_PT_INSTANCE("cap", "user", "var", "top");
    inst->create_type_db();
    VYR_NAME_MGR::init(inst);
    inst->initialize_name_vector("top");
    service = inst->get_name_service();
    tree = inst->get_action_pt_tree();
    // Raised once by hand, before add has made any assignment.
    inst->m_has_wildcard_asgns = true;
    previous = msg_set_local_debug_sink(quiet_sink, nullptr);
  }
  // The former sink is put back first, then the instance is deleted while the name manager is
  // still open, and the manager initialised first goes last.
  ~WORLD() {
    msg_set_local_debug_sink(previous, nullptr);
    delete inst;
    VYR_NAME_MGR::uninit();
    MRV_MANAGER::uninit_mrv_manager();
  }
  // The entity decides whose settings apply: units are created with "C" or "P", and names that
  // pass no entity share leaf_ent.
  VYR_INSTANCE_NAME* name(VYR_INSTANCE_NAME* parent, const std::string& level,
                          const char* entity = "leaf_ent") {
    return service->create_instance_name(level, entity, "work", parent);
  }
  // With null the subsection belongs to the instance itself, otherwise to the source component of
  // that entity. The component is looked up, not created, so call this after the names of the
  // entity have been made.
  VYR_SECTION* section(const char* entity) {
    VYR_SECTION* owner =
        entity ? static_cast<VYR_SECTION*>(service->find_source_component(entity, "work"))
               : static_cast<VYR_SECTION*>(inst);
    return owner->create_subsection(MRV_SECTION_TYPE_ENUM(37), "s");
  }
  static VYR_ASSIGNMENT* add(VYR_SECTION* sect, MRV_VARIABLE_TYPE_ENUM type, const char* source,
                             const char* target) {
    VYR_ASSIGNMENT* asgn = sect->create_assignment(nullptr, nullptr, source, target, type, nullptr,
                                                   "v", nullptr, true, false);
    if (gen_has_wildcard_chars(target)) asgn->set_flag(kTargetWildcard);
    if (gen_has_wildcard_chars(source)) asgn->set_flag(kSourceWildcard);
    return asgn;
  }
  // The section's assignments made again, without the options of the last run.
  static std::vector<VYR_ASSIGNMENT*> fill(VYR_SECTION* sect,
                                           const std::vector<std::string>& patterns) {
    // Destroying the old assignments makes each iteration start from the same state. Pointers
    // returned by an earlier call must not be used after this.
    sect->destroy_all_assignments();
    std::vector<VYR_ASSIGNMENT*> asgns;
    for (const std::string& p : patterns) asgns.push_back(add(sect, kNetAlias, "", p.c_str()));
    return asgns;
  }
};

// The floor: per question, the relative path printed and one JIT-compiled PCRE2 match.
struct FLOOR {
  // Entry k belongs to pattern k of the constructor's list, which is how ask selects it. The codes
  // are owned here and freed by the destructor.
  std::vector<pcre2_code*> codes;
  // One block serves all the patterns and is reused, so no question pays for an allocation.
  pcre2_match_data* match = pcre2_match_data_create(4, nullptr);
  explicit FLOOR(const std::vector<std::string>& patterns) {
    // Taken by value, because gen_wildcard_to_reg_expr rewrites its argument in place and the
    // caller still needs the wildcard text for the assignments.
    for (std::string p : patterns) {
      gen_wildcard_to_reg_expr(p, false);
      int error = 0;
      PCRE2_SIZE offset = 0;
      pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.c_str()), p.size(),
                                       PCRE2_ANCHORED | PCRE2_ENDANCHORED, &error, &offset,
                                       nullptr);
      pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
      codes.push_back(code);
    }
  }
  ~FLOOR() {
    pcre2_match_data_free(match);
    for (pcre2_code* c : codes) pcre2_code_free(c);
  }
  // The caller passes the buffer in so that its storage can be reused from one question to the
  // next. The path is printed again for each pattern, even when the name is the same, since the
  // floor stands for work without a cache.
  bool ask(const VYR_INSTANCE_NAME* root, const VYR_INSTANCE_NAME* n, size_t k, std::string* buf) {
    n->get_hierarchy_path(root, buf, false, VYR_HPATH_FORMAT_DEFAULT);
    return pcre2_match(codes[k], reinterpret_cast<PCRE2_SPTR>(buf->data()), buf->size(), 0, 0,
                       match, nullptr) >= 0;
  }
};

std::vector<std::string> g_missed;

// (a) names = 1000 mids x (N / 1000) leaves; 100 patterns in a subsection of the instance,
// each matching the leaves of one mid that end in 9.
void BM_SinglePointInstancePatterns(benchmark::State& state) {
  WORLD w;
  size_t n = names_wanted();
  // The mid counts as one of its own thousand: with 1000000 names each mid gets 999 leaves, l0 to
  // l998, and 1000 x (1 + 999) gives the full count.
  size_t mids = 1000, per_mid = n / mids;
  std::vector<VYR_INSTANCE_NAME*> all;
  for (size_t m = 0; m < mids; ++m) {
    VYR_INSTANCE_NAME* mid = w.name(w.tree, "m" + std::to_string(m));
    for (size_t l = 0; l + 1 < per_mid; ++l) w.name(mid, "l" + std::to_string(l));
  }
  // Collected ahead of time, so the floor pays for paths and matches but not for walking the tree.
  // The root itself is left out.
  for (auto it = w.tree->begin_descendant(); it != w.tree->end_descendant(); ++it)
    if (*it != w.tree) all.push_back(*it);
  VYR_SECTION* sect = w.section(nullptr);
  std::vector<std::string> patterns;
  // The mids asked for are m0, m7 and so on up to m693, all of which exist. With 1000000 names a
  // pattern finds 99 leaves, l9 to l989, because l999 is never made.
  for (int k = 0; k < 100; ++k) patterns.push_back("*m" + std::to_string(k * 7) + "|*9");
  FLOOR floor(patterns);
  std::vector<double> ratios;
  for (auto _ : state) {
    std::string buf;
    size_t hits = 0;
    double floor_ns = vyr_bench_cpu_elapsed_ns([&] {
      for (VYR_INSTANCE_NAME* name : all)
        for (size_t k = 0; k < patterns.size(); ++k) hits += floor.ask(w.tree, name, k, &buf);
    });
    benchmark::DoNotOptimize(hits);
    // The assignments are renewed between the two measurements, so neither side is charged for it.
    WORLD::fill(sect, patterns);
    double ours = vyr_bench_cpu_elapsed_ns([&] { w.inst->expand_single_pt_wildcard_asgns(); });
    ratios.push_back(ours / floor_ns);
    // Reports the expansion alone as the iteration's time; the floor would otherwise dominate it.
    state.SetIterationTime(ours / 1e9);
  }
  sect->destroy_all_assignments();
  state.counters["expand/floor"] = vyr_bench_median(ratios);
  vyr_bench_check(g_missed, "(a) expand, 100 instance patterns / floor", ratios, 1.3);
}

// (b) N / 100 component instances of C, each with 9 children of 10 leaves; 5 patterns in a
// subsection of C, read below every instance.
void BM_SinglePointEntityPatterns(benchmark::State& state) {
  WORLD w;
  // A unit is 100 names: itself, 9 children and 90 leaves.
  size_t units = names_wanted() / 100;
  std::vector<std::pair<VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*>> questions;  // (root, name)
  for (size_t u = 0; u < units; ++u) {
    VYR_INSTANCE_NAME* unit = w.name(w.tree, "u" + std::to_string(u), "C");
    for (int c = 0; c < 9; ++c) {
      VYR_INSTANCE_NAME* kid = w.name(unit, "k" + std::to_string(c));
      for (int l = 0; l < 10; ++l) w.name(kid, "l" + std::to_string(l));
    }
  }
  // The names in the order of the walk, each with its unit.
  for (auto it = w.tree->begin_descendant(); it != w.tree->end_descendant(); ++it) {
    // Climbs until the name directly below the tree is reached, so u5|k2|l7 is paired with u5, and
    // u5 with itself. The tree has no such ancestor, ends at null and is skipped.
    VYR_INSTANCE_NAME* unit = *it;
    while (unit != nullptr && unit->get_parent() != w.tree) unit = unit->get_parent();
    if (unit != nullptr) questions.emplace_back(unit, *it);
  }
  VYR_SECTION* sect = w.section("C");
  // Each matches about one name in twenty.
  std::vector<std::string> patterns{"*k1|*l7", "*k2|*l3", "*|*k4", "*k6|*l9", "*k8|*l0"};
  FLOOR floor(patterns);
  std::vector<double> ratios;
  double memory_mb = 0;
  for (auto _ : state) {
    std::string buf;
    size_t hits = 0;
    double floor_ns = vyr_bench_cpu_elapsed_ns([&] {
      for (const auto& q : questions)
        for (size_t k = 0; k < patterns.size(); ++k) hits += floor.ask(q.first, q.second, k, &buf);
    });
    benchmark::DoNotOptimize(hits);
    std::vector<VYR_ASSIGNMENT*> asgns = WORLD::fill(sect, patterns);
    // The same walk as the expansion through an open cache, to weigh the cache at its end.
    w.inst->pre_process_wildcard();
    // Fetched after pre_process_wildcard and used only until post_process_wildcard, so the memory
    // figure has to be taken in between.
    VYR_WCARD_CACHE* cache = w.inst->get_wcard_cache();
    for (const auto& q : questions)
      for (VYR_ASSIGNMENT* a : asgns) cache->match_target_wildcard(q.first, q.second, a);
    // Counted in units of 1000000 bytes. Each iteration overwrites it, so the value checked below
    // is the last one.
    memory_mb = double(cache->memory_bytes()) / 1e6;
    w.inst->post_process_wildcard(false);
    // Timed after the weighing pass has been closed, so that pass is not part of the ratio.
    double ours = vyr_bench_cpu_elapsed_ns([&] { w.inst->expand_single_pt_wildcard_asgns(); });
    ratios.push_back(ours / floor_ns);
    state.SetIterationTime(ours / 1e9);
  }
  sect->destroy_all_assignments();
  state.counters["expand/floor"] = vyr_bench_median(ratios);
  state.counters["cache_MB"] = memory_mb;
  vyr_bench_check(g_missed, "(b) expand, entity patterns / floor", ratios, 1.3);
  std::printf("(b) cache memory %.1f MB for %zu units (target < 200) %s\n", memory_mb, units,
              vyr_bench_verdict(memory_mb < 200));
  // The limit is on an amount and not on a list of ratios, so it is tested here without
  // vyr_bench_check.
  if (memory_mb >= 200) g_missed.push_back("(b) cache memory");
}

// 100 instances of P, each with 100 destinations and 50 sources; each destination is asked
// with the 50 sources of its instance.
void BM_PtToPt(benchmark::State& state) {
  WORLD w;
  struct DEST {
    VYR_INSTANCE_NAME* dest;
    // Points to a vector owned by source_sets; the 100 destinations of one unit share it.
    VYR_INAME_VEC* sources;
  };
  // Held by pointer so that each vector keeps its address while this list grows, since the DEST
  // entries refer to them.
  std::vector<std::unique_ptr<VYR_INAME_VEC>> source_sets;
  std::vector<DEST> dests;
  std::vector<std::pair<VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*>> questions;
  for (int u = 0; u < 100; ++u) {
    VYR_INSTANCE_NAME* unit = w.name(w.tree, "p" + std::to_string(u), "P");
    source_sets.emplace_back(new VYR_INAME_VEC);
    for (int s = 0; s < 50; ++s)
      source_sets.back()->push_back(w.name(unit, "s" + std::to_string(s)));
    for (int d = 0; d < 100; ++d) {
      dests.push_back({w.name(unit, "d" + std::to_string(d)), source_sets.back().get()});
      questions.emplace_back(unit, dests.back().dest);
    }
  }
  VYR_SECTION* sect = w.service->find_source_component("P", "work")
                          ->create_subsection(MRV_SECTION_TYPE_COMPILE_INSTANCE, "s");
  // The patterns overlap on purpose of coverage: "*d*" takes all 100 destinations of a unit,
  // "*d1*" takes d1 and d10 to d19, and "*d?" takes d0 to d9. A destination such as d1 therefore
  // meets three of the four.
  std::vector<VYR_ASSIGNMENT*> asgns{WORLD::add(sect, kLinkDelay, "*s1*", "*d*"),
                                     WORLD::add(sect, kLinkDelay, "*s2?", "*d1*"),
                                     WORLD::add(sect, kLinkDelay, "*s1*", "*d2*"),
                                     WORLD::add(sect, kLinkDelay, "*s3", "*d?")};
  double hit_rate = 0, repeat_ratio = 0, text_ratio = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    w.inst->pre_process_wildcard();
    VYR_CMP_ACTION_PT_INSTANCE::WCARD_SRC_ASGN_VEC result;
    size_t pairs = 0;
    double pass = vyr_bench_cpu_elapsed_ns([&] {
      for (const DEST& d : dests) {
        // All 100 destinations of a unit ask about the same 50 sources, so the same source
        // questions come back and can be answered from the cache.
        w.inst->get_pt_to_pt_assignments(kLinkDelay, *d.sources, d.dest, &result);
        pairs += result.size();
      }
    });
    benchmark::DoNotOptimize(pairs);
    VYR_WCARD_CACHE* cache = w.inst->get_wcard_cache();
    // Pattern answers and relative paths are counted apart in the cache; the printed rate joins
    // the two. The counters are read before post_process_wildcard, and no queries at all gives 0.
    uint32_t queries = cache->get_wcard_queries() + cache->get_rpath_queries();
    uint32_t hits = cache->get_wcard_hits() + cache->get_rpath_hits();
    hit_rate = queries ? 100.0 * hits / queries : 0;
    w.inst->post_process_wildcard(false);
    // One question per (unit, destination, pattern): computed without the cache (the path
    // printed and matched), then asked of a cache that knows it.
    VYR_WCARD_CACHE fresh;
    size_t matched = 0;
    // The expressions are obtained before the clock starts, so the computed side pays only for
    // printing and matching paths: 10000 questions x 4 patterns.
    std::vector<ZRK_REGEXP*> regexps;
    std::string text, buf;
    for (VYR_ASSIGNMENT* a : asgns)
      regexps.push_back(fresh.get_regexp(a->get_target_str(text))->second);
    double computed = vyr_bench_cpu_elapsed_ns([&] {
      for (const auto& q : questions)
        for (ZRK_REGEXP* r : regexps)
          matched += q.second->is_relative_hpath_member_of_reg_expr(q.first, r, &buf);
    });
    std::vector<const VYR_WCARD_CACHE::REGEXP_ENTRY*> entries;
    for (VYR_ASSIGNMENT* a : asgns) entries.push_back(fresh.get_regexp(a->get_target_str(text)));
    // An untimed round that asks each question once, so the timed loops after it find the answers
    // already stored.
    for (const auto& q : questions)
      for (const auto* e : entries) matched += fresh.match_regexp(q.first, q.second, e);
    // Repeated as the queries ask them (texts looked up once per query), and from the
    // assignment's text each time.
    double repeated = vyr_bench_cpu_elapsed_ns([&] {
      for (const auto& q : questions)
        for (const auto* e : entries) matched += fresh.match_regexp(q.first, q.second, e);
    });
    // Asks the same known questions, but each one starts from the assignment's text again; the gap
    // to the loop above is the cost of that lookup.
    double repeated_text = vyr_bench_cpu_elapsed_ns([&] {
      for (const auto& q : questions)
        for (VYR_ASSIGNMENT* a : asgns)
          matched += fresh.match_target_wildcard(q.first, q.second, a);
    });
    // Kept for information only: it has no target, and the last iteration's value is the one
    // printed.
    text_ratio = computed / repeated_text;
    // All the loops add to this sum, so the compiler cannot drop their work as unused.
    benchmark::DoNotOptimize(matched);
    // The entries and expressions were obtained from this cache and are not used after this point.
    fresh.clear();
    repeat_ratio = computed / repeated;
    ratios.push_back(repeat_ratio);
    // The reported time is the query pass, whereas the ratio with a target comes from the repeated
    // questions.
    state.SetIterationTime(pass / 1e9);
  }
  state.counters["hit_rate_pct"] = hit_rate;
  state.counters["computed/repeated"] = vyr_bench_median(ratios);
  std::printf("pt-to-pt pass: 10000 destinations x 50 candidates, hit rate %.1f%%\n", hit_rate);
  // This target is a lower bound, so it is tested by hand: a median of 4.9 is a miss, 5.0 is not.
  double r = vyr_bench_median(ratios);
  std::printf("%-44s median ratio %.2f (target >= 5.0) %s\n", "computed / repeated question", r,
              vyr_bench_verdict(r >= 5));
  if (r < 5) g_missed.push_back("repeated question >= 5x cheaper");
  std::printf("%-44s ratio %.2f\n", "computed / repeated, text from the assignment", text_ratio);
}

// With manual time the library reports what SetIterationTime was given, not the length of the
// whole iteration with its floor and setup.
BENCHMARK(BM_SinglePointInstancePatterns)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SinglePointEntityPatterns)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PtToPt)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// g_missed is complete only once the run has ended. Missed targets are printed and do not change
// the exit code; only a failed run returns 1.
int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  bench_print_targets(g_missed,
                      "expand <= 1.3 x path print + PCRE2 match; (b) cache < 200 MB; repeated "
                      "question >= 5 x cheaper");
  return 0;
}
