// The variable tables: the numbers the library relies on, and that every assignment the
// file layer accepts is one the glue can place without an internal error.
#include <set>

#include "asgn_test_util.h"
#include "vyr_tools_sys.h"

namespace {

// Runs the variable tables through the functions that read them. One test pins single entries by
// number, one walks the whole table to see that the value types, resolutions, traits and shapes
// all turn up, and one builds an assignment from each accepted combination and asks the glue for
// its section type. Both walks take their input from sample_value, which gives one well-formed
// text per value type, so a rejection comes from the shape, entity or section and not from a badly
// formed value.
const char* sample_value(MRV_VARIABLE_TYPE_ENUM type) {
  switch (mrv_get_value_type(type)) {
    case MRV_VALUE_TYPE_BOOL: return "on";
    case MRV_VALUE_TYPE_INT: return "3";
    case MRV_VALUE_TYPE_DOUBLE: return "1.5";
    case MRV_VALUE_TYPE_ENUM_VALUE:
      // front() needs a non-empty list, so an enum variable without a single value for these
      // arguments would break the walk here.
      return mrv_enum_value_to_string(mrv_get_variable_enum_value_types(type, true, 58).front());
    case MRV_VALUE_TYPE_TIME: return "5 ns";
    case MRV_VALUE_TYPE_FREQUENCY: return "100 MHz";
    case MRV_VALUE_TYPE_LOCATION: return "PIN_A3";
    case MRV_VALUE_TYPE_FILENAME: return "src/a.v";
    // String and node variables are among those that land here; a path-shaped text serves for
    // them.
    default: return "top|u1";
  }
}

}  // namespace

TEST(MrvTables, NumbersTheLibraryReliesOn) {
  // The type stays a plain int so that the table pins the number itself; var() turns it into the
  // enum.
  struct ROW {
    int type;
    MRV_VALUE_TYPE_ENUM value_type;
  };
  const ROW rows[] = {
      {99, MRV_VALUE_TYPE_BOOL},        {100, MRV_VALUE_TYPE_BOOL},
      {156, MRV_VALUE_TYPE_LOCATION},   {169, MRV_VALUE_TYPE_LOCATION},
      {157, MRV_VALUE_TYPE_ENUM_VALUE}, {161, MRV_VALUE_TYPE_ENUM_VALUE},
      {162, MRV_VALUE_TYPE_STRING},     {163, MRV_VALUE_TYPE_STRING},
      {164, MRV_VALUE_TYPE_NODE},       {197, MRV_VALUE_TYPE_TIME},
      {201, MRV_VALUE_TYPE_INT},        {202, MRV_VALUE_TYPE_STRING},
      {203, MRV_VALUE_TYPE_BOOL},       {204, MRV_VALUE_TYPE_INT},
      {205, MRV_VALUE_TYPE_INT},        {206, MRV_VALUE_TYPE_TIME},
      {303, MRV_VALUE_TYPE_STRING},     {311, MRV_VALUE_TYPE_STRING},
      {329, MRV_VALUE_TYPE_INT},        {335, MRV_VALUE_TYPE_BOOL},
      {336, MRV_VALUE_TYPE_BOOL},       {553, MRV_VALUE_TYPE_STRING},
      {1316, MRV_VALUE_TYPE_STRING},    {1317, MRV_VALUE_TYPE_STRING},
  };
  for (const ROW& r : rows) {
    MRV_VARIABLE_TYPE_ENUM t = var(r.type);
    EXPECT_EQ(r.value_type, mrv_get_value_type(t)) << r.type;
    // Going from number to user name and back must end at the same number. Two variables sharing
    // one user name would fail here, as the lookup can return only one of them.
    EXPECT_EQ(t, mrv_user_name_to_variable_type_enum(mrv_get_variable_user_name(t))) << r.type;
  }
  // Both ends count: 410 to 427 are 18 variables, and each must accept a freeform target.
  for (int t = 410; t <= 427; ++t) {
    MRV_VARIABLE_TYPE_ENUM v = var(t);
    EXPECT_TRUE(
        mrv_test_file_category_target_type(v, MRV_FILE_CATEGORY_TARGET_TYPE_FREEFORM, false, false))
        << t;
  }
  EXPECT_TRUE(mrv_is_variable_allowed_in_section_type(MRV_VARIABLE_TYPE_SYNTH_SEED,
                                                      MRV_SECTION_TYPE_OPTION_DEFAULTS));
  EXPECT_TRUE(mrv_is_variable_allowed_in_section_type(MRV_VARIABLE_TYPE_PATH_ENTITY_DISPLAY,
                                                      MRV_SECTION_TYPE_FLOW_SWITCHES));
  EXPECT_TRUE(mrv_is_variable_allowed_in_section_type(MRV_VARIABLE_TYPE_CLOCK_PERIOD,
                                                      MRV_SECTION_TYPE_CLOCK));
  EXPECT_TRUE(
      mrv_is_variable_allowed_in_section_type(MRV_VARIABLE_TYPE_CHIP_PART, MRV_SECTION_TYPE_CHIP));
  EXPECT_TRUE(mrv_is_variable_allowed_in_section_type(MRV_VARIABLE_TYPE_TGROUP_MEMBER,
                                                      MRV_SECTION_TYPE_TIMEGROUP));
  EXPECT_TRUE(mrv_is_variable_allowed_in_section_type(MRV_VARIABLE_TYPE_CLIQUE_MEMBER,
                                                      MRV_SECTION_TYPE_CLIQUE));
  EXPECT_TRUE(mrv_test_variable_trait_of(MRV_VARIABLE_TYPE_CHIP_PART, 13));
  for (int s : {6, 10, 11, 12, 13, 15, 16, 17, 21, 24, 25, 34, 35, 37, 39})
    EXPECT_STRNE("", mrv_get_section_name(sec(s))) << s;
  // The missing name must be an empty string and not null, since EXPECT_STREQ tells the two apart.
  EXPECT_STREQ("", mrv_get_section_name(MRV_SECTION_TYPE_NONE));
  EXPECT_STREQ("library", mrv_convert_argument_to_string(MRV_ARGUMENT_TYPE_LIBRARY));
  EXPECT_STREQ("", mrv_get_variable_user_name(MRV_VARIABLE_TYPE_NONE));
  EXPECT_EQ(MRV_VARIABLE_TYPE_NONE, mrv_user_name_to_variable_type_enum("no_such_variable"));
  EXPECT_EQ(MRV_VARIABLE_TYPE_TOP_DESIGN_UNIT, mrv_user_name_to_variable_type("TOP_Design_Unit"));
}

