// Wildcard and point-to-point expansion on a compile instance: duplicates across levels and
// their warning, the query edge cases, destination queries per level, single-point options
// with their blockers and the first chip, and bus and synonym sources.
#include <algorithm>
#include <map>

#include "pyr_notes/pyr_msgs.h"
#include "vyr_action_point_sys.h"
#include "vyr_location_sys.h"
#include "vyr_options_sys.h"
#include "vyr_test_support.h"
#include "wcard_world.h"

namespace {

// An entry pairs a source candidate with the assignment that matched it; the first half is null
// when the assignment has no source text.
typedef VYR_CMP_ACTION_PT_INSTANCE::WCARD_SRC_ASGN_VEC PAIRS;

// The vector is a copy of the generated options at the moment of the call, so a test has to call
// this again after an expansion to see new options.
std::vector<VYR_OPTION*> opts(const VYR_ASSIGNMENT* asgn) {
  return std::vector<VYR_OPTION*>(asgn->begin_generated_option(), asgn->end_generated_option());
}

// top -> c1 (A) -> c2 (A) -> leaf, with a source below c2.
class PtToPtTest : public WcardWorld {
 protected:
  // The base set-up comes first because it fills m_inst and m_tree. c1 and c2 are both of entity
  // "A", so one section of that component is looked at from two levels: an assignment in m_sect is
  // tried with paths relative to c1 and again with paths relative to c2.
  void SetUp() override {
    WcardWorld::SetUp();
    m_c1 = name(m_tree, "c1", "A");
    m_c2 = name(m_c1, "c2", "A");
    m_leaf = name(m_c2, "leaf");
    m_src = name(m_c2, "src");
    m_sect = section("A");
  }
  // Starts from an empty vector on each call, so pairs of an earlier query cannot leak into a
  // comparison. The returned bool is dropped; tests that care about it call the query directly.
  PAIRS ask(VYR_INSTANCE_NAME* dest, const VYR_INAME_VEC& sources) {
    PAIRS result;
    m_inst->get_pt_to_pt_assignments(kLinkDelay, sources, dest, &result);
    return result;
  }
  VYR_INSTANCE_NAME* m_c1 = nullptr;
  VYR_INSTANCE_NAME* m_c2 = nullptr;
  VYR_INSTANCE_NAME* m_leaf = nullptr;
  VYR_INSTANCE_NAME* m_src = nullptr;
  VYR_SECTION* m_sect = nullptr;
};

// The lower level's assignment comes first in the section; the higher level is searched
// first and wins. Its duplicate with another value is warned about once per pair.
TEST_F(PtToPtTest, HigherLevelWinsAndADifferentValueIsWarnedOnce) {
  // low_value is the value of the lower level's assignment, while the higher one has "1"
  // throughout. post is handed to post_process_wildcard and decides whether recorded duplicates
  // become messages.
  struct CASE {
    const char* low_value;
    bool post;
  };
  // Equal values give no warning, different values give one, and different values with post false
  // are recorded but thrown away without a message.
  const CASE cases[] = {{"1", true}, {"2", true}, {"2", false}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.low_value) + (c.post ? " post" : " drop"));
    // The same leaf is written in two ways: the text relative to c2 can match at c2, and the text
    // relative to c1 can match at c1. Each assignment therefore belongs to one level.
    std::string low_target = rel(m_leaf, m_c2);
    std::string high_target = rel(m_leaf, m_c1);
    // Swapping the last character for '?' makes this target a wildcard that still fits the leaf,
    // so an exact text at the lower level competes with a wildcard at the higher one.
    high_target.back() = '?';
    add(m_sect, kLinkDelay, "*src", low_target.c_str(), c.low_value);
    VYR_ASSIGNMENT* high = add(m_sect, kLinkDelay, "*src", high_target.c_str(), "1");
    bool differ = std::string(c.low_value) != "1";
    // The second round repeats the query with the cache already filled. The count has to stay at 1
    // for differing values, which shows that a repeated query does not record the same duplicate
    // again.
    for (int again = 0; again < 2; ++again) {
      EXPECT_EQ((PAIRS{{m_src, high}}), ask(m_leaf, {m_src}));
      EXPECT_EQ(differ ? 1u : 0u, m_inst->size_wcard_dup_msgs());
    }
    MSG_POST_CAPTURE posted;
    {
      VYR_DEBUG_CAPTURE quiet;
      // The call succeeds in all three cases, also with no duplicate recorded, and ends the pass:
      // the checks below want both the duplicate list and the cache gone.
      EXPECT_TRUE(m_inst->post_process_wildcard(c.post));
    }
    EXPECT_EQ(0u, m_inst->size_wcard_dup_msgs());
    EXPECT_EQ(nullptr, m_inst->get_wcard_cache());
    if (differ && c.post) {
      ASSERT_EQ(1u, posted.posted().size());
      // The message describes the loser, with its value 2 and its target relative to c2, and not
      // the assignment that was returned.
      EXPECT_EQ(136003, posted.posted()[0].id);
      EXPECT_EQ("Ignored duplicate of assignment link_delay = 2 for node \"" + low_target + "\"",
                posted.posted()[0].text);
    } else {
      EXPECT_TRUE(posted.posted().empty());
    }
    // m_sect is shared by the rounds, so without this the next case would also match the
    // assignments of the previous one.
    m_sect->destroy_all_assignments();
  }
}

