// Chips and devices on real names: location requests and settings-file records, the
// device's own assignments, the sweep back to "AUTO" with its trace, and cloning.
#include <unistd.h>

#include <memory>
#include <sstream>

#include "asgn_test_util.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_tools_sys.h"

#include "ap_fixture.h"

namespace {

const std::string kPin = "PIN_A1";
const std::string kPin2 = "PIN_B2";

VYR_CREATE_LOC_ASGN_INFO pin_request(VYR_INSTANCE_NAME* dest, const std::string* value) {
  VYR_CREATE_LOC_ASGN_INFO info;
  info.m_mrv_variable_type = MRV_VARIABLE_TYPE_PIN_SITE;
  info.m_value = value;
  info.m_target_iname = dest;
  return info;
}

}  // namespace

// Below a compile action point the target is the path below its root and the attachment
// point is the root's component; a repeated request updates the one assignment.
TEST_F(ApTest, LocationRequestsOfAnActionPointChip) {
  VYR_CMP_ACTION_POINT cap("cap", m_u1);
  VYR_CHIP chip("c", VYR_CHIP_TYPE_DEFAULT, &cap, &cap);
  VYR_CREATE_LOC_ASGN_INFO info = pin_request(m_u2, &kPin);
  VYR_ASSIGNMENT* a = chip.create_assignment(&info);
  EXPECT_EQ(m_u2->get_hierarchy_path(m_u1, false), target_of(a));
  EXPECT_EQ(point_of(m_u1), a->get_attachment_pt());
  EXPECT_EQ(point_of(m_u2), a->get_application_pt());
  EXPECT_EQ(&chip, a->get_section());
  EXPECT_EQ(std::vector<VYR_CHIP*>{&chip}, chips_of(a));

  info.m_value = &kPin2;
  EXPECT_EQ(a, chip.create_assignment(&info));
  EXPECT_EQ(kPin2, value_of(a));
  EXPECT_EQ(1u, assignment_count(&chip));

  // The request's flag makes a new one; a given target text is used as it is.
  info.m_flag = true;
  EXPECT_NE(a, chip.create_assignment(&info));
  EXPECT_EQ(2u, assignment_count(&chip));
  std::string given = "u2_given";
  VYR_CREATE_LOC_ASGN_INFO with_target = pin_request(m_u2, &kPin);
  with_target.m_target = &given;
  EXPECT_EQ("u2_given", target_of(chip.create_assignment(&with_target)));

  // The user-name form makes the same request.
  VYR_ASSIGNMENT* by_name = chip.create_assignment(m_u1, "pin_site", "PIN_C3", nullptr);
  EXPECT_EQ(MRV_VARIABLE_TYPE_PIN_SITE, by_name->get_mrv_type());
  EXPECT_EQ("PIN_C3", value_of(by_name));
  EXPECT_EQ(std::vector<VYR_CHIP*>{&chip}, chips_of(by_name));

  EXPECT_TRUE(chip.destroy_assignment(by_name));
  VYR_CREATE_LOC_ASGN_INFO del;
  del.m_asgn_to_delete = a;
  EXPECT_TRUE(chip.destroy_assignment(&del));
  EXPECT_EQ(2u, assignment_count(&chip));
}

// Without an action point the target is the short path and the tree root gives the
// attachment point.
TEST_F(ApTest, LocationRequestsOfAChipWithoutActionPoint) {
  VYR_CHIP chip("c", VYR_CHIP_TYPE_DEFAULT, m_inst);
  VYR_CREATE_LOC_ASGN_INFO info = pin_request(m_u2, &kPin);
  VYR_ASSIGNMENT* a = chip.create_assignment(&info);
  EXPECT_EQ(m_u2->get_short_hpath(), target_of(a));
  EXPECT_EQ(point_of(m_u2->get_root_iname()), a->get_attachment_pt());
  EXPECT_EQ(point_of(m_u2), a->get_application_pt());
  EXPECT_EQ(std::vector<VYR_CHIP*>{&chip}, chips_of(a));
}

