// Lookups by path: descendants with the deepest name and the missing levels, the splitter,
// the start of a relative path, and wildcard membership of short paths.
#include <string>
#include <vector>

#include "paths_fixture.h"
#include "vyr_hpath_sys.h"

namespace {

using NAME_LOOKUP = PATH_TEST;

// The answer of one lookup, with the missing levels turned into text so that a whole row compares
// with EXPECT_EQ.
struct FOUND {
  VYR_INSTANCE_NAME* result;
  VYR_INSTANCE_NAME* deepest;
  std::vector<std::string> missing;  // a trailing '*' marks a wildcard level
};

// The outputs start with values the lookup must overwrite: one stale level and a junk pointer as
// the deepest name. A path that returned early without setting them would show in the comparison.
FOUND find(const VYR_INSTANCE_NAME* start, const std::string& path, bool include_self) {
  VYR_PRV_MISSING_PATHS_ARG::LEVEL_VEC levels(1);  // stale entry, emptied by the lookup
  VYR_PRV_MISSING_PATHS_ARG missing;
  missing.m_levels = &levels;
  FOUND out{nullptr, reinterpret_cast<VYR_INSTANCE_NAME*>(0x1), {}};
  out.result = start->find_in_descendants(path, &missing, &out.deepest, include_self, nullptr);
  // A level is only an offset and a length, so its text has to be cut from the very string that
  // was searched.
  for (const auto& level : levels)
    out.missing.push_back(path.substr(level.m_offset, level.m_length) +
                          (level.m_wildcard ? "*" : ""));
  return out;
}

typedef std::vector<std::string> LEVELS;

// The last level is listed even on success: "u1|c" gives m_c with u1 as the deepest name and "c"
// in the list. "u1|x|y" stops at u1 and lists x and y. When the start itself does not match, as
// with "TOP|u1", the deepest name is null and every level is listed.
TEST_F(NAME_LOOKUP, DescendantsWithTheDeepestNameAndTheMissingLevels) {
  struct ROW {
    const VYR_INSTANCE_NAME* start;
    const char* path;
    bool include_self;
    VYR_INSTANCE_NAME* result;
    VYR_INSTANCE_NAME* deepest;
    LEVELS missing;
  } rows[] = {
      {m_ap, "u1|c", false, m_c, m_u1, {"c"}},
      {m_ap, "|u1|c", false, m_c, m_u1, {"c"}},
      {m_ap, "u1", false, m_u1, m_ap, {"u1"}},
      {m_ap, "top|u1|c", true, m_c, m_u1, {"c"}},
      {m_ap, "top", true, m_ap, m_ap, {"top"}},
      {m_ap, "u1|x|y", false, nullptr, m_u1, {"x", "y"}},
      {m_ap, "zz|u1", false, nullptr, m_ap, {"zz", "u1"}},
      // The rooted-at schema is case-sensitive: TOP is not its text.
      {m_ap, "TOP|u1", true, nullptr, nullptr, {"TOP", "u1"}},
      {m_ap, "other|u1|c", true, nullptr, nullptr, {"other", "u1", "c"}},
      // An empty level ends the split; a mark or a wildcard makes the rest one level.
      {m_ap, "u1||c", false, m_u1, m_ap, {"u1"}},
      {m_ap, "u1|", false, m_u1, m_ap, {"u1"}},
      {m_ap, "u1|c~x|y", false, nullptr, m_u1, {"c~x|y"}},
      {m_ap, "u1|c*|y", false, nullptr, m_u1, {"c*|y*"}},
      {m_ap, "u?|c", false, nullptr, m_ap, {"u?|c*"}},
      // Without its own text a start searches every level, also with include_self.
      {m_tree_root, "p", true, m_top, m_tree_root, {"p"}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.path);
    FOUND found = find(row.start, row.path, row.include_self);
    EXPECT_EQ(row.result, found.result);
    EXPECT_EQ(row.deepest, found.deepest);
    EXPECT_EQ(row.missing, found.missing);
    // The short overload has to agree with the detailed one on each row.
    EXPECT_EQ(row.result, row.start->find_in_descendants(row.path, row.include_self));
  }
  // Even "||a" has no level: one leading bar is skipped, then the empty piece ends the split
  // before "a" is read.
  for (const char* empty : {"", "|", "||a"}) {
    FOUND found = find(m_ap, empty, false);
    EXPECT_EQ(nullptr, found.result) << empty;
    EXPECT_TRUE(found.missing.empty()) << empty;
  }
}

// "a||b" stops at the empty piece with an error and keeps "a". One bar at the end is accepted, and
// one in front only marks the path as rooted.
TEST_F(NAME_LOOKUP, TheSplitterRefusesEmptyPiecesOnly) {
  struct ROW {
    const char* text;
    bool rooted;
    bool error;
    LEVELS pieces;
  } rows[] = {{"a||b", false, true, {"a"}}, {"a|", false, false, {"a"}},
              {"|a", true, false, {"a"}},   {"|a|b", true, false, {"a", "b"}},
              {"|", true, false, {}},       {"", false, false, {}},
              {"||", true, true, {}},       {"a|b~s|c", false, false, {"a", "b~s", "c"}}};
  // One splitter serves all rows, so split must reset its pieces and flags: the first row sets the
  // error and the second expects none.
  VYR_HPATH_SPLITTER splitter;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.text);
    splitter.split(row.text);
    EXPECT_EQ(row.rooted, splitter.is_rooted());
    EXPECT_EQ(row.error, splitter.has_error());
    LEVELS pieces;
    for (size_t i = 0; i < splitter.size(); ++i) pieces.emplace_back(splitter.get_piece(i));
    EXPECT_EQ(row.pieces, pieces);
  }
  // The last row left three pieces, so 3 is the first index out of range.
  EXPECT_INTERNAL_ERROR(splitter.get_piece(3), "Invalid index argument");
}