TEST_F(PtToPtTest, QueryEdgeCases) {
  // Has the same level name as m_src but sits directly below the tree, outside c1 and c2, so a
  // match on the name alone would wrongly let it in.
  VYR_INSTANCE_NAME* outside = name(m_tree, "src");
  // The qualification is needed: the variable being declared hides the method of the same name in
  // its own initializer.
  VYR_INSTANCE_NAME* bus = WcardWorld::bus(m_c2, "bus", 1);
  VYR_INSTANCE_NAME* member = bus->get_member(1);
  ASSERT_NE(nullptr, member);
  ASSERT_EQ(bus, member->get_m_group());
  std::string leaf_path = rel(m_leaf, m_c2);
  // No source text: the pair (null, assignment).
  VYR_ASSIGNMENT* no_source = add(m_sect, kLinkDelay, "", "*leaf");
  // "*leaf" fits the leaf seen from c1 and from c2, yet one pair comes back, and the null source
  // takes the place of the offered candidate.
  EXPECT_EQ((PAIRS{{nullptr, no_source}}), ask(m_leaf, {m_src}));
  m_sect->destroy_all_assignments();
  // A wildcard source with an exact target reaches only that exact path; a candidate that is
  // not below the level's name never matches there.
  VYR_ASSIGNMENT* exact = add(m_sect, kLinkDelay, "*", leaf_path.c_str());
  // leaf_path is relative to c2, so the exact target fails at c1, where the path also runs through
  // c2. At c2 the source "*" accepts m_src, while the candidate offered ahead of it is left out.
  EXPECT_EQ((PAIRS{{m_src, exact}}), ask(m_leaf, {outside, m_src}));
  // The wildcard source would accept m_src, but as a destination its path differs from leaf_path,
  // so the target decides and nothing is found.
  EXPECT_EQ(PAIRS{}, ask(m_src, {m_src}));
  m_sect->destroy_all_assignments();
  // A group member is reached through its group; the pair names the candidate.
  VYR_ASSIGNMENT* on_bus = add(m_sect, kLinkDelay, "*src", rel(bus, m_c2).c_str());
  // The target text is the path of the group, but the query asks for its member 1.
  EXPECT_EQ((PAIRS{{m_src, on_bus}}), ask(member, {m_src}));
  // Without wildcard assignments: false, and the result is emptied.
  m_inst->m_has_wildcard_asgns = false;
  // Filled in advance so that an untouched result would be noticed. The assignment on the bus
  // still exists, so the false answer comes from the cleared flag alone.
  PAIRS stale{{m_src, on_bus}};
  EXPECT_FALSE(m_inst->get_pt_to_pt_assignments(kLinkDelay, {m_src}, member, &stale));
  EXPECT_TRUE(stale.empty());
  EXPECT_FALSE(m_inst->dest_has_wildcard_assignments(kLinkDelay, member));
}

// The target "*" fits the leaf, so the last query gets as far as its candidates. The first query
// breaks two rules at once, type and result, and the reported condition shows that the type is
// checked first.
TEST_F(PtToPtTest, BrokenQueriesAreInternalErrors) {
  add(m_sect, kLinkDelay, "*src", "*");
  EXPECT_INTERNAL_ERROR(m_inst->get_pt_to_pt_assignments(MRV_VARIABLE_TYPE_NONE, {m_src}, m_leaf,
                                                         nullptr),
                        "type != MRV_VARIABLE_TYPE_NONE");
  EXPECT_INTERNAL_ERROR(m_inst->get_pt_to_pt_assignments(kLinkDelay, {m_src}, m_leaf, nullptr),
                        "result");
  PAIRS result;
  // Type and result are valid here, which leaves the null candidate as the one thing to complain
  // about.
  EXPECT_INTERNAL_ERROR(m_inst->get_pt_to_pt_assignments(kLinkDelay, {nullptr}, m_leaf, &result),
                        "src_i != 0");
}

