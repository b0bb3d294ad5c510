// The three concrete instances: their fields after each constructor, creation under the name
// manager, the compile status word, option lookup, the wildcard flag and the dumps.
#include <memory>
#include <sstream>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_test_support.h"

namespace {

typedef VYR_CMP_ACTION_PT_INSTANCE CAP;

class CapInstTest : public ::testing::Test {
 protected:
  // Closes the name manager when an assertion ended a test before its own uninit; in tests that
  // opened none there is nothing to do.
  void TearDown() override {
    if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
  }
  // The smart-action file of an instance goes to this directory's "db".
  VYR_TEMP_CWD m_cwd;
};

// Taking a VYR_SECTION pointer lets callers pass an instance directly, without the cast to the
// base class.
VYR_ASGN_INFO_MGR* records_of(VYR_SECTION* section) { return section->get_asgn_info_mgr(); }

// A wildcard assignment in the section, attached to a point of the section's records.
void add_wildcard(VYR_SECTION* section, VYR_ASSIGNMENT_TARGET* point) {
  // The point serves as both ends of the assignment, and "top|u*" supplies the wildcard.
  section->create_assignment(point, point, "", "top|u*", var(10), nullptr, "low", nullptr);
}

}  // namespace

TEST_F(CapInstTest, CompileInstanceFieldsAfterEachConstructor) {
  CAP made("cap", "user", "var", "top");
  CAP read;
  struct ROW {
    const char* what;
    CAP* inst;
    bool status0, daj, ie;
  };
  // The two constructors differ in these three fields: the one with arguments sets them, the
  // default one leaves them off.
  const ROW rows[] = {{"main", &made, true, true, true}, {"default", &read, false, false, false}};
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.status0, row.inst->test_compile_status(CMP_STATUS_NEW));
    EXPECT_EQ(row.daj, row.inst->get_enable_daj());
    EXPECT_EQ(row.ie, row.inst->m_ie);
    // The remaining fields start out the same after either constructor.
    EXPECT_FALSE(row.inst->m_extract_sgates_only);
    EXPECT_FALSE(row.inst->m_has_wildcard_asgns);
    EXPECT_FALSE(row.inst->dbb_complete_successfully());
    // No chip exists yet, so get_chip gives null and the chip range is empty.
    EXPECT_EQ(nullptr, row.inst->get_chip());
    EXPECT_TRUE(row.inst->begin_chip() == row.inst->end_chip());
    EXPECT_EQ(nullptr, row.inst->clone_opt_target(nullptr));
  }
  EXPECT_EQ(MRV_SECTION_TYPE_ENUM(25), made.get_section_type());
  // No file in the working directory: both keep SOURCE.
  EXPECT_EQ(CAP::SOURCE, made.get_smart_action());
  EXPECT_EQ(CAP::SOURCE, read.get_smart_action());
}

TEST_F(CapInstTest, SimulationAndSoftwareBuildFields) {
  VYR_SIM_ACTION_PT_INSTANCE sim("sap", "user", "var", "top");
  EXPECT_EQ(MRV_SECTION_TYPE_ENUM(34), sim.get_section_type());
  EXPECT_EQ(nullptr, sim.get_sim_db_entries());
  // The address only serves as a recognisable value that is not null. The test compares the
  // pointer and does not read through it.
  NUJ_DB_ENTRIES* entries = reinterpret_cast<NUJ_DB_ENTRIES*>(&sim);
  sim.set_sim_db_entries(entries);
  EXPECT_EQ(entries, sim.get_sim_db_entries());

  VYR_FRM_ACTION_PT_INSTANCE made("fap", "user", "var", "");
  VYR_FRM_ACTION_PT_INSTANCE read;
  EXPECT_EQ(MRV_SECTION_TYPE_ENUM(25), made.get_section_type());
  struct ROW {
    const char* what;
    VYR_FRM_ACTION_PT_INSTANCE* inst;
    const char* command_lines;
  };
  // The constructor with arguments fills the four command lines with "Invalid", while the default
  // one leaves them empty. A comparison with an empty command line therefore differs after the
  // first and matches after the second.
  for (const ROW& row : {ROW{"main", &made, "Invalid"}, ROW{"default", &read, ""}}) {
    SCOPED_TRACE(row.what);
    const VYR_FRM_ACTION_PT_INSTANCE& f = *row.inst;
    EXPECT_EQ(row.command_lines, f.m_prev_c_command_line_options);
    EXPECT_EQ(row.command_lines, f.m_prev_cpp_command_line_options);
    EXPECT_EQ(row.command_lines, f.m_prev_asm_command_line_options);
    EXPECT_EQ(row.command_lines, f.m_prev_link_command_line_options);
    // These five start empty after both constructors, unlike the command lines above.
    for (const std::string* s : {&f.m_prev_processor, &f.m_prev_toolset, &f.m_prev_byte_order,
                                 &f.m_prev_output_type, &f.m_prev_output_file_name}) {
      EXPECT_EQ("", *s);
    }
    EXPECT_FALSE(f.m_disable_programming_file_generation);
    EXPECT_FALSE(f.m_prev_use_c_preprocessor);
  }
}

