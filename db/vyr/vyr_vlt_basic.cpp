// Transfers of the basic registered types.
#include "vyr_vlt_basic.h"

// Each function casts the untyped object to its concrete type; the enum travels as an int32_t, and
// whatever the segment returns is stored back.
void vyr_serialize_identifier_string_pair(VLT_BASE_SEGMENT& segment, void* object) {
  vyr_xfr_pair(*static_cast<VYR_IDENTIFIER_STRING_PAIR*>(object), segment, VYR_XFR_EMBEDDED{},
               VYR_XFR_STRING{});
}

void vyr_serialize_mrv_variable_type(VLT_BASE_SEGMENT& segment, void* object) {
  MRV_VARIABLE_TYPE_ENUM* value = static_cast<MRV_VARIABLE_TYPE_ENUM*>(object);
  *value = static_cast<MRV_VARIABLE_TYPE_ENUM>(segment.xfr_enum(static_cast<int32_t>(*value)));
}
