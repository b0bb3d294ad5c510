// Instance names: the flag word, the abstract name and its kinds.
#include <cstdio>
#include <string>

#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_info_sys.h"
#include "vyr_name_service_sys.h"

const char* const VYR_INAME_TYPE_STRINGS[INAME_MAX + 1] = {
    "INVALID", "GROUP", "NORMAL", "AP_INST", "MEMBER", "SYNTHESIZED", "MAX"};
const char* const VYR_INAME_UINT_DATA_MEMBER_STRINGS[INAME_UINT_MAX + 1] = {
    "INAME_UINT_INVALID", "UINT_NAME_ID",   "UINT_SYN_FROM_COUNT", "UINT_SYN_FROM_ID",
    "INT_PARENT_ID",      "UINT_GROUP_ID",  "UINT_MAX"};
const char* const VYR_INAME_VEC_NAME_ID_DATA_MEMBER_STRINGS[NAME_ID_VEC_MAX + 1] = {
    "NAME_ID_VEC_INVALID", "NAME_ID_VEC_SYNONYMS", "NAME_ID_VEC_MAX"};

const char* const VYR_INSTANCE_NAME_FLAG::m_flag_strings[NUM_OF_FLAGS] = {
    "EMPTY_FLAG",  "USER_ENTERED",        "COMPILER_DISCOVERED", "INPUT",
    "OUTPUT",      "BIDIR",               "MEMORY",              "REG",
    "COMB",        "FROM_SOURCE",         "GROUP",               "MACHINE",
    "BURIED",      "PRE_SYNTHESIS",       "POST_FITTING",        "COMPILER_GENERATED",
    "USER_GROUP",  "USER_TYPE",           "ACTION_POINT_ROOT",   "INTEGER",
    "KEEP_TILL_SYNTH_END", "FOUR_LEVEL",  "NINE_LEVEL",          "ENUM",
    "IP_CLOAKED",  "TIME",                "CLOAKED",             "LCELL",
    "PTERM",       "POST_SYNTHESIS",      "VISITED",             "DESTROY",
    "WUX_TAPPABLE"};

static VYR_SHOW_ENTITY_NAME_MODE s_show_entity_mode = VYR_SHOW_ENTITY_BY_DEFAULT;
bool vyr_show_entity_default_flag = true;

void vyr_set_show_entity_mode(VYR_SHOW_ENTITY_NAME_MODE mode) { s_show_entity_mode = mode; }
VYR_SHOW_ENTITY_NAME_MODE vyr_get_show_entity_mode() { return s_show_entity_mode; }
bool vyr_get_show_entity_in_hpath() {
  if (s_show_entity_mode == VYR_SHOW_ENTITY_NAME) return true;
  if (s_show_entity_mode == VYR_HIDE_ENTITY_NAME) return false;
  return vyr_show_entity_default_flag;
}

bool vyr_is_yub_instance(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }


