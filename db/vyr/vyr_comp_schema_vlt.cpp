// Stored form of the component schema.
#include "vyr_comp_schema_sys.h"
#include "vyr_read_checks.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

void VYR_COMPONENT_SCHEMA::serialize(VLT_SEGMENT& segment) {
  *this << static_cast<VYR_VLT_SEGMENT&>(segment);
}
const VLT_VIRTUAL_THUNK_INFO* VYR_COMPONENT_SCHEMA::vlt_thunk_info() const { return &s_thunk; }
void* VYR_COMPONENT_SCHEMA::vlt_this_ptr() { return this; }
bool VYR_COMPONENT_SCHEMA::is_auto_match_vlt_xfr(const VYR_COMPONENT_SCHEMA*,
                                                 VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_COMPONENT_SCHEMA");
}

void VYR_COMPONENT_SCHEMA::operator<<(VYR_VLT_SEGMENT&) { VYR_INTERNAL_ERROR("not built yet"); }