TEST_F(ApTest, ChipRequestErrors) {
  VYR_CHIP chip("c", VYR_CHIP_TYPE_DEFAULT, m_inst);
  EXPECT_INTERNAL_ERROR(chip.create_assignment(
                            static_cast<const VYR_CREATE_LOC_ASGN_INFO*>(nullptr)),
                        "asgn_info != 0");
  VYR_CREATE_LOC_ASGN_INFO no_value = pin_request(m_u1, nullptr);
  EXPECT_INTERNAL_ERROR(chip.create_assignment(&no_value), "asgn_info->m_value != 0");
  // A request without a name to place it on.
  VYR_CREATE_LOC_ASGN_INFO no_name = pin_request(nullptr, &kPin);
  EXPECT_INTERNAL_ERROR(chip.create_assignment(&no_name), "asgn_info->m_target_iname != 0");
  EXPECT_INTERNAL_ERROR(chip.destroy_assignment(static_cast<VYR_ASSIGNMENT*>(nullptr)),
                        "asgn != 0");
  EXPECT_INTERNAL_ERROR(chip.destroy_assignment(
                            static_cast<const VYR_CREATE_LOC_ASGN_INFO*>(nullptr)),
                        "asgn_info != 0");
  VYR_CREATE_LOC_ASGN_INFO nothing;
  EXPECT_INTERNAL_ERROR(chip.destroy_assignment(&nothing), "asgn_info->m_asgn_to_delete != 0");
  // An action point without root gives no root for the attachment point.
  VYR_CMP_ACTION_POINT unrooted;
  unrooted.container().set_asgn_info_mgr(chip.get_asgn_info_mgr());
  VYR_CHIP on_unrooted("d", VYR_CHIP_TYPE_DEFAULT, &unrooted, m_inst);
  VYR_CREATE_LOC_ASGN_INFO info = pin_request(m_u1, &kPin);
  EXPECT_INTERNAL_ERROR(on_unrooted.create_assignment(&info), "root_iname != 0");
  EXPECT_EQ(0u, assignment_count(&on_unrooted));
}

// Records read twice: one assignment with the value as written, or two with the duplicate
// check off; location options get the chip, options of other variables do not.
TEST_F(ApTest, SettingsFileRecordsAndTheDuplicateCheck) {
  VYR_CMP_ACTION_POINT cap("cap", m_u1);
  VYR_CHIP chip("c", VYR_CHIP_TYPE_DEFAULT, &cap, &cap);
  MRV_ASSIGNMENT first(MRV_VARIABLE_TYPE_PIN_SITE, "location", "PIN_A1", "", "u2");
  MRV_ASSIGNMENT again(MRV_VARIABLE_TYPE_PIN_SITE, "location", "PIN_B2", "", "u2");
  VYR_ASSIGNMENT* a = chip.create_assignment(nullptr, m_u2, &first);
  EXPECT_EQ(point_of(m_u1), a->get_attachment_pt());
  EXPECT_EQ(point_of(m_u2), a->get_application_pt());
  EXPECT_EQ(&chip, a->get_section());
  EXPECT_EQ(std::vector<VYR_CHIP*>{&chip}, chips_of(a));
  EXPECT_EQ(a, chip.create_assignment(nullptr, m_u2, &again));
  EXPECT_EQ("PIN_B2", value_of(a));
  EXPECT_EQ(1u, assignment_count(&chip));

  EXPECT_FALSE(VYR_CHIP::get_skip_duplicate_check());
  VYR_CHIP::set_skip_duplicate_check(true);
  EXPECT_TRUE(VYR_CHIP::get_skip_duplicate_check());
  EXPECT_NE(a, chip.create_assignment(nullptr, m_u2, &again));
  EXPECT_EQ(2u, assignment_count(&chip));
  VYR_CHIP::set_skip_duplicate_check(false);

  MRV_ASSIGNMENT other(var(10), "opt_effort", "high", "", "u2");
  VYR_ASSIGNMENT* o = chip.create_assignment(nullptr, m_u2, &other);
  EXPECT_EQ(std::vector<VYR_CHIP*>{nullptr}, chips_of(o));

  // A chip without action point has no points.
  VYR_CHIP loose("l", VYR_CHIP_TYPE_DEFAULT, m_inst);
  VYR_ASSIGNMENT* b = loose.create_assignment(nullptr, m_u2, &first);
  EXPECT_EQ(nullptr, b->get_attachment_pt());
  EXPECT_EQ(nullptr, b->get_application_pt());
  EXPECT_EQ(std::vector<VYR_CHIP*>{&loose}, chips_of(b));
}

TEST_F(ApTest, DeviceFlagsNameAndOwnAssignments) {
  VYR_CHIP chip("c", VYR_CHIP_TYPE_DEFAULT, m_inst);
  VYR_CHIP named("n", "EP1C3", VYR_CHIP_TYPE_DEFAULT, m_inst);
  EXPECT_EQ("EP1C3", named.get_device()->get_name());
  VYR_DEVICE* device = chip.get_device();
  EXPECT_EQ("AUTO", device->get_name());
  EXPECT_EQ(MRV_SECTION_TYPE_NONE, device->get_section_type());
  EXPECT_EQ(1u, device->get_device_flags());
  EXPECT_EQ(0u, VYR_DEVICE().get_device_flags());
  EXPECT_EQ(nullptr, VYR_CHIP().get_device());
  // Bit numbers wrap at 32.
  device->set_flag(VYR_DEVICE::FLAG_ENUM(33));
  EXPECT_TRUE(device->test_flag(VYR_DEVICE::FLAG_VISITED));
  device->clear_flag(VYR_DEVICE::FLAG_VISITED);
  EXPECT_FALSE(device->test_flag(VYR_DEVICE::FLAG_ENUM(33)));
  chip.set_device("EP2");
  EXPECT_EQ("EP2", device->get_name());

  VYR_ASSIGNMENT* a = device->create_assignment("opt_effort", "high", nullptr);
  EXPECT_EQ("EP2", target_of(a));
  EXPECT_EQ(nullptr, a->get_section());
  VYR_OPTION_LIST options;
  EXPECT_TRUE(device->find_option(a->get_mrv_type(), &options));
  EXPECT_EQ(a, device->create_assignment("opt_effort", "low", nullptr));
  EXPECT_EQ("low", value_of(a));
  EXPECT_EQ(1u, assignment_count(device));

  std::ostringstream out;
  device->debug_dump(out);
  EXPECT_EQ(0u, out.str().find("device: EP21\noption target: \n\toption[0] "));
}

