/*
 * Sets up the compile instance that store-backed schema tests run in, and makes schemas through
 * its name service. SetUp must come before the helpers, because they go through m_service.
 * Instance schemas stay in that service's store, while component schemas are held by the fixture
 * and released in TearDown ahead of the instance.
 */
#include "schema_world.h"

#include "vyr_asgn_sys.h"
#include "vyr_options_sys.h"

void SCHEMA_WORLD::SetUp() {
  VYR_NAME_MGR::init();
  m_inst = new VYR_CMP_ACTION_PT_INSTANCE("top", "top", "", "top");
  vyr_get_current_name_mgr()->open_cap_inst(m_inst);
  m_service = m_inst->get_name_service();
  // A fatal failure here skips the test body, but TearDown still runs and closes the instance.
  ASSERT_NE(nullptr, m_service);
  ASSERT_EQ(m_service, vyr_attach_to_static_name_service());
}

void SCHEMA_WORLD::TearDown() {
  if (!m_inst) return;
  // Destroying a component schema detaches the instance schemas in its lists, so it has to happen
  // while their store still exists.
  m_component_schemas.clear();
  vyr_get_current_name_mgr()->close_cap_inst(m_inst);
  delete m_inst;
  m_inst = nullptr;
  VYR_NAME_MGR::uninit();
}

VYR_SOURCE_COMPONENT* SCHEMA_WORLD::component(const char* name, bool primitive) {
  VYR_SOURCE_COMPONENT_COL* col = m_service->get_components();
  // The primitive argument counts only for a new name; an existing component keeps its type.
  VYR_SOURCE_COMPONENT* c = col->find(name, "", VYR_SOURCE_COMPONENT_COL_BODY::CASE_SENSITIVE);
  if (!c)
    c = col->create(
        name, "", primitive ? VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE : VYR_SOURCE_COMPONENT::TYPE_IP);
  return c;
}

VYR_COMP_INSTANCE_SCHEMA* SCHEMA_WORLD::comp_ischema(const std::string& identifier,
                                                     VYR_SOURCE_COMPONENT* c) {
  return m_service->create_component_instance_schema(identifier, c, nullptr, nullptr);
}

VYR_GROUP_INSTANCE_SCHEMA* SCHEMA_WORLD::group_ischema(const std::string& identifier,
                                                       uint32_t dimensions,
                                                       VYR_SOURCE_COMPONENT* c) {
  return m_service->create_group_instance_schema(identifier, dimensions, c, nullptr);
}

VYR_COMPONENT_SCHEMA* SCHEMA_WORLD::component_schema() {
  // The cast picks the netlist constructor, since a bare nullptr would also fit the source
  // component one.
  m_component_schemas.emplace_back(
      new VYR_COMPONENT_SCHEMA(static_cast<YGT_ADD_NETLIST*>(nullptr)));
  return m_component_schemas.back().get();
}

std::vector<std::pair<std::string, std::string>> options_of(const VYR_OPTION_TARGET* target) {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto it = target->begin_option(); it != target->end_option(); ++it) {
    std::string name, value;
    (*it)->get_assignment()->get_parameter_str(name);
    (*it)->get_assignment()->get_value_str(value);
    out.emplace_back(name, value);
  }
  return out;
}
