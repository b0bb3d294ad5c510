// Action points, chips and devices.
#include "vyr_action_point_sys.h"

#include <cstring>

#include "pyr_basics/pyr_basics.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_location_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_tools_sys.h"
#include "vyr_type_sys.h"

namespace {

// Holds design settings as nested sections: action points tied to a root name, the chips a compile
// action point owns, and the one device each chip owns. A setting enters through a chip, which
// updates a matching assignment or creates one and then ties it to a name with an option. The
// compile action point keeps its root as a name id and asks VYR_NAME_MGR for the name at each use;
// a simulation action point borrows that root. Refreshing a chip from another relies on the order
// reset_visited_flag, update_to, sweep_assignments.
bool is_multi_valued(MRV_VARIABLE_TYPE_ENUM type) {
  return vyr_test_file_category_any(type, MRV_FILE_CATEGORY_TARGET_TYPE_ALWAYS_NEW);
}

// The assignment target of the component of a name's schema; the schema must exist and,
// when required, have a component.
VYR_ASSIGNMENT_TARGET* schema_point(VYR_INSTANCE_NAME* iname, bool required) {
  // A null name becomes a null schema, so the one assertion covers both cases.
  VYR_INSTANCE_SCHEMA* schema = iname ? iname->get_schema() : nullptr;
  VYR_ASSERT(schema);
  VYR_SOURCE_COMPONENT* component = schema->get_source_component();
  // When not required, a schema without a component is accepted and the result is null.
  if (required) VYR_ASSERT(schema->get_source_component() != 0);
  return component ? component->get_assignment_target() : nullptr;
}

}  // namespace

// The cast gives null for a null option or one of another kind, and then nothing happens, so
// callers may pass what create_option returned without testing it.
void vyr_set_location_chip(VYR_OPTION* option, VYR_CHIP* chip) {
  if (VYR_LOCATION_OPTION* location = dynamic_cast<VYR_LOCATION_OPTION*>(option))
    location->set_chip(chip);
}

