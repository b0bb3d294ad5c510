// Stored forms of the instance schemas and of the instance-schema cache manager.
#include "vyr_inst_schema_sys.h"
#include "vyr_read_checks.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

#define VYR_ISCHEMA_VLT_HOOKS(X)                                                              \
  void X::serialize(VLT_SEGMENT& segment) { *this << static_cast<VYR_VLT_SEGMENT&>(segment); } \
  const VLT_VIRTUAL_THUNK_INFO* X::vlt_thunk_info() const { return &s_thunk; }                \
  void* X::vlt_this_ptr() { return this; }                                                    \
  bool X::is_auto_match_vlt_xfr(const X*, VLT_MATCH_DATA*) const { vyr_vlt_auto_match_stub(#X); }

VYR_ISCHEMA_VLT_HOOKS(VYR_INSTANCE_SCHEMA)
VYR_ISCHEMA_VLT_HOOKS(VYR_COMP_INSTANCE_SCHEMA)
VYR_ISCHEMA_VLT_HOOKS(VYR_PORT_INSTANCE_SCHEMA)
VYR_ISCHEMA_VLT_HOOKS(VYR_GROUP_INSTANCE_SCHEMA)
VYR_ISCHEMA_VLT_HOOKS(VYR_SEARCH_INST_SCHEMA)

void VYR_INSTANCE_SCHEMA::operator<<(VYR_VLT_SEGMENT&) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_COMP_INSTANCE_SCHEMA::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_PORT_INSTANCE_SCHEMA::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_GROUP_INSTANCE_SCHEMA::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_SEARCH_INST_SCHEMA::operator<<(VYR_VLT_SEGMENT&) { VYR_INTERNAL_ERROR("not built yet"); }

void VYR_ISCHEMA_MGR::operator<<(VYR_VLT_SEGMENT&) { VYR_INTERNAL_ERROR("not built yet"); }
