// Options of names on a real instance: own, group and synonym lookups, the resolution answers,
// wildcard and regular-expression membership, and rebuilding the children map by case.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "names_fixture.h"
#include "pyr_tmpl/zrk_regexp.h"
#include "vyr_options_sys.h"

namespace {

// Each test works on names from NAME_TEST and hangs options on them through option(), which makes
// one assignment in m_source and lets that assignment create the option on the given target.
class NAME_OPTIONS : public NAME_TEST {
 protected:
  void SetUp() override {
    NAME_TEST::SetUp();
    MRV_MANAGER::init_mrv_manager();
    m_source.reset(new OPTION_SOURCE(m_records.get()));
  }
  // Teardown runs in the reverse order of SetUp: the assignments go while the names that hold
  // their options still exist, and NAME_TEST removes the tree last.
  void TearDown() override {
    m_source->destroy_all_assignments();
    m_source.reset();
    MRV_MANAGER::uninit_mrv_manager();
    NAME_TEST::TearDown();
  }
  // An option of variable 10 with the value on the name.
  VYR_OPTION* option(VYR_OPTION_TARGET* on, const char* value) {
    // A fatal ASSERT needs a void function, so the failure is only recorded here and the caller
    // receives null.
    VYR_ASSIGNMENT* asgn = m_source->create_assignment("opt_effort", value, nullptr);
    EXPECT_NE(nullptr, asgn);
    return asgn ? asgn->create_option(nullptr, on) : nullptr;
  }
  static std::string value_of(const VYR_OPTION* found) {
    if (!found) return "<none>";
    std::string text;
    return found->get_assignment()->get_value_str(text);
  }
  static std::vector<std::string> paths(const VYR_INAME_VEC& names) {
    std::vector<std::string> out;
    for (const VYR_INSTANCE_NAME* name : names) out.push_back(name->get_short_hpath());
    return out;
  }

