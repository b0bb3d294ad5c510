// The name manager, the current assignment-record manager and the user-interface manager.
#include "vyr_name_mgr_sys.h"

#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"

#define VYR_NOT_BUILT VYR_INTERNAL_ERROR("not built yet")

bool VYR_NAME_MGR::renumber_name_ids = false;
uint32_t VYR_NAME_MGR::tmp_name_id_counter = 0;
VYR_NAME_MGR::ID_MAP VYR_NAME_MGR::global_id_to_local_id_map;

void VYR_NAME_MGR::init() { VYR_NOT_BUILT; }
void VYR_NAME_MGR::init(VYR_CMP_ACTION_PT_INSTANCE*) { VYR_NOT_BUILT; }
void VYR_NAME_MGR::init(VYR_SIM_ACTION_PT_INSTANCE*) { VYR_NOT_BUILT; }
void VYR_NAME_MGR::init(VYR_FRM_ACTION_PT_INSTANCE*) { VYR_NOT_BUILT; }
void VYR_NAME_MGR::uninit() { VYR_NOT_BUILT; }
bool VYR_NAME_MGR::is_initialized() { VYR_NOT_BUILT; }
VYR_NAME_MGR* VYR_NAME_MGR::save_mgr() { VYR_NOT_BUILT; }
void VYR_NAME_MGR::restore_mgr(VYR_NAME_MGR*) { VYR_NOT_BUILT; }
void VYR_NAME_MGR::destroy_name_mgr(VYR_NAME_MGR*) { VYR_NOT_BUILT; }

void VYR_NAME_MGR::open_cap_inst(VYR_CMP_ACTION_PT_INSTANCE*) { VYR_NOT_BUILT; }
void VYR_NAME_MGR::close_cap_inst(VYR_CMP_ACTION_PT_INSTANCE*) { VYR_NOT_BUILT; }
void VYR_NAME_MGR::close_cap_inst_for_delete(VYR_CMP_ACTION_PT_INSTANCE*) { VYR_NOT_BUILT; }
void VYR_NAME_MGR::open_ap_inst(VYR_ACTION_PT_INSTANCE*) { VYR_NOT_BUILT; }
void VYR_NAME_MGR::close_ap_inst() { VYR_NOT_BUILT; }
void VYR_NAME_MGR::replace_cap_inst(VYR_CMP_ACTION_PT_INSTANCE*, VYR_CMP_ACTION_PT_INSTANCE*) {
  VYR_NOT_BUILT;
}
void VYR_NAME_MGR::lock_curr_vector() { VYR_NOT_BUILT; }
void VYR_NAME_MGR::unlock_curr_vector() { VYR_NOT_BUILT; }
void VYR_NAME_MGR::lock_name_mgr() { VYR_NOT_BUILT; }
void VYR_NAME_MGR::unlock_name_mgr() { VYR_NOT_BUILT; }
void VYR_NAME_MGR::open_asgn_context(VYR_ACTION_PT_INSTANCE*) { VYR_NOT_BUILT; }
void VYR_NAME_MGR::close_asgn_context(VYR_ACTION_PT_INSTANCE*) { VYR_NOT_BUILT; }

VYR_INSTANCE_NAME* VYR_NAME_MGR::get_iname(uint32_t) { VYR_NOT_BUILT; }
uint32_t VYR_NAME_MGR::get_iname_id(const VYR_INSTANCE_NAME*) { VYR_NOT_BUILT; }
bool VYR_NAME_MGR::is_legal_id(uint32_t) const { VYR_NOT_BUILT; }
uint32_t VYR_NAME_MGR::get_next_iname_id() const { VYR_NOT_BUILT; }
bool VYR_NAME_MGR::destroy_iname(uint32_t) { VYR_NOT_BUILT; }
uint32_t VYR_NAME_MGR::get_normalized_vyr_name_id(uint32_t) { VYR_NOT_BUILT; }
void VYR_NAME_MGR::reset_id_map() { VYR_NOT_BUILT; }

