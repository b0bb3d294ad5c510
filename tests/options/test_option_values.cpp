// Options and typed values: the factory, the typed accessors and their messages, the value
// checks, stored parameter values, cliques and the parameter lookup by name.
#include <climits>
#include <sstream>
#include <typeinfo>

#include "options_fixture.h"
#include "vyr_location_sys.h"
#include "vyr_param_prefix_sys.h"
#include "vyr_tools_sys.h"

namespace {

// Each row names a variable type, the class its option must have and the value type it must
// report. The mapping is not one to one: kTimeVar and kFreqVar share VYR_TIME_OPTION, and 157 and
// 161 share the clique class. The value type alone is no proof of the class either, since 162, 163
// and the parameters report STRING just as kStringVar does.
TEST_F(OptionTest, FactoryPicksTheClassOfTheValueType) {
  struct CASE {
    int type;
    const std::type_info& cls;
    MRV_VALUE_TYPE_ENUM value_type;
  } cases[] = {
      {kBoolVar, typeid(VYR_BOOL_OPTION), MRV_VALUE_TYPE_BOOL},
      {kStringVar, typeid(VYR_STRING_OPTION), MRV_VALUE_TYPE_STRING},
      {kFileVar, typeid(VYR_FILENAME_OPTION), MRV_VALUE_TYPE_FILENAME},
      {kIntVar, typeid(VYR_INT_OPTION), MRV_VALUE_TYPE_INT},
      {kDoubleVar, typeid(VYR_DOUBLE_OPTION), MRV_VALUE_TYPE_DOUBLE},
      {kEnumVar, typeid(VYR_ENUM_OPTION), MRV_VALUE_TYPE_ENUM_VALUE},
      {kTimeVar, typeid(VYR_TIME_OPTION), MRV_VALUE_TYPE_TIME},
      {kFreqVar, typeid(VYR_TIME_OPTION), MRV_VALUE_TYPE_TIME},
      {kLocationVar, typeid(VYR_LOCATION_OPTION), MRV_VALUE_TYPE_LOCATION},
      {157, typeid(VYR_CLIQUE_TYPE_OPTION), MRV_VALUE_TYPE_ENUM_VALUE},
      {161, typeid(VYR_CLIQUE_TYPE_OPTION), MRV_VALUE_TYPE_ENUM_VALUE},
      {162, typeid(VYR_MEMBER_OF_OPTION), MRV_VALUE_TYPE_STRING},
      {163, typeid(VYR_SUBCLIQUE_OF_OPTION), MRV_VALUE_TYPE_STRING},
      {kParam, typeid(VYR_PARAMETER), MRV_VALUE_TYPE_STRING},
      {413, typeid(VYR_PARAMETER), MRV_VALUE_TYPE_STRING},
  };
  TEST_TARGET t;
  for (const CASE& c : cases) {
    // Parameter variables are told apart by a name, so they get "p" here, while the other
    // variables get a null parameter.
    VYR_OPTION* o =
        option(&t, c.type, VYR_ASSIGNMENT::type_is_parameter(var(c.type)) ? "p" : nullptr);
    // typeid of the dereferenced pointer gives the most derived class, so a plain VYR_OPTION would
    // not pass. Comparing names lets a failure print both classes.
    EXPECT_EQ(std::string(typeid(*o).name()), c.cls.name()) << c.type;
    EXPECT_EQ(o->get_mrv_value_type(), c.value_type) << c.type;
  }
  // The missing factory is seen from both sides: the query answers null, but create_option treats
  // null as an internal error. A caller that may hold such a variable has to ask first.
  EXPECT_EQ(VYR_OPTION::get_option_factory(var(7)), nullptr);  // no variable: no values
  EXPECT_INTERNAL_ERROR(asgn(7)->create_option(&t), "factory != 0");
}

// Values are read through the accessor of the concrete class and, for several types, also through
// the base class accessor, and both must agree. Text that cannot be parsed raises no error here:
// it reads as false, 0, 0.0, enum 0 or a zero time.
TEST_F(OptionTest, TypedAccessorsParseTheValueOnEveryCall) {
  TEST_TARGET t;
  // The whole text must be "on" in any case. The trailing blank makes "on " false, and "yes" reads
  // the same as "off".
  struct BOOL_CASE {
    const char* text;
    bool value;
  } bools[] = {{"on", true},   {"ON", true},   {"On", true}, {"on ", false},
               {"yes", false}, {"off", false}, {"", false}};
  for (const BOOL_CASE& c : bools) {
    VYR_OPTION* o = option(&t, kBoolVar, nullptr, c.text);
    EXPECT_EQ(static_cast<VYR_BOOL_OPTION*>(o)->get_value(), c.value) << c.text;
    EXPECT_EQ(o->get_bool_value(), c.value) << c.text;
  }
  // A result of 0 does not tell bad text from a real zero. Overflow clamps instead of wrapping:
  // 99999999999 is above 2147483647 and gives exactly that limit.
  struct INT_CASE {
    const char* text;
    int32_t value;
  } ints[] = {{"42", 42},
              {"-7", -7},
              {"007", 7},
              {"0x10", 0},  // plain decimal: no radix prefixes
              {"abc", 0},
              {"99999999999", INT32_MAX},  // saturates to 32 bits on every host
              {"-99999999999", INT32_MIN}};
  for (const INT_CASE& c : ints) {
    VYR_OPTION* o = option(&t, kIntVar, nullptr, c.text);
    EXPECT_EQ(static_cast<VYR_INT_OPTION*>(o)->get_value(), c.value) << c.text;
    EXPECT_EQ(o->get_int_value(), c.value) << c.text;
  }
  VYR_OPTION* d = option(&t, kDoubleVar, nullptr, "2.5");
  EXPECT_DOUBLE_EQ(d->get_double_value(), 2.5);
  EXPECT_DOUBLE_EQ(
      static_cast<VYR_DOUBLE_OPTION*>(option(&t, kDoubleVar, nullptr, "x"))->get_value(), 0.0);
  VYR_OPTION* s = option(&t, kStringVar, nullptr, "net 1");
  EXPECT_EQ(static_cast<VYR_STRING_OPTION*>(s)->get_value(), "net 1");
  VYR_OPTION* f = option(&t, kFileVar, nullptr, "out/dir");
  EXPECT_EQ(static_cast<VYR_FILENAME_OPTION*>(f)->get_value(), "out/dir");
  VYR_OPTION* e = option(&t, kEnumVar, nullptr, "high");
  EXPECT_EQ(e->get_enum_value(), mrv_user_string_to_enum_type_enum("high"));
  // Unknown text gives 0, so without this check the comparison above would also hold if both sides
  // failed to find "high".
  EXPECT_NE(e->get_enum_value(), 0);
  EXPECT_EQ(
      static_cast<VYR_ENUM_OPTION*>(option(&t, kEnumVar, nullptr, "nonsense"))->get_value_enum(),
      0);

  // Times and frequencies through the number library's own reading.
  for (int type : {kTimeVar, kFreqVar}) {
    for (const char* text : {"10 ns", "2.5 us", "100 MHz", "garbage"}) {
      // The expected time comes from the same text through BIG_TIME itself, so the test fixes no
      // storage unit. "garbage" is in the list because both readings must agree on unreadable text
      // too.
      BIG_TIME expected;
      expected.set_time(text, true);
      VYR_OPTION* o = option(&t, type, nullptr, text);
      EXPECT_EQ(o->get_time_value().get_storage_number(), expected.get_storage_number()) << text;
      EXPECT_EQ(static_cast<VYR_TIME_OPTION*>(o)->get_value(), expected) << text;
    }
  }
  BIG_TIME zero;
  // Unreadable text must equal a default-constructed BIG_TIME, which pins the fallback that the
  // loop above compares only with the library.
  EXPECT_EQ(option(&t, kTimeVar, nullptr, "garbage")->get_time_value(), zero);

  VYR_OPTION* loc = option(&t, kLocationVar, nullptr, "Pin_AB7");
  EXPECT_EQ(static_cast<VYR_LOCATION_OPTION*>(loc)->get_opt_type(), VYR_LOCATION_OPTION::PIN);
}

// The stored text "1" would parse as a number, so these errors depend on the class of the option
// and not on its text.
TEST_F(OptionTest, BaseAccessorsNameTheValueTypeTheyNeed) {
  TEST_TARGET t;
  VYR_OPTION* s = option(&t, kStringVar, nullptr, "1");
  EXPECT_INTERNAL_ERROR(s->get_int_value(),
                        "Caller attempted to parse a non int option as int value.");
  EXPECT_INTERNAL_ERROR(s->get_bool_value(),
                        "Caller attempted to parse a non boolean option as bool value.");
  EXPECT_INTERNAL_ERROR(s->get_double_value(),
                        "Caller attempted to parse a non double option as double value.");
  EXPECT_INTERNAL_ERROR(s->get_enum_value(),
                        "Caller attempted to parse a non enum option as enum value.");
  EXPECT_INTERNAL_ERROR(s->get_time_value(),
                        "Caller attempted to parse a non time option as time or frequency value.");
  // A parameter reads as a string, whatever its stored form.
  EXPECT_INTERNAL_ERROR(option(&t, 411, "p", "D\"5\"")->get_int_value(),
                        "Caller attempted to parse a non int option as int value.");
  // A default-constructed option has no assignment, and the comparison type is taken from the
  // assignment, so the call must stop at the assertion.
  VYR_OPTION bare;
  EXPECT_INTERNAL_ERROR(bare.get_type_for_compare(), "a_asgn != 0");
}

TEST(OptionValueCheck, ValueTypeMismatchThroughTheThrowingHandler) {
  // The last two arguments are both accepted value types. Passing BOOL twice leaves a single
  // choice, which the int variable does not meet.
  EXPECT_INTERNAL_ERROR(vyr_check_value_type(var(kIntVar), MRV_VALUE_TYPE_BOOL,
                                             MRV_VALUE_TYPE_BOOL),
                        "Variable \"fanout_cap\" was expected to take VALUE_TYPE=\"bool\" but got "
                        "VALUE_TYPE=\"int\"");
  // This call passes by returning normally; an internal error would throw and fail the test.
  vyr_check_value_type(var(kFreqVar), MRV_VALUE_TYPE_TIME, MRV_VALUE_TYPE_FREQUENCY);
}

// The check looks at the form of the text and differs from the accessors: "yes" is refused here,
// though a bool option reads it as false. Numbers may lack digits, as in "-" or "-.", but may not
// start with a plus, and an exponent needs at least one digit. Enum text is matched against the
// variable's own enum: "strict" serves clique variable 157 in other tests but is refused for
// kEnumVar.
TEST(OptionValueCheck, ChecksPerValueType) {
  // A single path level of 300 characters, which the file name check must refuse. The string is
  // declared before the table because the table keeps a pointer into it.
  const std::string long_level(300, 'n');
  struct CASE {
    int type;
    const char* text;
    bool ok;
  } cases[] = {
      {kBoolVar, "On", true},
      {kBoolVar, "OFF", true},
      {kBoolVar, "yes", false},
      {kIntVar, "-", true},
      {kIntVar, "007", true},
      {kIntVar, "-12", true},
      {kIntVar, "", false},
      {kIntVar, "+1", false},
      {kIntVar, "1.0", false},
      {kDoubleVar, "1.5e-3", true},
      {kDoubleVar, "-.5", true},
      {kDoubleVar, "1.#INF00", true},
      {kDoubleVar, "-1.#inf00", true},
      {kDoubleVar, "-", true},
      {kDoubleVar, ".", true},
      {kDoubleVar, "-.", true},
      {kDoubleVar, "12", true},
      {kDoubleVar, "1E+10", true},
      {kDoubleVar, "1.#INF", false},
      {kDoubleVar, "+1.0", false},
      {kDoubleVar, "1e", false},
      {kDoubleVar, "1e+", false},
      {kDoubleVar, "1.5x", false},
      {kDoubleVar, "", false},
      {kDoubleVar, "1.#INF00x", false},
      {kEnumVar, "HIGH", true},
      {kEnumVar, "strict", false},
      {kEnumVar, "bogus", false},
      {kFileVar, "a/b/c.txt", true},
      {kFileVar, long_level.c_str(), false},
      {kTimeVar, "10 ns", true},
      {kTimeVar, "ten", false},
      {kFreqVar, "50 MHz", true},
      {kLocationVar, "Pin_AB7", true},
      {kLocationVar, "nowhere", false},
      {kStringVar, "", true},
  };
  for (const CASE& c : cases)
    EXPECT_EQ(VYR_OPTION::value_is_ok(var(c.type), c.text), c.ok)
        << c.type << " '" << c.text << "'";
  // A variable with no checkable value is an internal error, not a false result, so callers cannot
  // mistake it for bad text.
  EXPECT_INTERNAL_ERROR(VYR_OPTION::value_is_ok(var(kNodeVar), "x"),
                        "Encountered illegal variable type.");
  EXPECT_INTERNAL_ERROR(VYR_OPTION::value_is_ok(var(7), "x"), "Encountered illegal variable type.");
}

// The letters before the first quote choose the type in either case, and the text between the
// quotes is returned. If the form is not recognised, the type is 427 and the stored text comes
// back whole, quotes included. The content can matter too: R"x" gives 422 and x, but R"2" falls
// back to 427. A closed empty pair is a valid 419 with empty text, while a lone quote is not.
TEST(OptionValueCheck, StoredParameterValuesSplitIntoTextAndType) {
  struct CASE {
    const char* stored;
    int type;
    const char* text;
  } cases[] = {
      {"R\"x\"", 422, "x"},        {"R\"2\"", 427, "R\"2\""},
      {"R\"01\"", 427, "R\"01\""}, {"SB\"1010\"", 416, "1010"},
      {"ud\"12\"", 410, "12"},     {"\"abc\"", 419, "abc"},
      {"plain", 427, "plain"},     {"A\"1\"", 425, "1"},
      {"b\"0\"", 415, "0"},        {"D\"42\"", 411, "42"},
      {"e\"1\"", 424, "1"},        {"F\"1.5\"", 423, "1.5"},
      {"H\"ff\"", 413, "ff"},      {"x\"ff\"", 413, "ff"},
      {"O\"7\"", 417, "7"},        {"q\"7\"", 417, "7"},
      {"P\"p\"", 426, "p"},        {"S\"s\"", 419, "s"},
      {"SF\"2\"", 423, "2"},       {"sx\"a\"", 414, "a"},
      {"SO\"3\"", 418, "3"},       {"SQ\"3\"", 418, "3"},
      {"SZ\"3\"", 427, "SZ\"3\""}, {"\"\"", 419, ""},
      {"\"", 427, "\""},           {"", 427, ""},
      {"K\"1\"", 427, "K\"1\""},
  };
  for (const CASE& c : cases) {
    std::string text;
    EXPECT_EQ(VYR_PARAMETER::get_parsed_value_and_type(c.stored, &text), c.type) << c.stored;
    EXPECT_EQ(text, c.text) << c.stored;
  }
  EXPECT_INTERNAL_ERROR(VYR_PARAMETER::get_parsed_value_and_type("x", nullptr),
                        "parsed_param_value != 0");
  std::string out;
  // The size 8 and the hex digits F and 0 give 1111 and 0000, stored as one quoted binary string.
  EXPECT_TRUE(VYR_PARAMETER::convert_number("8'hF0", &out));
  EXPECT_EQ(out, "B\"11110000\"");
}

// Neither the variable nor the meaning of the value counts. Two variables with "5" compare equal,
// "On" and "on" differ although both read as true, and a null value equals an empty one.
TEST_F(OptionTest, CompareValueTextsByteForByte) {
  EXPECT_TRUE(vyr_compare_assignment_value_str(asgn(kIntVar, nullptr, "5"),
                                               asgn(kBoolVar, nullptr, "5"), nullptr, nullptr));
  EXPECT_FALSE(vyr_compare_assignment_value_str(asgn(kBoolVar, nullptr, "On"),
                                                asgn(kBoolVar, nullptr, "on"), nullptr, nullptr));
  EXPECT_TRUE(vyr_compare_assignment_value_str(
      asgn(kStringVar, nullptr, ""), asgn(kStringVar, nullptr, nullptr), nullptr, nullptr));
}

// A link is held at both ends: the clique lists the member, and the member points back to the
// clique. Whichever end goes first must clear the other, or a dangling pointer would remain.
TEST_F(OptionTest, CliqueLinksLastOnlyAsLongAsBothEnds) {
  TEST_TARGET t;
  auto* clique = static_cast<VYR_CLIQUE_TYPE_OPTION*>(option(&t, 157, nullptr, "strict"));
  auto* m1 = static_cast<VYR_MEMBER_OF_OPTION*>(option(&t, 162, nullptr, "a"));
  auto* m2 = static_cast<VYR_MEMBER_OF_OPTION*>(option(&t, 162, nullptr, "b"));
  auto* sub = static_cast<VYR_SUBCLIQUE_OF_OPTION*>(option(&t, 163, nullptr, "c"));
  clique->add_member(m1);
  clique->add_member(m2);
  clique->add_subclique(sub);
  EXPECT_EQ(m1->get_clique(), clique);
  // The subclique is kept apart from the members, so the count is 2 and not 3.
  EXPECT_EQ(std::distance(clique->begin_member(), clique->end_member()), 2);
  // A member destroyed first leaves the list.
  t.destroy_option(m1);
  EXPECT_EQ(std::vector<VYR_MEMBER_OF_OPTION*>(clique->begin_member(), clique->end_member()),
            std::vector<VYR_MEMBER_OF_OPTION*>{m2});
  clique->remove_member(m2);
  EXPECT_EQ(m2->get_clique(), nullptr);
  // Removing a member that is no longer listed is an internal error, not a silent no-op.
  EXPECT_INTERNAL_ERROR(clique->remove_member(m2), "found");
  EXPECT_INTERNAL_ERROR(clique->add_member(nullptr), "member != 0");
  // The member is linked again so that destroying the clique below has a live member to detach.
  clique->add_member(m2);
  // A clique destroyed first leaves its members without a clique.
  t.destroy_option(clique);
  EXPECT_EQ(m2->get_clique(), nullptr);
  EXPECT_EQ(sub->get_clique(), nullptr);
  EXPECT_EQ(m2->get_clique_name(), nullptr);
}

TEST_F(OptionTest, ParameterByNameSkipsUnusedAndKeepsLatencyLocal) {
  // A target whose parent and default targets are plain targets.
  struct CHAIN_TARGET : TEST_TARGET {
    VYR_OPTION_TARGET* parent = nullptr;
    // The lookup climbs from one target to the next through this call, and a null parent ends the
    // chain.
    VYR_OPTION_INTERFACE* hierarchical_resolution() const override { return parent; }
  };
  CHAIN_TARGET child, parent;
  child.parent = &parent;
  // The names and values are chosen per rule: "Width" for case, the value "unused" for skipping,
  // and two parameters on the parent for what is inherited and what is not.
  VYR_OPTION* width = option(&child, 411, "Width", "D\"8\"");
  VYR_OPTION* unused = option(&child, 419, "mode", "unused");
  option(&parent, 411, "latency", "D\"3\"");
  VYR_OPTION* depth = option(&parent, 427, "depth", "4");
  EXPECT_EQ(VYR_PARAMETER::get_option(&child, "WIDTH"), width);
  EXPECT_EQ(VYR_PARAMETER::get_option(&child, "mode"), nullptr);
  // Passing 0 replaces the default flags, and the parameter with the value "unused" is then found.
  EXPECT_EQ(VYR_PARAMETER::get_option(&child, "mode", 0), unused);
  EXPECT_EQ(VYR_PARAMETER::get_option(&child, "depth"), depth);
  // "depth" exists only on the parent, so LOCAL_ONLY must stop the search before it gets there.
  EXPECT_EQ(VYR_PARAMETER::get_option(&child, "depth", VYR_PARAMETER::LOCAL_ONLY), nullptr);
  EXPECT_EQ(VYR_PARAMETER::get_option(&child, "latency"), nullptr);
  // The same name is found when the parent is asked directly, so "latency" is barred from
  // inheritance and not from lookup.
  EXPECT_NE(VYR_PARAMETER::get_option(&parent, "latency"), nullptr);
  EXPECT_EQ(VYR_PARAMETER::get_option(&child, "absent"), nullptr);
}

TEST_F(OptionTest, DebugDumpOfOptions) {
  TEST_TARGET t, src;
  VYR_OPTION* o = option(&t, kIntVar, nullptr, "1", &src);
  std::ostringstream out;
  o->debug_dump(out);
  std::string text = out.str();
  // With a start position of 0, rfind can match only at index 0, which makes this a check that the
  // text begins with the class name.
  EXPECT_EQ(text.rfind("VYR_OPTION(", 0), 0u) << text;
  // Searching for both lines as one string also fixes their order and that nothing is printed
  // between them.
  EXPECT_NE(text.find("\tm_option_target = id 0\n\tm_source = id 0\n"), std::string::npos) << text;
  std::ostringstream loc;
  option(&t, kLocationVar, nullptr, "Pin_A1")->debug_dump(loc);
  EXPECT_NE(loc.str().find("\tm_chip: 0\n"), std::string::npos) << loc.str();
}

}  // namespace
