// Level parsing, checks and printing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "vyr_hpath_sys.h"
#include "vyr_test_support.h"

namespace {

typedef VYR_HLEVEL L;

// Copies by length, so the text need not end in a null character, and the tests compare plain
// std::string values.
std::string str(const VYR_STRING& s) { return std::string(s.data(), s.size()); }

// Keeps the storage order of the level, where element 0 is the rightmost group: "m[2][5]" gives
// {"5", "2"}.
std::vector<std::string> indices(const VYR_HLEVEL& level) {
  std::vector<std::string> out;
  for (size_t d = 0; d < level.get_dimension(); ++d) out.push_back(str(level.get_index(d)));
  return out;
}

// Joins both bounds with a comma whatever the language, so "reg[7:0]", "reg[7..0]" and "reg(7
// downto 0)" all give "7,0" and differ only in the language column.
std::vector<std::string> ranges(const VYR_HLEVEL& level) {
  std::vector<std::string> out;
  for (size_t d = 0; d < level.get_range_dimension(); ++d)
    out.push_back(str(level.get_left_range(d)) + "," + str(level.get_right_range(d)));
  return out;
}

// One parse: the text is read in the given language, and the result column holds the language the
// level ends up with. The two differ when an open or mixed language settles on the brackets and
// separator it meets.
struct FORM_CASE {
  const char* text;
  L::LANGUAGE given;
  L::TYPE type;
  L::LANGUAGE result;
  std::vector<std::string> indices;  // element 0 first (rightmost bracket group)
  std::vector<std::string> ranges;   // "left,right", element 0 first
  const char* instance;
  const char* printed;  // format 0; null: the text itself
};

}  // namespace