VYR_PORT_INSTANCE_SCHEMA* VYR_NAME_MGR::create_port_inst_schema(const std::string&,
                                                                VYR_COMPONENT_SCHEMA*,
                                                                MSG_LOCATION_SCHEMA*) {
  VYR_NOT_BUILT;
}
VYR_COMP_INSTANCE_SCHEMA* VYR_NAME_MGR::create_comp_inst_schema(const std::string&,
                                                                VYR_COMPONENT_SCHEMA*,
                                                                VYR_SOURCE_COMPONENT*,
                                                                MSG_LOCATION_SCHEMA*) {
  VYR_NOT_BUILT;
}
VYR_GROUP_INSTANCE_SCHEMA* VYR_NAME_MGR::create_group_inst_schema(
    const std::string&, VYR_COMPONENT_SCHEMA*, VYR_SOURCE_COMPONENT*,
    VYR_GROUP_INSTANCE_SCHEMA::TYPE, MSG_LOCATION_SCHEMA*) {
  VYR_NOT_BUILT;
}
void VYR_NAME_MGR::destroy_inst_schema(VYR_INSTANCE_SCHEMA*) { VYR_NOT_BUILT; }
void VYR_NAME_MGR::swap_ischema(VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*) { VYR_NOT_BUILT; }
VYR_SOURCE_COMPONENT* VYR_NAME_MGR::get_source_component(uint32_t) { VYR_NOT_BUILT; }
uint32_t VYR_NAME_MGR::get_source_component_id(const VYR_SOURCE_COMPONENT*) { VYR_NOT_BUILT; }

bool VYR_NAME_MGR::set_iname_library(VYR_INSTANCE_NAME*, const char*) { VYR_NOT_BUILT; }
void VYR_NAME_MGR::get_iname_library(VYR_INSTANCE_NAME*, std::string*) { VYR_NOT_BUILT; }
void VYR_NAME_MGR::enable_asgn_cache() { VYR_NOT_BUILT; }
void VYR_NAME_MGR::disable_asgn_cache() { VYR_NOT_BUILT; }
VYR_ASGN_RESOLUTION_CACHE* VYR_NAME_MGR::get_asgn_cache() const { VYR_NOT_BUILT; }
VYR_NAME_INFO_MGR* VYR_NAME_MGR::get_name_info_mgr(VYR_ACTION_PT_INSTANCE*) const {
  VYR_NOT_BUILT;
}
VYR_ISCHEMA_MGR* VYR_NAME_MGR::get_ischema_mgr(VYR_ACTION_PT_INSTANCE*) const { VYR_NOT_BUILT; }
VYR_ASGN_INFO_MGR* VYR_NAME_MGR::get_asgn_info_mgr(VYR_ACTION_PT_INSTANCE*) const {
  VYR_NOT_BUILT;
}

VYR_NAME_MGR::VYR_NAME_MGR() {}
VYR_NAME_MGR::VYR_NAME_MGR(VYR_CMP_ACTION_PT_INSTANCE*) {}
VYR_NAME_MGR::VYR_NAME_MGR(VYR_ACTION_PT_INSTANCE*) {}
VYR_NAME_MGR::~VYR_NAME_MGR() {}
void VYR_NAME_MGR::copy_to(VYR_NAME_MGR*) const { VYR_NOT_BUILT; }
void VYR_NAME_MGR::stack_push_front() { VYR_NOT_BUILT; }
void VYR_NAME_MGR::stack_pop_front() { VYR_NOT_BUILT; }
void VYR_NAME_MGR::assign_id(VYR_INSTANCE_NAME*, uint32_t) { VYR_NOT_BUILT; }
void VYR_NAME_MGR::unregister_ischema(VYR_INSTANCE_SCHEMA*) { VYR_NOT_BUILT; }

