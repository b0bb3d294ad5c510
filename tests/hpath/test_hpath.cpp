// Paths: splitting, parsing, printing, editing and the static text operations.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "vyr_hpath_sys.h"
#include "vyr_test_support.h"

namespace {

typedef VYR_HLEVEL L;

std::string str(const VYR_STRING& s) { return std::string(s.data(), s.size()); }

// Builds owned texts from literals for the functions that take a whole vector of them.
VYR_HPATH::TEXT_VECTOR texts(std::initializer_list<const char*> list) {
  VYR_HPATH::TEXT_VECTOR out;
  for (const char* t : list) out.emplace_back(t);
  return out;
}

}  // namespace

TEST(HPathSplitter, PiecesRootedFlagAndError) {
  // One separator at either end is accepted, and the leading one sets the rooted flag. An empty
  // piece in between is an error that ends the split but keeps the pieces found before it: "a||b"
  // leaves just "a".
  struct {
    const char* text;
    std::vector<std::string> pieces;
    bool rooted;
    bool error;
  } cases[] = {
      {"", {}, false, false},
      {"|", {}, true, false},
      {"a", {"a"}, false, false},
      {"|a", {"a"}, true, false},
      {"a|", {"a"}, false, false},
      {"a|b[1]|\\c", {"a", "b[1]", "\\c"}, false, false},
      {"a||b", {"a"}, false, true},
      {"||a", {}, true, true},
      {"a|b||", {"a", "b"}, false, true},
  };
  // One splitter serves all rows, so pieces, the rooted flag or the error of an earlier text would
  // show up in the next row if split didn't reset them.
  VYR_HPATH_SPLITTER splitter;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    splitter.split(c.text);  // reused: every split starts afresh
    std::vector<std::string> pieces;
    for (size_t i = 0; i < splitter.size(); ++i) pieces.emplace_back(splitter.get_piece(i));
    EXPECT_EQ(c.pieces, pieces);
    EXPECT_EQ(c.rooted, splitter.is_rooted());
    EXPECT_EQ(c.error, splitter.has_error());
  }
  // More pieces than fit in place.
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "|l" + std::to_string(i);
  splitter.split(deep);
  // Stops the test when the count is wrong, since get_piece raises an internal error for an index
  // past the last piece.
  ASSERT_EQ(40u, splitter.size());
  EXPECT_EQ("l39", std::string(splitter.get_piece(39)));
  // Offsets count from the start of the whole text, with separators included. "l39" is three
  // characters long and ends the text, so it starts at size - 3.
  EXPECT_EQ(deep.size() - 3, splitter.get_piece_info(39).offset);
  EXPECT_INTERNAL_ERROR(splitter.get_piece(40), "Invalid index argument");
}