TEST_F(PtToPtTest, DestinationQueriesGiveAnAssignmentOncePerLevel) {
  // The section is seen from c1 and from c2 and "*leaf" fits at both, so the list holds the same
  // assignment twice. Unlike the point-to-point query, this one does not merge the levels.
  VYR_ASSIGNMENT* any = add(m_sect, kLinkDelay, "*src", "*leaf");
  add(m_sect, kLinkDelay, "*src", "nothing");
  VYR_ASGN_LIST found;
  EXPECT_TRUE(m_inst->get_dest_wildcard_assignments(kLinkDelay, m_leaf, &found));
  EXPECT_EQ((VYR_ASGN_LIST{any, any}), found);
  EXPECT_TRUE(m_inst->dest_has_wildcard_assignments(kLinkDelay, m_leaf));
  // Neither "*leaf" nor the exact text "nothing" fits m_src, so the answer is false although
  // wildcard assignments exist in the section.
  EXPECT_FALSE(m_inst->dest_has_wildcard_assignments(kLinkDelay, m_src));
  VYR_DEBUG_CAPTURE quiet;
  // Ends the pass that the queries opened; false keeps recorded duplicates from being posted.
  m_inst->post_process_wildcard(false);
}

// ---------------------------------------------------------------------------------------
// Single-point expansion

class SinglePointTest : public WcardWorld {
 protected:
  // The names lie below a single level c1 of entity "A", so a section of that component reaches
  // them through one level. Most of them stand for one reason why a wildcard option may be
  // refused; m_plain has none and has to receive it.
  void SetUp() override {
    WcardWorld::SetUp();
    m_c1 = name(m_tree, "c1", "A");
    m_plain = name(m_c1, "plain");
    m_own = name(m_c1, "own");
    m_syn_holder = name(m_c1, "syn_holder");
    m_bus = bus(m_c1, "bus", 1);
    m_member = m_bus->get_member(0);
    ASSERT_NE(nullptr, m_member);
  }
  // Debug lines are captured on each run, and copied out before the capture ends if the caller
  // passed a vector. The result tells whether at least one option was created.
  bool expand(std::vector<std::string>* lines = nullptr) {
    VYR_DEBUG_CAPTURE capture;
    bool created = m_inst->expand_single_pt_wildcard_asgns();
    if (lines) *lines = capture.lines();
    return created;
  }
  // Keeps the order of the options, so an entry here has the same index as in opts().
  static std::vector<VYR_OPTION_TARGET*> targets(const VYR_ASSIGNMENT* asgn) {
    std::vector<VYR_OPTION_TARGET*> out;
    for (VYR_OPTION* o : opts(asgn)) out.push_back(o->get_target());
    return out;
  }
  VYR_INSTANCE_NAME* m_c1 = nullptr;
  VYR_INSTANCE_NAME* m_plain = nullptr;
  VYR_INSTANCE_NAME* m_own = nullptr;
  VYR_INSTANCE_NAME* m_syn_holder = nullptr;
  VYR_INSTANCE_NAME* m_bus = nullptr;
  VYR_INSTANCE_NAME* m_member = nullptr;
};

