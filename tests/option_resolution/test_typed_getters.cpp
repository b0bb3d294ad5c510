// The static typed getters, the integer-set matches and the location lookups.
#include <set>

#include "resolution_fixture.h"
#include "vyr_location_sys.h"

namespace {

// Builds the full text of the type error; the expected type belongs to the getter, the actual one
// to the variable.
std::string mismatch(const char* variable, const char* expected, const char* actual) {
  return std::string("Variable \"") + variable + "\" was expected to take VALUE_TYPE=\"" +
         expected + "\" but got VALUE_TYPE=\"" + actual + "\"";
}

}  // namespace

// Each getter first has to return the very option that was created for its type, then has to
// refuse a variable of another type. The target holds options for most of the refused variables,
// so the refusal does not depend on a failed search.
TEST_F(ResolutionTest, EachSingleGetterFindsItsValueTypeAndRefusesAnother) {
  RES_TARGET* t = target();
  VYR_OPTION* b = option(t, kBoolVar, nullptr, "on");
  VYR_OPTION* i = option(t, kIntVar, nullptr, "7");
  VYR_OPTION* d = option(t, kDoubleVar, nullptr, "1.5");
  VYR_OPTION* s = option(t, kStringVar, nullptr, "n");
  VYR_OPTION* e = option(t, kEnumVar, nullptr, "high");
  VYR_OPTION* f = option(t, kFileVar, nullptr, "a/b");
  VYR_OPTION* tm = option(t, kTimeVar, nullptr, "1 ns");
  VYR_OPTION* fr = option(t, kFreqVar, nullptr, "1 MHz");
  VYR_OPTION* c = option(t, MRV_VARIABLE_TYPE_CLIQUE_ROW, nullptr, "strict");
  EXPECT_EQ(b, VYR_BOOL_OPTION::get_bool_option(t, var(kBoolVar)));
  // The only call with marking switched off, which is why i is missing from the loop that expects
  // marks.
  EXPECT_EQ(i, VYR_INT_OPTION::get_int_option(t, var(kIntVar), false));
  EXPECT_FALSE(found(i));
  EXPECT_EQ(d, VYR_DOUBLE_OPTION::get_double_option(t, var(kDoubleVar)));
  EXPECT_EQ(s, VYR_STRING_OPTION::get_string_option(t, var(kStringVar)));
  EXPECT_EQ(e, VYR_ENUM_OPTION::get_enum_option(t, var(kEnumVar)));
  EXPECT_EQ(f, VYR_FILENAME_OPTION::get_filename_option(t, var(kFileVar)));
  EXPECT_EQ(tm, VYR_TIME_OPTION::get_time_option(t, var(kTimeVar)));
  // Frequencies have no getter of their own here; the time getter accepts both value types.
  EXPECT_EQ(fr, VYR_TIME_OPTION::get_time_option(t, var(kFreqVar)));
  EXPECT_EQ(c, VYR_CLIQUE_TYPE_OPTION::get_clique_type_option(t, MRV_VARIABLE_TYPE_CLIQUE_ROW));
  for (VYR_OPTION* o : {b, d, s, e, f, tm, fr, c}) EXPECT_TRUE(found(o));

  EXPECT_INTERNAL_ERROR(VYR_BOOL_OPTION::get_bool_option(t, var(kIntVar)),
                        mismatch("fanout_cap", "bool", "int"));
  EXPECT_INTERNAL_ERROR(VYR_INT_OPTION::get_int_option(t, var(kBoolVar)),
                        mismatch("keep_register", "int", "bool"));
  EXPECT_INTERNAL_ERROR(VYR_DOUBLE_OPTION::get_double_option(t, var(kIntVar)),
                        mismatch("fanout_cap", "double", "int"));
  // File names and strings are separate types although both hold text; this call and the net_alias
  // one below refuse each in place of the other.
  EXPECT_INTERNAL_ERROR(VYR_STRING_OPTION::get_string_option(t, var(kFileVar)),
                        mismatch("scratch_directory", "string", "filename"));
  EXPECT_INTERNAL_ERROR(VYR_ENUM_OPTION::get_enum_option(t, var(kStringVar)),
                        mismatch("net_alias", "enum", "string"));
  EXPECT_INTERNAL_ERROR(VYR_FILENAME_OPTION::get_filename_option(t, var(kStringVar)),
                        mismatch("net_alias", "filename", "string"));
  EXPECT_INTERNAL_ERROR(VYR_TIME_OPTION::get_time_option(t, var(kIntVar)),
                        mismatch("fanout_cap", "time", "int"));
  // The clique getter names "enum" as its expected type in the error, not a type of its own.
  EXPECT_INTERNAL_ERROR(VYR_CLIQUE_TYPE_OPTION::get_clique_type_option(t, var(kIntVar)),
                        mismatch("fanout_cap", "enum", "int"));
  EXPECT_INTERNAL_ERROR(VYR_LOCATION_OPTION::get_location_option(t, var(kIntVar)),
                        mismatch("fanout_cap", "location", "int"));
}

