// Instance schemas: component, port, group and search schemas.
#include <string>

#include "pyr_basics/pyr_basics.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_assert.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"

const char* const VYR_ISCHEMA_FLAG_STRINGS[VYR_ISCHEMA_FLAG_COUNT + 1] = {
    "INVALID",     "UNKNOWN_TYPE", "PRIMITIVE_TYPE", "MACROFUNCTION_TYPE", "PORT_TYPE",
    "GROUP_TYPE",  "CASE_SENSITIVE", "KEEP",        "FROM_ENCRYPTED_FILE", "OWN_BY_NAME",
    "VISITED",     "VHDL_BUFFER",  "FROM_ENCRYPTED_TAVRIN_IP", "MAX"};

const char* const VYR_INSTANCE_SCHEMA::str_dot = ".";
const char* const VYR_INSTANCE_SCHEMA::str_vertical_bar = "|";
const char* const VYR_INSTANCE_SCHEMA::str_colon = ":";
const char* const VYR_INSTANCE_SCHEMA::str_dot_vertical_bar = ".|";
const char* const VYR_INSTANCE_SCHEMA::str_empty = "";
VYR_INSTANCE_SCHEMA* const VYR_INSTANCE_SCHEMA::NULL_SCHEMA = nullptr;

// ---------------------------------------------------------------------------------------
// Base

VYR_INSTANCE_SCHEMA::VYR_INSTANCE_SCHEMA(const std::string& identifier,
                                         VYR_COMPONENT_SCHEMA* parent,
                                         MSG_LOCATION_SCHEMA* location, uint32_t flag,
                                         VYR_NAME_SERVICE* service)
    : m_name_service(service),
      m_flag(flag),
      m_source_location(location),
      m_parent_component(parent),
      m_instance_name(identifier) {}

VYR_INSTANCE_SCHEMA::~VYR_INSTANCE_SCHEMA() {
  m_parent_component = nullptr;
  delete m_source_location;
  m_source_location = nullptr;
  destroy_all_options();
}

std::string& VYR_INSTANCE_SCHEMA::get_identifier(std::string* text) const {
  VYR_INTERNAL_ERROR("not built yet");
  return *text;
}
void VYR_INSTANCE_SCHEMA::set_identifier(const std::string&) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_COMPONENT_SCHEMA* VYR_INSTANCE_SCHEMA::component_schema() const { return nullptr; }
std::string& VYR_INSTANCE_SCHEMA::append_unit_name(std::string* text) const {
  VYR_INTERNAL_ERROR("not built yet");
  return *text;
}
std::string& VYR_INSTANCE_SCHEMA::append_identifier(std::string* text) const {
  VYR_INTERNAL_ERROR("not built yet");
  return *text;
}
VYR_INSTANCE_SCHEMA* VYR_INSTANCE_SCHEMA::get_member(int) { return nullptr; }
bool VYR_INSTANCE_SCHEMA::is_member(const VYR_INSTANCE_SCHEMA*) const { return false; }
const VYR_SOURCE_COMPONENT* VYR_INSTANCE_SCHEMA::get_source_component() const { return nullptr; }
VYR_SOURCE_COMPONENT* VYR_INSTANCE_SCHEMA::get_source_component() { return nullptr; }
const VYR_IDENTIFIER* VYR_INSTANCE_SCHEMA::get_component_name() const { return nullptr; }
bool VYR_INSTANCE_SCHEMA::is_port() const { return false; }
bool VYR_INSTANCE_SCHEMA::is_component() const { return false; }
VYR_OPTION_TARGET* VYR_INSTANCE_SCHEMA::clone_opt_target(VYR_CLONE_TOOLKIT*) { return nullptr; }
bool VYR_INSTANCE_SCHEMA::can_have_vyr_type() const { return false; }
VYR_TYPE* VYR_INSTANCE_SCHEMA::get_vyr_type() const { return nullptr; }
void VYR_INSTANCE_SCHEMA::set_vyr_type(VYR_TYPE*) { VYR_INTERNAL_ERROR("Illegal function called."); }
const char* VYR_INSTANCE_SCHEMA::path_prefix() const { return ""; }
const char* VYR_INSTANCE_SCHEMA::path_suffix() const { return "|"; }
const char* VYR_INSTANCE_SCHEMA::first_parent_separator() const { return "|"; }
uint32_t VYR_INSTANCE_SCHEMA::get_source_component_id() const { return 0; }
void VYR_INSTANCE_SCHEMA::set_source_component_id(uint32_t) {
  VYR_INTERNAL_ERROR("Illegal function called.");
}

