/*
 * Builds the compile instances, names and settings the merge tests work on, on one global name
 * manager that lives from SetUp to TearDown. Names, components and sections are made in or looked
 * up through the manager's current instance, so a test opens an instance first and builds after.
 * The fixture owns the instances until TearDown, which restart runs too, so pointers kept from
 * before a restart are stale.
 */
#include "merge_world.h"

#include "pyr_settings/pyr_settings.h"

void MergeWorld::SetUp() { VYR_NAME_MGR::init(); }

// Closes from the last opened back, as close demands, then ends the manager, and frees the
// instances last. The manager may already be gone if a test ended it.
void MergeWorld::TearDown() {
  while (!m_open.empty()) close(m_open.back());
  cfg_clear_overrides();
  if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
  m_caps.clear();
}

VYR_CMP_ACTION_PT_INSTANCE* MergeWorld::make_cap(const std::string& name,
                                                 const std::string& hpath) {
  m_caps.emplace_back(VYR_CMP_ACTION_PT_INSTANCE::create(name, hpath, "user", "var"));
  return m_caps.back().get();
}

void MergeWorld::open(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  mgr()->open_cap_inst(inst);
  m_open.push_back(inst);
}

// Takes only the last instance opened. A failed ASSERT leaves just this function, so the caller
// runs on with the instance still open.
void MergeWorld::close(VYR_CMP_ACTION_PT_INSTANCE* inst) {
  ASSERT_FALSE(m_open.empty());
  ASSERT_EQ(inst, m_open.back());
  mgr()->close_cap_inst(inst);
  m_open.pop_back();
}

VYR_INSTANCE_NAME* MergeWorld::add(VYR_INSTANCE_NAME* parent, const std::string& component,
                                   const std::string& unit, uint32_t flags, VYR_INAME_TYPE kind) {
  VYR_CMP_ACTION_PT_INSTANCE* inst = mgr()->get_cap_inst();
  VYR_SOURCE_COMPONENT_COL* col = inst->get_source_components();
  // Names of one component share it: sub:u1 and sub:u2 find the same component but get a schema
  // each.
  VYR_SOURCE_COMPONENT* comp = col->find(component.c_str());
  if (!comp) comp = col->create(component.c_str(), VYR_SOURCE_COMPONENT::TYPE_IP);
  VYR_NAME_SERVICE* service = inst->get_name_service();
  VYR_INSTANCE_SCHEMA* schema =
      kind == INAME_GROUP ? static_cast<VYR_INSTANCE_SCHEMA*>(
                                service->create_group_instance_schema(unit, 1, comp, nullptr))
                          : service->create_component_instance_schema(unit, comp, nullptr, nullptr);
  return VYR_NAME_MGR_TEST_ACCESS::create_iname(kind, parent, schema, flags);
}

VYR_ASSIGNMENT* MergeWorld::asgn(VYR_SECTION* section, MRV_VARIABLE_TYPE_ENUM type,
                                 const std::string& value, const std::string& target,
                                 const std::string& source, bool compile_made) {
  VYR_CREATE_ASGN_INFO info;
  info.m_mrv_variable_type = type;
  // The request holds pointers, so the strings must live until create_assignment returns.
  info.m_value = &value;
  info.m_destination = &target;
  info.m_source = &source;
  info.m_always_create = true;
  info.m_create_option = false;
  VYR_ASSIGNMENT* a = section->create_assignment(&info);
  // EXPECT, since ASSERT cannot be used in a function that returns a value; on failure the caller
  // gets null.
  EXPECT_NE(nullptr, a);
  if (a && compile_made) a->set_flag(flag_n(5));
  return a;
}

VYR_SECTION* MergeWorld::entity_section(const std::string& component, MRV_SECTION_TYPE_ENUM type,
                                        const std::string& name) {
  VYR_CMP_ACTION_PT_INSTANCE* inst = mgr()->get_cap_inst();
  VYR_SOURCE_COMPONENT_COL* col = inst->get_source_components();
  VYR_SOURCE_COMPONENT* comp = col->find(component.c_str());
  if (!comp) comp = col->create(component.c_str(), VYR_SOURCE_COMPONENT::TYPE_IP);
  return comp->create_subsection(type, name.c_str());
}

VYR_INSTANCE_NAME* MergeWorld::find(const std::string& short_path) {
  for (VYR_INSTANCE_NAME* name : *mgr()->get_cap_inst()->get_name_vector()) {
    if (name && name->get_short_hpath() == short_path) return name;
  }
  return nullptr;
}

size_t MergeWorld::name_count() {
  size_t n = 0;
  // Null slots do not count, so the result can be below the vector's size.
  for (VYR_INSTANCE_NAME* name : *mgr()->get_cap_inst()->get_name_vector()) n += name != nullptr;
  return n;
}

void MergeWorld::make_top_and_child() {
  top = make_cap("top", "top");
  open(top);
  top_root = top->get_rooted_at();
  part = add(top_root, "part_ent", "p");
  // Closed before the child opens, so that later calls of add build in the child.
  close(top);
  child = make_cap("child", "part_ent");
  open(child);
}