// The multi getters fill a list typed by option class, own option first and then the parent's.
// Marking follows the fourth argument.
TEST_F(ResolutionTest, MultiGettersFillTheirClassAndMarkAsTold) {
  auto levels = chain(2);
  RES_TARGET* t = levels[1];
  VYR_OPTION* up = option(levels[0], kIntVar, nullptr, "1");
  VYR_OPTION* own = option(t, kIntVar, nullptr, "2");
  VYR_TYPED_OPTION_LIST<VYR_INT_OPTION> ints;
  EXPECT_EQ(2u, VYR_INT_OPTION::get_multi_int_options(t, var(kIntVar), &ints, true, false));
  EXPECT_EQ(2u, ints.size());
  EXPECT_EQ(own, ints[0]);
  EXPECT_EQ(up, ints[1]);
  EXPECT_TRUE(found(own) && found(up));
  // Without the fifth argument the getter appends: the two entries from before stay and the same
  // two come again, so the size is 4 while the return value is still 2.
  EXPECT_EQ(2u, VYR_INT_OPTION::get_multi_int_options(t, var(kIntVar), &ints, true));
  EXPECT_EQ(4u, ints.size());

  VYR_OPTION* file = option(t, kFileVar, nullptr, "f");
  VYR_TYPED_OPTION_LIST<VYR_FILENAME_OPTION> files;
  EXPECT_EQ(1u, VYR_FILENAME_OPTION::get_multi_filename_options(t, var(kFileVar), &files, false));
  EXPECT_FALSE(found(file));
  VYR_OPTION* b = option(t, kBoolVar, nullptr, "on");
  VYR_TYPED_OPTION_LIST<VYR_BOOL_OPTION> bools;
  EXPECT_EQ(1u, VYR_BOOL_OPTION::get_multi_bool_options(t, var(kBoolVar), &bools, false, false));
  EXPECT_FALSE(found(b));
  // The list pointer is null here, yet the type mismatch is what gets reported.
  EXPECT_INTERNAL_ERROR(VYR_TIME_OPTION::get_multi_time_options(t, var(kBoolVar), nullptr, false),
                        mismatch("keep_register", "time", "bool"));
}

// These two getters fix the variable themselves. They climb to the parent but leave the default
// target out, unlike a collection with flags of 6.
TEST_F(ResolutionTest, CliqueListsTakeParentsButNotTheDefaultAndMarkNothing) {
  auto levels = chain(3);
  RES_TARGET* defaults = target();
  levels[2]->deflt = defaults;
  // No pointer is kept, because this option must not appear; had the default been visited, the
  // count below would be 2.
  option(defaults, MRV_VARIABLE_TYPE_CLIQUE_MEMBER, nullptr, "d");
  VYR_OPTION* up = option(levels[1], MRV_VARIABLE_TYPE_CLIQUE_MEMBER, nullptr, "u");
  VYR_OPTION* sub = option(levels[2], MRV_VARIABLE_TYPE_CLIQUE_CHILD, nullptr, "s");
  VYR_TYPED_OPTION_LIST<VYR_MEMBER_OF_OPTION> members;
  // The clique_child option on the same chain is not counted either, since each class collects its
  // own variable only.
  EXPECT_EQ(1u, VYR_MEMBER_OF_OPTION::get_multi_options(levels[2], &members, false));
  ASSERT_EQ(1u, members.size());
  EXPECT_EQ(up, members[0]);
  EXPECT_FALSE(found(up));
  VYR_TYPED_OPTION_LIST<VYR_SUBCLIQUE_OF_OPTION> subs;
  EXPECT_EQ(1u, VYR_SUBCLIQUE_OF_OPTION::get_multi_options(levels[2], &subs, false));
  EXPECT_EQ(sub, subs.at(0));
}

