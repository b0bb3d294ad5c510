// A compile instance opened on the name manager, with its service and collection, for the
// schema tests that need the store.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_test_support.h"

class SCHEMA_WORLD : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A component of the instance's collection: "cnt" is an IP block, "DFF" a primitive.
  VYR_SOURCE_COMPONENT* component(const char* name, bool primitive);
  VYR_COMP_INSTANCE_SCHEMA* comp_ischema(const std::string& identifier,
                                         VYR_SOURCE_COMPONENT* component);
  VYR_GROUP_INSTANCE_SCHEMA* group_ischema(const std::string& identifier, uint32_t dimensions,
                                           VYR_SOURCE_COMPONENT* component);
  // A component schema the test owns (deleted before the instance).
  VYR_COMPONENT_SCHEMA* component_schema();
  VYR_INSTANCE_SCHEMA* stored(ZRK_OC_ID id) const {
    return m_service->get_instance_schema(id, false);
  }

  VYR_CMP_ACTION_PT_INSTANCE* m_inst = nullptr;
  VYR_NAME_SERVICE* m_service = nullptr;
  std::vector<std::unique_ptr<VYR_COMPONENT_SCHEMA>> m_component_schemas;
};

// (parameter, value) of every option on the target, in list order.
std::vector<std::pair<std::string, std::string>> options_of(const VYR_OPTION_TARGET* target);