// Looks at the section's own options first and falls back to one subsection. The base version is
// named explicitly because the action points' own find_option calls this function, and going
// through it again would never end.
bool vyr_find_option_then_subsection(const VYR_SECTION* section, MRV_SECTION_TYPE_ENUM sub_type,
                                     MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) {
  if (section->VYR_OPTION_TARGET::find_option(type, options)) return true;
  // Only the first collection of the wanted type counts, and in it only the first section. An
  // empty collection ends the search with false, even if a later one has the same type.
  for (auto it = section->begin_sections(); it != section->end_sections(); ++it) {
    if ((*it)->get_type() != sub_type) continue;
    if ((*it)->size() == 0) return false;
    return (*(*it)->begin())->find_option(type, options);
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Action point

VYR_ACTION_POINT::VYR_ACTION_POINT(const char* name, MRV_SECTION_TYPE_ENUM type)
    : VYR_SECTION(type, name, nullptr) {}

void VYR_ACTION_POINT::debug_dump(std::ostream& out) const {
  out << "Action Point: " << get_name() << "\n";
  if (VYR_INSTANCE_NAME* root = get_m_rooted_at()) root->debug_dump(out);
  VYR_SECTION::debug_dump(out);
}

// Searches the root's descendants twice. The second pass, with the flag set to true, runs only if
// the first finds nothing, so a match of the first pass wins. Without a root the result is null.
VYR_INSTANCE_NAME* VYR_ACTION_POINT::get_instance_name(const std::string& hpath) const {
  VYR_INSTANCE_NAME* root = get_m_rooted_at();
  if (!root) return nullptr;
  VYR_INSTANCE_NAME* found = root->find_in_descendants(hpath, nullptr, nullptr, false, nullptr);
  if (!found) found = root->find_in_descendants(hpath, nullptr, nullptr, true, nullptr);
  return found;
}

// ---------------------------------------------------------------------------------------
// Compile action point

VYR_CMP_ACTION_POINT::VYR_CMP_ACTION_POINT()
    : VYR_ACTION_POINT(nullptr, MRV_SECTION_TYPE_COMPILE_INSTANCE) {}

// The root must already be registered with the name manager: its id is stored, and looking the
// name up again by that id proves that later calls of get_m_rooted_at() will find it. The path
// recorded in the top-level assignment comes from that looked-up name.
VYR_CMP_ACTION_POINT::VYR_CMP_ACTION_POINT(const char* name, VYR_INSTANCE_NAME* root)
    : VYR_ACTION_POINT(name, MRV_SECTION_TYPE_COMPILE_INSTANCE) {
  VYR_ASSERT_TEXT(root != nullptr, "action_point_root != 0");
  set_m_rooted_at(root);
  VYR_INSTANCE_NAME* named = VYR_NAME_MGR::get_iname(m_rooted_at_id);
  VYR_ASSERT_TEXT(named != nullptr, "action_point_root != 0");
  // Without a parent section there is no record manager to share: the root's instance is
  // the one the name manager serves, so its manager holds the records.
  if (!get_asgn_info_mgr()) container().set_asgn_info_mgr(vyr_get_asgn_info_mgr());
  VYR_SECTION::create_assignment(nullptr, nullptr, "", "", MRV_VARIABLE_TYPE_TOP_DESIGN_UNIT, "",
                                 named->get_hpath_to_root().c_str(), nullptr, false, false);
  // Cleared again by the destructor, or by set_rooted_at() when the root changes.
  root->get_flag().set_flag(VYR_INSTANCE_NAME_FLAG::ACTION_POINT_ROOT);
  create_chip(name, VYR_CHIP_USER_CREATED);
  // Last, so that a failed check leaves nothing behind.
  m_type_db = new VYR_TYPE_DB();
}

// The root name may be gone from the manager by now, so its flag is cleared only if the lookup
// still finds it. The chips and the type database are owned here and are deleted; the root is not.
VYR_CMP_ACTION_POINT::~VYR_CMP_ACTION_POINT() {
  if (m_rooted_at_id != 0) {
    if (VYR_INSTANCE_NAME* root = VYR_NAME_MGR::get_iname(m_rooted_at_id))
      root->get_flag().clear_flag(VYR_INSTANCE_NAME_FLAG::ACTION_POINT_ROOT);
  }
  m_rooted_at_id = 0;
  for (VYR_CHIP* chip : m_chips) {
    VYR_ASSERT(chip != 0);
    delete chip;
  }
  m_chips.clear();
  delete m_type_db;
  m_type_db = nullptr;
}

bool VYR_CMP_ACTION_POINT::find_option(MRV_VARIABLE_TYPE_ENUM type,
                                       VYR_OPTION_LIST* options) const {
  return vyr_find_option_then_subsection(this, MRV_SECTION_TYPE_COMPILE_INSTANCE, type, options);
}

void VYR_CMP_ACTION_POINT::debug_dump(std::ostream& out) const {
  out << "cmp Action Point: " << get_name() << "\n";
  for (VYR_CHIP* chip : m_chips) {
    VYR_ASSERT(chip != 0);
    chip->debug_dump(out);
  }
  VYR_ACTION_POINT::debug_dump(out);
}

// Id 0 stands for "no root". The name is looked up on each call and no pointer is cached.
VYR_INSTANCE_NAME* VYR_CMP_ACTION_POINT::get_m_rooted_at() const {
  return m_rooted_at_id == 0 ? nullptr : VYR_NAME_MGR::get_iname(m_rooted_at_id);
}

// A name whose id is 0 is refused, since storing it would look the same as having no root.
void VYR_CMP_ACTION_POINT::set_m_rooted_at(VYR_INSTANCE_NAME* root) {
  if (!root) {
    m_rooted_at_id = 0;
    return;
  }
  VYR_ASSERT_TEXT(root->get_name_id() != 0, "Name ID was not set");
  m_rooted_at_id = root->get_name_id();
}

// The old root's flag must be cleared before the new id is stored, because the old root is found
// through the stored id. If both are the same name, the flag is cleared and then set again, so it
// ends up set.
void VYR_CMP_ACTION_POINT::set_rooted_at(VYR_INSTANCE_NAME* root) {
  if (VYR_INSTANCE_NAME* old = get_m_rooted_at())
    old->get_flag().clear_flag(VYR_INSTANCE_NAME_FLAG::ACTION_POINT_ROOT);
  VYR_ASSERT_TEXT(root != nullptr, "action_point_root != 0");
  set_m_rooted_at(root);
  VYR_SECTION::create_assignment(nullptr, nullptr, "", "", MRV_VARIABLE_TYPE_TOP_DESIGN_UNIT, "",
                                 root->get_hpath_to_root().c_str(), nullptr, false, false);
  root->get_flag().set_flag(VYR_INSTANCE_NAME_FLAG::ACTION_POINT_ROOT);
}

// Raises an internal error for any arguments; instances cannot be looked up this way.
VYR_CMP_ACTION_PT_INSTANCE* VYR_CMP_ACTION_POINT::find_instance(const char*, const char*) {
  VYR_INTERNAL_ERROR("Attempt to retrieve the cap instance from ObjectStore while in VLT mode.");
}

void VYR_CMP_ACTION_POINT::destroy_instance(VYR_CMP_ACTION_PT_INSTANCE* inst) { delete inst; }

// Chip names are unique ignoring case: after create_chip("top", ...), a call with "TOP" returns
// the same chip, and the type passed the second time is ignored. The action point owns the new
// chip.
VYR_CHIP* VYR_CMP_ACTION_POINT::create_chip(const char* name, VYR_CHIP_TYPE type) {
  if (VYR_CHIP* found = find_chip(name)) return found;
  VYR_CHIP* chip = new VYR_CHIP(name, type, this);
  chip->set_parent(this);
  m_chips.push_back(chip);
  return chip;
}

// A null name is searched as the empty one, and null entries in the list are skipped.
VYR_CHIP* VYR_CMP_ACTION_POINT::find_chip(const char* name) const {
  const char* wanted = name ? name : "";
  for (VYR_CHIP* chip : m_chips)
    if (chip && gen_stricmp(chip->get_name().c_str(), wanted) == 0) return chip;
  return nullptr;
}

// Taken off the list first, so the list never holds a deleted chip. The caller's pointer is
// invalid afterwards.
void VYR_CMP_ACTION_POINT::destroy_chip(VYR_CHIP* chip) {
  m_chips.remove(chip);
  delete chip;
}

// For use inside a loop over the chips: it returns the iterator after the erased one. The iterator
// must not be the end.
VYR_CMP_ACTION_POINT::chip_iterator VYR_CMP_ACTION_POINT::destroy_chip(chip_iterator chip) {
  VYR_ASSERT(chip != m_chips.end());
  delete *chip;
  return m_chips.erase(chip);
}

// ---------------------------------------------------------------------------------------
// Simulation and software-build action points

VYR_SIM_ACTION_POINT::VYR_SIM_ACTION_POINT(const char* name, VYR_CMP_ACTION_POINT* cap)
    : VYR_ACTION_POINT(name, MRV_SECTION_TYPE_SIMULATION_INSTANCE), m_my_cap(cap) {}

bool VYR_SIM_ACTION_POINT::find_option(MRV_VARIABLE_TYPE_ENUM type,
                                       VYR_OPTION_LIST* options) const {
  return vyr_find_option_then_subsection(this, MRV_SECTION_TYPE_SIMULATION_INSTANCE, type, options);
}

// There is no root of its own: it follows the compile action point, so a change made there by
// set_rooted_at() shows here at once. Without a compile action point it is null.
VYR_INSTANCE_NAME* VYR_SIM_ACTION_POINT::get_m_rooted_at() const {
  return m_my_cap ? m_my_cap->get_rooted_at() : nullptr;
}

// Needs a root, whose path is handed to the instance as text. The segment argument is ignored, and
// the caller owns the result.
VYR_SIM_ACTION_PT_INSTANCE* VYR_SIM_ACTION_POINT::create_instance(const std::string& user_name,
                                                                  const std::string& variation_name,
                                                                  MEM_SEGMENT*) {
  VYR_INSTANCE_NAME* root = get_m_rooted_at();
  VYR_ASSERT(root);
  return new VYR_SIM_ACTION_PT_INSTANCE(get_name(), user_name, variation_name,
                                        root->get_hpath_to_root());
}

VYR_FRM_ACTION_POINT::VYR_FRM_ACTION_POINT(const char* name)
    : VYR_ACTION_POINT(name, MRV_SECTION_TYPE_COMPILE_INSTANCE) {}

// Unlike the compile and simulation forms, this one looks only at its own options and not into
// subsections.
bool VYR_FRM_ACTION_POINT::find_option(MRV_VARIABLE_TYPE_ENUM type,
                                       VYR_OPTION_LIST* options) const {
  return VYR_OPTION_TARGET::find_option(type, options);
}

// Passes an empty root path, so no root is needed here.
VYR_FRM_ACTION_PT_INSTANCE* VYR_FRM_ACTION_POINT::create_instance(const std::string& user_name,
                                                                  const std::string& variation_name,
                                                                  MEM_SEGMENT*) {
  return new VYR_FRM_ACTION_PT_INSTANCE(get_name(), user_name, variation_name, "");
}

// ---------------------------------------------------------------------------------------
// Device

VYR_DEVICE::VYR_DEVICE(const char* name, VYR_SECTION* link_partner)
    : VYR_SECTION(MRV_SECTION_TYPE_NONE, name, link_partner), m_flag(1u) {}

// One assignment per name: a second call with the same name replaces the value in the existing
// object, so pointers to it stay good. The option of a new assignment refers to the device itself
// rather than to a name in the hierarchy.
VYR_ASSIGNMENT* VYR_DEVICE::create_assignment(const char* name, const char* value,
                                              const MSG_LOCATION_SCHEMA* location) {
  if (VYR_ASSIGNMENT* found = find_assignment(name ? name : "")) {
    found->set_value(value ? value : "");
    return found;
  }
  VYR_ASSIGNMENT* asgn = VYR_SECTION::create_assignment(nullptr, nullptr, nullptr,
                                                        get_name().c_str(), name, value, location,
                                                        nullptr);
  asgn->create_option(nullptr, this);
  return asgn;
}

void VYR_DEVICE::debug_dump(std::ostream& out) const {
  out << "device: " << get_name() << std::dec << m_flag.get_flags() << "\n";
  VYR_OPTION_TARGET::debug_dump(out);
}

void VYR_DEVICE::copy_fields_to(VYR_DEVICE* other) const {
  other->set_name(get_name().c_str());
  other->m_flag.set_flags(m_flag.get_flags());
}

// Copies the name, the flags and the option-target part only, whereas copy_to() takes the whole
// section. The caller owns the clone.
VYR_DEVICE* VYR_DEVICE::clone(VYR_CLONE_TOOLKIT* toolkit) {
  VYR_DEVICE* clone = new VYR_DEVICE(get_name().c_str(), this);
  clone->m_flag.set_flags(m_flag.get_flags());
  VYR_OPTION_TARGET::copy_to(toolkit, clone);
  return clone;
}

void VYR_DEVICE::copy_to(VYR_CLONE_TOOLKIT* toolkit, VYR_DEVICE* other) {
  copy_fields_to(other);
  VYR_SECTION::copy_to(toolkit, other, true);
}

void VYR_DEVICE::update_to(VYR_CLONE_TOOLKIT* toolkit, VYR_DEVICE* other) {
  copy_fields_to(other);
  VYR_SECTION::update_to(toolkit, other);
  // Must follow copy_fields_to(), which overwrites all the flags. Without this mark,
  // VYR_CHIP::sweep_assignments() would set the device back to "AUTO".
  other->set_flag(FLAG_VISITED);
}

// ---------------------------------------------------------------------------------------
// Chip

namespace {
// One setting for the whole process, not per chip. Only the create_assignment() that takes a
// record obeys it; the form taking an info structure decides by m_flag and the type.
bool g_skip_duplicate_check = false;
}  // namespace

bool VYR_CHIP::get_skip_duplicate_check() { return g_skip_duplicate_check; }
void VYR_CHIP::set_skip_duplicate_check(bool skip) { g_skip_duplicate_check = skip; }

VYR_CHIP::VYR_CHIP(const char* name, VYR_CHIP_TYPE type, VYR_SECTION* link_partner)
    : VYR_CHIP(name, nullptr, type, nullptr, link_partner) {}
VYR_CHIP::VYR_CHIP(const char* name, const char* device, VYR_CHIP_TYPE type,
                   VYR_SECTION* link_partner)
    : VYR_CHIP(name, device, type, nullptr, link_partner) {}
VYR_CHIP::VYR_CHIP(const char* name, VYR_CHIP_TYPE type, VYR_CMP_ACTION_POINT* cap,
                   VYR_SECTION* link_partner)
    : VYR_CHIP(name, nullptr, type, cap, link_partner) {}
// The other constructors end here. A null device name becomes "AUTO", the same name that
// sweep_assignments() falls back to.
VYR_CHIP::VYR_CHIP(const char* name, const char* device, VYR_CHIP_TYPE type,
                   VYR_CMP_ACTION_POINT* cap, VYR_SECTION* link_partner)
    : VYR_SECTION(MRV_SECTION_TYPE_CHIP, name, link_partner),
      m_device(new VYR_DEVICE(device ? device : "AUTO", link_partner)),
      m_type(type),
      m_action_pt(cap) {}

// The device is owned and deleted; the action point is only a link back, so it is just dropped.
VYR_CHIP::~VYR_CHIP() {
  delete m_device;
  m_device = nullptr;
  m_action_pt = nullptr;
}

void VYR_CHIP::set_device(const char* device) { m_device->set_name(device); }

// A null value turns into empty text, because the called function insists on a value pointer. The
// info structure points at the local text, so it is usable only during this call.
VYR_ASSIGNMENT* VYR_CHIP::create_assignment(VYR_INSTANCE_NAME* iname, const char* name,
                                            const char* value,
                                            const MSG_LOCATION_SCHEMA* location) {
  std::string text = value ? value : "";
  VYR_CREATE_LOC_ASGN_INFO info;
  info.m_mrv_variable_type = mrv_user_name_to_variable_type_enum(name ? name : "");
  info.m_value = &text;
  info.m_target_iname = iname;
  info.m_location = location;
  return create_assignment(&info);
}

// Updates a matching assignment or creates a new one, then ties it to the target name. Value and
// target name are required.
VYR_ASSIGNMENT* VYR_CHIP::create_assignment(const VYR_CREATE_LOC_ASGN_INFO* info) {
  VYR_ASSERT_TEXT(info != nullptr, "asgn_info != 0");
  VYR_ASSERT_TEXT(info->m_value != nullptr, "asgn_info->m_value != 0");
  VYR_ASSERT_TEXT(info->m_target_iname != nullptr, "asgn_info->m_target_iname != 0");
  MRV_VARIABLE_TYPE_ENUM type = info->m_mrv_variable_type;
  VYR_INSTANCE_NAME* dest = info->m_target_iname;
  VYR_INSTANCE_NAME* root = m_action_pt ? m_action_pt->get_rooted_at() : dest->get_root_iname();
  std::string target;
  // The target text is chosen in order: the one given, if not empty; the path of the name relative
  // to the action point's root; or, without an action point, the short path.
  if (info->m_target && !info->m_target->empty())
    target = *info->m_target;
  else if (m_action_pt)
    dest->get_hierarchy_path(root, &target, false, VYR_HPATH_FORMAT_DEFAULT);
  else
    dest->get_short_hpath(&target, VYR_HPATH_FORMAT_DEFAULT);
  // Setting one single-valued type on the same target to "1" and then to "2" leaves one assignment
  // with "2". Multi-valued types, and calls with m_flag set, skip the search and add another
  // assignment.
  if (!is_multi_valued(type) && !info->m_flag) {
    if (VYR_ASSIGNMENT* found = find_assignment(type, "", target.c_str())) {
      found->set_value(info->m_value->c_str());
      return found;
    }
  }
  VYR_ASSERT_TEXT(root != nullptr, "root_iname != 0");
  // The root's schema must have a component to attach to; the target's may lack one, and then that
  // argument is null.
  VYR_ASSIGNMENT_TARGET* attach = schema_point(root, true);
  VYR_ASSIGNMENT_TARGET* appl = schema_point(dest, false);
  VYR_ASSIGNMENT* asgn = VYR_SECTION::create_assignment(attach, appl, "", target.c_str(), type, "",
                                                        info->m_value->c_str(), info->m_location,
                                                        true, info->m_flag);
  VYR_OPTION* option = asgn->create_option(nullptr, dest);
  if (type == MRV_VARIABLE_TYPE_PIN_SITE) vyr_set_location_chip(option, this);
  return asgn;
}

// The search key here includes the record's source as well as its type and target. Without an
// action point there is no fallback root: both assignment targets stay null and the schemas are
// not consulted. With one, the destination must be a name that has a schema.
VYR_ASSIGNMENT* VYR_CHIP::create_assignment(VYR_INSTANCE_NAME* source, VYR_INSTANCE_NAME* dest,
                                            const MRV_ASSIGNMENT* record) {
  MRV_VARIABLE_TYPE_ENUM type = record->get_type();
  VYR_INSTANCE_NAME* root = m_action_pt ? m_action_pt->get_rooted_at() : nullptr;
  // With the check off, each record adds an assignment even if an equal one exists, which saves a
  // search per record but leaves uniqueness to the caller.
  if (!g_skip_duplicate_check) {
    if (VYR_ASSIGNMENT* found = find_assignment(type, record->get_source(), record->get_target())) {
      found->set_value(record->get_unmodified_value(false));
      return found;
    }
  }
  VYR_ASSIGNMENT_TARGET* attach = nullptr;
  VYR_ASSIGNMENT_TARGET* appl = nullptr;
  if (root) {
    attach = schema_point(root, true);
    appl = schema_point(dest, false);
  }
  VYR_ASSIGNMENT* asgn = VYR_SECTION::create_assignment(nullptr, attach, appl, record, nullptr);
  asgn->set_section(this);
  VYR_OPTION* option = asgn->create_option(source, dest);
  if (type == MRV_VARIABLE_TYPE_PIN_SITE) vyr_set_location_chip(option, this);
  return asgn;
}

// Detached before it is deleted, so the section keeps no pointer to freed memory. The result is
// always true.
bool VYR_CHIP::destroy_assignment(VYR_ASSIGNMENT* asgn) {
  VYR_ASSERT(asgn != 0);
  remove_assignment(asgn);
  delete asgn;
  return true;
}

void VYR_CHIP::debug_dump(std::ostream& out) const {
  out << "chip:\n";
  if (m_device) m_device->debug_dump(out);
  VYR_SECTION::debug_dump(out);
  out << "== end chip ==\n";
}

// Starts a refresh: whatever update_to() does not mark afterwards is treated as gone by
// sweep_assignments().
void VYR_CHIP::reset_visited_flag(VYR_ACTION_PT_INSTANCE* inst) {
  if (m_device) m_device->clear_flag(VYR_DEVICE::FLAG_VISITED);
  VYR_SECTION::reset_visited_flag(inst);
}

// A device still unmarked since reset_visited_flag() was absent from the update, so it returns to
// "AUTO". One already called "AUTO" is left alone, which avoids a pointless message.
void VYR_CHIP::sweep_assignments() {
  if (m_device && !m_device->test_flag(VYR_DEVICE::FLAG_VISITED) &&
      m_device->get_name() != "AUTO") {
    vyr_debug_printf("chip %s's device setting was removed from mrv; defaulting to auto.",
                     get_name().c_str());
    m_device->set_name("AUTO");
  }
  VYR_SECTION::sweep_assignments();
}

// Run on the receiving chip after a copy or an update, so that its pin-site options refer to that
// chip and not to the one they were copied from.
void VYR_CHIP::own_location_options() {
  for (auto it = begin_assignment(); it != end_assignment(); ++it) {
    VYR_ASSIGNMENT* dup_asgn = *it;
    VYR_ASSERT(dup_asgn != 0);
    if (dup_asgn->get_mrv_type() != MRV_VARIABLE_TYPE_PIN_SITE) continue;
    for (auto o = dup_asgn->begin_generated_option(); o != dup_asgn->end_generated_option(); ++o)
      vyr_set_location_chip(*o, this);
  }
}

VYR_CHIP* VYR_CHIP::clone(VYR_CLONE_TOOLKIT* toolkit) {
  if (VYR_SECTION* done = toolkit->find_cloned_section(this)) return static_cast<VYR_CHIP*>(done);
  VYR_CHIP* clone = new VYR_CHIP(get_name().c_str(), m_device->get_name().c_str(), m_type, this);
  // Registered before anything is copied, so that a request to clone this chip again during the
  // copy gets this clone instead of starting a second one.
  toolkit->add_cloned_section(this, clone);
  // The constructor already gave the clone a device, so the contents are copied into that one
  // rather than replacing it.
  m_device->copy_to(toolkit, clone->m_device);
  VYR_SECTION::copy_to(toolkit, clone, true);
  clone->own_location_options();
  return clone;
}

void VYR_CHIP::update_to(VYR_CLONE_TOOLKIT* toolkit, VYR_CHIP* other) {
  // This also marks the other chip's device as visited, which keeps its setting through the next
  // sweep.
  m_device->update_to(toolkit, other->m_device);
  VYR_SECTION::update_to(toolkit, other);
  other->own_location_options();
}
