// The compile-instance assignment maker: brings one imported assignment into a compile
// instance that is already built, in the section where that setting belongs.
#pragma once

#include "lodeasgn/lodeasgn.h"
#include "vyr_export.h"
#include "vyr_mem_sys.h"

class VYR_ASSIGNMENT;
class VYR_CMP_ACTION_PT_INSTANCE;

class VYR_EXPORT VYR_CAP_ASSIGNMENT_MAKER {
 public:
  VYR_MEM_OPERATORS
  class IMPL;

  // Internal error "m_cap_inst" for a null instance.
  explicit VYR_CAP_ASSIGNMENT_MAKER(VYR_CMP_ACTION_PT_INSTANCE* cap_inst);
  ~VYR_CAP_ASSIGNMENT_MAKER();
  VYR_CAP_ASSIGNMENT_MAKER(const VYR_CAP_ASSIGNMENT_MAKER&) = delete;
  VYR_CAP_ASSIGNMENT_MAKER& operator=(const VYR_CAP_ASSIGNMENT_MAKER&) = delete;

  // The updated or new assignment; null for a source file, for a setting without section,
  // for a refused one and for the device name (which renames the chip's device).
  VYR_ASSIGNMENT* make(const MRV_ASSIGNMENT* asgn);

 private:
  IMPL* m_impl;
};