// Every level form of every bus language parses into its parts and prints back.
TEST(HLevel, EveryFormOfEveryLanguageParsesAndPrintsBack) {
  const L::LANGUAGE U = L::UNKNOWN_LANGUAGE;
  // No row sets the printed column, so every text must come back character for character. That
  // also covers parts without a column of their own: for "e:inst.p(1)" the instance is "inst.p",
  // and a lost entity would show up only in the printed text.
  const FORM_CASE cases[] = {
      // Open language: the level takes the language that matched.
      {"reg", U, L::SCALAR, U, {}, {}, "reg", nullptr},
      {"reg[3]", U, L::VECTOR, L::VERILOG_LANGUAGE, {"3"}, {}, "reg", nullptr},
      {"m[2][5]", U, L::VECTOR, L::VERILOG_LANGUAGE, {"5", "2"}, {}, "m", nullptr},
      {"reg[7:0]", U, L::SLICE, L::VERILOG_LANGUAGE, {}, {"7,0"}, "reg", nullptr},
      {"m[3:0][7:4]", U, L::SLICE, L::VERILOG_LANGUAGE, {}, {"7,4", "3,0"}, "m", nullptr},
      {"reg[7..0]", U, L::SLICE, L::DOTTED_LANGUAGE, {}, {"7,0"}, "reg", nullptr},
      {"reg(7 downto 0)", U, L::SLICE, L::VHDL_LANGUAGE, {}, {"7,0"}, "reg", nullptr},
      {"m(3 downto 0)(7 downto 4)",
       U,
       L::SLICE,
       L::VHDL_LANGUAGE,
       {},
       {"7,4", "3,0"},
       "m",
       nullptr},
      {"reg(3)", U, L::VECTOR, L::VHDL_LANGUAGE, {"3"}, {}, "reg", nullptr},
      {"reg[-1]", U, L::VECTOR, L::VERILOG_LANGUAGE, {"-1"}, {}, "reg", nullptr},
      {"reg[*]", U, L::VECTOR, L::VERILOG_LANGUAGE, {"*"}, {}, "reg", nullptr},
      {"reg[a:b]", U, L::SLICE, L::VERILOG_LANGUAGE, {}, {"a,b"}, "reg", nullptr},
      // A group that is not a bus part leaves the text in the instance.
      {"d[3]x", U, L::SCALAR, U, {}, {}, "d[3]x", nullptr},
      // Language 0.
      {"reg[3]", L::VERILOG_LANGUAGE, L::VECTOR, L::VERILOG_LANGUAGE, {"3"}, {}, "reg", nullptr},
      {"reg[7:0]", L::VERILOG_LANGUAGE, L::SLICE, L::VERILOG_LANGUAGE, {}, {"7,0"}, "reg", nullptr},
      {"reg(3)", L::VERILOG_LANGUAGE, L::SCALAR, L::VERILOG_LANGUAGE, {}, {}, "reg(3)", nullptr},
      // Language 1.
      {"reg(3)", L::VHDL_LANGUAGE, L::VECTOR, L::VHDL_LANGUAGE, {"3"}, {}, "reg", nullptr},
      {"reg(7 downto 0)",
       L::VHDL_LANGUAGE,
       L::SLICE,
       L::VHDL_LANGUAGE,
       {},
       {"7,0"},
       "reg",
       nullptr},
      {"reg[3]", L::VHDL_LANGUAGE, L::SCALAR, L::VHDL_LANGUAGE, {}, {}, "reg[3]", nullptr},
      // Language 2.
      {"reg[3]", L::DOTTED_LANGUAGE, L::VECTOR, L::DOTTED_LANGUAGE, {"3"}, {}, "reg", nullptr},
      {"reg[7..0]", L::DOTTED_LANGUAGE, L::SLICE, L::DOTTED_LANGUAGE, {}, {"7,0"}, "reg", nullptr},
      // Language 3 turns into the form it met.
      {"reg[7..0]", L::MIXED_LANGUAGE, L::SLICE, L::DOTTED_LANGUAGE, {}, {"7,0"}, "reg", nullptr},
      {"reg[7:0]", L::MIXED_LANGUAGE, L::SLICE, L::VERILOG_LANGUAGE, {}, {"7,0"}, "reg", nullptr},
      {"reg[3]", L::MIXED_LANGUAGE, L::VECTOR, L::DOTTED_LANGUAGE, {"3"}, {}, "reg", nullptr},
      {"m[1][2]", L::MIXED_LANGUAGE, L::VECTOR, L::DOTTED_LANGUAGE, {"2", "1"}, {}, "m", nullptr},
      // Ports, entities, synthesized suffixes, escaped names.
      {"inst.p[2]", U, L::VECTOR, L::VERILOG_LANGUAGE, {"2"}, {}, "inst.p", nullptr},
      {"inst.p[7..0]", U, L::SLICE, L::DOTTED_LANGUAGE, {}, {"7,0"}, "inst.p", nullptr},
      {"inst.p", U, L::SCALAR, U, {}, {}, "inst.p", nullptr},
      {"a[1].b", U, L::SCALAR, U, {}, {}, "a[1].b", nullptr},
      {"e:i", U, L::SCALAR, U, {}, {}, "i", nullptr},
      {"e:i[3]", U, L::VECTOR, L::VERILOG_LANGUAGE, {"3"}, {}, "i", nullptr},
      {"e:inst.p(1)", U, L::VECTOR, L::VHDL_LANGUAGE, {"1"}, {}, "inst.p", nullptr},
      {"i~s", U, L::SCALAR, U, {}, {}, "i", nullptr},
      {"i[3]~s.1_2", U, L::VECTOR, L::VERILOG_LANGUAGE, {"3"}, {}, "i", nullptr},
      {"d[7:0]~s", U, L::SLICE, L::VERILOG_LANGUAGE, {}, {"7,0"}, "d", nullptr},
      {"~x", U, L::SCALAR, U, {}, {}, "~x", nullptr},
      {"\\a:b", U, L::SCALAR, U, {}, {}, "\\a:b", nullptr},
      {"\\a~b", U, L::SCALAR, U, {}, {}, "\\a~b", nullptr},
      {"\\bus[3]", U, L::VECTOR, L::VERILOG_LANGUAGE, {"3"}, {}, "\\bus", nullptr},
  };
  for (const FORM_CASE& c : cases) {
    // The language belongs in the trace because the same text occurs in several of them: "reg[3]"
    // is a vector in languages 0 and 2 but a scalar in language 1.
    SCOPED_TRACE(std::string(c.text) + " in language " + std::to_string(c.given));
    // The last argument sets the tail flag, which is_tail_hlevel returns.
    VYR_HLEVEL level(c.text, c.given, true);
    EXPECT_TRUE(level.is_valid()) << std::hex << level.get_error();
    EXPECT_EQ(c.type, level.get_type());
    EXPECT_EQ(c.result, level.get_language());
    EXPECT_EQ(c.indices, indices(level));
    EXPECT_EQ(c.ranges, ranges(level));
    EXPECT_EQ(c.instance, str(level.get_instance()));
    // The right-hand side is a std::string, so the comparison is by content and not by pointer.
    EXPECT_EQ(c.printed ? c.printed : c.text, str(level.get_string()));
  }
}

