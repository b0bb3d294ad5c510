// Transfers shared by the stored forms of names and schemas.
#pragma once

#include "vyr_vlt_scope.h"
#include "vyr_vlt_sys.h"
#include "zrk_object_cache.h"

// An object-cache id as its two halves, "slice_number" and "slice_offset" (both 205).
inline void vyr_xfr_oc_id(ZRK_OC_ID& id, VLT_BASE_SEGMENT& s) {
  vyr_vlt_scope::field(s, "slice_number", 205);
  s.xfr_u16(&id.slice_number);
  vyr_vlt_scope::field(s, "slice_offset", 205);
  s.xfr_u16(&id.slice_offset);
}

// An object-cache id as a container element.
struct VYR_XFR_OC_ID {
  void operator()(ZRK_OC_ID& id, VLT_BASE_SEGMENT& s) const { vyr_xfr_oc_id(id, s); }
};
