// The verify mode of point-to-point queries: over a random tree every cached answer agrees
// with a fresh match, and a cached answer changed behind the cache's back stops the query.
#include <random>

#include "pyr_settings/pyr_settings.h"
#include "vyr_test_support.h"
#include "wcard_world.h"

namespace {

class WcardVerifyTest : public WcardWorld {
 protected:
  void SetUp() override {
    // Read once per process, at the first query.
    cfg_set_override("vyr_verify_wcard_cache", "on");
    WcardWorld::SetUp();
  }
  void TearDown() override {
    // The override is cleared last, so it stays in force until the base has finished its own
    // tear-down.
    WcardWorld::TearDown();
    cfg_clear_override("vyr_verify_wcard_cache");
  }
};

TEST_F(WcardVerifyTest, RandomTreeStopsNowhere) {
  // The fixed seed makes a failure repeatable. The generator's sequence is set by the C++ standard
  // and is reduced with %, not with a library distribution, so the tree does not depend on the
  // platform.
  std::mt19937 random(136003);
  // Sections are made for "A" and "B" only, so names of the third entity are levels without
  // assignments of their own.
  const char* entities[] = {"A", "B", "leaf_ent"};
  std::vector<VYR_INSTANCE_NAME*> names;
  for (int i = 0; i < 200; ++i) {
    // The first four names hang directly below the tree. For i = 0 this is also required, as names
    // is still empty and % by its size would divide by zero.
    VYR_INSTANCE_NAME* parent = i < 4 ? m_tree : names[random() % names.size()];
    // True for 24, 49, ..., 199, so 8 of the 200 rounds add a bus. Two members go into the list
    // but not the group itself, giving 192 + 16 = 208 names.
    if (i % 25 == 24) {
      VYR_INSTANCE_NAME* group = bus(parent, "bus" + std::to_string(i), 1);
      names.push_back(group->get_member(0));
      names.push_back(group->get_member(1));
      continue;
    }
    // i % 7 gives many names a common start for the patterns to hit, and i keeps them distinct: 15
    // becomes "n1_15", which "*n1*" and "*_1?" both fit.
    names.push_back(name(parent, "n" + std::to_string(i % 7) + "_" + std::to_string(i),
                         entities[random() % 3]));
  }
  // Wildcard and exact texts, both as target and as source.
  for (const char* entity : {"A", "B"}) {
    VYR_SECTION* sect = section(entity);
    const char* patterns[] = {"*", "*n1*", "*|*", "*_1?", "*bus*"};
    // k mixes the kinds of text: the target is exact for 0, 2, 4 and a pattern for 1, 3, 5; the
    // source is exact for 0 and 3, and empty for 5. Values alternate between 0 and 1, so
    // overlapping assignments can disagree.
    for (int k = 0; k < 6; ++k) {
      VYR_INSTANCE_NAME* a = names[random() % names.size()];
      VYR_INSTANCE_NAME* b = names[random() % names.size()];
      std::string target = k % 2 ? patterns[random() % 5] : rel(a, a->get_parent());
      std::string source = k % 3 ? patterns[random() % 5] : rel(b, b->get_parent());
      if (k == 5) source.clear();
      add(sect, kLinkDelay, source.c_str(), target.c_str(), std::to_string(k % 2).c_str());
    }
  }
  // Turns an internal error into an exception, so a failed verification is reported below with its
  // condition.
  VYR_THROWING_HANDLER_SCOPE throwing;
  size_t found = 0;
  try {
    for (VYR_INSTANCE_NAME* dest : names) {
      VYR_INAME_VEC sources;
      // Drawn with repetition, so a candidate may occur twice or be the destination itself.
      for (int c = 0; c < 20; ++c) sources.push_back(names[random() % names.size()]);
      VYR_CMP_ACTION_PT_INSTANCE::WCARD_SRC_ASGN_VEC result;
      m_inst->get_pt_to_pt_assignments(kLinkDelay, sources, dest, &result);
      // The same query again finds the answers the first one stored, and those are what the verify
      // mode compares with a fresh match.
      m_inst->get_pt_to_pt_assignments(kLinkDelay, sources, dest, &result);
      found += result.size();
    }
  } catch (const MSG_INTERNAL_ERROR_THROWN& e) {
    ADD_FAILURE() << e.condition();
  }
  // Guards against an empty success: with no pair found or no cache hit, the absence of errors
  // would prove nothing.
  EXPECT_GT(found, 0u);
  EXPECT_GT(m_inst->get_wcard_cache()->get_wcard_hits(), 0u);
  VYR_DEBUG_CAPTURE quiet;
  m_inst->post_process_wildcard(false);
}

TEST_F(WcardVerifyTest, AFalseCachedAnswerStopsTheQuery) {
  VYR_INSTANCE_NAME* c1 = name(m_tree, "c1", "A");
  VYR_INSTANCE_NAME* dest = name(c1, "dest");
  VYR_INSTANCE_NAME* src = name(c1, "src");
  // wildcard_target chooses between "*dest" and the exact relative path, flip_source chooses whose
  // answer is falsified, and text is the condition that must then fail.
  struct CASE {
    bool wildcard_target;
    bool flip_source;
    const char* text;
  };
  const CASE cases[] = {
      {true, false,
       "match_wc == dst->is_relative_hpath_member_of_reg_expr(dst_pi, tar_comp, &buf)"},
      {false, false,
       "match_wc == (0 == gen_strcmp(asgn->get_target_str(&target_str).c_str(), buf.c_str()) )"},
      {true, true,
       "match_wc == src_i->is_relative_hpath_member_of_reg_expr(dst_pi, src_comp, &buf)"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text);
    VYR_SECTION* sect = section("A");
    std::string target = c.wildcard_target ? "*dest" : rel(dest, c1);
    add(sect, kLinkDelay, "*src", target.c_str());
    VYR_CMP_ACTION_PT_INSTANCE::WCARD_SRC_ASGN_VEC result;
    // This query must run first: it stores the true answers that are falsified below.
    EXPECT_TRUE(m_inst->get_pt_to_pt_assignments(kLinkDelay, {src}, dest, &result));
    VYR_WCARD_CACHE* cache = m_inst->get_wcard_cache();
    // Answers are kept per level, because a path is relative to the name it is seen from; both
    // names lie below c1.
    VYR_WCARD_MATCH_RECORD* record = cache->get_match_record(c1);
    // Answers for expressions are found by the row of the expression and the id of the name. An
    // exact target has no expression, so its answer sits in a second table under the id of the
    // path text.
    if (c.wildcard_target || c.flip_source) {
      uint32_t row = cache->get_regexp(c.flip_source ? "*src" : target)->first;
      uint32_t id = cache->get_iname_id(c.flip_source ? src : dest);
      VYR_WCARD_CACHE::set_cached_match(&record->m_wcard_answers, row, id, false);
    } else {
      VYR_WCARD_CACHE::set_cached_match(&record->m_rpath_answers, cache->get_rpath_id(target),
                                        cache->get_iname_id(dest), false);
    }
    // The true answer is a match and the stored one now says false, so the repeated query has to
    // stop at the comparison of this case.
    EXPECT_INTERNAL_ERROR(m_inst->get_pt_to_pt_assignments(kLinkDelay, {src}, dest, &result),
                          c.text);
    VYR_DEBUG_CAPTURE quiet;
    // The pass is closed even after the error, so the next case starts without the falsified
    // cache. Emptying the section matters too, as section("A") returns the same one again.
    m_inst->post_process_wildcard(false);
    sect->destroy_all_assignments();
  }
}

}  // namespace
