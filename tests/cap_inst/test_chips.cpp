// The chips of a compile instance: one per name ignoring case, creation order, destruction
// through an iterator and with the instance, the wildcard flag and the instance's dump.
#include <memory>
#include <sstream>
#include <vector>

#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_test_support.h"

namespace {

typedef VYR_CMP_ACTION_PT_INSTANCE CAP;

std::vector<std::string> chip_names(CAP* cap) {
  std::vector<std::string> names;
  for (auto it = cap->begin_chip(); it != cap->end_chip(); ++it) names.push_back((*it)->get_name());
  return names;
}

}  // namespace

TEST(CapChips, OneChipPerNameIgnoringCaseInCreationOrder) {
  CAP cap("cap", "user", "var", "top");
  // Type 1 is used here and another type in the repeated call below, to show that the repeated
  // call leaves the type alone.
  VYR_CHIP* a = cap.create_chip("Alpha", VYR_CHIP_TYPE(1));
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, cap.get_chip());
  EXPECT_EQ(VYR_CHIP_TYPE(1), a->get_type());
  // A chip has the device AUTO until another one is set.
  EXPECT_EQ("AUTO", a->get_device()->get_name());
  // The instance is the chip's link partner: the chip writes into the instance's records.
  EXPECT_EQ(static_cast<VYR_SECTION&>(cap).get_asgn_info_mgr(), a->get_asgn_info_mgr());
  EXPECT_EQ(nullptr, a->get_action_pt());

  // "ALPHA" differs only in case, so the existing chip is returned, and it keeps both its type and
  // its first spelling.
  EXPECT_EQ(a, cap.create_chip("ALPHA", VYR_CHIP_USER_CREATED));
  EXPECT_EQ(VYR_CHIP_TYPE(1), a->get_type());
  VYR_CHIP* b = cap.create_chip("beta", VYR_CHIP_USER_CREATED);
  EXPECT_NE(a, b);
  EXPECT_EQ((std::vector<std::string>{"Alpha", "beta"}), chip_names(&cap));
  EXPECT_EQ(b, cap.find_chip("BETA"));
  EXPECT_EQ(a, cap.find_chip("alpha"));
  EXPECT_EQ(nullptr, cap.find_chip("gamma"));
  // get_chip gives the chip created first, also after others were added.
  EXPECT_EQ(a, cap.get_chip());
}

TEST(CapChips, DestroyChipGivesTheFollowingIterator) {
  CAP cap("cap", "user", "var", "top");
  cap.create_chip("a", VYR_CHIP_USER_CREATED);
  VYR_CHIP* b = cap.create_chip("b", VYR_CHIP_USER_CREATED);
  // Chips with options of their own go with the instance (LeakSanitizer).
  b->create_assignment(var(80), "full", nullptr);
  cap.create_chip("c", VYR_CHIP_USER_CREATED)->create_assignment(var(80), "brief", nullptr);
  // Of a, b and c the first is destroyed. The returned iterator stands on b, and get_chip moves on
  // to b as well.
  auto next = cap.destroy_chip(cap.begin_chip());
  ASSERT_TRUE(next != cap.end_chip());
  EXPECT_EQ(b, *next);
  EXPECT_EQ((std::vector<std::string>{"b", "c"}), chip_names(&cap));
  EXPECT_EQ(b, cap.get_chip());
  // The second of the remaining b and c is the last one, so the following position is the end.
  next = cap.destroy_chip(++cap.begin_chip());
  EXPECT_TRUE(next == cap.end_chip());
  // The end iterator names no chip. The call is refused before the list changes, so b is still
  // there afterwards.
  EXPECT_INTERNAL_ERROR(cap.destroy_chip(cap.end_chip()), "chip != m_chips.end()");
  EXPECT_EQ((std::vector<std::string>{"b"}), chip_names(&cap));
}