TEST_F(CapInstTest, CompileStatusBitsTakeTheValueModulo32) {
  CAP cap("cap", "user", "var", "top");
  // 35 modulo 32 is 3, so this sets bit 3, the one that CMP_STATUS_DBB_COMPLETE tests.
  cap.set_compile_status(CMP_STATUS_ENUM(35));
  EXPECT_TRUE(cap.test_compile_status(CMP_STATUS_DBB_COMPLETE));
  EXPECT_TRUE(cap.dbb_complete_successfully());
  // Setting one bit keeps the others: the new status from the constructor is still there.
  EXPECT_TRUE(cap.test_compile_status(CMP_STATUS_NEW));
  cap.clear_compile_status(CMP_STATUS_DBB_COMPLETE);
  // Cleared by its own name, the bit is also gone when asked for as 35, because both values lead
  // to bit 3.
  EXPECT_FALSE(cap.test_compile_status(CMP_STATUS_ENUM(35)));
  EXPECT_FALSE(cap.dbb_complete_successfully());
  // 31 is the highest bit of the word; the reset has to clear it together with the new status.
  cap.set_compile_status(CMP_STATUS_ENUM(31));
  cap.reset_compile_status();
  EXPECT_FALSE(cap.test_compile_status(CMP_STATUS_ENUM(31)));
  EXPECT_FALSE(cap.test_compile_status(CMP_STATUS_NEW));
  cap.set_enable_daj(false);
  EXPECT_FALSE(cap.get_enable_daj());
}

TEST_F(CapInstTest, CreateBuildsTheTreeWithoutLeavingAManager) {
  std::unique_ptr<CAP> cap(CAP::create("cap", "top|leaf", "user", "var"));
  // Creation must not leave a name manager open, or the caller's own init would meet one already
  // there.
  EXPECT_FALSE(VYR_NAME_MGR::is_initialized());
  EXPECT_EQ("cap", cap->get_name());
  EXPECT_EQ("user", cap->get_user_name());
  EXPECT_EQ("var", cap->get_variation_name());
  EXPECT_NE(nullptr, cap->get_type_db());
  ASSERT_NE(nullptr, cap->get_rooted_at());
  ASSERT_NE(nullptr, cap->get_action_pt_tree());
  // The name the instance is rooted at hangs directly below its action point tree.
  EXPECT_EQ(cap->get_action_pt_tree(), cap->get_rooted_at()->get_m_parent());

  // The other two only construct.
  std::unique_ptr<VYR_SIM_ACTION_PT_INSTANCE> sim(
      VYR_SIM_ACTION_PT_INSTANCE::create("sap", "top", "user", "var"));
  std::unique_ptr<VYR_FRM_ACTION_PT_INSTANCE> frm(
      VYR_FRM_ACTION_PT_INSTANCE::create("fap", "top", "user", "var"));
  // The casts give both pointers the common base type, which the braced list needs to have a
  // single element type.
  for (VYR_ACTION_PT_INSTANCE* inst : {static_cast<VYR_ACTION_PT_INSTANCE*>(sim.get()),
                                       static_cast<VYR_ACTION_PT_INSTANCE*>(frm.get())}) {
    SCOPED_TRACE(inst->get_name());
    EXPECT_EQ(nullptr, inst->get_type_db());
    // One entry is in the name vector even though no tree was built and there is no root name.
    EXPECT_EQ(1u, inst->get_name_vector()->size());
    EXPECT_EQ(nullptr, inst->get_rooted_at());
    EXPECT_EQ("user", inst->get_user_name());
  }
}

