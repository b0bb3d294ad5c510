// Action-point instances: the root section of one hierarchy database, and the three
// concrete instances.
#include "vyr_action_pt_inst_impl.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_name_mgr_sys.h"

#define VYR_NOT_BUILT VYR_INTERNAL_ERROR("not built yet")

// ---------------------------------------------------------------------------------------
// Entity-library keys

uint32_t VYR_ENTITY_LIBRARY_STRING_OPS::hash(const VYR_ENTITY_LIBRARY_PAIR&) { VYR_NOT_BUILT; }
bool VYR_ENTITY_LIBRARY_STRING_OPS::equal(const VYR_ENTITY_LIBRARY_PAIR&,
                                          const VYR_ENTITY_LIBRARY_PAIR&) {
  VYR_NOT_BUILT;
}
bool VYR_ENTITY_LIBRARY_STRING_OPS::operator()(const VYR_ENTITY_LIBRARY_PAIR&,
                                               const VYR_ENTITY_LIBRARY_PAIR&) const {
  VYR_NOT_BUILT;
}
uint32_t VYR_LIBRARY_ENTITY_STRING_CI_OPS::hash(const VYR_ENTITY_LIBRARY_PAIR&) {
  VYR_NOT_BUILT;
}
bool VYR_LIBRARY_ENTITY_STRING_CI_OPS::equal(const VYR_ENTITY_LIBRARY_PAIR&,
                                             const VYR_ENTITY_LIBRARY_PAIR&) {
  VYR_NOT_BUILT;
}
bool VYR_LIBRARY_ENTITY_STRING_CI_OPS::operator()(const VYR_ENTITY_LIBRARY_PAIR&,
                                                  const VYR_ENTITY_LIBRARY_PAIR&) const {
  VYR_NOT_BUILT;
}

// ---------------------------------------------------------------------------------------
// Instance

VYR_ACTION_PT_INSTANCE::VYR_ACTION_PT_INSTANCE() {}
VYR_ACTION_PT_INSTANCE::VYR_ACTION_PT_INSTANCE(const std::string& name, const std::string&,
                                               const std::string&, const std::string&,
                                               MRV_SECTION_TYPE_ENUM type)
    : VYR_SECTION(type, name.c_str(), nullptr) {}
VYR_ACTION_PT_INSTANCE::~VYR_ACTION_PT_INSTANCE() {}

