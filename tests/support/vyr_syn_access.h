// The synthesized number of a name, which the class keeps to itself.
#pragma once

#include <cstdint>

#include "vyr_inst_name_sys.h"

struct VYR_SYN_INSTANCE_NAME_TEST_ACCESS {
  static int32_t number(const VYR_INSTANCE_NAME* name) {
    return static_cast<const VYR_SYN_INSTANCE_NAME*>(name)->m_id;
  }
  static void set_number(VYR_SYN_INSTANCE_NAME* name, int32_t number) { name->m_id = number; }
};
