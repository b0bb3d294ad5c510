// Action points, chips and devices.
#include "vyr_action_point_sys.h"

#include "vyr_assert.h"

#define VYR_NOT_BUILT VYR_INTERNAL_ERROR("not built yet")

VYR_ACTION_POINT::VYR_ACTION_POINT(const char* name, MRV_SECTION_TYPE_ENUM type)
    : VYR_SECTION(type, name, nullptr) {}
void VYR_ACTION_POINT::debug_dump(std::ostream& out) const { VYR_SECTION::debug_dump(out); }
VYR_INSTANCE_NAME* VYR_ACTION_POINT::get_instance_name(const std::string&) const {
  VYR_NOT_BUILT;
  return nullptr;
}

VYR_CMP_ACTION_POINT::VYR_CMP_ACTION_POINT()
    : VYR_ACTION_POINT(nullptr, MRV_SECTION_TYPE_COMPILE_INSTANCE) {}
VYR_CMP_ACTION_POINT::VYR_CMP_ACTION_POINT(const char* name, VYR_INSTANCE_NAME*)
    : VYR_ACTION_POINT(name, MRV_SECTION_TYPE_COMPILE_INSTANCE) {
  VYR_NOT_BUILT;
}
VYR_CMP_ACTION_POINT::~VYR_CMP_ACTION_POINT() {}
bool VYR_CMP_ACTION_POINT::find_option(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION_LIST*) const {
  VYR_NOT_BUILT;
  return false;
}
void VYR_CMP_ACTION_POINT::debug_dump(std::ostream&) const { VYR_NOT_BUILT; }
VYR_INSTANCE_NAME* VYR_CMP_ACTION_POINT::get_m_rooted_at() const {
  VYR_NOT_BUILT;
  return nullptr;
}
void VYR_CMP_ACTION_POINT::set_rooted_at(VYR_INSTANCE_NAME*) { VYR_NOT_BUILT; }
void VYR_CMP_ACTION_POINT::set_m_rooted_at(VYR_INSTANCE_NAME*) { VYR_NOT_BUILT; }
VYR_CMP_ACTION_PT_INSTANCE* VYR_CMP_ACTION_POINT::find_instance(const char*, const char*) {
  VYR_INTERNAL_ERROR("Attempt to retrieve the cap instance from ObjectStore while in VLT mode.");
  __builtin_unreachable();
}
void VYR_CMP_ACTION_POINT::destroy_instance(VYR_CMP_ACTION_PT_INSTANCE*) { VYR_NOT_BUILT; }
VYR_CHIP* VYR_CMP_ACTION_POINT::create_chip(const char*, VYR_CHIP_TYPE) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_CHIP* VYR_CMP_ACTION_POINT::find_chip(const char*) const {
  VYR_NOT_BUILT;
  return nullptr;
}
void VYR_CMP_ACTION_POINT::destroy_chip(VYR_CHIP*) { VYR_NOT_BUILT; }
VYR_CMP_ACTION_POINT::chip_iterator VYR_CMP_ACTION_POINT::destroy_chip(chip_iterator chip) {
  VYR_NOT_BUILT;
  return chip;
}

VYR_SIM_ACTION_POINT::VYR_SIM_ACTION_POINT(const char* name, VYR_CMP_ACTION_POINT* cap)
    : VYR_ACTION_POINT(name, MRV_SECTION_TYPE_SIMULATION_INSTANCE), m_my_cap(cap) {}
