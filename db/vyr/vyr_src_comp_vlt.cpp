// Stored forms of source components and their collection.
#include "vyr_assert.h"
#include "vyr_src_comp_sys.h"

void VYR_SOURCE_COMPONENT::serialize(VLT_SEGMENT& segment) {
  *this << static_cast<VYR_VLT_SEGMENT&>(segment);
}
const VLT_VIRTUAL_THUNK_INFO* VYR_SOURCE_COMPONENT::vlt_thunk_info() const { return &s_thunk; }
void* VYR_SOURCE_COMPONENT::vlt_this_ptr() { return this; }

void VYR_SOURCE_COMPONENT::operator<<(VYR_VLT_SEGMENT&) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_SOURCE_COMPONENT::is_auto_match_vlt_xfr(const VYR_SOURCE_COMPONENT*,
                                                 VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_SOURCE_COMPONENT");
}
void VYR_SOURCE_COMPONENT_COL_BODY::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_SOURCE_COMPONENT_COL_BODY::is_auto_match_vlt_xfr(const VYR_SOURCE_COMPONENT_COL_BODY*,
                                                          VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_SOURCE_COMPONENT");
}
void VYR_SOURCE_COMPONENT_COL::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_SOURCE_COMPONENT_COL::is_auto_match_vlt_xfr(const VYR_SOURCE_COMPONENT_COL*,
                                                     VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_SOURCE_COMPONENT");
}