TEST_F(CapInstTest, CreateLeavesAnOpenManagerAsItWas) {
  std::unique_ptr<CAP> first(CAP::create("first", "top", "user", "var"));
  VYR_NAME_MGR::init(first.get());
  // The count is taken before the second creation, so a name that went to the wrong instance would
  // show below.
  const size_t first_names = first->get_name_vector()->size();
  // A deeper path makes this creation add several names while the manager is open on the first
  // instance.
  std::unique_ptr<CAP> second(CAP::create("second", "a|b|c", "user", "var"));
  ASSERT_TRUE(VYR_NAME_MGR::is_initialized());
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  // The manager must be back on the first instance with everything as before: the same number of
  // names, the next id equal to that number, and id 1 still giving entry 1 of the first instance's
  // vector. A wrong next id would break the match between ids and positions.
  EXPECT_EQ(first.get(), mgr->get_cap_inst());
  EXPECT_EQ(first_names, first->get_name_vector()->size());
  EXPECT_EQ(first_names, mgr->get_next_iname_id());
  EXPECT_EQ((*first->get_name_vector())[1], VYR_NAME_MGR::get_iname(1));
  ASSERT_NE(nullptr, second->get_rooted_at());
  // The names of the second instance went into its own vector.
  EXPECT_GT(second->get_name_vector()->size(), 4u);
  // The open still closes as the outer caller expects.
  mgr->close_cap_inst(first.get());
  // The uninit comes last, after the instance has been closed through the manager pointer.
  VYR_NAME_MGR::uninit();
}

TEST_F(CapInstTest, BrokenCallsAreInternalErrors) {
  // Each call leaves one of the two required strings empty; the expected text is the condition
  // that failed.
  EXPECT_INTERNAL_ERROR(CAP::create("", "top", "u", "v"),
                        "!cap_name.empty() && !hpath_to_root.empty()");
  EXPECT_INTERNAL_ERROR(CAP::create("cap", "", "u", "v"),
                        "!cap_name.empty() && !hpath_to_root.empty()");
  EXPECT_INTERNAL_ERROR(VYR_SIM_ACTION_PT_INSTANCE::create("sap", "", "u", "v"),
                        "!sap_name.empty() && !hpath_to_root.empty()");
  EXPECT_INTERNAL_ERROR(VYR_FRM_ACTION_PT_INSTANCE::create("", "top", "u", "v"),
                        "!fap_name.empty() && !hpath_to_root.empty()");
  // This lookup is refused even though its arguments are complete.
  EXPECT_INTERNAL_ERROR(CAP::find("cap", "u", "v"),
                        "Attempt to call an ObjectStore function under VLT mode.");
}

