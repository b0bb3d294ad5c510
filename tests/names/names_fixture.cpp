/*
 * Gives each test a fresh simulation instance under an initialized name manager, and tears both
 * down afterwards. SetUp takes the name service from that instance and makes "p" below the tree
 * root as m_top. The making helpers build names and schemas through the service or below a given
 * parent, so they rely on SetUp having run. The reading helpers turn names into schema texts that
 * tests can compare and print.
 */
#include "names_fixture.h"

#include "vyr_iname_map_sys.h"
#include "vyr_src_comp_sys.h"

void NAME_TEST::SetUp() {
  m_inst = new VYR_SIM_ACTION_PT_INSTANCE("sim", "user", "", "top");
  m_inst->create_type_db();
  VYR_NAME_MGR::init(m_inst);
  m_inst->initialize_name_vector("top");
  m_service = m_inst->get_name_service();
  ASSERT_NE(nullptr, m_service);
  // The root is the parent of the name the instance is rooted at, so "p" becomes a sibling of that
  // name, not a child.
  VYR_INSTANCE_NAME* root = m_inst->get_rooted_at()->get_m_parent();
  ASSERT_NE(nullptr, root);
  m_top = child(root, "p");
  ASSERT_NE(nullptr, m_top);
}

void NAME_TEST::TearDown() {
  // The instance goes first, while the name manager it was given to is still initialized.
  delete m_inst;
  VYR_NAME_MGR::uninit();
}

VYR_INSTANCE_NAME* NAME_TEST::child(VYR_INSTANCE_NAME* parent, const std::string& level,
                                    const std::string& entity) {
  VYR_INSTANCE_NAME* name = m_service->create_instance_name(level, entity, "work", parent);
  EXPECT_NE(nullptr, name) << level;
  return name;
}

VYR_SOURCE_COMPONENT* NAME_TEST::component(const std::string& entity) {
  // Looking up first lets repeated calls for one entity share a single component.
  VYR_SOURCE_COMPONENT* comp = m_service->find_source_component(entity, "work");
  return comp ? comp : m_service->create_source_component(entity, "work");
}

VYR_COMP_INSTANCE_SCHEMA* NAME_TEST::comp_schema(const std::string& identifier) {
  return m_service->create_component_instance_schema(identifier, component(), nullptr, nullptr);
}

VYR_GROUP_INSTANCE_SCHEMA* NAME_TEST::group_schema(const std::string& identifier,
                                                   uint32_t dimensions, bool with_component) {
  return m_service->create_group_instance_schema(identifier, dimensions,
                                                 with_component ? component() : nullptr, nullptr);
}

VYR_INSTANCE_NAME* NAME_TEST::make(VYR_INAME_TYPE kind, VYR_INSTANCE_NAME* parent,
                                   VYR_INSTANCE_SCHEMA* schema, uint32_t flags) {
  return VYR_INSTANCE_NAME::create_child(nullptr, kind, parent, schema,
                                         VYR_INSTANCE_NAME_FLAG(flags), 0);
}

void NAME_TEST::destroy(VYR_INSTANCE_NAME* name) {
  // As the collection does: the name leaves its parent while its id still resolves.
  uint32_t id = name->get_name_id();
  // Kept as an integer because the pointer must not be used after the delete; unregistering is
  // expected to return this same address.
  uintptr_t address = reinterpret_cast<uintptr_t>(name);
  delete name;
  EXPECT_EQ(address, reinterpret_cast<uintptr_t>(m_service->unregister_instance_name(id)));
}

std::string NAME_TEST::key(const VYR_INSTANCE_NAME* name) {
  if (!name) return "<null>";
  const VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  return schema ? schema->schema_name()->c_str() : "<no schema>";
}

std::vector<std::string> NAME_TEST::children_of(const VYR_INSTANCE_NAME* name) {
  std::vector<std::string> out;
  const VYR_MAP_OF_INSTANCE_NAME* map = name->get_m_children();
  if (!map) return out;
  for (VYR_CONST_NAME_ITERATOR it = map->begin(); it != map->end(); ++it) out.push_back(key(*it));
  return out;
}
