// Paths and lookups of names by path (not built yet).
#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"

std::string& VYR_INSTANCE_NAME::get_hierarchy_path(std::string*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_linked_parent() const {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_INSTANCE_NAME::is_invisible() const { VYR_INTERNAL_ERROR("not built yet"); }
std::string VYR_INSTANCE_NAME::get_hierarchy_path() const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::get_hpath_to_root(std::string*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string VYR_INSTANCE_NAME::get_hpath_to_root() const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::get_hierarchy_path(const VYR_INSTANCE_NAME*, std::string*, bool,
                                                   VYR_HPATH_FORMAT_TYPE) const {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string VYR_INSTANCE_NAME::get_hierarchy_path(const VYR_INSTANCE_NAME*, bool) const {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_INSTANCE_NAME::get_hierarchy_path_recurse(const VYR_INSTANCE_NAME*, std::string*,
                                                           bool, bool, char) const {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_INSTANCE_NAME::get_short_hpath(std::string*, VYR_HPATH_FORMAT_TYPE) const {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string VYR_INSTANCE_NAME::get_short_hpath() const { VYR_INTERNAL_ERROR("not built yet"); }
uint32_t VYR_INSTANCE_NAME::get_hierarchy_depth() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_root_iname() const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_hpath_root(const std::string&, bool) const {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_INSTANCE_NAME::append_identifier(std::string*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_INSTANCE_NAME::append_identifier(std::string*) {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_INSTANCE_NAME::get_unit_name_str(std::string*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
const VYR_IDENTIFIER* VYR_INSTANCE_NAME::get_unit_name() const {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_INSTANCE_NAME::append_unit_name(std::string*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_in_descendants(const std::string&, bool) const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_in_descendants(const std::string&,
                                                          VYR_PRV_MISSING_PATHS_ARG*,
                                                          VYR_INSTANCE_NAME**, bool,
                                                          VYR_SOURCE_COMPONENT_COL*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_closest_ancestor_matching_wildcard(
    const VYR_INSTANCE_NAME*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
int VYR_INSTANCE_NAME::compare(const VYR_INSTANCE_NAME&) const {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_INSTANCE_NAME::operator==(const VYR_INSTANCE_NAME&) const {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_INSTANCE_NAME::matches_relative_asgn(const VYR_ASSIGNMENT*, std::string*, std::string*,
                                              int*, bool*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_INSTANCE_NAME::is_equal_identifier(const char*, const char*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_OPTION* VYR_INSTANCE_NAME::generate_option(VYR_ASSIGNMENT*, std::string*, std::string*) {
  VYR_INTERNAL_ERROR("not built yet");
}
int VYR_INSTANCE_NAME::generate_options(VYR_SOURCE_COMPONENT*, VYR_OPTION_LIST*, bool) {
  VYR_INTERNAL_ERROR("not built yet");
}
