// Wildcard and point-to-point expansion of a compile instance.
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_wcard_cache_sys.h"

bool VYR_CMP_ACTION_PT_INSTANCE::get_pt_to_pt_assignments(MRV_VARIABLE_TYPE_ENUM,
                                                          const VYR_INAME_VEC&,
                                                          VYR_INSTANCE_NAME*,
                                                          WCARD_SRC_ASGN_VEC*) {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
bool VYR_CMP_ACTION_PT_INSTANCE::get_dest_wildcard_assignments(MRV_VARIABLE_TYPE_ENUM,
                                                               VYR_INSTANCE_NAME*,
                                                               VYR_ASGN_LIST*) {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
bool VYR_CMP_ACTION_PT_INSTANCE::expand_single_pt_wildcard_asgns() {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
bool VYR_CMP_ACTION_PT_INSTANCE::expand_pt_to_pt_asgns() {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
bool VYR_CMP_ACTION_PT_INSTANCE::expand_pt_to_pt_asgns_helper(VYR_SECTION*) {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
bool VYR_CMP_ACTION_PT_INSTANCE::pre_process_wildcard() {
  wcard_cache();
  return true;
}
bool VYR_CMP_ACTION_PT_INSTANCE::post_process_wildcard(bool) {
  VYR_INTERNAL_ERROR("not built yet");
  return true;
}
ZRK_REGEXP* VYR_CMP_ACTION_PT_INSTANCE::get_wildcard_regexp(const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_WCARD_CACHE* VYR_CMP_ACTION_PT_INSTANCE::wcard_cache() {
  if (m_wcard_cache == nullptr) m_wcard_cache = new VYR_WCARD_CACHE;
  return m_wcard_cache;
}
bool VYR_CMP_ACTION_PT_INSTANCE::wcard_target_test(VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*,
                                                   const VYR_ASSIGNMENT*) {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
bool VYR_CMP_ACTION_PT_INSTANCE::wcard_source_test(VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*,
                                                   const VYR_ASSIGNMENT*) {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
const VYR_CMP_ACTION_PT_INSTANCE::VYR_INAME_LEVELS& VYR_CMP_ACTION_PT_INSTANCE::get_iname_levels(
    VYR_INSTANCE_NAME* name) {
  VYR_INTERNAL_ERROR("not built yet");
  return m_iname_levels_cache[name];
}
void VYR_CMP_ACTION_PT_INSTANCE::drop_wcard_pass() {
  for (auto& entry : m_wcard_dup_msgs) delete entry.second;
  m_wcard_dup_msgs.clear();
  m_iname_levels_cache.clear();
  if (m_wcard_cache != nullptr) {
    m_wcard_cache->clear();
    delete m_wcard_cache;
    m_wcard_cache = nullptr;
  }
}