TEST(HLevel, PartsOfPortEntityAndSynthesizedLevels) {
  // The port is kept twice: on its own as "p", and inside the instance text "inst.p". Code that
  // changes one of them has to think of the other.
  VYR_HLEVEL port("inst.p[2]", L::UNKNOWN_LANGUAGE, true);
  EXPECT_EQ("p", str(port.get_port()));
  EXPECT_TRUE(port.has_port());
  EXPECT_EQ("inst.p", str(port.get_instance()));

  // The entity is a separate part and the instance text holds only what follows the colon, so the
  // format alone decides whether it is printed.
  VYR_HLEVEL ent("e:i", L::UNKNOWN_LANGUAGE, true);
  EXPECT_EQ("e", str(ent.get_entity()));
  EXPECT_EQ("e:i", str(ent.get_string(VYR_HLEVEL_FORMAT_WITH_ENTITY)));
  EXPECT_EQ("i", str(ent.get_string(VYR_HLEVEL_FORMAT_NO_ENTITY)));
  // The architecture comes from the setter and not from the text. The printed "e{rtl}:i" can't
  // simply be parsed again, as a text of the form "e{a}:i" gets status 0x41.
  ent.set_architecture("rtl");
  EXPECT_EQ("e{rtl}:i", str(ent.get_string()));
  EXPECT_EQ("e{rtl}:i", str(ent.get_original_hlevel()));

  VYR_HLEVEL syn("i[3]~s", L::UNKNOWN_LANGUAGE, true);
  EXPECT_TRUE(syn.is_synthesized());
  EXPECT_EQ("s", str(syn.get_synthesized_instance()));
  // The original form drops the suffix and, with a suffix, the indices; ranges stay.
  EXPECT_EQ("i", str(syn.get_original_hlevel()));
  // With a suffix, "i[3]~s" loses its index but "d[7:0]~s" keeps its range. Without one, "m[1][2]"
  // comes back whole, so the suffix and not the bracket form triggers the loss.
  EXPECT_EQ("d[7:0]", str(VYR_HLEVEL("d[7:0]~s", L::UNKNOWN_LANGUAGE, true).get_original_hlevel()));
  EXPECT_EQ("m[1][2]", str(VYR_HLEVEL("m[1][2]", L::UNKNOWN_LANGUAGE, true).get_original_hlevel()));

  // The leading backslash makes the colon an ordinary character of the name, so there is no entity
  // to split off.
  VYR_HLEVEL escaped("\\a:b", L::UNKNOWN_LANGUAGE, true);
  EXPECT_FALSE(escaped.has_entity());

  // A level with only a port prints it after the separator.
  VYR_HLEVEL bare;
  bare.set_port("p");
  EXPECT_EQ(".p", str(bare.get_string()));
}

