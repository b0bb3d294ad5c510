// Entity-level assignments on names: matching a relative target against the names above,
// the option each match makes (on the name or on its schema), and the collection over the
// ancestors' components with the move from an unknown component.
#include <string>

#include "paths_fixture.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

using ENTITY_ASGN = PATH_TEST;

// fanout_cap resolves relatively, opt_effort absolutely.
const char* const kRelative = "fanout_cap";
const char* const kAbsolute = "opt_effort";

// An assignment attached to the component and applied to the application component.
VYR_ASSIGNMENT* attach(VYR_SOURCE_COMPONENT* at, VYR_SOURCE_COMPONENT* applied, const char* target,
                       const char* variable, const char* value = "3") {
  return at->create_assignment(applied->get_assignment_target(), target, variable, value, nullptr);
}

TEST_F(ENTITY_ASGN, TargetsMatchTheNamesAboveUpToTheAttachedComponent) {
  VYR_SOURCE_COMPONENT* ent = m_u1->get_source_component();
  VYR_SOURCE_COMPONENT* top = m_ap->get_source_component();
  struct ROW {
    VYR_SOURCE_COMPONENT* at;
    const char* target;
    const VYR_INSTANCE_NAME* name;
    bool match;
    int levels;
    const char* entity;
    const char* instance;
  } rows[] = {
      {ent, "|", m_u1, true, 0, "", ""},
      {ent, "", m_u1, true, 0, "", ""},
      {ent, "c", m_c, true, 1, "", "c"},
      {ent, "and2:c", m_c, true, 1, "and2", "c"},
      {ent, "x:c", m_c, false, 1, "x", "c"},
      {ent, "C", m_c, false, 1, "", "C"},
      {top, "u1|c", m_c, true, 2, "", "u1"},
      {top, "ent:u1|c", m_c, true, 2, "ent", "u1"},
      {top, "c", m_c, false, 1, "", "c"},
      {ent, "u1|c", m_c, false, 2, "", "u1"},
      // The name above the topmost level must exist.
      {ent, "top|u1|c", m_c, false, 3, "", ""},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.target);
    VYR_ASSIGNMENT* asgn = attach(row.at, row.at, row.target, kRelative);
    ASSERT_NE(nullptr, asgn);
    std::string entity = "stale", instance = "stale";
    int levels = -1;
    bool bad = false;
    EXPECT_EQ(row.match, row.name->matches_relative_asgn(asgn, &entity, &instance, &levels, &bad));
    EXPECT_EQ(row.levels, levels);
    EXPECT_FALSE(bad);
    if (row.levels > 0 && (row.match || row.levels == 1)) {
      EXPECT_EQ(row.entity, entity);
      EXPECT_EQ(row.instance, instance);
    }
  }
  VYR_ASSIGNMENT* bad_asgn = attach(ent, ent, "u1||c", kRelative);
  VYR_DEBUG_CAPTURE debug;
  bool bad = false;
  int levels = -1;
  EXPECT_FALSE(m_c->matches_relative_asgn(bad_asgn, nullptr, nullptr, &levels, &bad));
  EXPECT_TRUE(bad);
  EXPECT_EQ(-1, levels);
  ASSERT_EQ(1u, debug.lines().size());
  EXPECT_EQ("Warning: Unexpected Bad HPATH in assignment.", debug.lines()[0]);
}

TEST_F(ENTITY_ASGN, IdentifiersCompareExactlyWithTheComponentsName) {
  EXPECT_TRUE(m_u1->is_equal_identifier("", "u1"));
  EXPECT_TRUE(m_u1->is_equal_identifier(nullptr, "u1"));
  EXPECT_TRUE(m_u1->is_equal_identifier("ent", "u1"));
  EXPECT_FALSE(m_u1->is_equal_identifier("Ent", "u1"));
  EXPECT_FALSE(m_u1->is_equal_identifier("", "U1"));
  EXPECT_FALSE(m_u1->is_equal_identifier("", "ent:u1"));
  EXPECT_TRUE(m_p->is_equal_identifier("", "p"));
  EXPECT_FALSE(m_p->is_equal_identifier("ent", "p")) << "a port has no component";
}