// Own options first; then the first section of the first subsection collection of the
// instance's kind (compile 25, simulation 34); a software build asks its own only.
TEST_F(CapInstTest, FindOptionLooksIntoTheFirstSubsectionOfItsKind) {
  CAP cap("cap", "user", "var", "top");
  VYR_SIM_ACTION_PT_INSTANCE sim("sap", "user", "var", "top");
  VYR_FRM_ACTION_PT_INSTANCE frm("fap", "user", "var", "");
  struct ROW {
    VYR_ACTION_PT_INSTANCE* inst;
    int sub_type;
    bool found_below;
  };
  // The software build gets a subsection of type 25 as well, so its false result shows that it
  // does not look below and not that nothing was there.
  const ROW rows[] = {{&cap, 25, true}, {&sim, 34, true}, {&frm, 25, false}};
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.inst->get_name());
    VYR_SECTION* inst = row.inst;
    // A collection of another kind first, and a second section that is never asked.
    inst->create_subsection(sec(row.sub_type == 25 ? 34 : 25), "other")
        ->create_assignment(var(80), "other", nullptr);
    // For the compile instance the collection created above has type 34 and this one type 25; for
    // the simulation it is the other way round. Taking simply the first collection would return
    // "other" where "below" is expected.
    VYR_SECTION* first = inst->create_subsection(sec(row.sub_type), "first");
    VYR_ASSIGNMENT* below = first->create_assignment(var(80), "below", nullptr);
    inst->create_subsection(sec(row.sub_type), "second")
        ->create_assignment(var(10), "low", nullptr);
    VYR_OPTION_LIST found;
    EXPECT_EQ(row.found_below, inst->find_option(var(80), &found));
    if (row.found_below) {
      ASSERT_EQ(1u, found.size());
      EXPECT_EQ(below, found.front()->get_assignment());
    }
    found.clear();
    // Variable 10 is set only in the second section of the right type, so a search that went past
    // the first one would find it.
    EXPECT_FALSE(inst->find_option(var(10), &found));
    VYR_ASSIGNMENT* own = inst->create_assignment(var(80), "own", nullptr);
    // The list is emptied before each lookup, so every check sees the results of its own call
    // only.
    found.clear();
    EXPECT_TRUE(inst->find_option(var(80), &found));
    ASSERT_FALSE(found.empty());
    // "below" still exists at this point, but the instance's own assignment has to come first.
    EXPECT_EQ(own, found.front()->get_assignment());
  }
}

TEST_F(CapInstTest, WildcardFlagComesFromTheInstanceOrAComponentThatIsNotPrimitive) {
  CAP cap("cap", "user", "var", "top");
  // The point is declared after the instance and is destroyed before it, while the records it was
  // built on still exist.
  VYR_ASSIGNMENT_TARGET point(records_of(&cap));
  VYR_SOURCE_COMPONENT_COL* comps = cap.get_source_components();
  VYR_SOURCE_COMPONENT* prim = comps->create("prim", VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE);
  VYR_SOURCE_COMPONENT* ip = comps->create("ip", VYR_SOURCE_COMPONENT::TYPE_IP);
  cap.set_has_wildcard_asgns_helper();
  EXPECT_FALSE(cap.m_has_wildcard_asgns);
  // The primitive component now has a wildcard, but it does not count, so the flag stays false.
  add_wildcard(prim, &point);
  cap.set_has_wildcard_asgns_helper();
  EXPECT_FALSE(cap.m_has_wildcard_asgns);
  // The same assignment in a component that is not primitive turns the flag on.
  add_wildcard(ip, &point);
  cap.set_has_wildcard_asgns_helper();
  EXPECT_TRUE(cap.m_has_wildcard_asgns);

  // A second instance, with no wildcard in any component, shows that its own assignment is enough.
  CAP own("own", "user", "var", "top");
  VYR_ASSIGNMENT_TARGET own_point(records_of(&own));
  add_wildcard(&own, &own_point);
  own.set_has_wildcard_asgns_helper();
  EXPECT_TRUE(own.m_has_wildcard_asgns);
}

TEST_F(CapInstTest, DumpsOfSimulationAndSoftwareBuild) {
  VYR_SIM_ACTION_PT_INSTANCE sim("sap", "user", "var", "top");
  VYR_FRM_ACTION_PT_INSTANCE frm("fap", "user", "var", "");
  std::ostringstream s, f;
  sim.debug_dump(s);
  frm.debug_dump(f);
  // Position 0 ties the comparison to the start of the dump: the heading of the concrete class
  // comes first and the base class's follows directly. The rest of the text is left open.
  EXPECT_EQ(0u, s.str().find("Sim Action Pt Instance: sap\nAction Pt Instance: sap\n"));
  EXPECT_EQ(0u, f.str().find("Frm Action Pt Instance: fap\nAction Pt Instance: fap\n"));
}
