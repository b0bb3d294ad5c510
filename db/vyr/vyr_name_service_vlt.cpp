// Stored forms of the name services.
#include "vyr_name_service_sys.h"
#include "vyr_vlt_scope.h"

void VYR_NAME_SERVICE::serialize(VLT_SEGMENT& segment) {
  *this << static_cast<VYR_VLT_SEGMENT&>(segment);
}
const VLT_VIRTUAL_THUNK_INFO* VYR_NAME_SERVICE::vlt_thunk_info() const { return &s_thunk; }
void* VYR_NAME_SERVICE::vlt_this_ptr() { return this; }
bool VYR_NAME_SERVICE::is_auto_match_vlt_xfr(const VYR_NAME_SERVICE*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_NAME_SERVICE");
}

// The interface has no field.
void VYR_NAME_SERVICE::operator<<(VYR_VLT_SEGMENT&) {}

// The service implementation has no record yet: its stored form arrives with its own row.
void VYR_AP_INST_NAME_SERVICE::serialize(VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("VYR_AP_INST_NAME_SERVICE is not stored");
}
const VLT_VIRTUAL_THUNK_INFO* VYR_AP_INST_NAME_SERVICE::vlt_thunk_info() const {
  VYR_INTERNAL_ERROR("VYR_AP_INST_NAME_SERVICE is not stored");
}
void* VYR_AP_INST_NAME_SERVICE::vlt_this_ptr() { return this; }
bool VYR_AP_INST_NAME_SERVICE::is_auto_match_vlt_xfr(const VYR_AP_INST_NAME_SERVICE*,
                                                     VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_AP_INST_NAME_SERVICE");
}
void VYR_AP_INST_NAME_SERVICE::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("VYR_AP_INST_NAME_SERVICE is not stored");
}
