// Compile, simulation and software-build action points on real names: the root mark and
// the variable-311 assignment, the chip list, option lookup, instances and dumps.
#include <memory>
#include <sstream>

#include "ap_fixture.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"

namespace {

// Returns the matches in section order as a list, so that a test can check that there is exactly
// one as well as which one it is.
std::vector<VYR_ASSIGNMENT*> top_design_asgns(VYR_SECTION* section) {
  std::vector<VYR_ASSIGNMENT*> found;
  for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it)
    if ((*it)->get_mrv_type() == MRV_VARIABLE_TYPE_TOP_DESIGN_UNIT) found.push_back(*it);
  return found;
}

}  // namespace

TEST_F(ApTest, CompileActionPointRootsItsChipAndPathAndMovesWithSetRootedAt) {
  // Held by pointer so that the test can destroy the action point while the names still exist, and
  // then look at their root marks.
  auto cap = std::make_unique<VYR_CMP_ACTION_POINT>("cap", m_u1);
  EXPECT_EQ(MRV_SECTION_TYPE_COMPILE_INSTANCE, cap->get_section_type());
  EXPECT_EQ(m_u1, cap->get_rooted_at());
  EXPECT_TRUE(is_root(m_u1));
  ASSERT_EQ(1u, cap->chip_count());
  VYR_CHIP* chip = *cap->begin_chip();
  EXPECT_EQ("cap", chip->get_name());
  EXPECT_EQ(VYR_CHIP_USER_CREATED, chip->get_type());
  EXPECT_EQ(cap.get(), chip->get_parent());
  EXPECT_EQ(nullptr, chip->get_action_pt());
  EXPECT_EQ("AUTO", chip->get_device()->get_name());
  EXPECT_NE(nullptr, cap->get_type_db());
  EXPECT_EQ(3u, cap->get_compile_type());
  EXPECT_EQ(1u, cap->get_output_netlist_type());

  std::vector<VYR_ASSIGNMENT*> asgns = top_design_asgns(cap.get());
  ASSERT_EQ(1u, asgns.size());
  VYR_ASSIGNMENT* path = asgns[0];
  EXPECT_EQ(m_u1->get_hpath_to_root(), value_of(path));
  EXPECT_EQ(cap.get(), path->get_section());
  EXPECT_EQ(1u, assignment_count(cap.get()));

  // Another letter case and another type give the existing chip.
  EXPECT_EQ(chip, cap->create_chip("CAP", VYR_CHIP_TYPE_DEFAULT));
  EXPECT_EQ(1u, cap->chip_count());

  // The move takes the mark from the old root and gives it to the new one. The assignment is kept
  // and only its value is rewritten, which is why the pointer in path stays good for the checks
  // below.
  cap->set_rooted_at(m_u2);
  EXPECT_FALSE(is_root(m_u1));
  EXPECT_TRUE(is_root(m_u2));
  EXPECT_EQ(m_u2, cap->get_rooted_at());
  asgns = top_design_asgns(cap.get());
  ASSERT_EQ(1u, asgns.size());
  EXPECT_EQ(path, asgns[0]);
  EXPECT_EQ(m_u2->get_hpath_to_root(), value_of(path));
  // Shows that the two names have different paths; if they were equal, the check before this one
  // would also pass with a value that was never updated.
  EXPECT_NE(value_of(path), m_u1->get_hpath_to_root());

  // Setting the same root again has to change nothing. Code that marked the new root first and
  // then cleared the old one would lose the mark here, because both are u2.
  cap->set_rooted_at(m_u2);
  EXPECT_TRUE(is_root(m_u2));
  EXPECT_EQ(top_design_asgns(cap.get()), std::vector<VYR_ASSIGNMENT*>{path});
  EXPECT_EQ(m_u2->get_hpath_to_root(), value_of(path));

  // Destruction clears the mark of the current root, and u1, which lost its mark in the move, does
  // not get it back.
  cap.reset();
  EXPECT_FALSE(is_root(m_u2));
  EXPECT_FALSE(is_root(m_u1));
}

// Paths are relative to the action point's root, with a bar between levels: from top, "u1|u2"
// leads to u2. An unknown level gives null, and so does an action point that has no root to start
// from.
TEST_F(ApTest, InstanceNamesBelowTheRoot) {
  VYR_CMP_ACTION_POINT cap("cap", m_top);
  EXPECT_EQ(m_u1, cap.get_instance_name("u1"));
  EXPECT_EQ(m_u2, cap.get_instance_name("u1|u2"));
  EXPECT_EQ(nullptr, cap.get_instance_name("u1|nowhere"));
  VYR_CMP_ACTION_POINT unrooted;
  EXPECT_EQ(nullptr, unrooted.get_rooted_at());
  EXPECT_EQ(nullptr, unrooted.get_instance_name("u1"));
  VYR_FRM_ACTION_POINT frm("frm");
  EXPECT_EQ(nullptr, frm.get_rooted_at());
  EXPECT_EQ(nullptr, frm.get_instance_name("u1"));
}

