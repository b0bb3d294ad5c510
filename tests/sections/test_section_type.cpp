// The section type of an imported assignment.
#include "sections_fixture.h"
#include "vyr_msgs_sys.h"

using SectionType = SectionTest;

TEST_F(SectionType, VariableTypeZeroNeedsNoTables) {
  EXPECT_EQ(MRV_SECTION_TYPE_PARAM_DEFAULTS,
            vyr_get_mrv_section_type(MRV_VARIABLE_TYPE_NONE, nullptr, "", "a", "b", "v", true));
  EXPECT_EQ(MRV_SECTION_TYPE_PARAM_DEFAULTS,
            vyr_get_mrv_section_type(MRV_VARIABLE_TYPE_NONE, "", nullptr, nullptr, nullptr, nullptr,
                                     false));
  EXPECT_EQ(MRV_SECTION_TYPE_ENTITY_PARAMS,
            vyr_get_mrv_section_type(MRV_VARIABLE_TYPE_NONE, "ent", nullptr, nullptr, nullptr,
                                     nullptr, false));
}

TEST_F(SectionType, SpecialSectionsWinByPreferenceOrDefaultValue) {
  struct CASE {
    int type;
    const char* section_id;
    const char* target;
    const char* value;
    bool prefer;
    int expected;
  } cases[] = {
      // report_detail may stand in 12 (special) and 25: the default value picks 12.
      {80, nullptr, nullptr, "brief", false, 12},
      {80, nullptr, nullptr, "BRIEF", false, 12},  // compared without case
      {80, nullptr, nullptr, "full", false, 25},
      {80, nullptr, nullptr, "full", true, 12},
      // With a section identifier the value is not compared.
      {80, "sid", nullptr, "brief", false, 25},
      // Listed the other way round: the first non-special entry is remembered.
      {81, nullptr, nullptr, "full", false, 25},
      {81, nullptr, nullptr, "brief", false, 12},
      // A target picks the section that takes one.
      {10, nullptr, "top|u", "low", false, 37},
      {10, nullptr, nullptr, "low", false, 12},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + (c.value ? c.value : "") +
                 (c.prefer ? " prefer" : ""));
    EXPECT_EQ(sec(c.expected), vyr_get_mrv_section_type(var(c.type), nullptr, c.section_id, nullptr,
                                                        c.target, c.value, c.prefer));
  }
}