// Both functions turn the option values into a set of numbers and compare whole sets: a part of
// the set or a larger set does not match.
TEST_F(ResolutionTest, IntegerSetsMatchByValueThroughAtoi) {
  // One option per level: duplicate removal keeps one per target of a single-valued variable.
  auto levels = chain(2);
  RES_TARGET* a = levels[1];
  // Together with the "1" on the next level this gives a the set {1, 3}, one value from the parent
  // and one from the target.
  option(levels[0], kIntVar, nullptr, "3");
  VYR_OPTION* first = option(a, kIntVar, nullptr, "1");
  auto other = chain(2);
  RES_TARGET* b = other[1];
  option(other[0], kIntVar, nullptr, "01");
  // atoi reads leading digits and stops at the first other character, so "3x" gives 3 and the
  // parent's "01" gives 1; b therefore equals a with different text at swapped levels.
  option(b, kIntVar, nullptr, "3x");
  // Holds only {1}, a true part of a's set, so the comparison with a has to fail.
  RES_TARGET* c = target();
  option(c, kIntVar, nullptr, "1");
  struct CASE {
    std::set<uint32_t> set;
    bool match;
  } const cases[] = {{{1, 3}, true}, {{1}, false}, {{1, 3, 4}, false}, {{}, false}};
  for (const CASE& k : cases)
    EXPECT_EQ(k.match, VYR_INT_OPTION::does_set_match_multi_int_options(a, var(kIntVar), &k.set))
        << k.set.size();
  // Matching against a given set leaves the options unmarked, while comparing two targets marks
  // them. The order of these checks matters, as the mark is set from the next call on.
  EXPECT_FALSE(found(first));
  EXPECT_TRUE(VYR_INT_OPTION::do_multi_int_options_match(a, b, var(kIntVar)));
  EXPECT_TRUE(found(first));
  EXPECT_FALSE(VYR_INT_OPTION::do_multi_int_options_match(a, c, var(kIntVar)));
  std::set<uint32_t> empty;
  // The set passed here is valid, so the error can only come from the missing target; the next
  // check does it the other way round.
  EXPECT_INTERNAL_ERROR(VYR_INT_OPTION::does_set_match_multi_int_options(nullptr, var(kIntVar),
                                                                         &empty),
                        "target != NULL");
  EXPECT_INTERNAL_ERROR(VYR_INT_OPTION::does_set_match_multi_int_options(a, var(kIntVar), nullptr),
                        "first_option_set != NULL");
  EXPECT_INTERNAL_ERROR(VYR_INT_OPTION::do_multi_int_options_match(a, b, var(kBoolVar)),
                        mismatch("keep_register", "int", "bool"));
}

// The variable outranks the distance: a pin_site on the parent beats a region_site on the target
// itself. Only when the climb for pin_site finds nothing is region_site tried.
TEST_F(ResolutionTest, LocationTakesPinSiteThenRegionSiteUpTheTree) {
  auto levels = chain(2);
  RES_TARGET* t = levels[1];
  EXPECT_EQ(nullptr, VYR_LOCATION_OPTION::get_option(t));
  VYR_OPTION* region = option(t, MRV_VARIABLE_TYPE_REGION_SITE, nullptr, "LAB_X1_Y1");
  // No pin_site exists yet, so the second variable answers, and false keeps it unmarked.
  EXPECT_EQ(region, VYR_LOCATION_OPTION::get_option(t, false));
  EXPECT_FALSE(found(region));
  VYR_OPTION* pin = option(levels[0], MRV_VARIABLE_TYPE_PIN_SITE, nullptr, "Pin_A1");
  EXPECT_EQ(pin, VYR_LOCATION_OPTION::get_option(t));
  EXPECT_TRUE(found(pin));
  // Asking for one named variable skips the ranking, so region_site is still found with a pin_site
  // present.
  EXPECT_EQ(region,
            VYR_LOCATION_OPTION::get_location_option(t, MRV_VARIABLE_TYPE_REGION_SITE, false));
  VYR_TYPED_OPTION_LIST<VYR_LOCATION_OPTION> list;
  // The list form finds the parent's option too, since the target has no pin_site of its own.
  EXPECT_EQ(1u, VYR_LOCATION_OPTION::get_multi_location_options(t, MRV_VARIABLE_TYPE_PIN_SITE,
                                                                &list, false));
  EXPECT_EQ(pin, list.at(0));
}
