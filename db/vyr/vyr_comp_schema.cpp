// Component schemas: instance-schema lists, parameters and their collection.
#include <string>

#include "vyr_assert.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_inst_schema_sys.h"

VYR_COMPONENT_SCHEMA::VYR_COMPONENT_SCHEMA() {}
VYR_COMPONENT_SCHEMA::VYR_COMPONENT_SCHEMA(YGT_ADD_NETLIST* netlist) : m_netlist(netlist) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_COMPONENT_SCHEMA::VYR_COMPONENT_SCHEMA(VYR_SOURCE_COMPONENT*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_COMPONENT_SCHEMA::~VYR_COMPONENT_SCHEMA() { destroy_all_options(); }

VYR_OPTION_TARGET* VYR_COMPONENT_SCHEMA::clone_opt_target(VYR_CLONE_TOOLKIT*) {
  VYR_INTERNAL_ERROR("Obsolete function called.");
  return nullptr;
}

VYR_COMP_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::create_comp_ischema(const std::string&,
                                                                    VYR_SOURCE_COMPONENT*,
                                                                    MSG_LOCATION_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_COMP_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::create_comp_ischema(const std::string&,
                                                                    const std::string&,
                                                                    MSG_LOCATION_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_PORT_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::create_port_ischema(const std::string&,
                                                                    MSG_LOCATION_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_GROUP_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::create_group_ischema(
    const std::string&, VYR_GROUP_INSTANCE_SCHEMA::TYPE, MSG_LOCATION_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_GROUP_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::create_group_ischema(
    const std::string&, const std::string&, VYR_GROUP_INSTANCE_SCHEMA::TYPE,
    MSG_LOCATION_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_GROUP_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::create_group_ischema(
    const std::string&, VYR_SOURCE_COMPONENT*, VYR_GROUP_INSTANCE_SCHEMA::TYPE,
    MSG_LOCATION_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_COMP_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::find_component(const std::string&) const {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_PORT_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::find_port(const std::string&) const {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_GROUP_INSTANCE_SCHEMA* VYR_COMPONENT_SCHEMA::find_group(const std::string&) const {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
bool VYR_COMPONENT_SCHEMA::destroy_comp_ischema(VYR_COMP_INSTANCE_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
  return false;
}
void VYR_COMPONENT_SCHEMA::add_instance_schema(VYR_INSTANCE_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_COMPONENT_SCHEMA::remove_instance_schema(VYR_INSTANCE_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
}
void VYR_COMPONENT_SCHEMA::clear_ischemas() { VYR_INTERNAL_ERROR("not built yet"); }

VYR_PARAMETER* VYR_COMPONENT_SCHEMA::create_parameter(const char*, const char*,
                                                      MSG_LOCATION_SCHEMA*,
                                                      MRV_VARIABLE_TYPE_ENUM, bool) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_PARAMETER* VYR_COMPONENT_SCHEMA::create_parameter(const char*, const char*,
                                                      VYR_COMP_INSTANCE_SCHEMA*,
                                                      MSG_LOCATION_SCHEMA*,
                                                      MRV_VARIABLE_TYPE_ENUM, bool) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
VYR_PARAMETER* VYR_COMPONENT_SCHEMA::create_instantiation_parameter(const char*, const char*,
                                                                    VYR_COMP_INSTANCE_SCHEMA*,
                                                                    MRV_VARIABLE_TYPE_ENUM,
                                                                    bool) {
  VYR_INTERNAL_ERROR("not built yet");
  return nullptr;
}
void VYR_COMPONENT_SCHEMA::garbage_collect() { VYR_INTERNAL_ERROR("not built yet"); }
int VYR_COMPONENT_SCHEMA::process_lpm_hint_parameter(const std::string&,
                                                     VYR_COMP_INSTANCE_SCHEMA*,
                                                     MSG_LOCATION_SCHEMA*) {
  VYR_INTERNAL_ERROR("not built yet");
  return 0;
}
