// Name services: registration, creation of names and schemas, pins, synonyms, collections.
#include <string>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_name_info_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"

#define VYR_NOT_BUILT VYR_INTERNAL_ERROR("not built yet")

// ---------------------------------------------------------------------------------------
// Interface

VYR_NAME_SERVICE::~VYR_NAME_SERVICE() = default;

uint32_t VYR_NAME_SERVICE::register_instance_name(VYR_INSTANCE_NAME*, uint32_t) {
  VYR_NOT_BUILT;
  return 0;
}
VYR_INSTANCE_NAME* VYR_NAME_SERVICE::get_tree() const {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_INSTANCE_NAME* VYR_NAME_SERVICE::get_root() const {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_SOURCE_COMPONENT_COL* VYR_NAME_SERVICE::get_components() const {
  VYR_NOT_BUILT;
  return nullptr;
}
bool VYR_NAME_SERVICE::set_iname_library(VYR_INSTANCE_NAME*, const char*) {
  VYR_NOT_BUILT;
  return false;
}
void VYR_NAME_SERVICE::get_iname_library(VYR_INSTANCE_NAME*, std::string*) const { VYR_NOT_BUILT; }

VYR_NAME_SERVICE* vyr_attach_to_static_name_service() {
  VYR_NOT_BUILT;
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Implementation

VYR_AP_INST_NAME_SERVICE::VYR_AP_INST_NAME_SERVICE(VYR_ACTION_PT_INSTANCE* inst) : m_ap_inst(inst) {
  VYR_ASSERT_TEXT(m_ap_inst, "m_ap_inst");
}
VYR_AP_INST_NAME_SERVICE::~VYR_AP_INST_NAME_SERVICE() {}

VYR_CMP_ACTION_PT_INSTANCE* VYR_AP_INST_NAME_SERVICE::get_cmp_ap_inst() const {
  VYR_NOT_BUILT;
  return nullptr;
}
void VYR_AP_INST_NAME_SERVICE::delete_ap_inst() { VYR_NOT_BUILT; }
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::get_instance_name(uint32_t) const {
  VYR_NOT_BUILT;
  return nullptr;
}
bool VYR_AP_INST_NAME_SERVICE::add_synonym(VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*) {
  VYR_NOT_BUILT;
  return false;
}
bool VYR_AP_INST_NAME_SERVICE::remove_synonym(VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*) {
  VYR_NOT_BUILT;
  return false;
}
bool VYR_AP_INST_NAME_SERVICE::has_synonyms(const VYR_INSTANCE_NAME*) const {
  VYR_NOT_BUILT;
  return false;
}
bool VYR_AP_INST_NAME_SERVICE::get_synonyms(const VYR_INSTANCE_NAME*, VYR_INAME_VEC*) const {
  VYR_NOT_BUILT;
  return false;
}
VYR_NAME_ID_VEC* VYR_AP_INST_NAME_SERVICE::get_internal_synonyms(uint32_t) const {
  VYR_NOT_BUILT;
  return nullptr;
}
void VYR_AP_INST_NAME_SERVICE::set_internal_synonyms(uint32_t, VYR_NAME_ID_VEC*) { VYR_NOT_BUILT; }
bool VYR_AP_INST_NAME_SERVICE::adopt_synonyms(VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*) {
  VYR_NOT_BUILT;
  return false;
}
bool VYR_AP_INST_NAME_SERVICE::set_external_synonym(VYR_NAME_SERVICE*, uint32_t, uint32_t, uint32_t) {
  VYR_NOT_BUILT;
  return false;
}
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::get_external_synonym(uint32_t, uint32_t) const {
  VYR_NOT_BUILT;
  return nullptr;
}
size_t VYR_AP_INST_NAME_SERVICE::remove_external_synonym(uint32_t, uint32_t) {
  VYR_NOT_BUILT;
  return 0;
}
void VYR_AP_INST_NAME_SERVICE::initialize_wildcards(uint32_t) { VYR_NOT_BUILT; }
void VYR_AP_INST_NAME_SERVICE::delete_wildcard_manager() { VYR_NOT_BUILT; }
void VYR_AP_INST_NAME_SERVICE::enable_asgn_cache() { VYR_NOT_BUILT; }
void VYR_AP_INST_NAME_SERVICE::disable_asgn_cache() { VYR_NOT_BUILT; }
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::unregister_instance_name(uint32_t) {
  VYR_NOT_BUILT;
  return nullptr;
}
void VYR_AP_INST_NAME_SERVICE::keep_obsv_names(VYR_INSTANCE_NAME_FLAG) { VYR_NOT_BUILT; }
bool VYR_AP_INST_NAME_SERVICE::mark_for_garbage_collection(uint32_t) {
  VYR_NOT_BUILT;
  return false;
}
void VYR_AP_INST_NAME_SERVICE::garbage_collect() { VYR_NOT_BUILT; }
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_instance_name_from_path(const std::string&,
                                                                          VYR_INSTANCE_NAME*) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_instance_name(VYR_INAME_TYPE,
                                                                VYR_INSTANCE_SCHEMA*,
                                                                VYR_INSTANCE_NAME_FLAG,
                                                                VYR_INSTANCE_NAME*, uint32_t) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_instance_name(VYR_CREATE_NAME_INFO&) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_instance_name(const std::string&,
                                                                const std::string&,
                                                                const std::string&,
                                                                VYR_INSTANCE_NAME*) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_normal_instance_name(VYR_INSTANCE_SCHEMA*,
                                                                       VYR_INSTANCE_NAME_FLAG) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_group_instance_name(const std::string&,
                                                                      VYR_INSTANCE_NAME*) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_group_instance_name(VYR_GROUP_INSTANCE_SCHEMA*,
                                                                      VYR_INSTANCE_NAME_FLAG) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_member_instance_name(VYR_INSTANCE_NAME*,
                                                                       VYR_INSTANCE_SCHEMA*,
                                                                       VYR_INSTANCE_NAME_FLAG) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_INSTANCE_SCHEMA* VYR_AP_INST_NAME_SERVICE::get_instance_schema(ZRK_OC_ID, bool) const {
  VYR_NOT_BUILT;
  return nullptr;
}
void VYR_AP_INST_NAME_SERVICE::unlock_name_info(ZRK_OC_ID) { VYR_NOT_BUILT; }
bool VYR_AP_INST_NAME_SERVICE::unlock(ZRK_OC_ID) {
  VYR_NOT_BUILT;
  return false;
}
ZRK_OC_ID VYR_AP_INST_NAME_SERVICE::add_instance_schema(ZRK_OC_ID*, VYR_INSTANCE_SCHEMA*) {
  VYR_NOT_BUILT;
  return ZRK_OC_ID();
}
VYR_COMP_INSTANCE_SCHEMA* VYR_AP_INST_NAME_SERVICE::create_component_instance_schema(
    const std::string&, VYR_SOURCE_COMPONENT*, VYR_COMPONENT_SCHEMA*, VYR_COMPONENT_SCHEMA*) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_GROUP_INSTANCE_SCHEMA* VYR_AP_INST_NAME_SERVICE::create_group_instance_schema(
    const std::string&, uint32_t, VYR_SOURCE_COMPONENT*, VYR_COMPONENT_SCHEMA*) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_PORT_INSTANCE_SCHEMA* VYR_AP_INST_NAME_SERVICE::create_port_instance_schema(
    const std::string&, VYR_COMPONENT_SCHEMA*, MSG_LOCATION_SCHEMA*) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_SOURCE_COMPONENT* VYR_AP_INST_NAME_SERVICE::find_source_component(const std::string&,
                                                                    const std::string&) const {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_SOURCE_COMPONENT* VYR_AP_INST_NAME_SERVICE::get_source_component(uint32_t) const {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_SOURCE_COMPONENT* VYR_AP_INST_NAME_SERVICE::create_source_component(const std::string&,
                                                                      const std::string&) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_COMPONENT_SCHEMA* VYR_AP_INST_NAME_SERVICE::create_component_schema(VYR_SOURCE_COMPONENT*) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_COMPONENT_SCHEMA* VYR_AP_INST_NAME_SERVICE::get_component_schema(uint32_t) const {
  VYR_NOT_BUILT;
  return nullptr;
}
ZRK_OC_ID VYR_AP_INST_NAME_SERVICE::create_name_info(ZRK_OC_ID*) {
  VYR_NOT_BUILT;
  return ZRK_OC_ID();
}
VYR_NAME_INFO* VYR_AP_INST_NAME_SERVICE::get_name_info(ZRK_OC_ID, bool) const {
  VYR_NOT_BUILT;
  return nullptr;
}
void VYR_AP_INST_NAME_SERVICE::erase_name_info(ZRK_OC_ID) { VYR_NOT_BUILT; }

uint32_t VYR_AP_INST_NAME_SERVICE::garbage_collect_vector(VYR_INAME_VEC*, bool, bool*) {
  VYR_NOT_BUILT;
  return 0;
}