  // m_source is built on the raw pointer of m_records, so the order of these two fields matters:
  // members are destroyed last to first, which ends the source before its records.
  std::unique_ptr<VYR_ASGN_INFO_MGR> m_records{new VYR_ASGN_INFO_MGR()};
  std::unique_ptr<OPTION_SOURCE> m_source;
};

// The lookups ask for this type while option() creates by the text "opt_effort". Both must denote
// the same variable, or the lookups here would find nothing.
const MRV_VARIABLE_TYPE_ENUM kType = MRV_VARIABLE_TYPE_ENUM(10);

// Options are added from the weakest place to the strongest: synonym, group, then the name itself.
// Each new option has to win while the earlier ones still exist, which proves the precedence and
// not just the presence.
TEST_F(NAME_OPTIONS, OwnLookupTakesOwnThenGroupThenSynonyms) {
  VYR_INSTANCE_NAME* group = make(INAME_GROUP, m_top, group_schema("bus", 1));
  VYR_INSTANCE_NAME* member = group->get_member(2);
  ASSERT_NE(nullptr, member);
  ASSERT_EQ(group, member->get_m_group());
  VYR_INSTANCE_NAME* syn = child(m_top, "s");
  ASSERT_TRUE(member->add_synonym(syn));
  VYR_OPTION* lent = option(syn, "v");
  EXPECT_EQ(lent, member->find_single_option(kType));
  VYR_OPTION* grouped = option(group, "v");
  EXPECT_EQ(grouped, member->find_single_option(kType));
  VYR_OPTION* own = option(member, "v");
  EXPECT_EQ(own, member->find_single_option(kType));
  // The list form stops at the first place that has any.
  VYR_OPTION_LIST found;
  EXPECT_TRUE(member->find_option(kType, &found));
  // The group and the synonym hold options too at this point, so a list that collected from all
  // places would have three entries instead of one.
  EXPECT_EQ((VYR_OPTION_LIST{own}), found);
  // Synonyms lend one way only.
  EXPECT_EQ(lent, syn->find_single_option(kType));
  VYR_INSTANCE_NAME* plain = child(m_top, "q");
  // The lookup on the synonym can use the synonym's own option: q has none, its synonym is member,
  // and member's own option comes back.
  ASSERT_TRUE(plain->add_synonym(member));
  EXPECT_EQ(own, plain->find_single_option(kType));
  EXPECT_EQ(nullptr, child(m_top, "r")->find_single_option(kType));
  // With no option in any place the list form answers false and leaves the list empty.
  VYR_OPTION_LIST none;
  EXPECT_FALSE(child(m_top, "r2")->find_option(kType, &none));
  EXPECT_TRUE(none.empty());
}

// The synonyms form the loop a, b, c, a. A search that followed them without noticing names it had
// already met would never return, so reaching the end of this test is part of what it checks.
TEST_F(NAME_OPTIONS, ASynonymCycleWithoutOptionsEndsWithNone) {
  VYR_INSTANCE_NAME* a = child(m_top, "a");
  VYR_INSTANCE_NAME* b = child(m_top, "b");
  VYR_INSTANCE_NAME* c = child(m_top, "c");
  ASSERT_TRUE(a->add_synonym(b));
  ASSERT_TRUE(b->add_synonym(c));
  ASSERT_TRUE(c->add_synonym(a));
  // A name may also be its own synonym, which is the shortest possible cycle.
  ASSERT_TRUE(b->add_synonym(b));
  EXPECT_EQ(nullptr, a->find_single_option(kType));
  EXPECT_EQ(nullptr, a->find_single_option(kType, "p"));
  VYR_OPTION_LIST found;
  EXPECT_FALSE(c->find_option(kType, &found));
  // Past the cycle, a later synonym still lends.
  VYR_INSTANCE_NAME* d = child(m_top, "d");
  // b's list is now c, b, d. From a, the search meets the loop through c and the self entry before
  // d, so giving up at the first repeated name would miss the option. From c the way is a, b, d.
  ASSERT_TRUE(b->add_synonym(d));
  option(d, "deep");
  EXPECT_EQ("deep", value_of(a->find_single_option(kType)));
  EXPECT_EQ("deep", value_of(c->find_single_option(kType)));
}

TEST_F(NAME_OPTIONS, SynonymListsThroughTheService) {
  VYR_INSTANCE_NAME* a = child(m_top, "a");
  VYR_INSTANCE_NAME* b = child(m_top, "b");
  VYR_INSTANCE_NAME* c = child(m_top, "c");
  EXPECT_FALSE(a->has_synonyms());
  // The pointer starts as a non-null junk value, so the null check below proves that the call
  // wrote it. It must not be dereferenced before that.
  VYR_NAME_ID_VEC* ids = reinterpret_cast<VYR_NAME_ID_VEC*>(1);
  EXPECT_TRUE(a->get_vec_name_id_data(NAME_ID_VEC_SYNONYMS, &ids));
  EXPECT_EQ(nullptr, ids);
  EXPECT_FALSE(a->get_vec_name_id_data(NAME_ID_VEC_INVALID, &ids));
  ASSERT_TRUE(a->add_synonym(b));
  ASSERT_TRUE(a->add_synonym(c));
  // Duplicates are kept: after this call the list is b, c, b.
  ASSERT_TRUE(a->add_synonym(b));
  // The three stale nulls show that get_synonyms replaces the content of the vector. Appending
  // would give six entries.
  VYR_INAME_VEC synonyms(3, nullptr);
  EXPECT_TRUE(a->get_synonyms(&synonyms));
  EXPECT_EQ((VYR_INAME_VEC{b, c, b}), synonyms);
  // One removal takes out one entry, the first that matches: b, c, b becomes c, b.
  EXPECT_TRUE(a->remove_synonym(b));
  a->get_synonyms(&synonyms);
  EXPECT_EQ((VYR_INAME_VEC{c, b}), synonyms);
  // Adopting appends the other's list and leaves it.
  EXPECT_TRUE(c->adopt_synonyms(a));
  // c had no synonyms, so it now holds exactly a's list, including an entry for itself. Adoption
  // does not filter that out.
  c->get_synonyms(&synonyms);
  EXPECT_EQ((VYR_INAME_VEC{c, b}), synonyms);
  EXPECT_TRUE(a->has_synonyms());
  ASSERT_TRUE(a->get_vec_name_id_data(NAME_ID_VEC_SYNONYMS, &ids));
  ASSERT_NE(nullptr, ids);
  EXPECT_EQ(2u, ids->size());
  EXPECT_TRUE(a->remove_synonym(c));
  EXPECT_TRUE(a->remove_synonym(b));
  EXPECT_FALSE(a->has_synonyms());
  // The vector still held two names from the call above. An answer of false empties it as well, so
  // callers never see the old list.
  EXPECT_FALSE(a->get_synonyms(&synonyms));
  EXPECT_TRUE(synonyms.empty());
}

TEST_F(NAME_OPTIONS, ResolutionAnswersOfNames) {
  VYR_INSTANCE_NAME* u1 = child(m_top, "u1");
  VYR_INSTANCE_NAME* root = m_top->get_m_parent();
  EXPECT_EQ(u1->get_schema(), u1->local_resolution());
  EXPECT_EQ(nullptr, u1->database_resolution());
  EXPECT_EQ(m_top, u1->hierarchical_resolution());
  // Both forms answer null for a plain name, with and without a list for the matches.
  EXPECT_EQ(nullptr, u1->wildcard_resolution(kType));
  VYR_OPTION_INTERFACE::INTERFACE_LIST matches;
  EXPECT_EQ(nullptr, u1->wildcard_resolution(kType, &matches));
  // The walk of defaults ends at the action-point root, which answers itself; names beside
  // it reach none.
  VYR_INSTANCE_NAME* ap = m_inst->get_rooted_at();
  // The start lies two levels below the action-point root, so the walk has to climb more than one
  // step to reach it.
  VYR_INSTANCE_NAME* below = child(child(ap, "n"), "m");
  EXPECT_EQ(ap, below->default_resolution());
  EXPECT_EQ(ap, ap->default_resolution());
  EXPECT_EQ(nullptr, u1->default_resolution());
  EXPECT_EQ(nullptr, root->default_resolution());
}

TEST_F(NAME_OPTIONS, CacheReadsStartWithNoHitAndFindWhatWasWritten) {
  m_service->enable_asgn_cache();
  VYR_INSTANCE_NAME* u1 = child(m_top, "u1");
  VYR_INSTANCE_NAME* ap = m_inst->get_rooted_at();
  ASSERT_NE(nullptr, ap);
  // The same sequence runs on the action-point root and on an ordinary name beside it, so both
  // must read and write the cache alike.
  for (VYR_INSTANCE_NAME* name : {ap, u1}) {
    // Before the reads the flag is mostly set to the opposite of the expected answer, so a read
    // that forgets to write it fails.
    bool hit = true;
    EXPECT_EQ(nullptr, name->read_cache(kType, &hit));
    EXPECT_FALSE(hit);
    VYR_OPTION* found = option(name, "cached");
    name->write_cache(kType, found);
    hit = false;
    EXPECT_EQ(found, name->read_cache(kType, &hit));
    EXPECT_TRUE(hit);
    hit = true;
    // The option written just before is not visible here: the single-option entry and the
    // point-to-point list are stored apart, even for the same name and type.
    EXPECT_EQ(nullptr, name->read_pt_to_pt_cache(kType, &hit));
    EXPECT_FALSE(hit);
    VYR_OPTION_LIST list{found};
    name->write_pt_to_pt_cache(kType, &list);
    VYR_OPTION_LIST* cached = name->read_pt_to_pt_cache(kType, &hit);
    EXPECT_TRUE(hit);
    ASSERT_NE(nullptr, cached);
    // The lists are compared by content, so the test does not depend on whether the cache keeps
    // its own copy.
    EXPECT_EQ(list, *cached);
    // Erasing an option clears the whole cache.
    EXPECT_TRUE(name->erase_cache(kType, found));
  }
}

// The short path of a name (format 0) against wildcard patterns.
struct WILDCARD_ROW {
  const char* pattern;
  const char* path_of;  // level below m_top, "" for m_top itself
  bool member;
};

TEST_F(NAME_OPTIONS, WildcardMembershipMatchesTheWholeShortPath) {
  child(m_top, "u1");
  VYR_INSTANCE_NAME* u1 = m_top->find_in_children(std::string_view("u1"));
  ASSERT_NE(nullptr, u1);
  VYR_INSTANCE_NAME* x = child(u1, "x");
  const std::string top = m_top->get_short_hpath();
  const std::string leaf = x->get_short_hpath();
  // The patterns below spell out the entity of each level, so the exact text of the path is fixed
  // first. If its format changed, this line fails before the table gives misleading results.
  ASSERT_EQ(top + "|ent:u1|ent:x", leaf);
  // In "ent:u?" the mark takes the "1" of u1, while "ent:u" leaves that byte unmatched and fails.
  // The pattern ending at "ent:u1" fails because "|ent:x" remains.
  const struct {
    std::string pattern;
    bool member;
  } rows[] = {
      {top + "|ent:u1|ent:x", true},
      {top + "*", true},              // '*' spans levels
      {top + "|*|ent:x", true},       // also a middle level
      {top + "|ent:u?|ent:x", true},  // '?' is one byte
      {top + "|ent:u|ent:x", false},
      {top + "|ent:u1", false},          // a prefix is not a whole match
      {top + "|ENT:U1|ent:x", false},    // case counts
      {top + "|u1|x", false},            // entities belong to the text
      {top + "|ent:u1|ent:x\\", false},  // '\' is ordinary
      {top + "|ent:u[1]|ent:x", false},  // brackets are literal
      {top + "|ent:u.|ent:x", false},    // so is '.'
      {"*", true},
  };
  for (const auto& row : rows)
    EXPECT_EQ(row.member, x->is_member_of_wildcard(row.pattern)) << row.pattern;

  // Brackets in a name match themselves; "*" inside them is still a wildcard.
  VYR_INSTANCE_NAME* bracket = child(u1, "\\d[3] ");
  ASSERT_NE(nullptr, bracket);
  std::string text = bracket->get_short_hpath();
  EXPECT_TRUE(bracket->is_member_of_wildcard(text));
  std::string star = text;
  size_t open = star.find('[');
  ASSERT_NE(std::string::npos, open);
  // The single character after the bracket is replaced, turning "[3]" into "[*]". A bracket
  // expression holding a star would not match this text.
  star.replace(open + 1, 1, "*");
  EXPECT_TRUE(bracket->is_member_of_wildcard(star)) << star;

  // A long path where backtracking stops at its limit still matches.
  const size_t prefix = top.size() + 5;  // "|ent:"
  std::string level = "abc";
  // The loop below adds two characters at a time and must land exactly on 303, so the remainder
  // has to be even. With a prefix of 10 it is 290 and nothing is added; with 11 it is 289, the 'x'
  // makes it 288, and 144 pairs follow. The subtraction is unsigned, so the top path must stay
  // short enough for it not to wrap.
  if ((303 - prefix - level.size()) % 2 != 0) level += 'x';
  while (prefix + level.size() < 303) level += "ab";
  // The final "d" brings the path to 304 characters and is the only text that can satisfy the last
  // letter of the matching pattern.
  VYR_INSTANCE_NAME* deep = child(m_top, level + "d");
  std::string long_path = deep->get_short_hpath();
  ASSERT_EQ(304u, long_path.size());
  EXPECT_TRUE(deep->is_member_of_wildcard("*a*b*c*d")) << long_path.size();
  // The path ends in "d", so this pattern cannot match. It guards against a limit that answers
  // true whenever it is reached.
  EXPECT_FALSE(deep->is_member_of_wildcard("*a*b*c*e"));
}

TEST_F(NAME_OPTIONS, RegularExpressionMembershipUsesTheBuffer) {
  VYR_INSTANCE_NAME* u1 = child(m_top, "u1");
  VYR_INSTANCE_NAME* x = child(u1, "x");
  std::string buffer;
  // The separator is escaped because a bare bar would mean an alternative in a regular expression.
  ZRK_REGEXP relative("ent:u1\\|ent:x", true);
  EXPECT_TRUE(x->is_relative_hpath_member_of_reg_expr(m_top, &relative, &buffer));
  EXPECT_EQ("ent:u1|ent:x", buffer);
  // The same expression fails on the full short path, because that begins with the text of m_top
  // and the expression has to cover all of it.
  EXPECT_FALSE(x->is_member_of_reg_expr(&relative, &buffer));
  // The buffer receives the path that was tested even when the match fails, and each call replaces
  // what the previous one left.
  EXPECT_EQ(x->get_short_hpath(), buffer);
  ZRK_REGEXP any(".*x", true);
  EXPECT_TRUE(x->is_member_of_reg_expr(&any, &buffer));
  // Null arguments are caller errors, reported as internal errors that name the violated
  // condition, not as a plain false.
  EXPECT_INTERNAL_ERROR(x->is_member_of_reg_expr(nullptr, &buffer), "hpath_comparator != 0");
  EXPECT_INTERNAL_ERROR(x->is_member_of_reg_expr(&any, nullptr), "buffer != 0");
  EXPECT_INTERNAL_ERROR(x->is_relative_hpath_member_of_reg_expr(m_top, &any, nullptr),
                        "buffer != 0");
}

TEST_F(NAME_OPTIONS, DescendantsMatchingAWildcardComeBreadthFirstWithTheStart) {
  VYR_INSTANCE_NAME* a = child(m_top, "a");
  VYR_INSTANCE_NAME* b = child(m_top, "b");
  VYR_INSTANCE_NAME* ax = child(a, "x");
  VYR_INSTANCE_NAME* bx = child(b, "x");
  VYR_INSTANCE_NAME* axx = child(ax, "x");
  VYR_INAME_VEC found{nullptr};
  found.clear();
  found.push_back(b);  // the list is appended to
  m_top->find_descendants_matching_wildcard("*", &found);
  // b appears twice: once from the caller and once from the walk. The walk neither clears the list
  // nor looks for duplicates in it.
  EXPECT_EQ((VYR_INAME_VEC{b, m_top, a, b, ax, bx, axx}), found);
  found.clear();
  m_top->find_descendants_matching_wildcard("*x", &found);
  // Only the end of the path counts here: a ends in "ent:a" and is left out, yet the walk still
  // goes on below it to ax and axx.
  EXPECT_EQ((VYR_INAME_VEC{ax, bx, axx}), found);
  found.clear();
  // The pattern is held against the full short path, not one relative to the start. axx is visited
  // too but has one level more, so it does not match.
  ax->find_descendants_matching_wildcard(m_top->get_short_hpath() + "|ent:a|ent:x", &found);
  EXPECT_EQ((VYR_INAME_VEC{ax}), found);
  EXPECT_INTERNAL_ERROR(m_top->find_descendants_matching_wildcard("*", nullptr), "result != 0");
}

// The walk builds each path from its parent's: on a tree of every kind (a bus with members,
// a synthesized name, an inner action-point root that restarts short paths) it finds what
// membership of each walked name says, in walk order, from the top and from inside.
TEST_F(NAME_OPTIONS, DescendantsMatchingAWildcardAgreeWithMembershipOnEveryKind) {
  VYR_INSTANCE_NAME* a = child(m_top, "a");
  VYR_INSTANCE_NAME* c = child(a, "c");
  child(c, "leaf");
  VYR_INSTANCE_NAME* bus = make(INAME_GROUP, a, group_schema("bus", 1));
  ASSERT_NE(nullptr, bus->get_member(1));
  ASSERT_NE(nullptr, VYR_INSTANCE_NAME::create_synthesized_name(c, "", true, false));
  VYR_INSTANCE_SCHEMA* sub =
      m_service->create_group_instance_schema("", 0, component("sub"), nullptr);
  // The flag makes this name a new origin for short paths: y below it reads "ent:x|ent:y", with
  // nothing of m_top or a in front.
  VYR_INSTANCE_NAME* inner = make(INAME_AP_INST, a, sub, VYR_INSTANCE_NAME_FLAG::ACTION_POINT_ROOT);
  ASSERT_NE(nullptr, inner);
  child(child(inner, "x"), "y");
  for (VYR_INSTANCE_NAME* start : {m_top, a, inner}) {
    for (const char* pattern : {"*", "*c*", "*|ent:c|*", "ent:x*", "*bus*", "*~*", "*y", "?*|*"}) {
      SCOPED_TRACE(start->get_short_hpath() + " " + pattern);
      VYR_INAME_VEC expected, found;
      // The expected list comes from the slow way, testing each walked name on its own, so it
      // serves as a reference for the faster search.
      for (auto it = start->begin_descendant(); it != start->end_descendant(); ++it)
        if ((*it)->is_member_of_wildcard(pattern)) expected.push_back(*it);
      start->find_descendants_matching_wildcard(pattern, &found);
      // Paths are compared first because they are readable in a failure. The pointers are compared
      // as well, since different names can have equal text.
      EXPECT_EQ(paths(expected), paths(found));
      EXPECT_EQ(expected, found);
    }
  }
  VYR_INAME_VEC below_inner;
  // The search starts far above inner, but the pattern needs no prefix, because the paths it is
  // compared with restart there.
  m_top->find_descendants_matching_wildcard("ent:x|ent:y", &below_inner);
  EXPECT_EQ((std::vector<std::string>{"ent:x|ent:y"}), paths(below_inner));
}

TEST_F(NAME_OPTIONS, CaseInsensitiveChildrenMergeWithTheirOptionsAndChildren) {
  VYR_INSTANCE_NAME* a = child(m_top, "a");
  VYR_INSTANCE_NAME* upper = child(a, "X");
  VYR_INSTANCE_NAME* lower = child(a, "x");
  ASSERT_NE(upper, lower);
  ASSERT_TRUE(a->get_m_children()->is_case_sensitive());
  // The test does not assume which of "X" and "x" comes first. The one found here is expected to
  // survive and the other to be merged into it.
  VYR_INSTANCE_NAME* first = a->find_in_children(std::string_view("X"));
  VYR_INSTANCE_NAME* second = first == upper ? lower : upper;
  // Both hold "k" (the grandchildren collide) and one other child each.
  VYR_INSTANCE_NAME* first_k = child(first, "k");
  VYR_INSTANCE_NAME* second_k = child(second, "k");
  VYR_INSTANCE_NAME* first_only = child(first, "f");
  VYR_INSTANCE_NAME* second_only = child(second, "s");
  VYR_INSTANCE_NAME* deep = child(second_k, "deep");
  VYR_INSTANCE_NAME* second_syn =
      VYR_INSTANCE_NAME::create_synthesized_name(second, "", true, false);
  ASSERT_NE(nullptr, second_syn);
  ASSERT_EQ(second, second_syn->get_synthesized_from());
  // These two options sit on names that are about to disappear, one at each merged level. Their
  // targets must be redirected, or they would point at names no longer in the tree.
  VYR_OPTION* moved = option(second, "second");
  VYR_OPTION* moved_deep = option(second_k, "second_k");
  option(first_k, "first_k");

  a->change_children_case(false);
  ASSERT_NE(nullptr, a->get_m_children());
  EXPECT_FALSE(a->get_m_children()->is_case_sensitive());
  std::vector<std::string> keys = children_of(a);
  ASSERT_EQ(2u, keys.size());
  // The merged name's synthesized name now hangs from the survivor.
  EXPECT_EQ(first, second_syn->get_synthesized_from());
  EXPECT_EQ(first, a->find_in_children(std::string_view("x")));
  EXPECT_EQ(first, moved->get_target());
  EXPECT_EQ(first, second_only->get_m_parent());
  EXPECT_EQ(first_only, first->find_in_children(std::string_view("f")));
  EXPECT_EQ(second_only, first->find_in_children(std::string_view("s")));
  // The colliding grandchild merged into the one already there, recursively.
  EXPECT_EQ(first_k, first->find_in_children(std::string_view("k")));
  EXPECT_EQ(first_k, moved_deep->get_target());
  // One option was there before and one came from second_k. Merging joins the options and drops
  // none, even for the same variable.
  EXPECT_EQ(2u, first_k->option_count());
  EXPECT_EQ(first_k, deep->get_m_parent());
  EXPECT_EQ(deep, first_k->find_in_children(std::string_view("deep")));
  // Every name below a is reachable by path.
  VYR_INAME_VEC all;
  // Each name found by walking must also be found by its path, which fails if a merge moved a name
  // without entering it in its new parent's map.
  a->find_descendants_matching_wildcard("*", &all);
  for (VYR_INSTANCE_NAME* name : all)
    EXPECT_EQ(name, m_top->find_in_descendants(name->get_hierarchy_path(m_top, false), false))
        << name->get_short_hpath();

  // Same case again: nothing changes; back to case-sensitive keeps the survivor.
  VYR_MAP_OF_INSTANCE_NAME* map = a->get_m_children();
  a->change_children_case(false);
  // An unchanged map pointer shows that asking for the present case does not rebuild anything.
  EXPECT_EQ(map, a->get_m_children());
  a->change_children_case(true);
  EXPECT_TRUE(a->get_m_children()->is_case_sensitive());
  // A merge cannot be undone: returning to case-sensitive keeps the same keys and does not bring
  // the second name back.
  EXPECT_EQ(keys, children_of(a));
}

TEST_F(NAME_OPTIONS, ANameWithoutChildrenGetsAnEmptyMapOfTheCase) {
  VYR_INSTANCE_NAME* leaf = child(m_top, "leaf");
  ASSERT_EQ(nullptr, leaf->get_m_children());
  leaf->change_children_case(false);
  ASSERT_NE(nullptr, leaf->get_m_children());
  EXPECT_FALSE(leaf->get_m_children()->is_case_sensitive());
  EXPECT_TRUE(children_of(leaf).empty());
  VYR_INSTANCE_NAME* member_leaf = make(INAME_GROUP, m_top, group_schema("g", 1))->get_member(0);
  ASSERT_NE(nullptr, member_leaf);
  // Without a map there is no case to compare with, so this request creates one too. The next call
  // then has a real map to change, here on a member of a group.
  member_leaf->change_children_case(true);
  ASSERT_NE(nullptr, member_leaf->get_m_children());
  member_leaf->change_children_case(false);
  EXPECT_FALSE(member_leaf->get_m_children()->is_case_sensitive());
}

}  // namespace