// The status is compared as a whole word, so a missing bit and an extra one both fail the row.
struct STATUS_CASE {
  const char* text;
  uint32_t status;
  VYR_HPATH_CHECK_TYPE check;
  L::LANGUAGE lang;
};

// The status bits of every invalid form.
TEST(HLevel, StatusBitsOfInvalidForms) {
  const L::LANGUAGE U = L::UNKNOWN_LANGUAGE;
  const VYR_HPATH_CHECK_TYPE D = VYR_HPATH_CHECK_DEFAULT;
  // Each expected status contains bit 0x1, and the other bits tell the kind of error. They add up
  // when one text has several: "reg[a b:0]" gives 0x201, "reg[7:a b]" gives 0x401, and with both
  // bounds bad the result is 0x601.
  const STATUS_CASE cases[] = {
      {":i", 0x3, D, U},
      {"e:", 0x5, D, U},
      {"", 0x5, D, U},
      {"a b", 0x21, D, U},
      {"a b.p", 0x21, D, U},
      {"a|b", 0x21, D, U},
      {"e:i~s", 0x21, D, U},  // the entity prefix stays in the instance text
      {"\xc3\xa9", 0x21, D, U},
      {"e e:i", 0x41, D, U},
      {"e{a}:i", 0x41, D, U},
      {"inst.p q", 0x81, D, U},
      {"inst.", 0x81, D, U},
      {"inst.p[7:0]", 0x81, D, U},  // the port text with its bus part is checked as a symbol
      {"reg[3", 0x101, D, U},
      {"reg(3", 0x101, D, U},
      {"reg[a b:0]", 0x201, D, U},
      {"reg[7:a b]", 0x401, D, U},
      {"reg[a b:c d]", 0x601, D, U},
      {"m[a b:0][1:0]", 0x201, D, U},
      {"reg[x]", 0x1001, D, U},
      {"reg[-]", 0x1001, D, U},
      {"reg[1-]", 0x1001, D, U},
      {"m[1][x]", 0x1001, D, U},
      {"reg[7:0]", 0x1001, VYR_HPATH_CHECK_NO_SLICE, U},
      {"reg[7..0]", 0x1001, D, L::VERILOG_LANGUAGE},  // read as the index "7..0"
      {"reg[7:0]", 0x1001, D, L::DOTTED_LANGUAGE},
  };
  for (const STATUS_CASE& c : cases) {
    SCOPED_TRACE(c.text);
    VYR_HLEVEL level(c.text, c.lang, true, c.check);
    // The value is streamed again in hex because gtest prints integers in decimal, where 0x1001
    // would read 4097.
    EXPECT_EQ(c.status, level.get_error()) << std::hex << level.get_error();
    EXPECT_FALSE(level.is_valid());
  }
  // Escaped text accepts any bytes after the backslash.
  EXPECT_TRUE(VYR_HLEVEL("\\\xc3\xa9 x", U, true).is_valid());
}

TEST(HLevel, OriginalFormRefusesSuffixAndKeepsWhatTheParseDoesNotDerive) {
  VYR_HLEVEL level("a~s", L::UNKNOWN_LANGUAGE, true);
  // The argument may not bring a suffix of its own, so "i~t" is refused with bit 0x10 on top of
  // 0x1.
  level.set_original_hlevel("i~t");
  EXPECT_EQ(0x11u, level.get_error());

  // Parsing into the same object starts over: the 0x11 from the refused call must not remain, or
  // the validity check below would fail.
  level.set_hlevel("a~s", L::UNKNOWN_LANGUAGE, true);
  // Replaces name and index but leaves the suffix of the earlier parse in place, which is how
  // "b[3]" and "~s" end up together as "b[3]~s".
  level.set_original_hlevel("b[3]");
  EXPECT_TRUE(level.is_valid());
  EXPECT_EQ("b[3]~s", str(level.get_string()));

  // Indices of an earlier parse must not turn a slice into a member.
  VYR_HLEVEL member("m[1][2]", L::VERILOG_LANGUAGE, true);
  // The level starts with two indices. If they stayed beside the new range, the level would hold a
  // member and a slice at once, so the dimension has to drop to 0.
  member.set_original_hlevel("d[7:0]");
  EXPECT_TRUE(member.is_slice());
  EXPECT_EQ(0u, member.get_dimension());
  EXPECT_EQ("d[7:0]", str(member.get_string()));
}