void VYR_INSTANCE_SCHEMA::set_location(MSG_LOCATION_SCHEMA*) { VYR_INTERNAL_ERROR("not built yet"); }
VYR_NAME_SERVICE* VYR_INSTANCE_SCHEMA::get_name_service() const {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
void VYR_INSTANCE_SCHEMA::set_parent_component(VYR_COMPONENT_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
}
bool VYR_INSTANCE_SCHEMA::is_primitive() const {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
bool VYR_INSTANCE_SCHEMA::is_macrofunction() const {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
bool VYR_INSTANCE_SCHEMA::copy_to_syn_ischema(VYR_INSTANCE_SCHEMA*, const std::string&) const {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}

// ---------------------------------------------------------------------------------------
// Component instance

VYR_COMP_INSTANCE_SCHEMA::VYR_COMP_INSTANCE_SCHEMA(const std::string& identifier,
                                                   VYR_COMPONENT_SCHEMA* parent,
                                                   VYR_SOURCE_COMPONENT* component,
                                                   MSG_LOCATION_SCHEMA* location,
                                                   VYR_NAME_SERVICE* service)
    : VYR_INSTANCE_SCHEMA(identifier, parent, location, 0, service) {
  (void)component;
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_COMP_INSTANCE_SCHEMA::~VYR_COMP_INSTANCE_SCHEMA() { m_source_component_id = 0; }
VYR_OPTION_INTERFACE* VYR_COMP_INSTANCE_SCHEMA::local_resolution() const {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
std::string& VYR_COMP_INSTANCE_SCHEMA::get_identifier(std::string* text) const {
  VYR_INTERNAL_ERROR("not built yet");
  return *text;
}
VYR_COMPONENT_SCHEMA* VYR_COMP_INSTANCE_SCHEMA::component_schema() const { return nullptr; }
std::string& VYR_COMP_INSTANCE_SCHEMA::append_unit_name(std::string* text) const {
  VYR_INTERNAL_ERROR("not built yet");
  return *text;
}
std::string& VYR_COMP_INSTANCE_SCHEMA::append_identifier(std::string* text) const {
  VYR_INTERNAL_ERROR("not built yet");
  return *text;
}
const VYR_SOURCE_COMPONENT* VYR_COMP_INSTANCE_SCHEMA::get_source_component() const {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_SOURCE_COMPONENT* VYR_COMP_INSTANCE_SCHEMA::get_source_component() {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
const VYR_IDENTIFIER* VYR_COMP_INSTANCE_SCHEMA::get_component_name() const {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_INSTANCE_SCHEMA* VYR_COMP_INSTANCE_SCHEMA::create_syn_ischema(MEM_SEGMENT*,
                                                                  const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
void VYR_COMP_INSTANCE_SCHEMA::set_source_component(VYR_SOURCE_COMPONENT*) {
  VYR_INTERNAL_ERROR("not built yet");
}

// ---------------------------------------------------------------------------------------
// Port

VYR_PORT_INSTANCE_SCHEMA::VYR_PORT_INSTANCE_SCHEMA(const std::string& identifier,
                                                   VYR_COMPONENT_SCHEMA* parent,
                                                   MSG_LOCATION_SCHEMA* location)
    : VYR_INSTANCE_SCHEMA(identifier, parent, location, PORT_TYPE, nullptr) {}
VYR_PORT_INSTANCE_SCHEMA::~VYR_PORT_INSTANCE_SCHEMA() = default;
std::string& VYR_PORT_INSTANCE_SCHEMA::get_identifier(std::string* text) const {
  VYR_INTERNAL_ERROR("not built yet");
  return *text;
}
VYR_INSTANCE_SCHEMA* VYR_PORT_INSTANCE_SCHEMA::create_syn_ischema(MEM_SEGMENT*,
                                                                  const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Group

VYR_GROUP_INSTANCE_SCHEMA::VYR_GROUP_INSTANCE_SCHEMA(const std::string& identifier,
                                                     VYR_COMPONENT_SCHEMA* parent, TYPE type,
                                                     MSG_LOCATION_SCHEMA* location,
                                                     VYR_NAME_SERVICE* service)
    : VYR_INSTANCE_SCHEMA(identifier, parent, location, GROUP_TYPE, service), m_type(type) {}
VYR_GROUP_INSTANCE_SCHEMA::VYR_GROUP_INSTANCE_SCHEMA(const std::string& identifier,
                                                     VYR_COMPONENT_SCHEMA* parent, TYPE type,
                                                     VYR_SOURCE_COMPONENT* component,
                                                     MSG_LOCATION_SCHEMA* location,
                                                     VYR_NAME_SERVICE* service)
    : VYR_GROUP_INSTANCE_SCHEMA(identifier, parent, type, location, service) {
  (void)component;
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_GROUP_INSTANCE_SCHEMA::~VYR_GROUP_INSTANCE_SCHEMA() {
  delete m_member_ids;
  m_member_ids = nullptr;
}
std::string& VYR_GROUP_INSTANCE_SCHEMA::get_identifier(std::string* text) const {
  VYR_INTERNAL_ERROR("not built yet");
  return *text;
}
void VYR_GROUP_INSTANCE_SCHEMA::set_identifier(const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
}
std::string& VYR_GROUP_INSTANCE_SCHEMA::append_identifier(std::string* text) const {
  VYR_INTERNAL_ERROR("not built yet");
  return *text;
}
VYR_INSTANCE_SCHEMA* VYR_GROUP_INSTANCE_SCHEMA::get_member(int) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
bool VYR_GROUP_INSTANCE_SCHEMA::is_member(const VYR_INSTANCE_SCHEMA*) const {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
const VYR_SOURCE_COMPONENT* VYR_GROUP_INSTANCE_SCHEMA::get_source_component() const {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_SOURCE_COMPONENT* VYR_GROUP_INSTANCE_SCHEMA::get_source_component() {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
const VYR_IDENTIFIER* VYR_GROUP_INSTANCE_SCHEMA::get_component_name() const {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_INSTANCE_SCHEMA* VYR_GROUP_INSTANCE_SCHEMA::create_syn_ischema(MEM_SEGMENT*,
                                                                   const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_INSTANCE_SCHEMA* VYR_GROUP_INSTANCE_SCHEMA::create_member(int, const std::string&) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
bool VYR_GROUP_INSTANCE_SCHEMA::insert_member(VYR_INSTANCE_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
bool VYR_GROUP_INSTANCE_SCHEMA::remove_member(VYR_INSTANCE_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
void VYR_GROUP_INSTANCE_SCHEMA::get_members(VYR_ISCHEMA_VEC*) const {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_GROUP_INSTANCE_SCHEMA::garbage_collect() { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_GROUP_INSTANCE_SCHEMA::change_case_sensitivity(VYR_INSTANCE_NAME*,
                                                        VYR_GROUP_INSTANCE_SCHEMA*,
                                                        const VYR_INAME_VEC*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_GROUP_INSTANCE_SCHEMA::set_source_component(VYR_SOURCE_COMPONENT*) {
  VYR_INTERNAL_ERROR("not built yet");
}
const char* VYR_GROUP_INSTANCE_SCHEMA::path_prefix() const {
  VYR_INTERNAL_ERROR("not built yet");
  return ":";
}
const char* VYR_GROUP_INSTANCE_SCHEMA::path_suffix() const {
  VYR_INTERNAL_ERROR("not built yet");
  return "|";
}

// ---------------------------------------------------------------------------------------
// Search

VYR_SEARCH_INST_SCHEMA::VYR_SEARCH_INST_SCHEMA(std::string_view text)
    : VYR_INSTANCE_SCHEMA(std::string(text), nullptr, nullptr, UNKNOWN_TYPE, nullptr) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_SEARCH_INST_SCHEMA::~VYR_SEARCH_INST_SCHEMA() = default;
void VYR_SEARCH_INST_SCHEMA::set_ischema_id(ZRK_OC_ID) {
  VYR_INTERNAL_ERROR("unexpected call on temporary search schema.");
}
