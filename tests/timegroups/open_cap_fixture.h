// A compile instance "top", open on the name manager, with its rooted-at name.
#pragma once

#include "ap_inst_world.h"

class OpenCapTest : public ApInstTest {
 protected:
  void SetUp() override {
    m_inst = create("top");
    open(m_inst);
    m_root = m_inst->get_rooted_at();
    ASSERT_NE(m_root, nullptr);
  }

  TEST_CAP* m_inst = nullptr;
  VYR_INSTANCE_NAME* m_root = nullptr;
};
