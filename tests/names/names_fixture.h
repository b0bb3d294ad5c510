// Shared set-up of the name tests: a simulation instance under the name manager, whose
// service makes the names and schemas, and helpers that make names of each kind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_test_support.h"

// A top section with its own record manager, whose assignments make options on names.
class OPTION_SOURCE : public VYR_SECTION {
 public:
  explicit OPTION_SOURCE(VYR_ASGN_INFO_MGR* mgr)
      : VYR_SECTION(MRV_SECTION_TYPE_COMPILE_INSTANCE, "opts", nullptr) {
    set_asgn_info_mgr(mgr);
  }
};

class NAME_TEST : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A normal name for the level below the parent, through the service.
  VYR_INSTANCE_NAME* child(VYR_INSTANCE_NAME* parent, const std::string& level,
                           const std::string& entity = "ent");
  VYR_SOURCE_COMPONENT* component(const std::string& entity = "ent");
  VYR_COMP_INSTANCE_SCHEMA* comp_schema(const std::string& identifier);
  // TYPE 1 or 3 with a component, 2 or 4 without.
  VYR_GROUP_INSTANCE_SCHEMA* group_schema(const std::string& identifier, uint32_t dimensions,
                                          bool with_component = true);
  // A name of the kind for the schema below the parent.
  VYR_INSTANCE_NAME* make(VYR_INAME_TYPE kind, VYR_INSTANCE_NAME* parent,
                          VYR_INSTANCE_SCHEMA* schema, uint32_t flags = 0);
  // Deletes the name and takes it out of the vector.
  void destroy(VYR_INSTANCE_NAME* name);

  // The schema's own identifier, by which children are ordered and found.
  static std::string key(const VYR_INSTANCE_NAME* name);
  static std::vector<std::string> children_of(const VYR_INSTANCE_NAME* name);
  static uint32_t flags_of(const VYR_INSTANCE_NAME* name) { return name->get_flag().m_flag; }

  VYR_SIM_ACTION_PT_INSTANCE* m_inst = nullptr;
  VYR_NAME_SERVICE* m_service = nullptr;
  // The name below the tree root that the tests build under.
  VYR_INSTANCE_NAME* m_top = nullptr;
};