// "|" on the name's own component gives the name its option; one level on the parent's
// component gives it to the schema, or to the name for an absolute variable. A second
// offer makes none.
TEST_F(ENTITY_ASGN, OneOptionPerAssignmentOnTheNameOrItsSchema) {
  VYR_SOURCE_COMPONENT* ent = m_u1->get_source_component();
  VYR_SOURCE_COMPONENT* prim = m_c->get_source_component();
  struct ROW {
    VYR_SOURCE_COMPONENT* at;
    const char* target;
    const char* variable;
    VYR_INSTANCE_NAME* name;
    const VYR_OPTION_TARGET* holder;
  } rows[] = {
      {ent, "|", kRelative, m_u1, m_u1},
      {ent, "|", kAbsolute, m_u1, m_u1},
      {prim, "|", kRelative, m_c, m_c},
      {ent, "c", kRelative, m_c, m_c->get_schema()},
      {ent, "c", kAbsolute, m_c, m_c},
      {m_ap->get_source_component(), "u1|c", kRelative, m_c, m_c},
  };
  std::string entity, instance;
  for (const ROW& row : rows) {
    SCOPED_TRACE(testing::Message() << row.target << " " << row.variable);
    VYR_ASSIGNMENT* asgn = attach(row.at, row.at, row.target, row.variable);
    VYR_OPTION* option = row.name->generate_option(asgn, &entity, &instance);
    ASSERT_NE(nullptr, option);
    EXPECT_EQ(row.holder, option->get_target());
    EXPECT_EQ(asgn, option->get_assignment());
    EXPECT_EQ(nullptr, row.name->generate_option(asgn, &entity, &instance));
    EXPECT_EQ(1u, asgn->generated_option_count());
  }
  // The location and top-unit variables never make one.
  for (const char* variable : {"pin_site", "top_design_unit"}) {
    VYR_ASSIGNMENT* asgn = attach(ent, ent, "|", variable, "x");
    EXPECT_EQ(nullptr, m_u1->generate_option(asgn, &entity, &instance)) << variable;
  }
  EXPECT_EQ(nullptr, m_c->generate_option(attach(ent, ent, "x", kRelative), &entity, &instance));
  VYR_ASSIGNMENT* bad = attach(ent, ent, "a||c", kRelative);
  VYR_DEBUG_CAPTURE debug;
  EXPECT_EQ(nullptr, m_c->generate_option(bad, &entity, &instance));
  EXPECT_EQ(2u, debug.lines().size()) << "the match and the generation both report it";
  // Also one of more levels than the name has above it, and on the topmost name.
  VYR_ASSIGNMENT* deep = attach(ent, ent, "a|b|c|d|e|f||c", kRelative);
  for (VYR_INSTANCE_NAME* name : {m_c, m_ap}) {
    debug.clear();
    EXPECT_EQ(nullptr, name->generate_option(deep, &entity, &instance));
    EXPECT_EQ(2u, debug.lines().size());
  }
  EXPECT_INTERNAL_ERROR(m_c->generate_option(nullptr, &entity, &instance), "asgn != 0");
}

// The components of the name and its ancestors are offered first; then the unknown
// component's assignments, of which those that made an option move to the name's own.
TEST_F(ENTITY_ASGN, GenerateOptionsWalksTheAncestorsAndAdoptsFromTheUnknown) {
  VYR_SOURCE_COMPONENT* ent = m_u1->get_source_component();
  VYR_SOURCE_COMPONENT* prim = m_c->get_source_component();
  VYR_SOURCE_COMPONENT* unknown = component("unknown");
  VYR_ASSIGNMENT* own = attach(prim, prim, "|", kRelative);
  VYR_ASSIGNMENT* above = attach(ent, ent, "c", kAbsolute);
  VYR_ASSIGNMENT* flagged = attach(ent, ent, "c", kRelative);
  flagged->set_flag(static_cast<VYR_ASSIGNMENT::FLAG_ENUM>(6));
  VYR_ASSIGNMENT* moved = attach(ent, unknown, "c", "keep_register", "on");
  VYR_ASSIGNMENT* stays = attach(ent, unknown, "zz", kRelative);
  VYR_OPTION_LIST options(3, nullptr);
  EXPECT_EQ(1, m_c->generate_options(unknown, &options, true));
  ASSERT_EQ(3u, options.size());
  EXPECT_EQ(own, options[0]->get_assignment());
  EXPECT_EQ(above, options[1]->get_assignment());
  EXPECT_EQ(moved, options[2]->get_assignment());
  EXPECT_EQ(0u, flagged->generated_option_count()) << "flag 6 skipped";
  EXPECT_EQ(prim->get_assignment_target(), moved->get_application_pt());
  EXPECT_EQ(unknown->get_assignment_target(), stays->get_application_pt());
  uint32_t on_prim = 0, on_unknown = 0;
  for (auto it = prim->begin_applied_asgn(); it != prim->end_applied_asgn(); ++it)
    on_prim += *it == moved;
  for (auto it = unknown->begin_applied_asgn(); it != unknown->end_applied_asgn(); ++it)
    on_unknown += *it == moved;
  EXPECT_EQ(1u, on_prim);
  EXPECT_EQ(0u, on_unknown);
  // Again: every assignment already has its option; flag 6 is no longer skipped.
  EXPECT_EQ(1, m_c->generate_options(unknown, &options, false));
  ASSERT_EQ(1u, options.size());
  EXPECT_EQ(flagged, options[0]->get_assignment());
  EXPECT_EQ(0, m_c->generate_options(prim, &options, false));
  EXPECT_TRUE(options.empty());
  EXPECT_INTERNAL_ERROR(m_c->generate_options(nullptr, &options, false), "unknown != 0");
}

}  // namespace