TEST_F(ApTest, ChipListCreateFindDestroy) {
  VYR_CMP_ACTION_POINT cap("cap", m_u1);
  // The constructor has already put the chip "cap" in the list, so these two make three.
  VYR_CHIP* second = cap.create_chip("Second", VYR_CHIP_TYPE_DEFAULT);
  VYR_CHIP* third = cap.create_chip("third", VYR_CHIP_TYPE(7));
  EXPECT_EQ(3u, cap.chip_count());
  EXPECT_EQ(second, cap.find_chip("SECOND"));
  EXPECT_EQ(VYR_CHIP_TYPE(7), third->get_type());
  EXPECT_EQ(nullptr, cap.find_chip("fourth"));
  // The chip joins the action point's ring and shares its record manager.
  EXPECT_EQ(cap.get_asgn_info_mgr(), second->get_asgn_info_mgr());

  // The iterator form gives the following chip.
  auto next = cap.destroy_chip(++cap.begin_chip());
  // The list was cap, Second, third. The incremented begin iterator stood on Second, so the
  // returned one stands on third.
  EXPECT_EQ(third, *next);
  EXPECT_EQ(nullptr, cap.find_chip("second"));
  cap.destroy_chip(third);
  EXPECT_EQ(1u, cap.chip_count());
  // A chip that the list does not hold is deleted all the same (LeakSanitizer sees it).
  cap.destroy_chip(new VYR_CHIP("loose", VYR_CHIP_TYPE_DEFAULT, &cap));
  EXPECT_EQ(1u, cap.chip_count());
}

TEST_F(ApTest, BrokenPreconditionsAreInternalErrors) {
  EXPECT_INTERNAL_ERROR(VYR_CMP_ACTION_POINT("cap", nullptr), "action_point_root != 0");
  // This name was never given an ID. It is not null, so it gets past the first precondition and
  // reaches the second, both in the constructor and in set_rooted_at.
  VYR_NORM_INSTANCE_NAME without_id;
  EXPECT_INTERNAL_ERROR(VYR_CMP_ACTION_POINT("cap", &without_id), "Name ID was not set");
  VYR_CMP_ACTION_POINT cap("cap", m_u1);
  EXPECT_INTERNAL_ERROR(cap.set_rooted_at(nullptr), "action_point_root != 0");
  EXPECT_INTERNAL_ERROR(cap.set_rooted_at(&without_id), "Name ID was not set");
  EXPECT_INTERNAL_ERROR(cap.destroy_chip(cap.end_chip()), "chip != m_chips.end()");
  EXPECT_INTERNAL_ERROR(cap.find_instance("user", "var"),
                        "Attempt to retrieve the cap instance from ObjectStore while in VLT mode.");
  // A simulation action point takes its root from the compile action point it is linked to.
  // Creating an instance therefore fails both without a link and with a link to a compile action
  // point that has no root itself.
  VYR_SIM_ACTION_POINT unlinked("sim", nullptr);
  EXPECT_INTERNAL_ERROR(unlinked.create_instance("user", "", nullptr), "root");
  VYR_CMP_ACTION_POINT unrooted;
  VYR_SIM_ACTION_POINT on_unrooted("sim", &unrooted);
  EXPECT_INTERNAL_ERROR(on_unrooted.create_instance("user", "", nullptr), "root");
}

TEST_F(ApTest, SimulationAndSoftwareBuildInstances) {
  VYR_CMP_ACTION_POINT cap("cap", m_u1);
  VYR_SIM_ACTION_POINT sim("simap", nullptr);
  EXPECT_EQ(MRV_SECTION_TYPE_SIMULATION_INSTANCE, sim.get_section_type());
  EXPECT_EQ(nullptr, sim.get_rooted_at());
  sim.set_my_cap(&cap);
  // The root follows the link made just above. Names are then looked up below u1, so "u2" alone is
  // enough here, while a search from top needs "u1|u2".
  EXPECT_EQ(m_u1, sim.get_rooted_at());
  EXPECT_EQ(m_u2, sim.get_instance_name("u2"));

  // The caller owns the new instance. It takes its name from the action point, and its user and
  // variation from the arguments.
  std::unique_ptr<VYR_SIM_ACTION_PT_INSTANCE> made(sim.create_instance("usr", "var", nullptr));
  ASSERT_NE(nullptr, made);
  EXPECT_EQ("simap", made->get_name());
  EXPECT_EQ("usr", made->get_user_name());
  EXPECT_EQ("var", made->get_variation_name());

  VYR_FRM_ACTION_POINT frm("frm");
  EXPECT_EQ(MRV_SECTION_TYPE_COMPILE_INSTANCE, frm.get_section_type());
  // Unlike the simulation kind, a software build creates its instance without any root.
  std::unique_ptr<VYR_FRM_ACTION_PT_INSTANCE> built(frm.create_instance("u", "v", nullptr));
  ASSERT_NE(nullptr, built);
  EXPECT_EQ("frm", built->get_name());
  EXPECT_EQ("v", built->get_variation_name());
}

