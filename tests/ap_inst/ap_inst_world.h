// Compile instances made in the calling order of a flow, with the body's protected
// forwarders in reach.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_test_support.h"

struct TEST_CAP : VYR_CMP_ACTION_PT_INSTANCE {
  using VYR_ACTION_PT_INSTANCE::add_synonym;
  using VYR_ACTION_PT_INSTANCE::adopt_synonyms;
  using VYR_ACTION_PT_INSTANCE::get_iname_library;
  using VYR_ACTION_PT_INSTANCE::get_internal_synonyms;
  using VYR_ACTION_PT_INSTANCE::get_synonyms;
  using VYR_ACTION_PT_INSTANCE::has_synonyms;
  using VYR_ACTION_PT_INSTANCE::remove_synonym;
  using VYR_ACTION_PT_INSTANCE::set_iname_library;
  using VYR_ACTION_PT_INSTANCE::set_internal_synonyms;
  using VYR_CMP_ACTION_PT_INSTANCE::VYR_CMP_ACTION_PT_INSTANCE;
};

class ApInstTest : public ::testing::Test {
 protected:
  void TearDown() override;
  // Constructs, makes the type database, initialises a name manager on the instance,
  // builds the name vector and removes the manager again.
  TEST_CAP* create(const std::string& hpath_to_root);
  // Opens the instance on a fresh manager (closed in TearDown).
  void open(TEST_CAP* inst);
  // A new normal name below the parent, named by its schema's identifier.
  VYR_INSTANCE_NAME* child(TEST_CAP* inst, VYR_INSTANCE_NAME* parent, const char* unit);

  // An option of the type on `on`, from a new assignment in `section` whose target is the
  // name's short path (null, with a test failure, when the assignment is refused).
  static VYR_OPTION* option_on(VYR_SECTION* section, VYR_INSTANCE_NAME* on,
                               MRV_VARIABLE_TYPE_ENUM type, const char* value);

  std::vector<std::unique_ptr<TEST_CAP>> m_insts;
};

// Writes the compile instance as the root of the archive on `base` and reads it back
// (null, with a test failure, when either fails).
VYR_CMP_ACTION_PT_INSTANCE* round_trip_cap_inst(const std::string& base,
                                                VYR_CMP_ACTION_PT_INSTANCE* inst);
