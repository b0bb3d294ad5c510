// Stored forms of the children maps.
#include "vyr_iname_map_sys.h"
#include "vyr_read_checks.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

#define VYR_MAP_VLT_HOOKS(X) \
  bool X::is_auto_match_vlt_xfr(const X*, VLT_MATCH_DATA*) const { vyr_vlt_auto_match_stub(#X); }

VYR_MAP_VLT_HOOKS(VYR_MAP_OF_INSTANCE_NAME)
VYR_MAP_VLT_HOOKS(VYR_MAP_OF_INSTANCE_NAME_CS)
VYR_MAP_VLT_HOOKS(VYR_MAP_OF_INSTANCE_NAME_CI)

void VYR_MAP_OF_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_MAP_OF_INSTANCE_NAME_CS::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_MAP_OF_INSTANCE_NAME_CI::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("not built yet");
}
