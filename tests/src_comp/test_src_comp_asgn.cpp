// Components of a compile instance: the ring they join, their own assignments and the
// entity-level assignments made from settings records and target texts.
#include <memory>

#include "lodeasgn/lodeasgn.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_test_support.h"
#include "vyr_tools_sys.h"

namespace {

// Exercises how a source component of a compile instance makes assignments: on itself, from
// records whose target text leads to another component, and through the calls that take both
// components directly. The fixture builds one instance, takes its collection and creates the
// component "ent", which serves as the attachment side in most tests. The application side is then
// either that component or one found or made through the collection. Posted messages are captured
// for the test's duration, so skipped paths can be compared by their exact text.
const VYR_SOURCE_COMPONENT::TYPE IP = VYR_SOURCE_COMPONENT::TYPE_IP;

class SrcCompAsgn : public ::testing::Test {
 protected:
  void SetUp() override {
    MRV_MANAGER::init_mrv_manager();
    m_posts.reset(new MSG_POST_CAPTURE());
    m_inst.reset(new VYR_CMP_ACTION_PT_INSTANCE("top", "top", "", ""));
    m_col = m_inst->get_source_components();
    // Fatal because the next line goes through the pointer. A fatal failure in SetUp also keeps
    // the test body from running with a null m_comp.
    ASSERT_NE(nullptr, m_col);
    m_comp = m_col->create("ent", IP);
  }
  // Takes things down in the reverse of SetUp: the instance goes while the message capture and the
  // record manager are still up. m_col and m_comp are not deleted here; they came from the
  // instance and must not be used once it is reset.
  void TearDown() override {
    m_inst.reset();
    m_posts.reset();
    MRV_MANAGER::uninit_mrv_manager();
  }
  // The instance's record manager, which its ring shares.
  VYR_ASGN_INFO_MGR* inst_mgr() const {
    // The cast makes the name lookup of the accessor start in the section base and not in the
    // instance class.
    return static_cast<VYR_SECTION*>(m_inst.get())->get_asgn_info_mgr();
  }
  std::vector<std::string> posted() const {
    std::vector<std::string> out;
    for (const MSG_POSTED& p : m_posts->posted())
      out.push_back(std::to_string(p.id) + " " + p.text);
    return out;
  }
  // Returns the text by value, so the result does not depend on the local string that the getter
  // fills.
  static std::string value_of(const VYR_ASSIGNMENT* a) {
    std::string s;
    return a->get_value_str(s);
  }

  std::unique_ptr<MSG_POST_CAPTURE> m_posts;
  std::unique_ptr<VYR_CMP_ACTION_PT_INSTANCE> m_inst;
  VYR_SOURCE_COMPONENT_COL* m_col = nullptr;
  VYR_SOURCE_COMPONENT* m_comp = nullptr;
};

}  // namespace

// With a single component the ring is short enough to check whole: the instance's next section is
// the component and the component's previous one is the instance. Being neighbours does not make
// the instance its parent, so get_parent() gives null.
TEST_F(SrcCompAsgn, ComponentsJoinTheInstanceRingAndShareItsManager) {
  EXPECT_EQ(m_inst.get(), m_comp->get_prev_section());
  EXPECT_EQ(m_comp, m_inst->get_next_section());
  ASSERT_NE(nullptr, inst_mgr());
  EXPECT_EQ(inst_mgr(), m_comp->get_asgn_info_mgr());
  EXPECT_EQ(inst_mgr(), m_comp->get_assignment_target()->get_asgn_info_mgr());
  EXPECT_EQ(nullptr, m_comp->get_parent());
  EXPECT_EQ(m_inst.get(), m_col->get_body()->get_ap_inst());
  // Erased with an assignment: it still goes with the instance.
  m_comp->create_assignment("opt_effort", "low", nullptr);
  m_col->erase(m_col->find_iterator("ent", VYR_SOURCE_COMPONENT_COL_BODY::CASE_SENSITIVE));
  // The erase takes the component out of the name lookup, but its id still leads to the same
  // object, so a held id or pointer stays usable.
  EXPECT_EQ(m_comp, m_col->get_source_component_from_id(m_comp->get_id()));
}

TEST_F(SrcCompAsgn, OwnAssignmentsCarryTheirOptionOnTheComponent) {
  VYR_ASSIGNMENT* a = m_comp->create_assignment("opt_effort", "low", nullptr);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(m_comp->get_assignment_target(), a->get_attachment_pt());
  EXPECT_EQ(m_comp->get_assignment_target(), a->get_application_pt());
  EXPECT_EQ(1u, m_comp->option_count());
  // From a record: the attached one of that target and type, its value updated.
  MRV_ASSIGNMENT low(var(10), "opt_effort", "low", "", "u1");
  VYR_ASSIGNMENT* b = m_comp->create_assignment(&low);
  // The first assignment was made without a target and this record names "u1", so it does not
  // match and the option count goes from 1 to 2.
  EXPECT_NE(a, b);
  EXPECT_EQ(2u, m_comp->option_count());
  MRV_ASSIGNMENT high(var(10), "opt_effort", "high", "", "u1");
  VYR_DEBUG_CAPTURE debug;
  EXPECT_EQ(b, m_comp->create_assignment(&high));
  EXPECT_EQ("high", value_of(b));
  EXPECT_EQ((std::vector<std::string>{"assignment changed: low -> high"}), debug.lines());
  // The value is already "high", so the same assignment comes back and the trace stays at one
  // line: only a real change is reported.
  EXPECT_EQ(b, m_comp->create_assignment(&high));
  EXPECT_EQ(1u, debug.lines().size());
}