TEST(CapChips, ACreatedInstanceGoesWithItsChips) {
  CAP* cap = CAP::create("cap", "top|leaf", "user", "var");
  for (const char* name : {"a", "b"}) {
    // Each chip gets an assignment of its own and one on its device, and the instance gets one
    // below, so the delete has to clear all three levels.
    VYR_CHIP* chip = cap->create_chip(name, VYR_CHIP_USER_CREATED);
    chip->create_assignment(var(80), "full", nullptr);
    chip->get_device()->create_assignment(var(80), "brief", nullptr);
  }
  cap->create_assignment(var(80), "own", nullptr);
  delete cap;
  // The switch is shared by the whole process. Left on after the delete, it would affect the
  // removal of assignments in other instances.
  EXPECT_FALSE(VYR_ASSIGNMENT_TARGET::get_skip_individual_asgn_removal());
}

TEST(CapChips, AChipsWildcardAssignmentSetsTheInstanceFlag) {
  CAP cap("cap", "user", "var", "top");
  VYR_CHIP* chip = cap.create_chip("c", VYR_CHIP_USER_CREATED);
  VYR_ASSIGNMENT_TARGET point(static_cast<VYR_SECTION&>(cap).get_asgn_info_mgr());
  // The pattern "top|pin*" is what makes this a wildcard assignment; the same point is passed for
  // both ends.
  chip->create_assignment(&point, &point, "", "top|pin*", var(10), nullptr, "low", nullptr);
  cap.set_has_wildcard_asgns_helper();
  EXPECT_TRUE(cap.m_has_wildcard_asgns);
  chip->destroy_all_assignments();
  // The flag is worked out anew by this call, so it returns to false once the chip has no
  // assignments left.
  cap.set_has_wildcard_asgns_helper();
  EXPECT_FALSE(cap.m_has_wildcard_asgns);
}

TEST(CapChips, DumpNumbersEachChipBeforeItsOwnDump) {
  CAP cap("cap", "user", "var", "top");
  VYR_CHIP* a = cap.create_chip("a", VYR_CHIP_USER_CREATED);
  VYR_CHIP* b = cap.create_chip("b", VYR_CHIP_USER_CREATED);
  b->set_device("DEV2");
  std::ostringstream chip_a, chip_b, base, all;
  a->debug_dump(chip_a);
  b->debug_dump(chip_b);
  // The qualified call runs the base class's dump alone. The full dump must be the heading, each
  // chip's dump after its index counted from 0, and then this base part.
  cap.VYR_ACTION_PT_INSTANCE::debug_dump(base);
  cap.debug_dump(all);
  EXPECT_EQ("Cmp Action Pt Instance: cap\nbegin chip[0]" + chip_a.str() + "begin chip[1]" +
                chip_b.str() + base.str(),
            all.str());
}

// A chip's location option hangs on a name of the instance; the chips go before the names.
TEST(CapChips, LocationOptionsOfChipsGoWithTheInstance) {
  CAP* cap = CAP::create("cap", "top|leaf", "user", "var");
  // The location option below is attached to a name, so the name manager is opened on the instance
  // first.
  VYR_NAME_MGR::init(cap);
  VYR_INSTANCE_NAME* leaf = cap->get_rooted_at();
  VYR_CHIP* chip = cap->create_chip("cap", VYR_CHIP_USER_CREATED);
  VYR_ASSIGNMENT* asgn = chip->create_assignment(leaf, "pin_site", "PIN_A1", nullptr);
  ASSERT_NE(nullptr, asgn);
  // The chip created the assignment, but the option is found on the leaf name. Destroying the chip
  // has to detach it there, which needs the name to exist still.
  EXPECT_NE(nullptr, leaf->find_single_option(var(156)));
  // The name manager is closed while its instance still exists.
  VYR_NAME_MGR::uninit();
  delete cap;
  EXPECT_FALSE(VYR_ASSIGNMENT_TARGET::get_skip_individual_asgn_removal());
}
