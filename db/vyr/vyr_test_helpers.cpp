// Test helpers: a compile instance made for a client test, and one-call makers of names and
// assignments in it.
#include "vyr_test_helpers_sys.h"

#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_section_sys.h"
#include "vyr_src_comp_sys.h"

// Makes an instance and owns it, so the destructor closes it. A null name becomes an empty one,
// which the assertion in open_test_cap refuses.
VYR_TEST_HELPERS::VYR_TEST_HELPERS(const char* cap_name) : m_owns_cap(true) {
  m_cap = open_test_cap(cap_name ? cap_name : "");
  m_root = m_cap->get_rooted_at();
}

// Works on an instance the caller made and keeps; it does not mark it as owned. A null instance is
// accepted here, but most helpers dereference m_cap or m_root and need a real one.
VYR_TEST_HELPERS::VYR_TEST_HELPERS(VYR_CMP_ACTION_PT_INSTANCE* cap) : m_cap(cap) {
  m_root = m_cap ? m_cap->get_rooted_at() : nullptr;
}

VYR_TEST_HELPERS::~VYR_TEST_HELPERS() {
  if (m_owns_cap) close_test_cap();
}

VYR_CMP_ACTION_PT_INSTANCE* VYR_TEST_HELPERS::open_test_cap(const std::string& cap_name) {
  const std::string& hpath_to_root = cap_name;
  // One text serves as both the instance's name and its path to the root, so a single non-empty
  // name is what a test has to supply.
  VYR_ASSERT(!cap_name.empty() && !hpath_to_root.empty());
  // A name manager that exists would make the last init below stop after the instance was
  // built; stop with the manager's own text before anything is made, so nothing leaks.
  if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::init();
  // Type database and name vector, built under a name manager of its own.
  VYR_CMP_ACTION_PT_INSTANCE* cap =
      VYR_CMP_ACTION_PT_INSTANCE::create(cap_name, hpath_to_root, "UNKNOWN", "V1");
  // Stays open on the new global manager until close_test_cap.
  VYR_NAME_MGR::init(cap);
  return cap;
}

void VYR_TEST_HELPERS::close_test_cap() {
  // The instance goes while the name manager it is open on still exists; the manager's entry is
  // closed next, and the manager itself is removed last. Both pointers are cleared, so names a
  // test obtained from this instance must not be used afterwards.
  delete m_cap;
  m_cap = nullptr;
  m_root = nullptr;
  vyr_get_current_name_mgr()->close_cap_inst_for_delete(nullptr);
  VYR_NAME_MGR::uninit();
}

VYR_INSTANCE_NAME* VYR_TEST_HELPERS::create_instance(const std::string& path,
                                                     VYR_INSTANCE_NAME* parent,
                                                     std::vector<VYR_INSTANCE_NAME*>* created) {
  // A null parent means the root, so tests can give paths from the top.
  if (!parent) parent = m_root;
  // Without a collection of its own, init takes the one behind the parent's name service
  // (which attaches the static service when the parent has none).
  VYR_CREATE_NAME_INFO info;
  // The info takes the address of path, so the string has to live until create_name returns.
  info.init(m_cap ? m_cap->get_source_components() : nullptr, parent, &path,
            VYR_INSTANCE_NAME_FLAG(0), 0, true);
  VYR_INSTANCE_NAME* leaf = nullptr;
  VYR_INAME_VEC made;
  VYR_INSTANCE_NAME::create_name(&info, &leaf, &made);
  // New names are appended, not assigned, so one vector can gather the names of several calls. The
  // caller may pass null if the leaf is enough.
  if (created) created->insert(created->end(), made.begin(), made.end());
  return leaf;
}

VYR_INSTANCE_NAME* VYR_TEST_HELPERS::create_names_from_path(const std::string& path,
                                                            VYR_INSTANCE_NAME* parent) {
  // The list of created names is dropped at the end; the caller gets just the leaf.
  std::vector<VYR_INSTANCE_NAME*> created;
  return create_instance(path, parent, &created);
}

VYR_INSTANCE_NAME* VYR_TEST_HELPERS::create_component_instance(const std::string& component,
                                                               const std::string& instance,
                                                               VYR_INSTANCE_NAME* parent) {
  VYR_SOURCE_COMPONENT_COL* col = m_cap->get_source_components();
  VYR_ASSERT(col != nullptr);
  // Looks for the component before making it, so two instances of the same component share one
  // entry in the collection.
  VYR_SOURCE_COMPONENT* comp = col->find(component.c_str());
  if (!comp) comp = col->create(component.c_str(), VYR_SOURCE_COMPONENT::TYPE(0));
  // The instance's name and its component reach the new name through this schema; no path is
  // parsed here, unlike in create_instance.
  VYR_INSTANCE_SCHEMA* schema =
      VYR_NAME_MGR::create_comp_inst_schema(instance, nullptr, comp, nullptr);
  return VYR_INSTANCE_NAME::create_normal_name(nullptr, parent ? parent : m_root, schema,
                                               VYR_INSTANCE_NAME_FLAG::VISITED);
}