TEST_F(SrcCompAsgn, RecordTargetsChooseTheApplicationComponent) {
  struct CASE {
    const char* target;
    const char* application;  // the component name; null: this component
    bool primitive;
  };
  // The entity of the last level decides. "a:u1|b:u2.q" has the levels "a:u1" and "b:u2.q", so the
  // assignment applies to b and a plays no part. "u1|u2.q" has a last level without an entity and
  // goes to the unnamed primitive, while "|" and the empty text have no level at all and fall back
  // to the component itself.
  const CASE cases[] = {
      {"|", nullptr, false},         {"", nullptr, false},
      {"u1|u2.q", "", true},  // no entity: the undefined primitive
      {"a:u1|b:u2.q", "b", false},   {"|a:u1|dff:u2", "dff", true},
      {"a:u1|Ent:u2", "ent", false},  // found ignoring case
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.target);
    MRV_ASSIGNMENT rec(var(10), "opt_effort", "low", "", c.target, "ent", "sec");
    VYR_ASSIGNMENT* a = m_comp->create_assignment_from_comps(m_col, &rec);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(m_comp->get_assignment_target(), a->get_attachment_pt());
    VYR_SOURCE_COMPONENT* app =
        c.application ? m_col->find(c.application, VYR_SOURCE_COMPONENT_COL_BODY::CASE_SENSITIVE)
                      : m_comp;
    // SetUp creates only "ent", so finding "b" here shows that the call made the component that
    // the target named.
    ASSERT_NE(nullptr, app);
    EXPECT_EQ(app->get_assignment_target(), a->get_application_pt());
    EXPECT_EQ(c.primitive, app->is_primitive());
    VYR_SECTION* section = a->get_section();
    ASSERT_NE(nullptr, section);
    EXPECT_EQ(m_comp, section->get_parent());
    EXPECT_EQ("sec", section->get_name());
    EXPECT_TRUE(section->test_flag(VYR_SECTION::FLAG_VISITED));
    // Flag 9 stays clear for the value "low"; the next test sees it set for "normal".
    EXPECT_FALSE(a->test_flag(vyr_asgn_flag(9)));
  }
  EXPECT_EQ(m_col->get_body()->m_undefined_primitive,
            m_col->find("", VYR_SOURCE_COMPONENT_COL_BODY::CASE_SENSITIVE));
  EXPECT_TRUE(posted().empty());
}

TEST_F(SrcCompAsgn, RecordAssignmentsAreFoundAgainAndMarkDefaults) {
  MRV_ASSIGNMENT low(var(10), "opt_effort", "low", "", "a:u1|b:u2");
  VYR_ASSIGNMENT* a = m_comp->create_assignment_from_comps(m_col, &low);
  MRV_ASSIGNMENT normal(var(10), "opt_effort", "normal", "", "a:u1|b:u2");
  VYR_DEBUG_CAPTURE debug;
  // Type and target equal those of the first record, so the existing assignment is found and takes
  // the new value. Its flag 9 follows the value and is set from now on.
  EXPECT_EQ(a, m_comp->create_assignment_from_comps(m_col, &normal));
  EXPECT_EQ("normal", value_of(a));
  EXPECT_EQ((std::vector<std::string>{"assignment changed: low -> normal"}), debug.lines());
  EXPECT_TRUE(a->test_flag(vyr_asgn_flag(9)));
  // Always creating makes a second one.
  VYR_ASSIGNMENT* b = m_comp->create_assignment_base(m_col, &normal, "", "a:u1|b:u2", true);
  EXPECT_NE(a, b);
  EXPECT_TRUE(b->test_flag(vyr_asgn_flag(9)));
}