// VYR_INSTANCE_NAME_FLAG
void VYR_INSTANCE_NAME_FLAG::get_flag_text(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string VYR_INSTANCE_NAME_FLAG::get_flag_text() const { VYR_INTERNAL_ERROR("not built yet"); }
const char* VYR_INSTANCE_NAME_FLAG::get_string(uint32_t) { VYR_INTERNAL_ERROR("not built yet"); }

// base
VYR_INSTANCE_NAME::~VYR_INSTANCE_NAME() { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION* VYR_INSTANCE_NAME::find_single_option(MRV_VARIABLE_TYPE_ENUM, const char*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION* VYR_INSTANCE_NAME::find_single_option(MRV_VARIABLE_TYPE_ENUM, const std::string&) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION* VYR_INSTANCE_NAME::find_single_option(MRV_VARIABLE_TYPE_ENUM) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::find_option(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION_LIST*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION_INTERFACE* VYR_INSTANCE_NAME::local_resolution() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION_INTERFACE* VYR_INSTANCE_NAME::hierarchical_resolution() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION_INTERFACE* VYR_INSTANCE_NAME::default_resolution() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION_INTERFACE* VYR_INSTANCE_NAME::wildcard_resolution(MRV_VARIABLE_TYPE_ENUM, INTERFACE_LIST*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION_INTERFACE* VYR_INSTANCE_NAME::wildcard_resolution(MRV_VARIABLE_TYPE_ENUM) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::get_hierarchy_path(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::get_synthesized_name(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::get_identifier(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_synthesized_from() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_parent() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_linked_parent() const { VYR_INTERNAL_ERROR("not built yet"); }
MSG_LOCATION_SCHEMA* VYR_INSTANCE_NAME::get_location() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_member(int, std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_member(int, VYR_INSTANCE_NAME_FLAG) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_member(int) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::debug_dump(std::ostream&, int) const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::debug_dump(std::ostream&) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::clone(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::simple_clone(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::copy_to(VYR_INSTANCE_NAME*) const { VYR_INTERNAL_ERROR("not built yet"); }
int VYR_INSTANCE_NAME::get_next_synthesized_id() { VYR_INTERNAL_ERROR("not built yet"); }
const VYR_INSTANCE_SCHEMA* VYR_INSTANCE_NAME::get_schema() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_SCHEMA* VYR_INSTANCE_NAME::get_schema() { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::set_schema(VYR_INSTANCE_SCHEMA*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_PARAMETER* VYR_INSTANCE_NAME::create_parameter(const char*, const char*, MRV_VARIABLE_TYPE_ENUM) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::adopt_synthesized_count(const VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_original_iname() const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::set_synthesized_from(VYR_INSTANCE_NAME*, bool) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_group() const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_wildcard() const { VYR_INTERNAL_ERROR("not built yet"); }
uint32_t VYR_INSTANCE_NAME::get_grp_member_size() const { VYR_INTERNAL_ERROR("not built yet"); }
uint32_t VYR_INSTANCE_NAME::get_grp_exclude_size() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_grp_member(uint32_t) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_grp_exclude(uint32_t) const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::set_grp_members(const VYR_NAME_ID_VEC&) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::set_grp_excludes(const VYR_NAME_ID_VEC&) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::can_have_synonyms() const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::add_synonym(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::remove_synonym(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::has_synonyms() const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::get_synonyms(VYR_INAME_VEC*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::adopt_synonyms(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::get_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::set_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INAME_TYPE VYR_INSTANCE_NAME::get_iname_type() const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::get_vec_name_id_data(VYR_INAME_VEC_NAME_ID_DATA_MEMBER, VYR_NAME_ID_VEC**) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::set_vec_name_id_data(VYR_INAME_VEC_NAME_ID_DATA_MEMBER, VYR_NAME_ID_VEC*) { VYR_INTERNAL_ERROR("not built yet"); }
ZRK_OC_ID VYR_INSTANCE_NAME::get_ischema_id() const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::set_ischema_id(ZRK_OC_ID) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::keep_obsv_name() { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_m_parent() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_m_group() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_MAP_OF_INSTANCE_NAME* VYR_INSTANCE_NAME::get_m_children() const { VYR_INTERNAL_ERROR("not built yet"); }
int VYR_INSTANCE_NAME::get_m_count_synthesized_from() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_m_syn_from() const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::set_m_parent(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::set_m_group(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::set_m_children(VYR_MAP_OF_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::set_m_count_synthesized_from(int) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::set_m_syn_from(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::set_m_schema(VYR_INSTANCE_SCHEMA*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::clone_default_name(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::append_synthesized_text(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_NAME_SERVICE* VYR_INSTANCE_NAME::get_name_service() const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::post_base_constructor_init() { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::insert_child(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::remove_child(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::get_members(VYR_INAME_VEC*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::members_at_least(uint32_t) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_member(const VYR_INSTANCE_NAME*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::get_groups(VYR_INAME_VEC*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_basic_type() const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::has_type() const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_type(VYR_TYPE_ENUM::TYPE) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_array() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_RANGE VYR_INSTANCE_NAME::get_constrained_integer_range() const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::set_type(VYR_TYPE*) { VYR_INTERNAL_ERROR("not built yet"); }
uint32_t VYR_INSTANCE_NAME::size_dimension() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_RANGE VYR_INSTANCE_NAME::get_dimension(uint32_t) const { VYR_INTERNAL_ERROR("not built yet"); }
const VYR_SOURCE_COMPONENT* VYR_INSTANCE_NAME::get_source_component() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_SOURCE_COMPONENT* VYR_INSTANCE_NAME::get_source_component() { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_from_encrypted_file() const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_from_encrypted_tavrin_ip() const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_macrofunction() const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_primitive() const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_invisible() const { VYR_INTERNAL_ERROR("not built yet"); }
std::string VYR_INSTANCE_NAME::get_hierarchy_path() const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::get_hpath_to_root(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string VYR_INSTANCE_NAME::get_hpath_to_root() const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::get_hierarchy_path(const VYR_INSTANCE_NAME*, std::string*, bool, VYR_HPATH_FORMAT_TYPE) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string VYR_INSTANCE_NAME::get_hierarchy_path(const VYR_INSTANCE_NAME*, bool) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::get_hierarchy_path_recurse(const VYR_INSTANCE_NAME*, std::string*, bool, bool, char) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::get_short_hpath(std::string*, VYR_HPATH_FORMAT_TYPE) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string VYR_INSTANCE_NAME::get_short_hpath() const { VYR_INTERNAL_ERROR("not built yet"); }
uint32_t VYR_INSTANCE_NAME::get_hierarchy_depth() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_root_iname() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_hpath_root(const std::string&, bool) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::append_identifier(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::append_identifier(std::string*) { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::get_unit_name_str(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
const VYR_IDENTIFIER* VYR_INSTANCE_NAME::get_unit_name() const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::append_unit_name(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_in_descendants(const std::string&, bool) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_in_descendants(const std::string&, VYR_PRV_MISSING_PATHS_ARG*, VYR_INSTANCE_NAME**, bool, VYR_SOURCE_COMPONENT_COL*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_closest_ancestor_matching_wildcard(const VYR_INSTANCE_NAME*) const { VYR_INTERNAL_ERROR("not built yet"); }
int VYR_INSTANCE_NAME::compare(const VYR_INSTANCE_NAME&) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::operator==(const VYR_INSTANCE_NAME&) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::matches_relative_asgn(const VYR_ASSIGNMENT*, std::string*, std::string*, int*, bool*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_equal_identifier(const char*, const char*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION* VYR_INSTANCE_NAME::generate_option(VYR_ASSIGNMENT*, std::string*, std::string*) { VYR_INTERNAL_ERROR("not built yet"); }
int VYR_INSTANCE_NAME::generate_options(VYR_SOURCE_COMPONENT*, VYR_OPTION_LIST*, bool) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::create_name(VYR_CREATE_NAME_INFO*, VYR_INSTANCE_NAME**, VYR_INAME_VEC*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_name(VYR_INSTANCE_NAME*, const std::string&, VYR_INSTANCE_NAME_FLAG, uint32_t, VYR_SOURCE_COMPONENT_COL*, bool) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_child(VYR_INSTANCE_NAME*, const std::string&, VYR_INSTANCE_NAME_FLAG, uint32_t, bool, VYR_SOURCE_COMPONENT_COL*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_child(MEM_SEGMENT*, VYR_INAME_TYPE, VYR_INSTANCE_NAME*, VYR_INSTANCE_SCHEMA*, VYR_INSTANCE_NAME_FLAG, uint32_t) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_normal_name(MEM_SEGMENT*, VYR_INSTANCE_NAME*, VYR_INSTANCE_SCHEMA*, VYR_INSTANCE_NAME_FLAG) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_synthesized_name(VYR_INSTANCE_NAME*, const std::string&, bool, bool) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_unique_synthesized_name(VYR_INSTANCE_NAME*, const std::string&) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_synthesized_name_no_lookup(VYR_INSTANCE_NAME*, std::string*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_synthesized_name(VYR_INSTANCE_NAME*, const std::string&, bool) { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_INSTANCE_NAME::get_syn_string_name(VYR_INSTANCE_NAME*, int, bool, std::string*) { VYR_INTERNAL_ERROR("not built yet"); }
uint32_t VYR_INSTANCE_NAME::get_cliques(VYR_SECTION_LIST*, bool) const { VYR_INTERNAL_ERROR("not built yet"); }
uint32_t VYR_INSTANCE_NAME::get_possible_cliques(VYR_SECTION_LIST*, bool) const { VYR_INTERNAL_ERROR("not built yet"); }
uint32_t VYR_INSTANCE_NAME::expand_entity_assignments(VYR_SOURCE_COMPONENT_COL*, MRV_VARIABLE_TYPE_ENUM, const VYR_SECTION_PTR_VEC*, const MRV_VARIABLE_TYPE_ENUM*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::change_children_case(bool) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_member_of_wildcard(const std::string&) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_member_of_reg_expr(ZRK_REGEXP*, std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::is_relative_hpath_member_of_reg_expr(const VYR_INSTANCE_NAME*, ZRK_REGEXP*, std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::find_descendants_matching_wildcard(const std::string&, VYR_INAME_VEC*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::get_is_case_sensitive() const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::set_is_case_sensitive(bool) { VYR_INTERNAL_ERROR("not built yet"); }
uint32_t VYR_INSTANCE_NAME::get_dependent_level(bool, bool) { VYR_INTERNAL_ERROR("not built yet"); }
const VYR_TYPE* VYR_INSTANCE_NAME::get_type() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_TYPE* VYR_INSTANCE_NAME::get_type() { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_INSTANCE_NAME::simple_init_clone(VYR_INSTANCE_NAME*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_INSTANCE_NAME::create_child_helper(VYR_INSTANCE_NAME*, const std::string&, VYR_INSTANCE_NAME_FLAG, uint32_t, bool, VYR_SOURCE_COMPONENT_COL*, VYR_HASH_MAP_OF_INAME*, VYR_INSTANCE_NAME**, VYR_INAME_VEC*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_group_helper(VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME_FLAG, uint32_t, bool, const VYR_HLEVEL*, VYR_SOURCE_COMPONENT*, VYR_SOURCE_COMPONENT_COL*, VYR_HASH_MAP_OF_INAME*) { VYR_INTERNAL_ERROR("not built yet"); }

// concrete
VYR_CONCRETE_INSTANCE_NAME::VYR_CONCRETE_INSTANCE_NAME(VYR_INSTANCE_SCHEMA*, VYR_INSTANCE_NAME_FLAG) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_CONCRETE_INSTANCE_NAME::~VYR_CONCRETE_INSTANCE_NAME() { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_CONCRETE_INSTANCE_NAME::set_flag(VYR_INSTANCE_NAME_FLAG) { VYR_INTERNAL_ERROR("not built yet"); }
const VYR_INSTANCE_SCHEMA* VYR_CONCRETE_INSTANCE_NAME::get_schema() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_SCHEMA* VYR_CONCRETE_INSTANCE_NAME::get_schema() { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_CONCRETE_INSTANCE_NAME::set_m_schema(VYR_INSTANCE_SCHEMA*) { VYR_INTERNAL_ERROR("not built yet"); }

// normal
VYR_NORM_INSTANCE_NAME::VYR_NORM_INSTANCE_NAME(VYR_NAME_SERVICE*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_NORM_INSTANCE_NAME::VYR_NORM_INSTANCE_NAME(VYR_INSTANCE_NAME*, VYR_INSTANCE_SCHEMA*, VYR_INSTANCE_NAME_FLAG) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_NORM_INSTANCE_NAME::~VYR_NORM_INSTANCE_NAME() { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION* VYR_NORM_INSTANCE_NAME::read_cache(MRV_VARIABLE_TYPE_ENUM, bool*) const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NORM_INSTANCE_NAME::write_cache(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_NORM_INSTANCE_NAME::erase_cache(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION_LIST* VYR_NORM_INSTANCE_NAME::read_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM, bool*) const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NORM_INSTANCE_NAME::write_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION_LIST*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_NORM_INSTANCE_NAME::clone(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_NORM_INSTANCE_NAME::simple_clone(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NORM_INSTANCE_NAME::adopt_synthesized_count(const VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_NORM_INSTANCE_NAME::get_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_NORM_INSTANCE_NAME::set_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NORM_INSTANCE_NAME::keep_obsv_name() { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_NORM_INSTANCE_NAME::get_m_parent() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_MAP_OF_INSTANCE_NAME* VYR_NORM_INSTANCE_NAME::get_m_children() const { VYR_INTERNAL_ERROR("not built yet"); }
int VYR_NORM_INSTANCE_NAME::get_m_count_synthesized_from() const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NORM_INSTANCE_NAME::set_m_parent(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NORM_INSTANCE_NAME::set_m_group(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NORM_INSTANCE_NAME::set_m_children(VYR_MAP_OF_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_NORM_INSTANCE_NAME::set_m_count_synthesized_from(int) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_NORM_INSTANCE_NAME::clone_default_name(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
const VYR_NAME_INFO* VYR_NORM_INSTANCE_NAME::get_name_info() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_NAME_INFO* VYR_NORM_INSTANCE_NAME::get_name_info() { VYR_INTERNAL_ERROR("not built yet"); }

// member
VYR_MEMBER_INSTANCE_NAME::VYR_MEMBER_INSTANCE_NAME(VYR_NAME_SERVICE*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_MEMBER_INSTANCE_NAME::VYR_MEMBER_INSTANCE_NAME(VYR_INSTANCE_NAME*, VYR_INSTANCE_SCHEMA*, VYR_INSTANCE_NAME_FLAG) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_MEMBER_INSTANCE_NAME::~VYR_MEMBER_INSTANCE_NAME() { VYR_INTERNAL_ERROR("not built yet"); }
MSG_LOCATION_SCHEMA* VYR_MEMBER_INSTANCE_NAME::get_location() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_MEMBER_INSTANCE_NAME::clone(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_MEMBER_INSTANCE_NAME::simple_clone(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
int VYR_MEMBER_INSTANCE_NAME::get_next_synthesized_id() { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_MEMBER_INSTANCE_NAME::get_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_MEMBER_INSTANCE_NAME::set_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_MEMBER_INSTANCE_NAME::keep_obsv_name() { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_MEMBER_INSTANCE_NAME::get_m_parent() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_MEMBER_INSTANCE_NAME::get_m_group() const { VYR_INTERNAL_ERROR("not built yet"); }
int VYR_MEMBER_INSTANCE_NAME::get_m_count_synthesized_from() const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_MEMBER_INSTANCE_NAME::set_m_parent(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_MEMBER_INSTANCE_NAME::set_m_group(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_MEMBER_INSTANCE_NAME::set_m_children(VYR_MAP_OF_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_MEMBER_INSTANCE_NAME::set_m_count_synthesized_from(int) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_MEMBER_INSTANCE_NAME::clone_default_name(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }

// group
VYR_GROUP_INSTANCE_NAME::VYR_GROUP_INSTANCE_NAME(VYR_INSTANCE_NAME*, VYR_INSTANCE_SCHEMA*, VYR_INSTANCE_NAME_FLAG) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_GROUP_INSTANCE_NAME::~VYR_GROUP_INSTANCE_NAME() { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_GROUP_INSTANCE_NAME::set_flag(VYR_INSTANCE_NAME_FLAG) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_GROUP_INSTANCE_NAME::clone(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_GROUP_INSTANCE_NAME::simple_clone(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
const VYR_INSTANCE_SCHEMA* VYR_GROUP_INSTANCE_NAME::get_schema() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_SCHEMA* VYR_GROUP_INSTANCE_NAME::get_schema() { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_GROUP_INSTANCE_NAME::adopt_synthesized_count(const VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
uint32_t VYR_GROUP_INSTANCE_NAME::get_grp_member_size() const { VYR_INTERNAL_ERROR("not built yet"); }
uint32_t VYR_GROUP_INSTANCE_NAME::get_grp_exclude_size() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_GROUP_INSTANCE_NAME::get_grp_member(uint32_t) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_GROUP_INSTANCE_NAME::get_grp_exclude(uint32_t) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_GROUP_INSTANCE_NAME::get_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_GROUP_INSTANCE_NAME::set_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_GROUP_INSTANCE_NAME::keep_obsv_name() { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_GROUP_INSTANCE_NAME::get_m_parent() const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_GROUP_INSTANCE_NAME::set_m_parent(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_GROUP_INSTANCE_NAME::set_m_group(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_GROUP_INSTANCE_NAME::set_m_children(VYR_MAP_OF_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_GROUP_INSTANCE_NAME::set_m_schema(VYR_INSTANCE_SCHEMA*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_GROUP_INSTANCE_NAME::clone_default_name(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_GROUP_INSTANCE_NAME::add_member(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_GROUP_INSTANCE_NAME::add_exclude(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }

// action point
VYR_ACTION_PT_INSTANCE_NAME::VYR_ACTION_PT_INSTANCE_NAME(VYR_INSTANCE_NAME*, VYR_NAME_SERVICE*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_ACTION_PT_INSTANCE_NAME::~VYR_ACTION_PT_INSTANCE_NAME() { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION_INTERFACE* VYR_ACTION_PT_INSTANCE_NAME::hierarchical_resolution() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION_INTERFACE* VYR_ACTION_PT_INSTANCE_NAME::default_resolution() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION* VYR_ACTION_PT_INSTANCE_NAME::read_cache(MRV_VARIABLE_TYPE_ENUM, bool*) const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_ACTION_PT_INSTANCE_NAME::write_cache(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_ACTION_PT_INSTANCE_NAME::erase_cache(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_OPTION_LIST* VYR_ACTION_PT_INSTANCE_NAME::read_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM, bool*) const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_ACTION_PT_INSTANCE_NAME::write_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION_LIST*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_ACTION_PT_INSTANCE_NAME::set_flag(VYR_INSTANCE_NAME_FLAG) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_ACTION_PT_INSTANCE_NAME::copy_to(VYR_INSTANCE_NAME*) const { VYR_INTERNAL_ERROR("not built yet"); }
const VYR_INSTANCE_SCHEMA* VYR_ACTION_PT_INSTANCE_NAME::get_schema() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_SCHEMA* VYR_ACTION_PT_INSTANCE_NAME::get_schema() { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_ACTION_PT_INSTANCE_NAME::get_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_ACTION_PT_INSTANCE_NAME::set_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_ACTION_PT_INSTANCE_NAME::keep_obsv_name() { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_ACTION_PT_INSTANCE_NAME::get_m_parent() const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_ACTION_PT_INSTANCE_NAME::set_m_parent(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_ACTION_PT_INSTANCE_NAME::set_m_group(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_ACTION_PT_INSTANCE_NAME::set_m_count_synthesized_from(int) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_ACTION_PT_INSTANCE_NAME::set_m_schema(VYR_INSTANCE_SCHEMA*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_ACTION_PT_INSTANCE_NAME::clone_default_name(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_ACTION_PT_INSTANCE_NAME::get_name_above_action_pt() const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_ACTION_PT_INSTANCE_NAME::remove_from_tree() { VYR_INTERNAL_ERROR("not built yet"); }

// synthesized
VYR_SYN_INSTANCE_NAME::~VYR_SYN_INSTANCE_NAME() { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_SYN_INSTANCE_NAME::set_flag(VYR_INSTANCE_NAME_FLAG) { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_SYN_INSTANCE_NAME::get_hierarchy_path(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_SYN_INSTANCE_NAME::get_synthesized_name(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_SYN_INSTANCE_NAME::get_identifier(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_synthesized_from() const { VYR_INTERNAL_ERROR("not built yet"); }
MSG_LOCATION_SCHEMA* VYR_SYN_INSTANCE_NAME::get_location() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::find_member(int, std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_member(int, VYR_INSTANCE_NAME_FLAG) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_member(int) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::clone(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::simple_clone(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
int VYR_SYN_INSTANCE_NAME::get_next_synthesized_id() { VYR_INTERNAL_ERROR("not built yet"); }
const VYR_INSTANCE_SCHEMA* VYR_SYN_INSTANCE_NAME::get_schema() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_SCHEMA* VYR_SYN_INSTANCE_NAME::get_schema() { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_original_iname() const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_SYN_INSTANCE_NAME::set_synthesized_from(VYR_INSTANCE_NAME*, bool) { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_SYN_INSTANCE_NAME::get_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t*) const { VYR_INTERNAL_ERROR("not built yet"); }
bool VYR_SYN_INSTANCE_NAME::set_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_SYN_INSTANCE_NAME::keep_obsv_name() { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_m_parent() const { VYR_INTERNAL_ERROR("not built yet"); }
int VYR_SYN_INSTANCE_NAME::get_m_count_synthesized_from() const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::get_m_syn_from() const { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_SYN_INSTANCE_NAME::set_m_children(VYR_MAP_OF_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_SYN_INSTANCE_NAME::set_m_count_synthesized_from(int) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_SYN_INSTANCE_NAME::set_m_syn_from(VYR_INSTANCE_NAME*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_SYN_INSTANCE_NAME::set_m_schema(VYR_INSTANCE_SCHEMA*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::clone_default_name(MEM_SEGMENT*) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_SYN_INSTANCE_NAME::append_synthesized_text(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_member(int) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::find_synthesized_name(VYR_INSTANCE_NAME*, const std::string&, std::string*, bool) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_synthesized_name(VYR_INSTANCE_NAME*, const std::string&, bool, bool) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_or_reuse_synthesized_name(VYR_INSTANCE_NAME*, const std::string&, bool) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_unique_synthesized_name(VYR_INSTANCE_NAME*, const std::string&) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_INSTANCE_NAME* VYR_SYN_INSTANCE_NAME::create_synthesized_name_with_id(VYR_INSTANCE_NAME*, const std::string&, int) { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_SYN_INSTANCE_NAME::get_syn_string_name(VYR_INSTANCE_NAME*, int, bool, std::string*) { VYR_INTERNAL_ERROR("not built yet"); }
std::string VYR_SYN_INSTANCE_NAME::get_syn_string_name(VYR_INSTANCE_NAME*, int, bool) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_SYN_INSTANCE_NAME::VYR_SYN_INSTANCE_NAME(VYR_INSTANCE_NAME*, std::string*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_SYN_INSTANCE_NAME::VYR_SYN_INSTANCE_NAME(VYR_INSTANCE_NAME*, const std::string&, const std::string&, bool) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_SYN_INSTANCE_NAME::VYR_SYN_INSTANCE_NAME(VYR_INSTANCE_NAME*, const std::string&, int, const std::string&) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_SYN_INSTANCE_NAME::init(VYR_INSTANCE_NAME*, const std::string&) { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_SYN_INSTANCE_NAME::get_synthesized_id(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
std::string& VYR_SYN_INSTANCE_NAME::append_synthesized_id(std::string*) const { VYR_INTERNAL_ERROR("not built yet"); }