VYR_INSTANCE_NAME* VYR_NAME_MGR::create_norm_iname(MEM_SEGMENT*) { VYR_NOT_BUILT; }
VYR_INSTANCE_NAME* VYR_NAME_MGR::create_norm_iname(MEM_SEGMENT*, VYR_INSTANCE_NAME*,
                                                   VYR_INSTANCE_SCHEMA*, VYR_INSTANCE_NAME_FLAG) {
  VYR_NOT_BUILT;
}
VYR_INSTANCE_NAME* VYR_NAME_MGR::create_group_iname(MEM_SEGMENT*) { VYR_NOT_BUILT; }
VYR_INSTANCE_NAME* VYR_NAME_MGR::create_group_iname(MEM_SEGMENT*, VYR_INSTANCE_NAME*,
                                                    VYR_INSTANCE_SCHEMA*, VYR_INSTANCE_NAME_FLAG) {
  VYR_NOT_BUILT;
}
VYR_INSTANCE_NAME* VYR_NAME_MGR::create_group_iname(MEM_SEGMENT*, VYR_INSTANCE_NAME*,
                                                    VYR_INSTANCE_SCHEMA*, VYR_INSTANCE_NAME_FLAG,
                                                    uint32_t) {
  VYR_NOT_BUILT;
}
VYR_INSTANCE_NAME* VYR_NAME_MGR::create_member_iname(MEM_SEGMENT*) { VYR_NOT_BUILT; }
VYR_INSTANCE_NAME* VYR_NAME_MGR::create_member_iname(MEM_SEGMENT*, VYR_INSTANCE_NAME*,
                                                     VYR_INSTANCE_SCHEMA*,
                                                     VYR_INSTANCE_NAME_FLAG) {
  VYR_NOT_BUILT;
}
VYR_INSTANCE_NAME* VYR_NAME_MGR::create_action_iname(MEM_SEGMENT*, VYR_INSTANCE_NAME*) {
  VYR_NOT_BUILT;
}
VYR_INSTANCE_NAME* VYR_NAME_MGR::create_iname(MEM_SEGMENT*, VYR_INAME_TYPE, VYR_INSTANCE_NAME*,
                                              VYR_INSTANCE_SCHEMA*, VYR_INSTANCE_NAME_FLAG,
                                              uint32_t) {
  VYR_NOT_BUILT;
}
bool VYR_NAME_MGR::recreate_as_group_iname(MEM_SEGMENT*, VYR_INSTANCE_NAME*,
                                           VYR_INSTANCE_NAME_FLAG, VYR_GROUP_INSTANCE_NAME**) {
  VYR_NOT_BUILT;
}

bool VYR_NAME_MGR::add_synonym(VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*) { VYR_NOT_BUILT; }
bool VYR_NAME_MGR::remove_synonym(VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*) { VYR_NOT_BUILT; }
bool VYR_NAME_MGR::has_synonyms(const VYR_INSTANCE_NAME*) const { VYR_NOT_BUILT; }
bool VYR_NAME_MGR::get_synonyms(const VYR_INSTANCE_NAME*, VYR_INAME_VEC*) const {
  VYR_NOT_BUILT;
}
bool VYR_NAME_MGR::adopt_synonyms(const VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*) {
  VYR_NOT_BUILT;
}
VYR_NAME_ID_VEC* VYR_NAME_MGR::get_internal_synonyms(uint32_t) const { VYR_NOT_BUILT; }
void VYR_NAME_MGR::set_internal_synonyms(uint32_t, VYR_NAME_ID_VEC*) { VYR_NOT_BUILT; }

VYR_NAME_MGR* vyr_get_current_name_mgr() { VYR_NOT_BUILT; }

VYR_ASGN_INFO_MGR* VYR_ASGN_INFO_UTIL::get_current_asgn_info_mgr() { VYR_NOT_BUILT; }

// ---------------------------------------------------------------------------------------
// User interface

void VYR_UI_NAME_MGR_IMPL::open_cap_inst(VYR_CMP_ACTION_PT_INSTANCE*) { VYR_NOT_BUILT; }
void VYR_UI_NAME_MGR_IMPL::close_cap_inst() { VYR_NOT_BUILT; }
VYR_CMP_ACTION_PT_INSTANCE* VYR_UI_NAME_MGR_IMPL::get_cap_inst() { VYR_NOT_BUILT; }
bool VYR_UI_NAME_MGR_IMPL::is_initialized() { VYR_NOT_BUILT; }
void VYR_UI_NAME_MGR_IMPL::init() { VYR_NOT_BUILT; }
void VYR_UI_NAME_MGR_IMPL::uninit() { VYR_NOT_BUILT; }
VYR_UI_NAME_MGR_IMPL::~VYR_UI_NAME_MGR_IMPL() {}

VYR_UI_NAME_MGR* vyr_get_ui_name_mgr() {
  static VYR_UI_NAME_MGR_IMPL mgr;
  return &mgr;
}