TEST(MrvTables, CoverEveryValueTypeResolutionTraitAndShape) {
  // These sets gather what the whole walk meets; only their sizes are checked after the loop.
  std::set<int> value_types, resolutions, kinds;
  bool entity_only = false, multiple = false;
  std::set<char> shapes;
  for (auto it = mrv_begin_const_iter_for_mrv_variable_type_enum();
       it != mrv_end_const_iter_for_mrv_variable_type_enum(); ++it) {
    // The fatal checks come first because the queries below use the id and the section list; an
    // empty list would also add no shape.
    ASSERT_GT(*it, 0);
    ASSERT_LT(*it, MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE);
    ASSERT_FALSE(mrv_get_variable_section_types(*it).empty()) << *it;
    value_types.insert(mrv_get_value_type(*it));
    resolutions.insert(mrv_get_resolution(*it));
    for (int k = 1; k <= 4; ++k)
      if (mrv_test_category_trait_of(*it, k, false, false, false, false)) kinds.insert(k);
    // Kind 5 is asked with the third flag on, unlike kinds 1 to 4, so it needs its own call.
    if (mrv_test_category_trait_of(*it, 5, false, false, true, false)) kinds.insert(5);
    for (MRV_SECTION_TYPE_ENUM s : mrv_get_variable_section_types(*it)) {
      // The target test wins: a variable that takes a target in this section counts as 't' without
      // the source and destination test being made.
      shapes.insert(mrv_variable_takes_target(s, *it)     ? 't'
                    : mrv_variable_takes_src_dest(s, *it) ? 'p'
                                                          : 'n');
      multiple |= mrv_variable_takes_multiple_values(s, *it);
    }
    std::string reason;
    // Value only, with source, target, entity and section all empty: BAD_ENTITY then marks a
    // variable that cannot go without an entity. One such variable is enough.
    entity_only |= MRV_REVISION_MANAGER::check_assignment(*it, false, "", sample_value(*it), "", "",
                                                          "", "", &reason) ==
                   MRV_REVISION_MANAGER::BAD_ENTITY;
  }
  EXPECT_EQ(10u, value_types.size());  // 1 to 10
  EXPECT_EQ(4u, resolutions.size());
  // All five kinds tried above must belong to at least one variable each.
  EXPECT_EQ(5u, kinds.size());
  EXPECT_EQ(3u, shapes.size());
  EXPECT_TRUE(multiple);
  EXPECT_TRUE(entity_only);
}

// Every shape a variable accepts (with and without entity and section id) must be placeable
// by the glue: otherwise a well-formed settings file would stop the process.
TEST(MrvTables, EveryAcceptedAssignmentHasOneSectionType) {
  // Makes an internal error arrive as the exception caught below, so that one bad combination is
  // reported and the walk goes on.
  VYR_THROWING_HANDLER_SCOPE scope;
  int accepted = 0;
  for (auto it = mrv_begin_const_iter_for_mrv_variable_type_enum();
       it != mrv_end_const_iter_for_mrv_variable_type_enum(); ++it) {
    const char* name = mrv_get_variable_user_name(*it);
    // Shape 0 has no target, 1 a target only, 2 a source and a target. With two entities, two
    // sections and two values that makes 3 * 2 * 2 * 2 = 24 tries per variable.
    for (int shape = 0; shape < 3; ++shape)
      for (const char* entity : {"", "alu"})
        for (const char* section : {"", "clk_a"})
          for (const char* value :
               {sample_value(*it),
                mrv_get_variable_default_value(*it, MRV_SECTION_TYPE_NONE, 58)}) {
            const char* source = shape == 2 ? "a|b" : "";
            const char* target = shape >= 1 ? "c|d" : "";
            // A refused combination never reaches the glue, so it is skipped; no reason text is
            // asked for.
            if (MRV_REVISION_MANAGER::check_assignment(*it, false, "", value, source, target,
                                                       entity, section,
                                                       nullptr) != MRV_REVISION_MANAGER::OK)
              continue;
            ++accepted;
            MRV_ASSIGNMENT a(*it, nullptr, value, source, target, entity, section);
            try {
              MRV_SECTION_TYPE_ENUM s = vyr_get_assignment_section_type(&a);
              // The chosen section must list the variable, unless the assignment's target is
              // freeform, in which case any section passes.
              EXPECT_TRUE(mrv_is_variable_allowed_in_section_type(*it, s) ||
                          a.test_target_type_of(MRV_FILE_CATEGORY_TARGET_TYPE_FREEFORM))
                  << name << " went to section " << s;
            } catch (const MSG_INTERNAL_ERROR_THROWN& e) {
              ADD_FAILURE() << name << " shape " << shape << " entity '" << entity << "' section '"
                            << section << "': " << e.condition();
            }
          }
  }
  // Without this floor the test would pass even if check_assignment refused everything and the
  // glue was never called.
  EXPECT_GT(accepted, 100);
}