// A bad path gives null and one warning for each bad name, source before target: " u1" with "a||b"
// posts two. An empty level between others, a leading dot and a leading blank are refused,
// although a bare "|" counts as an empty target.
TEST_F(SrcCompAsgn, InvalidPathsAreSkippedWithAWarning) {
  const char* type = mrv_variable_type_to_string(var(10));
  auto warning = [&](const char* node) {
    return std::string("136021 Ignored assignment ") + type +
           " which contains an invalid node name \"" + node + "\"";
  };
  struct CASE {
    const char* source;
    const char* target;
    std::vector<const char*> nodes;  // the names warned about
  };
  const CASE cases[] = {
      {"", "a||b", {"a||b"}},
      {"", ".q", {".q"}},
      {" u1", "a:u1|b:u2", {" u1"}},
      {" u1", "a||b", {" u1", "a||b"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
    // The capture lasts for the whole test, so without this each row would also see the warnings
    // of the rows before it.
    m_posts->clear();
    MRV_ASSIGNMENT rec(var(10), "opt_effort", "low", c.source, c.target, "ent", "bad");
    EXPECT_EQ(nullptr, m_comp->create_assignment_from_comps(m_col, &rec));
    std::vector<std::string> expected;
    for (const char* node : c.nodes) expected.push_back(warning(node));
    EXPECT_EQ(expected, posted());
  }
  // The subsection stays, marked seen.
  MRV_ASSIGNMENT rec(var(10), "opt_effort", "low", "", "a||b", "ent", "bad");
  VYR_SECTION* section = m_comp->find_section(vyr_get_assignment_section_type(&rec), "bad");
  ASSERT_NE(nullptr, section);
  EXPECT_TRUE(section->test_flag(VYR_SECTION::FLAG_VISITED));
  // An empty range: the refused records created the section but left no assignment in it.
  EXPECT_EQ(section->begin_assignment(), section->end_assignment());
}

TEST_F(SrcCompAsgn, EntityLevelAssignmentsWithACollection) {
  // Empty target: the component's own assignment.
  VYR_ASSIGNMENT* own = m_comp->create_assignment(m_col, "", "opt_effort", "low", nullptr);
  ASSERT_NE(nullptr, own);
  EXPECT_EQ(m_comp->get_assignment_target(), own->get_application_pt());
  EXPECT_EQ(1u, m_comp->option_count());
  // Applied to the component the last level names; no option.
  VYR_ASSIGNMENT* a = m_comp->create_assignment(m_col, "x:u1|y:u2.q", "opt_effort", "low", nullptr);
  ASSERT_NE(nullptr, a);
  // The test never creates y itself; it comes from the last level "y:u2.q" of the target.
  VYR_SOURCE_COMPONENT* y = m_col->find("y");
  ASSERT_NE(nullptr, y);
  EXPECT_EQ(y->get_assignment_target(), a->get_application_pt());
  EXPECT_EQ(m_comp->get_assignment_target(), a->get_attachment_pt());
  // Still 1 after two assignments, since only the one applied to the component itself counts as
  // its option.
  EXPECT_EQ(1u, m_comp->option_count());
  EXPECT_EQ(a, *y->begin_applied_asgn());
  // No application level: warned and skipped.
  EXPECT_EQ(nullptr, m_comp->create_assignment(m_col, "a||b", "opt_effort", "low", nullptr));
  EXPECT_EQ(
      (std::vector<std::string>{
          "136021 Ignored assignment opt_effort which contains an invalid node name \"a||b\""}),
      posted());
  // Moving the applied assignment to another component.
  VYR_SOURCE_COMPONENT* z = m_col->create("z", IP);
  z->adopt_applied_assignment(y, a);
  EXPECT_EQ(z->get_assignment_target(), a->get_application_pt());
  EXPECT_EQ(y->begin_applied_asgn(), y->end_applied_asgn());
  EXPECT_INTERNAL_ERROR(z->adopt_applied_assignment(nullptr, a), "src != 0");
}

TEST_F(SrcCompAsgn, SectionsAndLegacyAssignments) {
  std::string name = "iyd_sec";
  // The info holds a pointer to the name, not a copy, so the string has to live until
  // create_section() has run.
  VYR_CREATE_ASGN_INFO info;
  info.m_section_type = MRV_SECTION_TYPE_ENTITY_PARAMS;
  info.m_section_name = &name;
  VYR_SECTION* section = m_comp->create_section(&info);
  EXPECT_EQ(m_comp, section->get_parent());
  EXPECT_EQ(section, m_comp->find_section(MRV_SECTION_TYPE_ENTITY_PARAMS, "iyd_sec"));
  VYR_SOURCE_COMPONENT* other = m_col->create("other", IP);
  // Here the two components are passed in, so the target "u1" needs no entity to reach the other
  // component. With null for both, as in the second call, the assignment exists in its section but
  // has no attachment point.
  VYR_ASSIGNMENT* a = m_comp->create_iyd_assignment(section, "unused", m_comp, other, "", "u1",
                                                    var(10), "opt_effort", "low", nullptr, false);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(section, a->get_section());
  EXPECT_EQ(m_comp->get_assignment_target(), a->get_attachment_pt());
  EXPECT_EQ(other->get_assignment_target(), a->get_application_pt());
  VYR_ASSIGNMENT* loose = m_comp->create_iyd_assignment(section, "", nullptr, nullptr, "", "u2",
                                                        var(10), "opt_effort", "low", nullptr,
                                                        false);
  EXPECT_EQ(nullptr, loose->get_attachment_pt());
  EXPECT_INTERNAL_ERROR(m_comp->create_assignment_base(m_col, nullptr, "", "", false),
                        "mrv_asgn != NULL");
}