// A settings pass that did not see the device takes it back to "AUTO" with the trace;
// "AUTO" itself and a device seen in the pass are left alone.
TEST_F(ApTest, SweepReturnsAnUnseenDeviceToAuto) {
  ASGN_DEBUG_FILE debug;
  VYR_CHIP moved("moved", "EP1", VYR_CHIP_TYPE_DEFAULT, m_inst);
  VYR_CHIP automatic("auto", VYR_CHIP_TYPE_DEFAULT, m_inst);
  VYR_CHIP seen("seen", "EP3", VYR_CHIP_TYPE_DEFAULT, m_inst);
  for (VYR_CHIP* chip : {&moved, &automatic, &seen}) chip->reset_visited_flag(m_inst);
  EXPECT_FALSE(seen.get_device()->test_flag(VYR_DEVICE::FLAG_VISITED));
  seen.get_device()->set_flag(VYR_DEVICE::FLAG_VISITED);
  for (VYR_CHIP* chip : {&moved, &automatic, &seen}) chip->sweep_assignments();
  EXPECT_EQ("AUTO", moved.get_device()->get_name());
  EXPECT_EQ("AUTO", automatic.get_device()->get_name());
  EXPECT_EQ("EP3", seen.get_device()->get_name());
  vyr_debug_printf("end");
  EXPECT_EQ("chip moved's device setting was removed from mrv; defaulting to auto.\nend\n",
            debug.text());
}

// A clone shares the chip's record manager and ring and copies the device; update_to
// gives the other chip the device, marks it seen and makes its location options its own.
TEST_F(ApTest, CloneAndUpdateKeepRingManagerAndLocationChips) {
  VYR_CMP_ACTION_POINT cap("cap", m_u1);
  VYR_CHIP* chip = *cap.begin_chip();
  chip->set_device("EP4");
  chip->get_device()->set_flag(VYR_DEVICE::FLAG_ENUM(5));

  VYR_CLONE_TOOLKIT toolkit;
  std::unique_ptr<VYR_CHIP> clone(chip->clone(&toolkit));
  EXPECT_EQ(clone.get(), chip->clone_section(&toolkit));
  EXPECT_EQ(clone.get(), chip->clone_opt_target(&toolkit));
  EXPECT_EQ("cap", clone->get_name());
  EXPECT_EQ(VYR_CHIP_USER_CREATED, clone->get_type());
  EXPECT_EQ(nullptr, clone->get_parent());
  EXPECT_EQ("EP4", clone->get_device()->get_name());
  EXPECT_EQ(chip->get_device()->get_device_flags(), clone->get_device()->get_device_flags());
  EXPECT_EQ(chip->get_asgn_info_mgr(), clone->get_asgn_info_mgr());
  bool in_ring = false;
  for (VYR_SECTION* s = chip->get_next_section(); s != chip; s = s->get_next_section())
    in_ring = in_ring || s == clone.get();
  EXPECT_TRUE(in_ring);

  // The other chip holds the same location; its option has lost its chip.
  VYR_CREATE_LOC_ASGN_INFO info = pin_request(m_u2, &kPin);
  chip->create_assignment(&info);
  VYR_CHIP other("other", VYR_CHIP_TYPE_DEFAULT, &cap, &cap);
  other.set_parent(&cap);
  info.m_value = &kPin2;
  VYR_ASSIGNMENT* held = other.create_assignment(&info);
  vyr_set_location_chip(*held->begin_generated_option(), nullptr);
  VYR_CLONE_TOOLKIT again;
  chip->update_to(&again, &other);
  EXPECT_EQ("EP4", other.get_device()->get_name());
  EXPECT_TRUE(other.get_device()->test_flag(VYR_DEVICE::FLAG_VISITED));
  EXPECT_TRUE(other.get_device()->test_flag(VYR_DEVICE::FLAG_ENUM(5)));
  EXPECT_EQ(kPin, value_of(held));
  EXPECT_EQ(std::vector<VYR_CHIP*>{&other}, chips_of(held));
  EXPECT_EQ(std::vector<VYR_CHIP*>{chip}, chips_of(*chip->begin_assignment()));

  // A device clone keeps name and flags and joins the device's ring.
  std::unique_ptr<VYR_DEVICE> device(chip->get_device()->clone(&again));
  EXPECT_EQ("EP4", device->get_name());
  EXPECT_EQ(chip->get_device()->get_device_flags(), device->get_device_flags());
  EXPECT_EQ(device.get(), chip->get_device()->get_next_section());
}
