/*
 * Builds the small world that the wildcard cache tests run in: an open compile instance, names
 * below its action-point tree, and sections with assignments. SetUp fills m_inst and m_tree, and
 * the helpers for names, components and sections work through m_inst, so a derived fixture has to
 * call it before using them. Components and sections are looked up before they are created, so
 * repeated calls with the same arguments share one object, and names of one entity share its
 * sections.
 */
#include "wcard_world.h"

#include "pyr_basics/pyr_basics.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"

// The manager is started before the instance is created. The wildcard flag is set by hand because
// the tests add assignments directly, and with the flag off the queries answer false whatever the
// sections hold.
void WcardWorld::SetUp() {
  MRV_MANAGER::init_mrv_manager();
  m_inst = create("top");
  open(m_inst);
  m_inst->m_has_wildcard_asgns = true;
  m_tree = m_inst->get_action_pt_tree();
  ASSERT_NE(nullptr, m_tree);
}

// Runs in the reverse order of SetUp, so the base still has the manager while it cleans up.
void WcardWorld::TearDown() {
  ApInstTest::TearDown();
  MRV_MANAGER::uninit_mrv_manager();
}

VYR_INSTANCE_NAME* WcardWorld::name(VYR_INSTANCE_NAME* parent, const std::string& level,
                                    const std::string& entity) {
  VYR_INSTANCE_NAME* made =
      m_inst->get_name_service()->create_instance_name(level, entity, "work", parent);
  EXPECT_NE(nullptr, made) << level;
  return made;
}

// The schema carries the identifier and the number of dimensions, the name carries the GROUP flag.
// No members are made here; tests get them with get_member.
VYR_INSTANCE_NAME* WcardWorld::bus(VYR_INSTANCE_NAME* parent, const std::string& identifier,
                                   uint32_t dimensions) {
  VYR_INSTANCE_SCHEMA* schema = m_inst->get_name_service()->create_group_instance_schema(
      identifier, dimensions, component("bus_ent"), nullptr);
  return VYR_INSTANCE_NAME::create_child(nullptr, INAME_GROUP, parent, schema,
                                         VYR_INSTANCE_NAME_FLAG(VYR_INSTANCE_NAME_FLAG::GROUP), 0);
}

VYR_SOURCE_COMPONENT* WcardWorld::component(const std::string& entity) {
  VYR_NAME_SERVICE* service = m_inst->get_name_service();
  VYR_SOURCE_COMPONENT* comp = service->find_source_component(entity, "work");
  return comp ? comp : service->create_source_component(entity, "work");
}

VYR_SECTION* WcardWorld::section(const std::string& entity, const char* name,
                                 MRV_SECTION_TYPE_ENUM type) {
  // An empty entity stands for the instance itself, which is also a section and can own
  // subsections.
  VYR_SECTION* owner = entity.empty() ? static_cast<VYR_SECTION*>(m_inst) : component(entity);
  VYR_SECTION* found = owner->find_section(type, name);
  return found ? found : owner->create_subsection(type, name);
}

VYR_ASSIGNMENT* WcardWorld::add(VYR_SECTION* sect, MRV_VARIABLE_TYPE_ENUM type, const char* source,
                                const char* target, const char* value) {
  VYR_ASSIGNMENT* asgn = sect->create_assignment(nullptr, nullptr, source, target, type, nullptr,
                                                 value, nullptr, true, false);
  EXPECT_NE(nullptr, asgn) << target;
  if (asgn == nullptr) return nullptr;
  // The flags are set separately, so "*src" with an exact target sets flag 4 alone. They have to
  // be set here: the expansion skips an assignment whose target is not flagged.
  if (gen_has_wildcard_chars(target)) asgn->set_flag(VYR_ASSIGNMENT::FLAG_ENUM(3));
  if (gen_has_wildcard_chars(source)) asgn->set_flag(VYR_ASSIGNMENT::FLAG_ENUM(4));
  return asgn;
}

std::string WcardWorld::rel(const VYR_INSTANCE_NAME* name, const VYR_INSTANCE_NAME* root) {
  std::string path;
  name->get_hierarchy_path(root, &path, false, VYR_HPATH_FORMAT_DEFAULT);
  return path;
}