TEST(HLevel, CopyKeepsPartsButNotStatus) {
  VYR_HLEVEL bad("reg[x]", L::UNKNOWN_LANGUAGE, true);
  // Without a failed source, the zero status of the copy would prove nothing.
  ASSERT_FALSE(bad.is_valid());
  VYR_HLEVEL copy(bad);
  EXPECT_EQ(0u, copy.get_error());
  // The parts are copied as they are, so the bad index is still printed although the copy reports
  // no error. A caller that needs the status has to take it from the source.
  EXPECT_EQ("reg[x]", str(copy.get_string()));

  // The target begins with an error and the source is a valid level that is not a tail. Assignment
  // brings over the text and the tail flag, while the target keeps its own 0x101.
  VYR_HLEVEL target("t[", L::UNKNOWN_LANGUAGE, true);
  target = VYR_HLEVEL("e:x", L::UNKNOWN_LANGUAGE, false);
  EXPECT_EQ(0x101u, target.get_error());
  EXPECT_EQ("e:x", str(target.get_string()));
  EXPECT_FALSE(target.is_tail_hlevel());
}

TEST(HLevel, IndexAndRangeSettersGrowAndGettersCheckBounds) {
  VYR_HLEVEL level(L::VERILOG_LANGUAGE, true);
  level.set_instance("d");
  // Writing element 2 first makes three elements at once and fills 0 and 1 with empty text, so
  // indices can be set in any order.
  level.set_index("4", 2);
  EXPECT_EQ(3u, level.get_dimension());
  EXPECT_EQ("", str(level.get_index(0)));
  level.set_index("1", 0);
  level.set_index("2", 1);
  // The type is set by hand here, as no parse determines it. Printing runs from the highest
  // element down, so elements 0 to 2 holding "1", "2" and "4" give "d[4][2][1]".
  level.set_type(L::VECTOR);
  EXPECT_EQ("d[4][2][1]", str(level.get_string()));
  // Left and right bounds share one dimension count: setting only the right bound of element 1
  // also creates its left bound, which stays empty.
  level.set_right_range("0", 1);
  EXPECT_EQ(2u, level.get_range_dimension());
  EXPECT_EQ("", str(level.get_left_range(1)));
  // Each call asks for the element just past the end: three indices end at 2 and two ranges end at
  // 1.
  EXPECT_INTERNAL_ERROR(level.get_index(3), "dim passed is out of bounds");
  EXPECT_INTERNAL_ERROR(level.get_left_range(2), "dim passed is out of bounds");
  EXPECT_INTERNAL_ERROR(level.get_right_range(2), "dim passed is out of bounds");
  level.clear_index();
  level.clear_range();
  EXPECT_FALSE(level.has_index());
  EXPECT_FALSE(level.has_range());
}

