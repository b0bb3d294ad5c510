// A compile instance with its name tree under the name manager, as the settings reader
// fills and resynchronises it.
#pragma once

#include <gtest/gtest.h>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_test_support.h"

class CAP_INSTANCE_TEST : public ::testing::Test {
 protected:
  void SetUp() override {
    m_inst = new VYR_CMP_ACTION_PT_INSTANCE("cap", "user", "var", "top");
    m_inst->create_type_db();
    VYR_NAME_MGR::init(m_inst);
    m_inst->initialize_name_vector("top");
  }
  void TearDown() override {
    delete m_inst;
    if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
  }

  VYR_CMP_ACTION_PT_INSTANCE* m_inst = nullptr;
};
