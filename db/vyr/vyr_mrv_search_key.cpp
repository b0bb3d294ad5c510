// Search key of imported and database assignments, and the reader of entity settings.
#include "vyr_asgn_reader_sys.h"

#include "vyr_assert.h"

bool VYR_MRV_SEARCH_KEY::operator<(const VYR_MRV_SEARCH_KEY&) const {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
void VYR_MRV_SEARCH_KEY::set_assignment(MRV_ASSIGNMENT* asgn) {
  m_mrv_assignment = asgn;
  m_vyr_assignment = nullptr;
}
void VYR_MRV_SEARCH_KEY::set_vyr_assignment(VYR_ASSIGNMENT* asgn, VYR_ACTION_PT_INSTANCE* inst) {
  m_vyr_assignment = asgn;
  m_mrv_assignment = nullptr;
  m_ap_inst = inst;
}
MRV_VARIABLE_TYPE_ENUM VYR_MRV_SEARCH_KEY::get_type() const {
  VYR_INTERNAL_ERROR("not built yet");
  return MRV_VARIABLE_TYPE_NONE;
}
MRV_SECTION_TYPE_ENUM VYR_MRV_SEARCH_KEY::get_stype() const {
  VYR_INTERNAL_ERROR("not built yet");
  return MRV_SECTION_TYPE_ENUM();
}
std::string* VYR_MRV_SEARCH_KEY::get_variable_string_str(std::string* out) const {
  VYR_INTERNAL_ERROR("not built yet");
  return out;
}
std::string* VYR_MRV_SEARCH_KEY::get_source_str(std::string* out) const {
  VYR_INTERNAL_ERROR("not built yet");
  return out;
}
std::string* VYR_MRV_SEARCH_KEY::get_target_str(std::string* out) const {
  VYR_INTERNAL_ERROR("not built yet");
  return out;
}
int VYR_MRV_SEARCH_KEY::compare_mrv_string(const char*, const char*) {
  VYR_INTERNAL_ERROR("not built yet");
  return 0;
}

VYR_SOURCE_COMPONENT* vyr_read_entity_settings(VYR_ENTITY_SETTINGS_RECORD*) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
void vyr_create_entity_component(VYR_ENTITY_SETTINGS_RECORD*) { VYR_INTERNAL_ERROR("not built yet"); }
void vyr_erase_entity_component(VYR_ENTITY_SETTINGS_RECORD*) { VYR_INTERNAL_ERROR("not built yet"); }
void vyr_index_entity_assignments(const std::vector<MRV_ASSIGNMENT*>*, VYR_MRV_ASGN_MMAP*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void vyr_match_entity_assignments(VYR_ENTITY_SETTINGS_RECORD*, VYR_MRV_ASGN_MMAP*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void vyr_apply_entity_assignments(VYR_ENTITY_SETTINGS_RECORD*, VYR_MRV_ASGN_MMAP*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void vyr_convert_assignment_names(VYR_ENTITY_SETTINGS_RECORD*, const MRV_ASSIGNMENT*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void vyr_reset_entity_visited_flags(VYR_ENTITY_SETTINGS_RECORD*) { VYR_INTERNAL_ERROR("not built yet"); }
void vyr_sweep_entity_assignments(VYR_ENTITY_SETTINGS_RECORD*) { VYR_INTERNAL_ERROR("not built yet"); }