namespace {

TEST_F(NAME_OPTIONS, GroupsThatDifferInCaseMergeTheirMembers) {
  VYR_INSTANCE_NAME* a = child(m_top, "a");
  VYR_INSTANCE_NAME* upper = make(INAME_GROUP, a, group_schema("B", 1));
  VYR_INSTANCE_NAME* lower = make(INAME_GROUP, a, group_schema("b", 1));
  ASSERT_NE(nullptr, upper);
  ASSERT_NE(nullptr, lower);
  // The members have different indexes, 0 and 1, so they do not collide and both have to outlive
  // the merge of their groups.
  VYR_INSTANCE_NAME* upper0 = upper->get_member(0);
  VYR_INSTANCE_NAME* lower1 = lower->get_member(1);
  ASSERT_NE(nullptr, upper0);
  ASSERT_NE(nullptr, lower1);
  a->change_children_case(false);
  // The group met second merges into the first; its member joins the survivor's group.
  VYR_INSTANCE_NAME* survivor = a->find_in_children(std::string_view("b"));
  ASSERT_NE(nullptr, survivor);
  EXPECT_EQ(survivor, a->find_in_children(std::string_view("B")));
  EXPECT_EQ(3u, children_of(a).size());  // B, B[0], b[1]
  VYR_INAME_VEC members;
  // Being listed below a is not enough for b[1]: it must also be reachable through the surviving
  // group's own list of members.
  survivor->get_members(&members);
  EXPECT_NE(members.end(), std::find(members.begin(), members.end(), lower1));
  // The member keeps its old spelling B[0]; it is found as b[0] because the rebuilt map ignores
  // case.
  EXPECT_EQ(upper0, a->find_in_children(std::string_view("b[0]")));
}

}  // namespace