bool VYR_SIM_ACTION_POINT::find_option(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION_LIST*) const {
  VYR_NOT_BUILT;
  return false;
}
VYR_INSTANCE_NAME* VYR_SIM_ACTION_POINT::get_m_rooted_at() const {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_SIM_ACTION_PT_INSTANCE* VYR_SIM_ACTION_POINT::create_instance(const std::string&,
                                                                  const std::string&,
                                                                  MEM_SEGMENT*) {
  VYR_NOT_BUILT;
  return nullptr;
}

VYR_FRM_ACTION_POINT::VYR_FRM_ACTION_POINT(const char* name)
    : VYR_ACTION_POINT(name, MRV_SECTION_TYPE_COMPILE_INSTANCE) {}
bool VYR_FRM_ACTION_POINT::find_option(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION_LIST*) const {
  VYR_NOT_BUILT;
  return false;
}
VYR_FRM_ACTION_PT_INSTANCE* VYR_FRM_ACTION_POINT::create_instance(const std::string&,
                                                                  const std::string&,
                                                                  MEM_SEGMENT*) {
  VYR_NOT_BUILT;
  return nullptr;
}

VYR_DEVICE::VYR_DEVICE(const char* name, VYR_SECTION* link_partner)
    : VYR_SECTION(MRV_SECTION_TYPE_NONE, name, link_partner), m_flag(1u) {}
VYR_ASSIGNMENT* VYR_DEVICE::create_assignment(const char*, const char*,
                                              const MSG_LOCATION_SCHEMA*) {
  VYR_NOT_BUILT;
  return nullptr;
}
void VYR_DEVICE::debug_dump(std::ostream&) const { VYR_NOT_BUILT; }
VYR_DEVICE* VYR_DEVICE::clone(VYR_CLONE_TOOLKIT*) {
  VYR_NOT_BUILT;
  return nullptr;
}
void VYR_DEVICE::copy_to(VYR_CLONE_TOOLKIT*, VYR_DEVICE*) { VYR_NOT_BUILT; }
void VYR_DEVICE::update_to(VYR_CLONE_TOOLKIT*, VYR_DEVICE*) { VYR_NOT_BUILT; }

VYR_CHIP::VYR_CHIP(const char* name, VYR_CHIP_TYPE type, VYR_SECTION* link_partner)
    : VYR_CHIP(name, nullptr, type, nullptr, link_partner) {}
VYR_CHIP::VYR_CHIP(const char* name, const char* device, VYR_CHIP_TYPE type,
                   VYR_SECTION* link_partner)
    : VYR_CHIP(name, device, type, nullptr, link_partner) {}
VYR_CHIP::VYR_CHIP(const char* name, VYR_CHIP_TYPE type, VYR_CMP_ACTION_POINT* cap,
                   VYR_SECTION* link_partner)
    : VYR_CHIP(name, nullptr, type, cap, link_partner) {}
VYR_CHIP::VYR_CHIP(const char* name, const char* device, VYR_CHIP_TYPE type,
                   VYR_CMP_ACTION_POINT* cap, VYR_SECTION* link_partner)
    : VYR_SECTION(MRV_SECTION_TYPE_CHIP, name, link_partner), m_type(type), m_action_pt(cap) {
  m_device = new VYR_DEVICE(device ? device : "AUTO", link_partner);
}
VYR_CHIP::~VYR_CHIP() {
  delete m_device;
  m_device = nullptr;
  m_action_pt = nullptr;
}
VYR_ASSIGNMENT* VYR_CHIP::create_assignment(const VYR_CREATE_ASGN_INFO* info) {
  return VYR_SECTION::create_assignment(info);
}
VYR_ASSIGNMENT* VYR_CHIP::create_assignment(const char* name, const char* value,
                                            const MSG_LOCATION_SCHEMA* location) {
  return VYR_SECTION::create_assignment(name, value, location);
}
VYR_ASSIGNMENT* VYR_CHIP::create_assignment(VYR_INSTANCE_NAME*, const char*, const char*,
                                            const MSG_LOCATION_SCHEMA*) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_ASSIGNMENT* VYR_CHIP::create_assignment(const VYR_CREATE_LOC_ASGN_INFO*) {
  VYR_NOT_BUILT;
  return nullptr;
}
VYR_ASSIGNMENT* VYR_CHIP::create_assignment(VYR_INSTANCE_NAME*, VYR_INSTANCE_NAME*,
                                            const MRV_ASSIGNMENT*) {
  VYR_NOT_BUILT;
  return nullptr;
}
bool VYR_CHIP::destroy_assignment(VYR_ASSIGNMENT*) {
  VYR_NOT_BUILT;
  return false;
}
bool VYR_CHIP::destroy_assignment(const VYR_CREATE_LOC_ASGN_INFO*) {
  VYR_NOT_BUILT;
  return false;
}
void VYR_CHIP::debug_dump(std::ostream&) const { VYR_NOT_BUILT; }
void VYR_CHIP::reset_visited_flag(VYR_ACTION_PT_INSTANCE* inst) {
  VYR_SECTION::reset_visited_flag(inst);
}
void VYR_CHIP::sweep_assignments() { VYR_NOT_BUILT; }
VYR_CHIP* VYR_CHIP::clone(VYR_CLONE_TOOLKIT*) {
  VYR_NOT_BUILT;
  return nullptr;
}
void VYR_CHIP::update_to(VYR_CLONE_TOOLKIT*, VYR_CHIP*) { VYR_NOT_BUILT; }
void VYR_CHIP::set_device(const char* device) { m_device->set_name(device); }
void VYR_CHIP::own_location_options() { VYR_NOT_BUILT; }

namespace {
bool g_skip_duplicate_check = false;
}
bool VYR_CHIP::get_skip_duplicate_check() { return g_skip_duplicate_check; }
void VYR_CHIP::set_skip_duplicate_check(bool skip) { g_skip_duplicate_check = skip; }