void VYR_ACTION_PT_INSTANCE::debug_dump(std::ostream&) const { VYR_NOT_BUILT; }
MEM_SEGMENT* VYR_ACTION_PT_INSTANCE::create_segment(const std::string&) { VYR_NOT_BUILT; }
bool VYR_ACTION_PT_INSTANCE::remove_segment(MEM_SEGMENT*) { VYR_NOT_BUILT; }
void VYR_ACTION_PT_INSTANCE::set_trees_null() { VYR_NOT_BUILT; }
VYR_NAME_SERVICE* VYR_ACTION_PT_INSTANCE::get_name_service() const { VYR_NOT_BUILT; }
void VYR_ACTION_PT_INSTANCE::initialize_name_vector(const std::string&) { VYR_NOT_BUILT; }
void VYR_ACTION_PT_INSTANCE::set_data(VYR_AP_INST_DATA, uint32_t) { VYR_NOT_BUILT; }
void VYR_ACTION_PT_INSTANCE::adopt_action_pt_tree(VYR_ACTION_PT_INSTANCE*) { VYR_NOT_BUILT; }
VYR_INSTANCE_NAME* VYR_ACTION_PT_INSTANCE::get_instance_name(const std::string&) {
  VYR_NOT_BUILT;
}
VYR_INSTANCE_NAME* VYR_ACTION_PT_INSTANCE::get_instance_name(const std::string&, bool, bool,
                                                             std::string*) {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE::delete_tree_from_mgr() { VYR_NOT_BUILT; }
void VYR_ACTION_PT_INSTANCE::create_type_db() { VYR_NOT_BUILT; }
void VYR_ACTION_PT_INSTANCE::begin_establish_target_pointers() { VYR_NOT_BUILT; }
void VYR_ACTION_PT_INSTANCE::end_establish_target_pointers() { VYR_NOT_BUILT; }
void VYR_ACTION_PT_INSTANCE::remap_name_ids(const VYR_NAME_ID_MAP*) { VYR_NOT_BUILT; }
bool VYR_ACTION_PT_INSTANCE::get_partition_md5(VYR_PARTITION_STAGE, const char*,
                                               std::string*) const {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE::set_partition_md5(VYR_PARTITION_STAGE, const char*,
                                               const std::string&) {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE::remove_partition_md5(VYR_PARTITION_STAGE, const char*) {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE::clear_partition_md5(VYR_PARTITION_STAGE) { VYR_NOT_BUILT; }
VYR_PARTITION_MD5_TABLE* VYR_ACTION_PT_INSTANCE::get_raw_partition_md5(VYR_PARTITION_STAGE) {
  VYR_NOT_BUILT;
}
uint32_t VYR_ACTION_PT_INSTANCE::add_component_schema(VYR_COMPONENT_SCHEMA*) { VYR_NOT_BUILT; }
VYR_COMPONENT_SCHEMA* VYR_ACTION_PT_INSTANCE::get_component_schema(uint32_t) const {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE::clear_component_schemas() { VYR_NOT_BUILT; }
VYR_INSTANCE_NAME* VYR_ACTION_PT_INSTANCE::get_m_action_pt_tree() const { VYR_NOT_BUILT; }
VYR_INSTANCE_NAME* VYR_ACTION_PT_INSTANCE::get_m_rooted_at() const { VYR_NOT_BUILT; }
void VYR_ACTION_PT_INSTANCE::set_m_action_pt_tree(VYR_INSTANCE_NAME*) { VYR_NOT_BUILT; }
void VYR_ACTION_PT_INSTANCE::set_m_rooted_at(VYR_INSTANCE_NAME*) { VYR_NOT_BUILT; }
void VYR_ACTION_PT_INSTANCE::locate_to_report_internal(MSG_POST*, MSG_LOCATION_SCHEMA*,
                                                       bool) const {
  VYR_NOT_BUILT;
}
bool VYR_ACTION_PT_INSTANCE::set_iname_library(VYR_INSTANCE_NAME*, const char*) {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE::get_iname_library(VYR_INSTANCE_NAME*, std::string*) const {
  VYR_NOT_BUILT;
}
bool VYR_ACTION_PT_INSTANCE::add_synonym(VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*) {
  VYR_NOT_BUILT;
}
bool VYR_ACTION_PT_INSTANCE::remove_synonym(VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*) {
  VYR_NOT_BUILT;
}
bool VYR_ACTION_PT_INSTANCE::has_synonyms(const VYR_INSTANCE_NAME*) const { VYR_NOT_BUILT; }
VYR_NAME_ID_VEC* VYR_ACTION_PT_INSTANCE::get_internal_synonyms(uint32_t) const {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE::set_internal_synonyms(uint32_t, VYR_NAME_ID_VEC*) {
  VYR_NOT_BUILT;
}
bool VYR_ACTION_PT_INSTANCE::get_synonyms(const VYR_INSTANCE_NAME*, VYR_INAME_VEC*) const {
  VYR_NOT_BUILT;
}
bool VYR_ACTION_PT_INSTANCE::adopt_synonyms(const VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*) {
  VYR_NOT_BUILT;
}
VYR_NAME_INFO_MGR* VYR_ACTION_PT_INSTANCE::get_name_info_mgr() const { VYR_NOT_BUILT; }
VYR_ISCHEMA_MGR* VYR_ACTION_PT_INSTANCE::get_ischema_mgr() const { VYR_NOT_BUILT; }
VYR_ASGN_INFO_MGR* VYR_ACTION_PT_INSTANCE::get_asgn_info_mgr() const { VYR_NOT_BUILT; }

// ---------------------------------------------------------------------------------------
// Concrete instances

VYR_CMP_ACTION_PT_INSTANCE::VYR_CMP_ACTION_PT_INSTANCE() {}
VYR_CMP_ACTION_PT_INSTANCE::VYR_CMP_ACTION_PT_INSTANCE(const std::string& name,
                                                       const std::string& user_name,
                                                       const std::string& variation_name,
                                                       const std::string& hpath_to_root)
    : VYR_ACTION_PT_INSTANCE(name, user_name, variation_name, hpath_to_root, SECTION_TYPE) {}
VYR_CMP_ACTION_PT_INSTANCE::~VYR_CMP_ACTION_PT_INSTANCE() {}

VYR_SIM_ACTION_PT_INSTANCE::VYR_SIM_ACTION_PT_INSTANCE() {}
VYR_SIM_ACTION_PT_INSTANCE::VYR_SIM_ACTION_PT_INSTANCE(const std::string& name,
                                                       const std::string& user_name,
                                                       const std::string& variation_name,
                                                       const std::string& hpath_to_root)
    : VYR_ACTION_PT_INSTANCE(name, user_name, variation_name, hpath_to_root, SECTION_TYPE) {}
VYR_SIM_ACTION_PT_INSTANCE::~VYR_SIM_ACTION_PT_INSTANCE() {}

VYR_FRM_ACTION_PT_INSTANCE::VYR_FRM_ACTION_PT_INSTANCE() {}
VYR_FRM_ACTION_PT_INSTANCE::VYR_FRM_ACTION_PT_INSTANCE(const std::string& name,
                                                       const std::string& user_name,
                                                       const std::string& variation_name,
                                                       const std::string& hpath_to_root)
    : VYR_ACTION_PT_INSTANCE(name, user_name, variation_name, hpath_to_root, SECTION_TYPE) {}
VYR_FRM_ACTION_PT_INSTANCE::~VYR_FRM_ACTION_PT_INSTANCE() {}