// The levels are compared from the last one up; the first level's own text never decides.
TEST_F(NAME_LOOKUP, TheStartOfARelativePath) {
  struct ROW {
    const VYR_INSTANCE_NAME* from;
    const char* path;
    bool keep_level;
    VYR_INSTANCE_NAME* start;
  } rows[] = {
      {m_c, "u1|c", true, m_u1},
      {m_c, "u1|c", false, m_ap},
      {m_c, "zz|c", true, m_u1},
      {m_c, "ent:u1|c", false, m_ap},
      {m_c, "u1|zz", true, nullptr},
      {m_c, "other:u1|and2:c", true, m_u1},
      {m_c, "u1|ent:c", true, nullptr},
      {m_c, "x", false, m_u1},
      {m_u1, "top|u1", false, m_tree_root},
      {m_ap, "x", true, m_ap},
      {m_tree_root, "x", true, nullptr},
      {m_c, "", true, nullptr},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(row.start, row.from->get_hpath_root(row.path, row.keep_level));
  }
  VYR_DEBUG_CAPTURE debug;
  // A malformed path gives null and a single warning that quotes it.
  EXPECT_EQ(nullptr, m_c->get_hpath_root("u1||c", true));
  ASSERT_EQ(1u, debug.lines().size());
  EXPECT_EQ("Warning: Encountered incorrect hpath: u1||c.", debug.lines()[0]);
}

// The whole short path (format 0) must match; '*' and '?' also match '|', brackets and
// every other character stand for themselves, and case counts.
TEST_F(NAME_LOOKUP, WildcardMembershipOfTheShortPath) {
  VYR_INSTANCE_NAME* bus = port(m_ap, "d[3]");
  VYR_INSTANCE_NAME* dotted = port(m_ap, "a.c");
  VYR_INSTANCE_NAME* slashed = port(m_ap, "a\\b");
  struct ROW {
    const VYR_INSTANCE_NAME* name;
    const char* pattern;
    bool member;
  } rows[] = {
      {m_c, "ent:u1|c", true},   {m_c, "*", true},         {m_c, "ent*", true},
      {m_c, "*|c", true},        {m_c, "e?t:u1?c", true},  {m_c, "ent:u1", false},
      {m_c, "*u1", false},       {m_c, "ENT:u1|c", false}, {m_c, "u1|c", false},
      {m_c, "ent:u1|c?", false}, {m_u1, "ent:u1", true},   {bus, "d[*]", true},
      {bus, "d[3]", true},       {bus, "d[0-9]", false},   {bus, "d?3?", true},
      {dotted, "a.c", true},     {dotted, "a?c", true},    {dotted, "abc", false},
      {slashed, "a\\b", true},   {slashed, "a\\*", true},  {slashed, "a*b", true},
      {m_ap, "", true},          {m_ap, "*", true},        {m_ap, "?", false},
  };
  // The table relies on these exact texts, the second holding a single backslash.
  ASSERT_EQ("ent:u1|c", m_c->get_short_hpath());
  ASSERT_EQ("a\\b", slashed->get_short_hpath());
  // The path of m_ap is empty, so "" and "*" match it but "?" does not, as it needs one byte. In
  // "a\\*" the backslash is an ordinary character and the star after it remains a wildcard.
  for (const ROW& row : rows) {
    SCOPED_TRACE(testing::Message() << row.pattern << " on " << row.name->get_short_hpath());
    EXPECT_EQ(row.member, row.name->is_member_of_wildcard(row.pattern));
  }
  // Membership follows the text that the display mode produces, so the two answers swap once
  // entities are hidden.
  vyr_set_show_entity_mode(VYR_HIDE_ENTITY_NAME);
  EXPECT_TRUE(m_c->is_member_of_wildcard("u1|c"));
  EXPECT_FALSE(m_c->is_member_of_wildcard("ent:u1|c"));
  // The mode is not tied to this fixture's names, so it is put back for the tests that expect
  // "ent:" in paths.
  vyr_set_show_entity_mode(VYR_SHOW_ENTITY_BY_DEFAULT);
}

TEST_F(NAME_LOOKUP, TheClosestAncestorMatchingAWildcardName) {
  // The pattern is passed as a name whose own level contains the wildcard, not as a string.
  VYR_INSTANCE_NAME* pattern = port(m_ap, "*u1");
  VYR_INSTANCE_NAME* all = port(m_ap, "*");
  VYR_INSTANCE_NAME* none = port(m_ap, "zz*");
  EXPECT_EQ(m_u1, m_c->find_closest_ancestor_matching_wildcard(pattern));
  // The search begins with the name itself, so "*" already stops at m_c. "*u1" does not fit
  // "ent:u1|c" and moves up to u1.
  EXPECT_EQ(m_c, m_c->find_closest_ancestor_matching_wildcard(all));
  EXPECT_EQ(nullptr, m_c->find_closest_ancestor_matching_wildcard(none));
  EXPECT_EQ(nullptr, m_c->find_closest_ancestor_matching_wildcard(nullptr));
}

}  // namespace