VYR_ASSIGNMENT* VYR_TEST_HELPERS::create_assignment(VYR_INSTANCE_NAME* destination,
                                                    const std::string* source,
                                                    const std::string* target,
                                                    MRV_SECTION_TYPE_ENUM section_type,
                                                    MRV_VARIABLE_TYPE_ENUM type, const char* value,
                                                    VYR_SECTION* section) {
  // info.m_value points at this local copy, which therefore has to outlive the create_assignment
  // call below. A null value becomes an empty text.
  const std::string value_text = value ? value : "";
  VYR_CREATE_ASGN_INFO info;
  info.m_section_type = section_type;
  info.m_mrv_variable_type = type;
  info.m_destination_target = destination;
  info.m_source = source;
  info.m_destination = target;
  info.m_value = &value_text;
  info.m_always_create = false;
  // No option is asked for here; the callers attach one themselves with create_option, once they
  // hold the assignment.
  info.m_create_option = false;
  // Without a section the assignment is made directly in the instance, which serves as a section
  // itself.
  return (section ? section : m_cap)->create_assignment(&info);
}

void VYR_TEST_HELPERS::create_instance_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* value,
                                                  VYR_INSTANCE_NAME* name) {
  // The assignment is made at the root and the option ties it to the name, which is why source and
  // target texts are left null.
  VYR_ASSIGNMENT* asgn =
      create_assignment(m_root, nullptr, nullptr, INSTANCE_SECTION_TYPE, type, value, nullptr);
  asgn->create_option(nullptr, name);
}

// Makes one assignment per value, all in one new subsection and all tied to the same name: a count
// of 2 with "a" and "b" gives two assignments with one option each. The arguments must be at least
// count pointers to char, as va_arg cannot check their number or type. A null pointer among them
// gives an empty value.
void VYR_TEST_HELPERS::va_create_multivalued_instance_assignment(VYR_INSTANCE_NAME* name,
                                                                 MRV_VARIABLE_TYPE_ENUM type,
                                                                 unsigned count, va_list values) {
  VYR_SECTION* section = m_cap->create_subsection(INSTANCE_SECTION_TYPE, "SECTION");
  for (unsigned i = 0; i < count; ++i) {
    const char* value = va_arg(values, const char*);
    VYR_ASSIGNMENT* asgn =
        create_assignment(m_root, nullptr, nullptr, INSTANCE_SECTION_TYPE, type, value, section);
    asgn->create_option(nullptr, name);
  }
}

void VYR_TEST_HELPERS::create_multivalued_instance_assignment(VYR_INSTANCE_NAME* name,
                                                              MRV_VARIABLE_TYPE_ENUM type,
                                                              unsigned count, ...) {
  va_list values;
  va_start(values, count);
  // The list has been read from when this returns, so the one thing left to do with it is va_end.
  va_create_multivalued_instance_assignment(name, type, count, values);
  va_end(values);
}

void VYR_TEST_HELPERS::make_wildcard_assignment(const char* path, MRV_VARIABLE_TYPE_ENUM type,
                                                const char* value) {
  // The path goes to create_instance as it is, with any wildcard characters in it. A null path is
  // passed on as an empty one.
  VYR_INSTANCE_NAME* leaf = create_instance(path ? path : "", m_root, nullptr);
  VYR_ASSIGNMENT* asgn =
      create_assignment(m_root, nullptr, nullptr, INSTANCE_SECTION_TYPE, type, value, nullptr);
  asgn->create_option(nullptr, leaf);
}

void VYR_TEST_HELPERS::create_multivalue_wildcard_assignment(const std::string& path,
                                                             MRV_VARIABLE_TYPE_ENUM type,
                                                             unsigned count, ...) {
  VYR_INSTANCE_NAME* leaf = create_instance(path, m_root, nullptr);
  va_list values;
  va_start(values, count);
  // A function with "..." cannot hand its arguments on to another such function, so this calls the
  // va_list variant directly.
  va_create_multivalued_instance_assignment(leaf, type, count, values);
  va_end(values);
}

// Differs from create_assignment in two settings: it asks for the assignment to be made in any
// case and for an option with it. The assignment goes into a new global subsection, while the
// section type in the info stays at none.
void VYR_TEST_HELPERS::make_global_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* value) {
  VYR_SECTION* section = m_cap->create_subsection(GLOBAL_SECTION_TYPE, "");
  const std::string value_text = value ? value : "";
  VYR_CREATE_ASGN_INFO info;
  info.m_section_type = MRV_SECTION_TYPE_NONE;
  info.m_mrv_variable_type = type;
  info.m_value = &value_text;
  info.m_always_create = true;
  info.m_create_option = true;
  VYR_ASSIGNMENT* asgn = section->create_assignment(&info);
  VYR_INSTANCE_NAME* top = m_cap->get_action_pt_tree();
  while (top && top->get_m_parent()) top = top->get_m_parent();
  VYR_OPTION* option = asgn->create_option(nullptr, top);
  // The option is made on the topmost name and then has its target removed, so it ends up with
  // neither a source nor a target and applies to no single name.
  option->set_target(nullptr);
}
