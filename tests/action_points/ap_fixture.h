// A simulation instance under the name manager with the rooted-at name top, its child u1
// (entity ent) and u1's child u2 (entity ent2); action points and chips are made on them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_location_sys.h"
#include "vyr_test_support.h"

class ApTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The assignment target of the component of a name's schema.
  static VYR_ASSIGNMENT_TARGET* point_of(VYR_INSTANCE_NAME* name);
  static std::string value_of(const VYR_ASSIGNMENT* asgn);
  static std::string target_of(const VYR_ASSIGNMENT* asgn);
  static bool is_root(const VYR_INSTANCE_NAME* name) { return name->is_root(); }
  // The chips of the location options an assignment generated; null for other options.
  static std::vector<VYR_CHIP*> chips_of(const VYR_ASSIGNMENT* asgn);
  static size_t assignment_count(VYR_SECTION* section);

  VYR_SIM_ACTION_PT_INSTANCE* m_inst = nullptr;
  VYR_INSTANCE_NAME* m_top = nullptr;
  VYR_INSTANCE_NAME* m_u1 = nullptr;
  VYR_INSTANCE_NAME* m_u2 = nullptr;
};