// An own option, the group's or a synonym's blocks a wildcard option of the same type.
TEST_F(SinglePointTest, ExistingOptionsBlockAndTheFirstMatchWins) {
  // This section belongs to the instance, not to the component. Its assignment has no wildcard and
  // its options are attached by hand, so they exist before the expansion and can only act as
  // blockers.
  VYR_SECTION* direct = section("", "direct", MRV_SECTION_TYPE_ENUM(37));
  VYR_ASSIGNMENT* given = add(direct, kNetAlias, "", "given");
  given->create_option(m_own);
  given->create_option(m_bus);
  VYR_INSTANCE_NAME* lender = name(m_tree, "lender");
  // The option goes to the lender and not to m_syn_holder, so the latter is blocked through its
  // synonym alone.
  ASSERT_TRUE(m_syn_holder->add_synonym(lender));
  given->create_option(lender);
  VYR_SECTION* entity = section("A", "s", MRV_SECTION_TYPE_ENUM(37));
  // Both fit m_plain. The earlier one gives it an option, and that option then blocks the later
  // one of the same type, which ends up with none.
  VYR_ASSIGNMENT* first = add(entity, kNetAlias, "", "*");
  VYR_ASSIGNMENT* second = add(entity, kNetAlias, "", "*plain");
  // A source text or no wildcard flag: never collected.
  VYR_ASSIGNMENT* with_source = add(entity, kLinkDelay, "x", "*");
  VYR_ASSIGNMENT* exact = add(entity, kLinkDelay, "", "plain");
  std::vector<std::string> lines;
  EXPECT_TRUE(expand(&lines));
  std::vector<VYR_OPTION_TARGET*> got = targets(first);
  // Counted rather than compared as a whole list, because "*" may also fit names this test does
  // not track.
  EXPECT_EQ(1, std::count(got.begin(), got.end(), m_plain));
  for (VYR_INSTANCE_NAME* blocked : {m_own, m_syn_holder, m_member, m_bus})
    EXPECT_EQ(0, std::count(got.begin(), got.end(), blocked)) << rel(blocked, m_tree);
  EXPECT_TRUE(opts(second).empty());
  EXPECT_TRUE(opts(with_source).empty());
  EXPECT_TRUE(opts(exact).empty());
  // The count is asserted before the lines are indexed. The last line is checked by its start
  // only, since the numbers after it depend on the tree.
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("expand_single_pt_wildcard_asgns()", lines[0]);
  EXPECT_EQ("Wcard manager done.", lines[1]);
  EXPECT_EQ(0u, lines[2].find("Wcard manager wcard_entries="));
  // The expansion closes its own pass, so no cache is left for the caller to release.
  EXPECT_EQ(nullptr, m_inst->get_wcard_cache());
  // Everything is there: a rerun creates nothing.
  EXPECT_FALSE(expand());
  // The options of the first run now block the second one, which is what makes the expansion
  // repeatable.
  EXPECT_EQ(got.size(), opts(first).size());
}

// Two assignments of the same variable are expanded together, one held by the chip and one by a
// subsection of the instance. Different targets keep them from blocking each other, so each must
// give exactly one option.
TEST_F(SinglePointTest, FirstChipsLocationOptionsCarryTheChip) {
  VYR_CHIP* chip = m_inst->create_chip("chip", VYR_CHIP_USER_CREATED);
  VYR_ASSIGNMENT* on_chip = add(chip, MRV_VARIABLE_TYPE_PIN_SITE, "", "*plain", "PIN_A1");
  VYR_SECTION* sub = section("", "sub", MRV_SECTION_TYPE_ENUM(24));
  VYR_ASSIGNMENT* in_sub = add(sub, MRV_VARIABLE_TYPE_PIN_SITE, "", "*own", "PIN_A2");
  EXPECT_TRUE(expand());
  ASSERT_EQ(1u, opts(on_chip).size());
  ASSERT_EQ(1u, opts(in_sub).size());
  // The chip can be read from the location kind of option only, so the cast also checks that the
  // expansion created that kind.
  VYR_LOCATION_OPTION* chipped = dynamic_cast<VYR_LOCATION_OPTION*>(opts(on_chip)[0]);
  VYR_LOCATION_OPTION* plain = dynamic_cast<VYR_LOCATION_OPTION*>(opts(in_sub)[0]);
  ASSERT_TRUE(chipped && plain);
  EXPECT_EQ(m_plain, chipped->get_target());
  EXPECT_EQ(chip, chipped->get_chip());
  EXPECT_EQ(m_own, plain->get_target());
  // An assignment outside the chip gives an option without one, even though the instance has a
  // chip.
  EXPECT_EQ(nullptr, plain->get_chip());
}

// The assignment is a real wildcard that would fit names below the tree; the cleared flag alone
// has to stop it.
TEST_F(SinglePointTest, WithoutWildcardAssignmentsNothingIsMadeAndThePassEnds) {
  VYR_ASSIGNMENT* any = add(section("A"), kNetAlias, "", "*");
  m_inst->m_has_wildcard_asgns = false;
  // Opens the pass by hand before the expansion. The last check then wants no cache left on this
  // path too, where nothing was created.
  m_inst->pre_process_wildcard();
  std::vector<std::string> lines;
  EXPECT_FALSE(expand(&lines));
  EXPECT_TRUE(opts(any).empty());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("expand_single_pt_wildcard_asgns()", lines[0]);
  EXPECT_EQ(nullptr, m_inst->get_wcard_cache());
}

// ---------------------------------------------------------------------------------------
// Bus and synonym sources

