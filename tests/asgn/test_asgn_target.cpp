// Assignment targets: owned assignments, the two containers and the teardown switch.
#include "asgn_fixture.h"

TEST_F(AsgnTest, OwnedAssignmentsStandOnceInEachContainer) {
  VYR_ASSIGNMENT_TARGET carrier(mgr()), applied(mgr());
  VYR_ASSIGNMENT* a =
      carrier.create_assignment(nullptr, &applied, "s", "t", var(10), nullptr, "low", nullptr);
  // The short form uses the target itself as both points. The carrier therefore has two attached
  // assignments but one applied, since the first is applied elsewhere.
  VYR_ASSIGNMENT* same = carrier.create_assignment("fanout_cap", "3", nullptr);
  EXPECT_EQ(&carrier, same->get_application_pt());
  EXPECT_EQ(2u, carrier.attached_container().size());
  EXPECT_EQ(1u, carrier.applied_container().size());
  EXPECT_EQ(1u, applied.applied_container().size());
  EXPECT_EQ(a, *applied.begin_applied_asgn());
  EXPECT_EQ(2u, carrier.owned().size());
  EXPECT_EQ(same, carrier.find_assignment("fanout_cap"));
  // Single-point form: empty source, never low priority.
  VYR_ASSIGNMENT* single = carrier.create_single_pt_assignment(nullptr, &carrier, "u",
                                                               MRV_VARIABLE_TYPE_HDL_PARAM,
                                                               "keep_register", "on", false);
  std::string s;
  EXPECT_EQ("", single->get_source_str(s));
  EXPECT_FALSE(single->test_flag(flag(10)));
  EXPECT_EQ(303, single->get_mrv_type());
  // Destroying removes it from both containers and the owned list.
  EXPECT_TRUE(carrier.destroy_assignment(a));
  EXPECT_TRUE(applied.applied_container().empty());
  EXPECT_EQ(2u, carrier.owned().size());
  // This one is owned by the other target. The carrier must refuse it and leave it alive, which
  // reading its value confirms.
  VYR_ASSIGNMENT* foreign = applied.create_assignment("fanout_cap", "4", nullptr);
  EXPECT_FALSE(carrier.destroy_assignment(foreign));
  EXPECT_EQ("4", value_of(foreign));
  // Despite its name this call destroys nothing here; it raises an error while owned assignments
  // remain. copy_to also fails at this point and succeeds once the carrier is empty.
  EXPECT_INTERNAL_ERROR(carrier.destroy_all_assignments(), "m_asgn_owned.size() == 0");
  EXPECT_INTERNAL_ERROR(carrier.copy_to(nullptr, &applied), "Obsolete function called.");
  // The cast picks the overload that takes a source component, which a bare nullptr would not
  // name.
  EXPECT_INTERNAL_ERROR(carrier.create_assignment(static_cast<VYR_SOURCE_COMPONENT_COL*>(nullptr),
                                                  "a", "b", "c", nullptr),
                        "Unexpected call to create asgn.");
  carrier.destroy_owned_asgn();
  EXPECT_TRUE(carrier.attached_container().empty());
  EXPECT_TRUE(carrier.copy_to(nullptr, &applied));
}

TEST_F(AsgnTest, DestroyedTargetLeavesForeignAssignmentsDetached) {
  auto* t = new VYR_ASSIGNMENT_TARGET(mgr());
  VYR_ASSIGNMENT_TARGET other(mgr());
  std::unique_ptr<VYR_ASSIGNMENT> foreign(
      new VYR_ASSIGNMENT(t, &other, "", "x", var(10), nullptr, "low", nullptr, nullptr, mgr()));
  t->create_assignment(&other, "y", "fanout_cap", "1", nullptr);
  EXPECT_EQ(2u, other.applied_container().size());
  // The target destroys the assignment it owns, so the other target drops from two applied to one.
  // The foreign one belongs to the test and merely loses its attachment point.
  delete t;
  EXPECT_EQ(nullptr, foreign->get_attachment_pt());
  EXPECT_EQ(&other, foreign->get_application_pt());
  EXPECT_EQ(1u, other.applied_container().size());
}

TEST_F(AsgnTest, SkipSwitchDetachesWholeContainersAndIsScoped) {
  VYR_ASSIGNMENT_TARGET t(mgr());
  std::vector<std::unique_ptr<VYR_ASSIGNMENT>> asgns;
  for (const char* target : {"a", "b", "c"})
    asgns.emplace_back(
        new VYR_ASSIGNMENT(&t, &t, "", target, var(10), nullptr, "low", nullptr, nullptr, mgr()));
  {
    VYR_THROWING_HANDLER_SCOPE handler;
    try {
      VYR_SKIP_ASGN_REMOVAL_SCOPE skip;
      EXPECT_TRUE(VYR_ASSIGNMENT_TARGET::get_skip_individual_asgn_removal());
      // Destroying one assignment under the switch empties both containers at once and clears the
      // points of the others, instead of removing a single entry.
      asgns[1].reset();
      EXPECT_TRUE(t.attached_container().empty());
      EXPECT_TRUE(t.applied_container().empty());
      EXPECT_EQ(nullptr, asgns[0]->get_attachment_pt());
      EXPECT_EQ(nullptr, asgns[2]->get_application_pt());
      // The error leaves the block by exception, so the check below proves that the scope resets
      // the switch during unwinding too.
      VYR_INTERNAL_ERROR("teardown failed");
    } catch (const MSG_INTERNAL_ERROR_THROWN&) {
    }
  }
  EXPECT_FALSE(VYR_ASSIGNMENT_TARGET::get_skip_individual_asgn_removal());
}

TEST_F(AsgnTest, AdoptMovesAppliedAssignments) {
  VYR_ASSIGNMENT_TARGET from(mgr()), to(mgr());
  VYR_ASSIGNMENT* a = from.create_assignment("fanout_cap", "1", nullptr);
  VYR_ASSIGNMENT* b = from.create_assignment("opt_effort", "low", nullptr);
  // Only the application side moves. The source keeps both assignments attached and owned, which
  // is why destroying its owned ones also empties the new target's container.
  to.adopt_applied_assignment(&from, VYR_ASGN_LIST{a, b});
  EXPECT_TRUE(from.applied_container().empty());
  EXPECT_EQ(2u, to.applied_container().size());
  EXPECT_EQ(&to, a->get_application_pt());
  EXPECT_EQ(2u, from.attached_container().size());
  EXPECT_INTERNAL_ERROR(to.adopt_applied_assignment(nullptr, a), "src != 0");
  from.destroy_owned_asgn();
  EXPECT_TRUE(to.applied_container().empty());
}
