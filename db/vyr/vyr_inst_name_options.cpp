// Option lookups, synonyms, cliques, entity expansion and wildcards of names (not built yet).
#include "pyr_basics/pyr_basics.h"
#include "pyr_tmpl/zrk_regexp.h"
#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"

VYR_OPTION* VYR_INSTANCE_NAME::find_single_option(MRV_VARIABLE_TYPE_ENUM, const char*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_OPTION* VYR_INSTANCE_NAME::find_single_option(MRV_VARIABLE_TYPE_ENUM,
                                                  const std::string&) const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_OPTION* VYR_INSTANCE_NAME::find_single_option(MRV_VARIABLE_TYPE_ENUM) const {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_INSTANCE_NAME::find_option(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION_LIST*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_OPTION_INTERFACE* VYR_INSTANCE_NAME::local_resolution() const {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_INSTANCE_NAME::add_synonym(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::remove_synonym(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::has_synonyms() const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::get_synonyms(VYR_INAME_VEC*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::adopt_synonyms(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::get_vec_name_id_data(VYR_INAME_VEC_NAME_ID_DATA_MEMBER,
                                             VYR_NAME_ID_VEC**) const {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_INSTANCE_NAME::set_vec_name_id_data(VYR_INAME_VEC_NAME_ID_DATA_MEMBER, VYR_NAME_ID_VEC*) {
  VYR_INTERNAL_ERROR("not built yet");
}
uint32_t VYR_INSTANCE_NAME::get_cliques(VYR_SECTION_LIST*, bool) const {
  VYR_INTERNAL_ERROR("not built yet");
}
uint32_t VYR_INSTANCE_NAME::get_possible_cliques(VYR_SECTION_LIST*, bool) const {
  VYR_INTERNAL_ERROR("not built yet");
}
uint32_t VYR_INSTANCE_NAME::expand_entity_assignments(VYR_SOURCE_COMPONENT_COL*,
                                                      MRV_VARIABLE_TYPE_ENUM,
                                                      const VYR_SECTION_PTR_VEC*,
                                                      const MRV_VARIABLE_TYPE_ENUM*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_INSTANCE_NAME::change_children_case(bool) { VYR_INTERNAL_ERROR("not built yet"); }
// The converted pattern must match the whole short path from its first byte.
bool VYR_INSTANCE_NAME::is_member_of_wildcard(const std::string& pattern) const {
  std::string expression(pattern);
  gen_wildcard_to_reg_expr(expression, false);
  ZRK_REGEXP regexp(expression.c_str(), true);
  std::string path;
  get_short_hpath(&path, VYR_HPATH_FORMAT_DEFAULT);
  return regexp.matches_whole(path);
}
bool VYR_INSTANCE_NAME::is_member_of_reg_expr(ZRK_REGEXP*, std::string*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_INSTANCE_NAME::is_relative_hpath_member_of_reg_expr(const VYR_INSTANCE_NAME*, ZRK_REGEXP*,
                                                             std::string*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_INSTANCE_NAME::find_descendants_matching_wildcard(const std::string&,
                                                           VYR_INAME_VEC*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