TEST(HPath, ParseLevelsRootEntityAndStatus) {
  // The first piece of a rooted text becomes the root entity only when it is a plain name:
  // "|top|u1" has one level, but "|a:b|c" and "|d[3]|c" have two and no root. A root alone is a
  // valid path with no levels, while a text with neither gets 0x11. Printing puts a separator in
  // front even of relative paths, and the short form drops both that separator and the root.
  struct {
    const char* text;
    uint32_t status;
    bool absolute;
    const char* root;
    std::vector<std::string> levels;  // format 0
    const char* printed;
    const char* short_path;
  } cases[] = {
      {"", 0x11, false, "", {}, "", ""},
      {"|", 0x11, true, "", {}, "|", ""},
      {"||a", 0x11, true, "", {}, "|", ""},
      {"a||b", 0x1, false, "", {"a"}, "|a", "a"},
      {"|top|u1", 0, true, "top", {"u1"}, "|top|u1", "u1"},
      {"|top", 0, true, "top", {}, "|top", ""},
      {"|top|", 0, true, "top", {}, "|top", ""},
      {"|a:b|c", 0, true, "", {"a:b", "c"}, "|a:b|c", "a:b|c"},
      {"|d[3]|c", 0, true, "", {"d[3]", "c"}, "|d[3]|c", "d[3]|c"},
      {"u1|u2", 0, false, "", {"u1", "u2"}, "|u1|u2", "u1|u2"},
      {"|top|e:i|reg[7:0]",
       0,
       true,
       "top",
       {"e:i", "reg[7:0]"},
       "|top|e:i|reg[7:0]",
       "e:i|reg[7:0]"},
      {"a|b~s", 0, false, "", {"a", "b~s"}, "|a|b~s", "a|b~s"},
      // A suffix on an inner level, or a bad level, makes the path invalid.
      {"a~s|b", 0x1, false, "", {"a~s", "b"}, "|a~s|b", "a~s|b"},
      {"|top|reg[x]|b", 0x1, true, "top", {"reg[x]", "b"}, "|top|reg[x]|b", "reg[x]|b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    VYR_HPATH path(c.text);
    // This status belongs to the path. A bad level adds only 0x1 here, and the details stay in the
    // status of that level.
    EXPECT_EQ(c.status, path.get_error());
    EXPECT_EQ(c.status == 0, path.is_valid());
    EXPECT_EQ(c.absolute, path.is_absolute());
    EXPECT_EQ(c.root, str(path.get_root_entity()));
    std::vector<std::string> levels;
    for (size_t i = 0; i < path.get_levels(); ++i) levels.push_back(str(path.get_string_hlevel(i)));
    EXPECT_EQ(c.levels, levels);
    EXPECT_EQ(c.printed, str(path.get_string()));
    EXPECT_EQ(c.short_path, str(path.get_short_hpath()));
  }
}

TEST(HPath, TailFlagLanguageAndCheckTypeReachTheLevels) {
  // The root is not a level, so only "a" and "d[7:0]" count, and the tail flag goes to the last
  // one. Its language is resolved for the level alone: mixed turns into language 0 because of the
  // colon.
  VYR_HPATH path("|top|a|d[7:0]", L::MIXED_LANGUAGE);
  ASSERT_EQ(2u, path.get_levels());
  EXPECT_FALSE(path.get_hlevel(0)->is_tail_hlevel());
  EXPECT_TRUE(path.get_tail_hlevel()->is_tail_hlevel());
  EXPECT_EQ(L::VERILOG_LANGUAGE, path.get_tail_hlevel()->get_language());

  // The check type is passed down to the level, which reports 0x1001 for the slice, while the path
  // reports only that something is wrong.
  VYR_HPATH strict("|top|d[7:0]", L::UNKNOWN_LANGUAGE, VYR_HPATH_CHECK_NO_SLICE);
  EXPECT_EQ(0x1u, strict.get_error());
  EXPECT_EQ(0x1001u, strict.get_tail_hlevel()->get_error());
  EXPECT_FALSE(strict.is_level_valid(0));
  // There is just one level, so this index is past the end. The answer is false and not an
  // internal error.
  EXPECT_FALSE(strict.is_level_valid(1));

  // A path without levels answers with null pointers and empty text, so callers must test the
  // pointer before using it.
  VYR_HPATH none("");
  EXPECT_EQ(nullptr, none.get_hlevel(0));
  EXPECT_EQ(nullptr, none.get_tail_hlevel());
  EXPECT_EQ("", str(none.get_string_hlevel(0)));

  // The cast picks the overload for C strings. A null text ends with the same status as an empty
  // one.
  VYR_HPATH null_text(static_cast<const char*>(nullptr));
  EXPECT_EQ(0x11u, null_text.get_error());
}

TEST(HPath, StaticValidity) {
  // The static check is stricter than a look at the levels: leading blanks and tabs are refused,
  // and so is a text that yields no level or root.
  struct {
    const char* text;
    VYR_HPATH_CHECK_TYPE check;
    bool valid;
  } cases[] = {
      {"", VYR_HPATH_CHECK_DEFAULT, false},
      {" a", VYR_HPATH_CHECK_DEFAULT, false},
      {"\ta", VYR_HPATH_CHECK_DEFAULT, false},
      {"|", VYR_HPATH_CHECK_DEFAULT, false},
      {"|top|a", VYR_HPATH_CHECK_DEFAULT, true},
      {"a|b[3]", VYR_HPATH_CHECK_DEFAULT, true},
      {"|top|d[7..0]", VYR_HPATH_CHECK_DEFAULT, true},
      {"|top|d[7..0]", VYR_HPATH_CHECK_NO_SLICE, false},
      {"d(7 downto 0)", VYR_HPATH_CHECK_DEFAULT, false},  // read in language 2
      {"a||b", VYR_HPATH_CHECK_DEFAULT, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.valid, VYR_HPATH::is_valid(c.text, c.check)) << c.text;
  EXPECT_FALSE(VYR_HPATH::is_valid(static_cast<const char*>(nullptr)));
}

TEST(HPath, PrintToLevel) {
  VYR_HPATH path("|top|a|b");
  // The argument is a number of levels and not an index: 0 prints the root alone, and 2 prints
  // this path in full. Anything above get_levels() is an internal error.
  EXPECT_EQ("|top", str(path.get_string_to_level(0)));
  EXPECT_EQ("|top|a", str(path.get_string_to_level(1)));
  EXPECT_EQ("|top|a|b", str(path.get_string_to_level(2)));
  EXPECT_INTERNAL_ERROR(path.get_string_to_level(3), "max_level <= get_levels()");
  VYR_HPATH relative("a|b");
  // Without a root there is nothing to print before the first level, so the result is empty and
  // has no separator either.
  EXPECT_EQ("", str(relative.get_string_to_level(0)));
  EXPECT_EQ("|a", str(relative.get_string_to_level(1)));
}

TEST(HPath, RootEntityIsTheActionPoint) {
  VYR_HPATH path("a|b");
  EXPECT_FALSE(path.has_action_point());
  // Root entity and action point are two names for one value: what is set through one is read
  // through the other. Setting it on a relative path also makes the name appear in front when
  // printing.
  path.set_action_point("ap");
  EXPECT_TRUE(path.has_root_entity());
  EXPECT_EQ("ap", str(path.get_root_entity()));
  EXPECT_EQ("|ap|a|b", str(path.get_string()));
  // An empty name removes the value again, seen from either side.
  path.set_root_entity("");
  EXPECT_EQ("", str(path.get_action_point()));
}

TEST(HPath, EditingLevels) {
  VYR_HPATH path("|top|a|b", L::VERILOG_LANGUAGE);
  path.set_hlevel(0, "x[3]");
  EXPECT_EQ("|top|x[3]|b", str(path.get_string()));
  EXPECT_TRUE(path.get_hlevel(0)->is_tail_hlevel());  // re-parsed levels are tails
  // Replacing a level updates only the status of that level. After such an edit, path.is_valid()
  // alone no longer tells whether all levels are good, so is_level_valid has to be asked as well.
  path.set_hlevel(1, "bad[");                         // the path status stays
  EXPECT_TRUE(path.is_valid());
  EXPECT_FALSE(path.is_level_valid(1));
  // An index past the end is ignored without an error, and the path doesn't grow.
  path.set_hlevel(7, "ignored");
  EXPECT_EQ(2u, path.get_levels());

  // The returned pointer is the new tail inside the path, so the caller can go on editing it
  // there.
  VYR_HLEVEL* appended = path.append_hlevel("e:c(1)");
  EXPECT_EQ(appended, path.get_tail_hlevel());
  // The path's language holds for the new level: no match for () in language 0.
  EXPECT_TRUE(appended->is_scalar());
  // Passing a level stores a copy with the language it already has, so "m[1]" keeps its brackets
  // whatever language the path uses.
  VYR_HLEVEL extra("m[1]", L::UNKNOWN_LANGUAGE, true);
  VYR_HLEVEL* copy = path.append_hlevel(extra);
  EXPECT_NE(&extra, copy);
  EXPECT_EQ("|top|x[3]|bad[|e:c(1)|m[1]", str(path.get_string()));
}

TEST(HPath, CopyAndAssignmentAreDeep) {
  // The bad index gives the path a nonzero status. Copying a path preserves that status, unlike
  // copying a single level, which starts at 0.
  VYR_HPATH original("a|reg[x]", L::VERILOG_LANGUAGE);
  VYR_HPATH copy(original);
  EXPECT_EQ(original.get_error(), copy.get_error());
  EXPECT_EQ(str(original.get_string()), str(copy.get_string()));
  // Different addresses alone could still hide shared text, so the copy is edited next and the
  // original has to stay as it was.
  EXPECT_NE(original.get_hlevel(0), copy.get_hlevel(0));
  copy.set_hlevel(0, "z");
  EXPECT_EQ("|a|reg[x]", str(original.get_string()));

  // The target is longer than the source, absolute and rooted, so any level, flag or name that
  // assignment forgets to replace becomes visible.
  VYR_HPATH target("|top|p|q|r");
  target = original;
  EXPECT_EQ(2u, target.get_levels());
  EXPECT_FALSE(target.is_absolute());
  EXPECT_EQ("", str(target.get_root_entity()));
  target.append_hlevel("d(1)");  // the copied language 0 reads no () bus
  EXPECT_TRUE(target.get_tail_hlevel()->is_scalar());

  // An assignment that cleared the target before reading the source would lose all three levels
  // here.
  VYR_HPATH& self = target;
  target = self;
  EXPECT_EQ("|a|reg[x]|d(1)", str(target.get_string()));
}

TEST(HPath, RemoveBase) {
  // The base has to end at a separator, so "|top" doesn't match "|topx|a", and a text equal to the
  // base is not below it. Even when the answer is false, the text can change: a leading separator
  // is dropped, and "|top" becomes "top".
  struct {
    const char* base;
    const char* text;
    bool below;
    const char* rest;
  } cases[] = {
      {"|top", "|top|a|b", true, "a|b"},
      {"|top|", "|top|a", true, "a"},
      {"|top", "|topx|a", false, "topx|a"},
      {"|top", "|top", false, "top"},
      {"", "|a|b", true, "a|b"},
      {"", "a|b", true, "a|b"},
      {"|top", "a|b", false, "a|b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " from " + c.text);
    VYR_STRING text(c.text);
    EXPECT_EQ(c.below, VYR_HPATH::remove_base_hpath(c.base, &text));
    EXPECT_EQ(c.rest, str(text));
    // The call edits its argument in place, so the second function needs a fresh copy of the text
    // to be compared fairly.
    VYR_STRING again(c.text);
    EXPECT_EQ(c.below, VYR_HPATH::remove_ap_hpath(c.base, &again));
  }
  EXPECT_INTERNAL_ERROR(VYR_HPATH::remove_base_hpath("|a", nullptr), "hpath != 0");
}

TEST(HPath, AddBase) {
  // Exactly one separator ends up at the joint, whether the base, the text or neither brings it.
  // With nothing to add, the trailing separator of the base goes too, and an empty base leaves the
  // text alone.
  struct {
    const char* base;
    const char* text;
    const char* result;
  } cases[] = {
      {"|top", "a|b", "|top|a|b"}, {"|top|", "a", "|top|a"}, {"|top", "|a", "|top|a"},
      {"|top|", "", "|top"},       {"", "a|b", "a|b"},
  };
  for (const auto& c : cases) {
    VYR_STRING text(c.text);
    VYR_HPATH::add_base_hpath(c.base, &text);
    EXPECT_EQ(c.result, str(text)) << c.base << " + " << c.text;
  }
  EXPECT_INTERNAL_ERROR(VYR_HPATH::add_base_hpath("|a", nullptr), "hpath != 0");
}

TEST(HPath, InferBusFromBits) {
  // Each dimension gets its lowest and highest index by value, whatever the order of the bits. For
  // m[1][0], m[0][3] and m[1][2] the first dimension spans 0 to 1 and the second 0 to 3. These
  // three bits don't fill that bus of eight, so gaps are accepted. The entity in "e:d[1]" neither
  // prevents a match with "d[0]" nor reaches the result.
  struct {
    std::vector<const char*> bits;
    const char* bus;
  } cases[] = {
      {{"|t|d[0]", "|t|d[1]", "|t|d[2]"}, "|t|d[0:2]"},
      {{"|t|d[2]", "|t|d[0]", "|t|d[1]"}, "|t|d[0:2]"},
      // Digit-aware: an 11-bit bus is d[0:10], not d[0:9].
      {{"|t|d[0]", "|t|d[1]", "|t|d[2]", "|t|d[3]", "|t|d[4]", "|t|d[5]", "|t|d[6]", "|t|d[7]",
        "|t|d[8]", "|t|d[9]", "|t|d[10]"},
       "|t|d[0:10]"},
      // Negative indices order by value.
      {{"|t|d[-1]", "|t|d[-2]", "|t|d[0]"}, "|t|d[-2:0]"},
      {{"|t|m[1][0]", "|t|m[0][3]", "|t|m[1][2]"}, "|t|m[0:1][0:3]"},
      {{"|t|u|d(3)", "|t|u|d(1)"}, "|t|u|d(1 downto 3)"},
      {{"|t|e:d[1]", "|t|d[0]"}, "|t|d[0:1]"},
      {{"d[5]"}, "|d[5:5]"},
      // Relative bits compare in printed form.
      {{"a|d[0]", "a|d[1]"}, "|a|d[0:1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits[0]);
    VYR_HPATH::TEXT_VECTOR bits;
    for (const char* b : c.bits) bits.emplace_back(b);
    // Starts with unrelated content, which has to be gone from the result.
    VYR_HPATH bus("|stale|x");
    // The checks below use the tail pointer, which is null for a path without levels, so a failure
    // has to stop here.
    ASSERT_TRUE(VYR_HPATH::infer_bus(bits, &bus));
    EXPECT_EQ(c.bus, str(bus.get_string()));
    EXPECT_TRUE(bus.get_tail_hlevel()->is_slice());
    EXPECT_TRUE(bus.get_tail_hlevel()->is_tail_hlevel());
    // The bus is built from bits that have indices. Those must not remain beside the new range.
    EXPECT_FALSE(bus.get_tail_hlevel()->has_index());
  }
}

TEST(HPath, InferBusFailuresLeaveTheBusEmpty) {
  // All bits must agree in everything but the index: name, depth and the levels above. Each must
  // also be valid and have an index, so a single bad bit fails the whole list.
  const std::vector<std::vector<const char*>> failures = {
      {},
      {"|t|d[0]", "|t|e[1]"},    // different names
      {"|t|d[0]", "|t|u|d[1]"},  // different depths
      {"|t|d[0]", "|u|d[1]"},    // different bases
      {"|t|d[0]", "|t|d[x]"},    // a bad bit
      {"|t|d[0]", "|t|d"},       // a bit without index
      {"|t"},                    // no level at all
      {"|t|d[7:0]"},             // a slice has no index
  };
  for (const auto& list : failures) {
    VYR_HPATH::TEXT_VECTOR bits;
    for (const char* b : list) bits.emplace_back(b);
    VYR_HPATH bus("|stale|x");
    // The first list is empty, and calling back() on an empty vector is undefined behaviour.
    EXPECT_FALSE(VYR_HPATH::infer_bus(bits, &bus)) << (list.empty() ? "(none)" : list.back());
    // A caller that ignores the return value finds an empty path with the status of an empty text,
    // never the old content.
    EXPECT_EQ(0u, bus.get_levels());
    EXPECT_EQ(0x11u, bus.get_error());
  }
  EXPECT_INTERNAL_ERROR(VYR_HPATH::infer_bus(texts({"|t|d[0]"}), nullptr), "bus != 0");
}

TEST(HPath, MemberPathFromIndices) {
  // New indices go to the right of existing ones in the order given, with the brackets of the
  // level: "m[2]" with 5 and 6 gives "m[2][5][6]". On a slice the index takes the place of the
  // range, so "d[7:0]" with 3 gives "d[3]". A path that has only a root is passed on unchanged.
  struct {
    const char* path;
    std::vector<const char*> given;
    const char* member;
  } cases[] = {
      {"|t|m[2]", {"5", "6"}, "|t|m[2][5][6]"},
      {"|t|d(1)", {"0"}, "|t|d(1)(0)"},
      // A scalar level of the open language gets brackets it can print.
      {"|t|d", {"3"}, "|t|d[3]"},
      {"|t|d[7:0]", {"3"}, "|t|d[3]"},
      {"|top", {"3"}, "|top"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    VYR_HPATH::TEXT_VECTOR given;
    for (const char* g : c.given) given.emplace_back(g);
    VYR_HPATH source(c.path);
    VYR_HPATH member("");
    source.get_index(given, &member);
    EXPECT_EQ(c.member, str(member.get_string()));
    // The row with only a root has no tail level, so the pointer would be null there.
    if (member.get_levels() > 0) {
      EXPECT_TRUE(member.get_tail_hlevel()->is_vector());
    }
  }
  // Ranges beyond the selected dimensions stay at their positions.
  VYR_HPATH slice("|t|d[7:0][3:0]");
  VYR_HPATH member("");
  // The single index selects the leftmost dimension, [7:0], which is stored as element 1. The
  // remaining [3:0] is element 0 and keeps that place, so its left bound reads "3".
  slice.get_index(texts({"1"}), &member);
  ASSERT_EQ(1u, member.get_tail_hlevel()->get_range_dimension());
  EXPECT_EQ("3", str(member.get_tail_hlevel()->get_left_range(0)));

  // The member may be the path itself.
  VYR_HPATH self("|t|m[2]");
  // Source and result are one object, so the source must be read before the result is overwritten,
  // or "m[2]" would be lost.
  self.get_index(texts({"4"}), &self);
  EXPECT_EQ("|t|m[2][4]", str(self.get_string()));

  // An empty index list and a null result are both caller errors and raise an internal error, not
  // a return value.
  EXPECT_INTERNAL_ERROR(self.get_index(VYR_HPATH::TEXT_VECTOR(), &member), "index.size() > 0");
  EXPECT_INTERNAL_ERROR(self.get_index(texts({"1"}), nullptr), "member != 0");
}

TEST(HPath, DebugDump) {
  VYR_HPATH path("|top|a[3]");
  std::ostringstream os;
  // The dump of the path contains that of each level, so a change to the level format breaks this
  // text as well.
  path.debug_dump(os);
  EXPECT_EQ(
      "======== |top|a[3]========\n"
      "root entity: top\n"
      "absolute: 1\n"
      "error: 0\n"
      "level: 0\n"
      "======== a[3]========\n"
      "error: 0\n"
      "is tail: 1\n"
      "type: 1\n"
      "language: 0\n"
      "entity: \n"
      "architecture: \n"
      "instance: a\n"
      "syn instance: \n"
      "index: [3]range:port: \n"
      "==========\n",
      os.str());
  VYR_HPATH bad("a||b");
  std::ostringstream hex;
  bad.debug_dump(hex);
  EXPECT_NE(std::string::npos, hex.str().find("error: 1\n"));
  // The brackets keep "reg[x]" from being taken as the root, so there is a level to dump. Its
  // status appears in hex without a prefix, and a decimal print would show 4097.
  VYR_HPATH slice("|reg[x]");
  std::ostringstream flags;
  slice.debug_dump(flags);
  EXPECT_NE(std::string::npos, flags.str().find("error: 1001\n"));
}

TEST(GenEnumFlag, FlagNIsBitN) {
  enum E { A = 0, B = 5, C = 31, D = 33 };
  VYR_GEN_ENUM_FLAG<E> flags;
  EXPECT_TRUE(flags.empty());
  flags.set_flag(B);
  flags.set_flag(C);
  // Flag 5 is 0x20 and flag 31 is 0x80000000. The topmost bit is included because shifting a
  // signed 1 that far is where such code tends to go wrong.
  EXPECT_EQ(0x80000020u, flags.get_flags());
  EXPECT_TRUE(flags.test_flag(B));
  EXPECT_FALSE(flags.test_flag(A));
  // 33 modulo 32 is 1, so this sets 0x2. Once flag 31 is cleared, 0x20 and 0x2 remain, which makes
  // 0x22.
  flags.set_flag(D);  // taken modulo 32
  EXPECT_TRUE(flags.test_flag(static_cast<E>(1)));
  flags.clear_flag(C);
  EXPECT_EQ(0x22u, flags.get_flags());
  // A raw word converts without a cast, so stored flags can be loaded directly.
  VYR_GEN_ENUM_FLAG<E> word = 0xFFFFFFFFu;
  EXPECT_TRUE(word.test_flag(C));
  word.reset();
  EXPECT_EQ(VYR_GEN_ENUM_FLAG<E>(), word);
}

namespace {

// Everything a parse sets, for comparing two paths.
std::string parse_result(const VYR_HPATH& path) {
  std::ostringstream out;
  path.debug_dump(out);
  // Adds the counts of indices and ranges and the validity of each level, so that an element left
  // over from an earlier parse changes the result even if its text is empty.
  for (size_t i = 0; i < path.get_levels(); ++i) {
    const VYR_HLEVEL* level = path.get_hlevel(i);
    out << i << ": " << str(level->get_port()) << "|" << level->get_dimension() << "|"
        << level->get_range_dimension() << "|" << path.is_level_valid(i) << "\n";
  }
  return out.str();
}

}  // namespace

// Texts parsed one after another into reused storage: parts, statuses and levels of the
// earlier, longer or richer paths must not survive into the later ones.
const char* const g_reuse_sequence[] = {"|top|e{a}:u1.p[3]|r[7:0]|m[1][2]|x~s.1",
                                        "a|b",
                                        "|root|e:i~s|c(3 downto 0)",
                                        "q[2]",
                                        "",
                                        "|a:b|in.out|\\esc:x[",
                                        "a||b",
                                        "|top",
                                        "p.q[1]|r"};
// Leaves a root, five levels, an entity, an index and a suffix behind, so a later path that
// forgets to reset one of these parts has something to pick up.
const char* const g_rich_path = "|w|x|y|z|e:v[9]|t~u";

TEST(HPath, ReparsingKeepsNothingOfTheEarlierPath) {
  for (L::LANGUAGE lang : {L::UNKNOWN_LANGUAGE, L::VERILOG_LANGUAGE, L::MIXED_LANGUAGE}) {
    // One path per language runs through the whole list, so each text is parsed over the remains
    // of the one before, including the empty and the malformed ones.
    VYR_HPATH reused(g_rich_path, lang);
    for (const char* text : g_reuse_sequence) {
      reused.set_hpath(text, lang);
      // The expected value comes from a newly built path and not from a literal, so the test stays
      // right when the dump format changes.
      EXPECT_EQ(parse_result(VYR_HPATH(text, lang)), parse_result(reused)) << text << " " << lang;
    }
  }
}

TEST(HPath, NewPathsOnTheStorageOfDestroyedOnesKeepNothingOfThem) {
  // A thread's first path has fresh storage: the reference, made and copied there.
  auto fresh = [](const char* text, L::LANGUAGE lang, bool copied) {
    std::string result;
    // The thread is joined at once, so capturing by reference is fine: the arguments outlive it
    // and the result is complete before it is read.
    std::thread([&] {
      VYR_HPATH original(text, lang);
      // For the copied case the original is still alive while the copy is made, so both need
      // storage of their own.
      result = copied ? parse_result(VYR_HPATH(original)) : parse_result(original);
    }).join();
    return result;
  };
  for (L::LANGUAGE lang : {L::UNKNOWN_LANGUAGE, L::VERILOG_LANGUAGE, L::MIXED_LANGUAGE}) {
    for (const char* text : g_reuse_sequence) {
      { VYR_HPATH rich(g_rich_path, lang); }  // its levels wait for the next path
      EXPECT_EQ(fresh(text, lang, false), parse_result(VYR_HPATH(text, lang))) << text;
      // The original is built before the second rich path comes and goes. That way the copy below,
      // and not the original, is what follows the destroyed path.
      VYR_HPATH original(text, lang);
      { VYR_HPATH rich(g_rich_path, lang); }
      EXPECT_EQ(fresh(text, lang, true), parse_result(VYR_HPATH(original))) << text;
    }
  }
}

TEST(HPath, LevelsKeepTheirStatusWhenThePathGrows) {
  VYR_HPATH path("a[x]|b", L::VERILOG_LANGUAGE);
  // The later checks mean something only if the level is bad before the path grows.
  ASSERT_FALSE(path.is_level_valid(0));
  // Forty more levels make the path outgrow its first storage. If growing used the ordinary level
  // copy, which resets the status to 0, level 0 would suddenly look valid.
  for (int i = 0; i < 40; ++i) path.append_hlevel("c" + std::to_string(i));
  EXPECT_FALSE(path.is_level_valid(0));
  EXPECT_EQ(0x1001u, path.get_hlevel(0)->get_error());
  EXPECT_TRUE(path.is_level_valid(41));
  // Appending a copy of one of its own levels; a copied level starts with status 0.
  VYR_HLEVEL* copy = path.append_hlevel(*path.get_hlevel(0));
  EXPECT_EQ("a[x]", str(copy->get_string()));
  EXPECT_EQ(0u, copy->get_error());
  // Two parsed levels, forty appended ones and the copy.
  EXPECT_EQ(43u, path.get_levels());
}
