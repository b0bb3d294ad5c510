// Stored forms of the instance-name flag word and of the instance names.
#include "vyr_inst_name_sys.h"
#include "vyr_read_checks.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

// ---------------------------------------------------------------------------------------
// Flag word

void VYR_INSTANCE_NAME_FLAG::operator<<(VYR_VLT_SEGMENT&) { VYR_INTERNAL_ERROR("not built yet"); }

bool VYR_INSTANCE_NAME_FLAG::is_auto_match_vlt_xfr(const VYR_INSTANCE_NAME_FLAG*,
                                                   VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_INSTANCE_NAME_FLAG");
}

// ---------------------------------------------------------------------------------------
// Names

#define VYR_NAME_VLT_HOOKS(X)                                                          \
  void X::serialize(VLT_SEGMENT& segment) { *this << static_cast<VYR_VLT_SEGMENT&>(segment); } \
  const VLT_VIRTUAL_THUNK_INFO* X::vlt_thunk_info() const { return &s_thunk; }         \
  void* X::vlt_this_ptr() { return this; }                                             \
  bool X::is_auto_match_vlt_xfr(const X*, VLT_MATCH_DATA*) const { vyr_vlt_auto_match_stub(#X); }

VYR_NAME_VLT_HOOKS(VYR_INSTANCE_NAME)
VYR_NAME_VLT_HOOKS(VYR_CONCRETE_INSTANCE_NAME)
VYR_NAME_VLT_HOOKS(VYR_NORM_INSTANCE_NAME)
VYR_NAME_VLT_HOOKS(VYR_MEMBER_INSTANCE_NAME)
VYR_NAME_VLT_HOOKS(VYR_GROUP_INSTANCE_NAME)
VYR_NAME_VLT_HOOKS(VYR_ACTION_PT_INSTANCE_NAME)

void VYR_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT&) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_CONCRETE_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_NORM_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT&) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_MEMBER_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_GROUP_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT&) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_ACTION_PT_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("not built yet");
}

// The synthesized name has no record yet: its stored form arrives with its own row.
void VYR_SYN_INSTANCE_NAME::serialize(VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("VYR_SYN_INSTANCE_NAME is not stored");
}
const VLT_VIRTUAL_THUNK_INFO* VYR_SYN_INSTANCE_NAME::vlt_thunk_info() const {
  VYR_INTERNAL_ERROR("VYR_SYN_INSTANCE_NAME is not stored");
}
void* VYR_SYN_INSTANCE_NAME::vlt_this_ptr() { return this; }
bool VYR_SYN_INSTANCE_NAME::is_auto_match_vlt_xfr(const VYR_SYN_INSTANCE_NAME*,
                                                  VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_SYN_INSTANCE_NAME");
}
void VYR_SYN_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("VYR_SYN_INSTANCE_NAME is not stored");
}

bool VYR_SEARCH_INSTANCE_NAME::is_auto_match_vlt_xfr(const VYR_SEARCH_INSTANCE_NAME*,
                                                     VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_SEARCH_INSTANCE_NAME");
}
void VYR_SEARCH_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("not built yet");
}