// Own options first, then the first section of the first subsection collection of the
// action point's kind; the software build asks its own only.
TEST_F(ApTest, FindOptionAsksOwnOptionsThenTheFirstSubsectionOfItsKind) {
  // Two different variables, so that an option on the action point itself cannot answer the lookup
  // meant for the subsection.
  const MRV_VARIABLE_TYPE_ENUM own = var(10), nested = var(12);
  VYR_CMP_ACTION_POINT cap("cap", m_u1);
  VYR_SIM_ACTION_POINT sim("sim", &cap);
  // sim and frm use cap's record manager. cap is declared before them and locals are destroyed in
  // reverse order, so it outlives both.
  sim.container().set_asgn_info_mgr(cap.get_asgn_info_mgr());
  VYR_FRM_ACTION_POINT frm("frm");
  frm.container().set_asgn_info_mgr(cap.get_asgn_info_mgr());

  struct ROW {
    VYR_ACTION_POINT* ap;
    MRV_SECTION_TYPE_ENUM sub_type;
    bool finds_nested;
  };
  // The rows for cap and frm have the same section type but different results, so what decides is
  // the kind of action point and not the type of the subsection.
  for (const ROW& row : {ROW{&cap, MRV_SECTION_TYPE_COMPILE_INSTANCE, true},
                         ROW{&sim, MRV_SECTION_TYPE_SIMULATION_INSTANCE, true},
                         ROW{&frm, MRV_SECTION_TYPE_COMPILE_INSTANCE, false}}) {
    SCOPED_TRACE(row.ap->get_name());
    VYR_OPTION_LIST none;
    EXPECT_FALSE(row.ap->find_option(nested, &none));
    // A collection of another kind is not asked.
    row.ap->create_subsection(MRV_SECTION_TYPE_OPTION_DEFAULTS, "other")
        ->create_assignment(nested, "2", nullptr);
    EXPECT_FALSE(row.ap->find_option(nested, &none));
    VYR_SECTION* first = row.ap->create_subsection(row.sub_type, "first");
    first->create_assignment(nested, "1", nullptr);
    VYR_OPTION_LIST found;
    // The result and the list are checked together: a lookup that returned false but still filled
    // the list would fail on the size.
    EXPECT_EQ(row.finds_nested, row.ap->find_option(nested, &found));
    EXPECT_EQ(row.finds_nested ? 1u : 0u, found.size());
    row.ap->create_assignment(own, "high", nullptr);
    VYR_OPTION_LIST mine;
    EXPECT_TRUE(row.ap->find_option(own, &mine));
    EXPECT_EQ(1u, mine.size());
  }
}

// The order is checked by comparing positions in the text. The first end mark closes the chip
// "cap", and the pattern for ap joins an end mark to the action point's heading, so it matches
// where the last chip ends.
TEST_F(ApTest, DumpsListChipsThenTheActionPoint) {
  VYR_CMP_ACTION_POINT cap("cap", m_u1);
  cap.create_chip("second", VYR_CHIP_TYPE_DEFAULT)->set_device("EP2");
  std::ostringstream out;
  cap.debug_dump(out);
  std::string text = out.str();
  // Nothing separates the device name from the digit after it, so "AUTO" is printed as "AUTO1" and
  // "EP2" as "EP21".
  EXPECT_EQ(0u, text.find("cmp Action Point: cap\nchip:\ndevice: AUTO1\noption target: \n"));
  size_t second = text.find("chip:\ndevice: EP21\n");
  size_t ends = text.find("== end chip ==\n");
  size_t ap = text.find("== end chip ==\nAction Point: cap\n");
  // npos is the largest size_t, so without this check a missing second chip would still pass the
  // comparison with ends.
  ASSERT_NE(std::string::npos, second);
  EXPECT_LT(ends, second);
  EXPECT_LT(second, ap);
  // This also covers a missing heading: ap would then be npos, and a search starting there finds
  // nothing.
  EXPECT_NE(std::string::npos, text.find("SECTION", ap));

  VYR_FRM_ACTION_POINT frm("frm");
  std::ostringstream plain;
  frm.debug_dump(plain);
  // A software-build action point without chips starts with its heading at once.
  EXPECT_EQ(0u, plain.str().find("Action Point: frm\nSECTION "));
}
