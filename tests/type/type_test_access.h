// Raw access to an array's element pointer, for writing damaged element chains.
#pragma once

#include "vyr_type_sys.h"

struct VYR_TYPE_TEST_ACCESS {
  static VYR_TYPE*& element(VYR_TYPE* array) {
    return static_cast<VYR_ARRAY_TYPE*>(array)->m_element_type;
  }
};
