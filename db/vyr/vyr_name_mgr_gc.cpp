// The name manager's record caches, caching modes, disk, collection entry points and dump.
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_name_mgr_sys.h"

VYR_NAME_INFO* VYR_NAME_MGR::get_name_info(ZRK_OC_ID, VYR_ACTION_PT_INSTANCE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
ZRK_OC_ID VYR_NAME_MGR::create_name_info() { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NAME_MGR::destroy_name_info(ZRK_OC_ID) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_ASSIGNMENT_INFO* VYR_NAME_MGR::get_asgn_info(ZRK_OC_ID, VYR_ACTION_PT_INSTANCE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
ZRK_OC_ID VYR_NAME_MGR::create_asgn_info(const char*, MRV_VARIABLE_TYPE_ENUM, const char*,
                                         const char*, const char*,
                                         VYR_GEN_ENUM_FLAG<VYR_ASSIGNMENT::FLAG_ENUM>) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_NAME_MGR::destroy_asgn_info(ZRK_OC_ID) { VYR_INTERNAL_ERROR("not built yet"); }
ZRK_OC_ID VYR_NAME_MGR::get_ischema_id(const VYR_INSTANCE_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_SCHEMA* VYR_NAME_MGR::get_ischema(ZRK_OC_ID) { VYR_INTERNAL_ERROR("not built yet"); }
ZRK_OC_ID VYR_NAME_MGR::register_ischema(VYR_INSTANCE_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_NAME_MGR::set_ischema_access_mode(uint16_t) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NAME_MGR::set_name_info_access_mode(uint16_t) { VYR_INTERNAL_ERROR("not built yet"); }
uint16_t VYR_NAME_MGR::get_ischema_access_mode() { VYR_INTERNAL_ERROR("not built yet"); }
uint16_t VYR_NAME_MGR::get_name_info_access_mode() { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NAME_MGR::write_to_disk(VYR_NAME_MGR_OBJECT_TYPE) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NAME_MGR::read_from_disk(VYR_NAME_MGR_OBJECT_TYPE) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NAME_MGR::garbage_collect(VYR_ACTION_PT_INSTANCE*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NAME_MGR::garbage_collect(VYR_ACTION_PT_INSTANCE*, VYR_COMPONENT_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_NAME_MGR::garbage_collect(VYR_ACTION_POINT*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NAME_MGR::garbage_collect_all() { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NAME_MGR::garbage_collect_all_ap_inst(VYR_ACTION_PT_INSTANCE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_NAME_MGR::keep_obsv_name(VYR_ACTION_PT_INSTANCE*, VYR_INSTANCE_NAME_FLAG, bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
uint32_t VYR_NAME_MGR::garbage_collect_vector(VYR_INAME_VEC*, bool, bool*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_NAME_MGR::dump() { VYR_INTERNAL_ERROR("not built yet"); }
VYR_NAME_INFO_MGR* vyr_get_name_info_mgr() { VYR_INTERNAL_ERROR("not built yet"); }