TEST(HLevel, LanguageTablesAndOpenLanguageErrors) {
  EXPECT_EQ('(', L::open_bus_char(L::VHDL_LANGUAGE));
  EXPECT_EQ(')', L::close_bus_char(L::VHDL_LANGUAGE));
  EXPECT_STREQ(" downto ", L::bus_range_separator(L::VHDL_LANGUAGE));
  // The table has an entry for the open language, so reading it directly works, while the accessor
  // functions below refuse that language with an internal error.
  EXPECT_STREQ("..", L::range_table[L::UNKNOWN_LANGUAGE]);
  EXPECT_INTERNAL_ERROR(L::open_bus_char(L::UNKNOWN_LANGUAGE),
                        "lang < VYR_HLEVEL::UNKNOWN_LANGUAGE");
  EXPECT_INTERNAL_ERROR(L::close_bus_char(L::UNKNOWN_LANGUAGE),
                        "lang < VYR_HLEVEL::UNKNOWN_LANGUAGE");
  EXPECT_INTERNAL_ERROR(L::bus_range_separator(L::UNKNOWN_LANGUAGE),
                        "lang < VYR_HLEVEL::UNKNOWN_LANGUAGE");
  // A member level whose language is still open cannot print its brackets.
  VYR_HLEVEL level(L::UNKNOWN_LANGUAGE, true);
  // The level is put together with setters because parsing "d[1]" in the open language would
  // already settle it to language 0.
  level.set_instance("d");
  level.set_index("1", 0);
  level.set_type(L::VECTOR);
  EXPECT_INTERNAL_ERROR(level.get_string(), "lang < VYR_HLEVEL::UNKNOWN_LANGUAGE");
}

TEST(HLevel, SeparatorSearchIgnoresBrackets) {
  // Only a colon outside brackets counts, so "x(a:b):c" skips the one at 3 and gives 6. In
  // "a[(]:b" the parenthesis inside the square brackets doesn't hide the colon at 4.
  struct {
    const char* text;
    size_t pos;
  } cases[] = {{"e:i", 1},    {"i", L::npos}, {"d[7:0]", L::npos}, {"x(a:b):c", 6},
               {"a[(]:b", 4}, {":i", 0},      {"[a]:b", 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.pos,
              L::find_entity_instance_separator(c.text, std::char_traits<char>::length(c.text)))
        << c.text;
  }
  // A null text is answered with npos whatever length comes with it, so nothing is read.
  EXPECT_EQ(L::npos, L::find_entity_instance_separator(nullptr, 3));
}

// Separator and mark are found independently, so the two pairs of results overlap: "e:i~s" splits
// into "e" and "i~s" by the colon, and into "e:i" and "s" by the mark. The first mark wins, so
// "a~b~c" leaves "b~c" after it. A leading backslash switches both searches off.
TEST(CompParser, SeparatorAndMark) {
  struct {
    const char* text;
    const char* entity;
    const char* instance;
    const char* before_mark;
    const char* after_mark;
  } cases[] = {
      {"e:i", "e", "i", "e:i", ""},
      {"i~s", "", "i~s", "i", "s"},
      {"e:i~s", "e", "i~s", "e:i", "s"},
      {"e:~s", "e", "~s", "e:~s", ""},  // a mark right after the separator does not count
      {"~s", "", "~s", "~s", ""},
      {"\\e:i~s", "", "\\e:i~s", "\\e:i~s", ""},
      {"d[1:0]:x", "d[1:0]", "x", "d[1:0]:x", ""},
      {"a~b~c", "", "a~b~c", "a", "b~c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    VYR_COMP_PARSER parser(c.text);
    EXPECT_EQ(c.entity, std::string(parser.get_entity()));
    EXPECT_EQ(c.instance, std::string(parser.get_instance()));
    EXPECT_EQ(c.before_mark, std::string(parser.get_before_mark()));
    EXPECT_EQ(c.after_mark, std::string(parser.get_after_mark()));
  }
}

TEST(HLevel, DebugDumpLines) {
  VYR_HLEVEL level("e:d[7:0]", L::UNKNOWN_LANGUAGE, true);
  std::ostringstream os;
  level.debug_dump(os);
  // The expected text is exact, including the missing line breaks: the index, range and port parts
  // share one line, and the heading runs straight into its closing marks.
  EXPECT_EQ(
      "======== e:d[7:0]========\n"
      "error: 0\n"
      "is tail: 1\n"
      "type: 2\n"
      "language: 0\n"
      "entity: e\n"
      "architecture: \n"
      "instance: d\n"
      "syn instance: \n"
      "index: range:[7:0]port: \n",
      os.str());
}