class BusTest : public WcardWorld {
 protected:
  // The texts "src" and "dest" have no wildcards and serve as labels here: the test attaches
  // options to names directly, and the expansion works from those options.
  void SetUp() override {
    WcardWorld::SetUp();
    m_c1 = name(m_tree, "c1", "A");
    m_dest = name(m_c1, "dest");
    m_asgn = add(section("", "s"), kLinkDelay, "src", "dest");
  }
  // Lists source and target in the order of the options. The test relies on that order to separate
  // old options from added ones.
  std::vector<std::pair<VYR_OPTION_TARGET*, VYR_OPTION_TARGET*>> pairs() const {
    std::vector<std::pair<VYR_OPTION_TARGET*, VYR_OPTION_TARGET*>> out;
    for (VYR_OPTION* o : opts(m_asgn)) out.emplace_back(o->get_source(), o->get_target());
    return out;
  }
  // Checks the debug output on each run: one timing line, with the number of seconds left open. A
  // rerun that adds nothing must print it as well.
  bool expand() {
    VYR_DEBUG_CAPTURE capture;
    bool created = m_inst->expand_pt_to_pt_asgns();
    EXPECT_EQ(1u, capture.lines().size());
    for (const std::string& line : capture.lines()) {
      EXPECT_EQ(0u, line.find("Spent ")) << line;
      EXPECT_NE(std::string::npos, line.find(" secs in expand bus point to point assignments."));
    }
    return created;
  }
  VYR_INSTANCE_NAME* m_c1 = nullptr;
  VYR_INSTANCE_NAME* m_dest = nullptr;
  VYR_ASSIGNMENT* m_asgn = nullptr;
};

TEST_F(BusTest, MembersOfOneAndTwoDimensionalBusesAndSynonyms) {
  // The buses are read as 4 members for b1 and 2 rows of 3 cells for b2.
  VYR_INSTANCE_NAME* bus1 = bus(m_c1, "b1", 1);
  VYR_INAME_VEC members;
  for (int i = 0; i < 4; ++i) members.push_back(bus1->get_member(i));
  VYR_INSTANCE_NAME* bus2 = bus(m_c1, "b2", 2);
  VYR_INAME_VEC cells;
  for (int r = 0; r < 2; ++r) {
    // A row is itself a group and is only a step on the way: the cells are expected as sources,
    // the rows are not.
    VYR_INSTANCE_NAME* row = bus2->get_member(r);
    ASSERT_NE(nullptr, row);
    for (int k = 0; k < 3; ++k) cells.push_back(row->get_member(k));
  }
  VYR_INSTANCE_NAME* with_syn = name(m_c1, "with_syn");
  VYR_INSTANCE_NAME* syn = name(m_c1, "syn");
  ASSERT_TRUE(with_syn->add_synonym(syn));
  // Climbs to the name without a parent. As a source it has nothing to expand, so it must add no
  // option and cause no failure.
  VYR_INSTANCE_NAME* top = m_tree;
  while (top->get_parent()) top = top->get_parent();
  for (VYR_INSTANCE_NAME* n : members) ASSERT_NE(nullptr, n);
  for (VYR_INSTANCE_NAME* n : cells) ASSERT_NE(nullptr, n);
  for (VYR_INSTANCE_NAME* source : {bus1, bus2, with_syn, top})
    m_asgn->create_option(source, m_dest);
  auto before = pairs();
  EXPECT_TRUE(expand());
  auto after = pairs();
  // The 4 options made by hand, 4 members, 6 cells and 1 synonym make 15; the topmost name
  // contributes nothing.
  ASSERT_EQ(before.size() + members.size() + cells.size() + 1, after.size());
  // New options are appended, so the 4 given ones keep the front and are skipped.
  std::vector<std::pair<VYR_OPTION_TARGET*, VYR_OPTION_TARGET*>> added(after.begin() + 4,
                                                                       after.end());
  std::vector<std::pair<VYR_OPTION_TARGET*, VYR_OPTION_TARGET*>> expected;
  // The synonym comes ahead of the bus members although its source was the third one given, so the
  // order follows the kind of expansion and not the order of the sources.
  expected.emplace_back(syn, m_dest);
  for (VYR_INSTANCE_NAME* n : members) expected.emplace_back(n, m_dest);
  for (VYR_INSTANCE_NAME* n : cells) expected.emplace_back(n, m_dest);
  EXPECT_EQ(expected, added);
  for (VYR_INSTANCE_NAME* n : members)
    EXPECT_TRUE(n->check_flag(VYR_INSTANCE_NAME_FLAG::USER_ENTERED));
  // Members that become sources are marked as entered by the user; a synonym is used without that
  // mark.
  EXPECT_FALSE(syn->check_flag(VYR_INSTANCE_NAME_FLAG::USER_ENTERED));
  // A rerun adds none.
  EXPECT_FALSE(expand());
  EXPECT_EQ(after.size(), pairs().size());
}

}  // namespace
