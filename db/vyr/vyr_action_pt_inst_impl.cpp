// The hidden body of an action-point instance.
#include "vyr_action_pt_inst_impl.h"

#include "vyr_assert.h"

#define VYR_NOT_BUILT VYR_INTERNAL_ERROR("not built yet")

VYR_ACTION_PT_INSTANCE_IMPL::VYR_ACTION_PT_INSTANCE_IMPL() {}
VYR_ACTION_PT_INSTANCE_IMPL::VYR_ACTION_PT_INSTANCE_IMPL(VYR_ACTION_PT_INSTANCE* ap_inst)
    : m_ap_inst(ap_inst) {}
VYR_ACTION_PT_INSTANCE_IMPL::~VYR_ACTION_PT_INSTANCE_IMPL() {}

bool VYR_ACTION_PT_INSTANCE_IMPL::create_source_component_col() { VYR_NOT_BUILT; }
uint32_t VYR_ACTION_PT_INSTANCE_IMPL::find_library(const char*) const { VYR_NOT_BUILT; }
uint32_t VYR_ACTION_PT_INSTANCE_IMPL::add_library(const char*) { VYR_NOT_BUILT; }
void VYR_ACTION_PT_INSTANCE_IMPL::get_library_name(uint32_t, std::string*) const {
  VYR_NOT_BUILT;
}
bool VYR_ACTION_PT_INSTANCE_IMPL::set_iname_library(VYR_INSTANCE_NAME*, const char*) {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE_IMPL::get_iname_library(VYR_INSTANCE_NAME*, std::string*) const {
  VYR_NOT_BUILT;
}
VYR_NAME_ID_VEC* VYR_ACTION_PT_INSTANCE_IMPL::get_or_create_synonym_list(uint32_t) {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE_IMPL::drop_synonym_list(uint32_t) { VYR_NOT_BUILT; }
void VYR_ACTION_PT_INSTANCE_IMPL::vyr_delete_id_vector(VYR_NAME_ID_VEC*) { VYR_NOT_BUILT; }
bool VYR_ACTION_PT_INSTANCE_IMPL::add_synonym(VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*) {
  VYR_NOT_BUILT;
}
bool VYR_ACTION_PT_INSTANCE_IMPL::remove_synonym(VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*) {
  VYR_NOT_BUILT;
}
bool VYR_ACTION_PT_INSTANCE_IMPL::has_synonyms(const VYR_INSTANCE_NAME*) const {
  VYR_NOT_BUILT;
}
VYR_NAME_ID_VEC* VYR_ACTION_PT_INSTANCE_IMPL::get_internal_synonyms(uint32_t) const {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE_IMPL::set_internal_synonyms(uint32_t, VYR_NAME_ID_VEC*) {
  VYR_NOT_BUILT;
}
bool VYR_ACTION_PT_INSTANCE_IMPL::get_synonyms(const VYR_INSTANCE_NAME*, VYR_INAME_VEC*) const {
  VYR_NOT_BUILT;
}
bool VYR_ACTION_PT_INSTANCE_IMPL::adopt_synonyms(const VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*) {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE_IMPL::remap_name_ids(const VYR_NAME_ID_MAP*) { VYR_NOT_BUILT; }
bool VYR_ACTION_PT_INSTANCE_IMPL::get_partition_md5(VYR_PARTITION_STAGE, const char*,
                                                    std::string*) const {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE_IMPL::set_partition_md5(VYR_PARTITION_STAGE, const char*,
                                                    const std::string&) {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE_IMPL::remove_partition_md5(VYR_PARTITION_STAGE, const char*) {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE_IMPL::clear_partition_md5(VYR_PARTITION_STAGE) { VYR_NOT_BUILT; }
VYR_PARTITION_MD5_TABLE* VYR_ACTION_PT_INSTANCE_IMPL::get_raw_partition_md5(VYR_PARTITION_STAGE) {
  VYR_NOT_BUILT;
}
uint32_t VYR_ACTION_PT_INSTANCE_IMPL::add_component_schema(VYR_COMPONENT_SCHEMA*) {
  VYR_NOT_BUILT;
}
VYR_COMPONENT_SCHEMA* VYR_ACTION_PT_INSTANCE_IMPL::get_component_schema(uint32_t) const {
  VYR_NOT_BUILT;
}
void VYR_ACTION_PT_INSTANCE_IMPL::clear_component_schemas() { VYR_NOT_BUILT; }
