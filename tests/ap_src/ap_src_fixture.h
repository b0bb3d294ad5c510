// A compile instance made as a flow makes it, with helpers for design units and entities.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_design_unit_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_test_support.h"

class ApSrcTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An entity of the kind, in the library when one is given.
  static VYR_ENTITY* entity(const std::string& name, VYR_DESIGN_UNIT::TYPE kind,
                            const std::string& library = "", VYR_SOURCE_FILE* file = nullptr);
  // The names of the entities the component lists, in its order.
  std::vector<VYR_ENTITY*> entities_of(const char* component,
                                       VYR_SOURCE_COMPONENT_COL::CASE_SENSITIVITY mode);
  // Every entity that begin_entity/end_entity walk.
  std::vector<VYR_ENTITY*> walked_entities();

  VYR_CMP_ACTION_PT_INSTANCE* m_inst = nullptr;
};
