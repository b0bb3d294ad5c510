/*
 * Builds a new compile instance for each test, and lets tests make entities and read them back
 * through one component's list or the walk over the whole instance. Set-up opens the name manager
 * only to initialize the names and then closes it, so a test that works with names must open it
 * again.
 */
#include "ap_src_fixture.h"

void ApSrcTest::SetUp() {
  m_inst = new VYR_CMP_ACTION_PT_INSTANCE("cap", "user", "var", "ap_root");
  m_inst->create_type_db();
  VYR_NAME_MGR::init(m_inst);
  m_inst->initialize_name_vector("ap_root");
  VYR_NAME_MGR::uninit();
}

void ApSrcTest::TearDown() {
  // A test may leave the manager open; it is closed while its instance still exists.
  if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
  delete m_inst;
  m_inst = nullptr;
}

VYR_ENTITY* ApSrcTest::entity(const std::string& name, VYR_DESIGN_UNIT::TYPE kind,
                              const std::string& library, VYR_SOURCE_FILE* file) {
  if (library.empty()) return new VYR_ENTITY(file, nullptr, name, nullptr, kind);
  return new VYR_ENTITY(file, nullptr, name, nullptr, kind, library);
}

std::vector<VYR_ENTITY*> ApSrcTest::entities_of(const char* component,
                                                VYR_SOURCE_COMPONENT_COL::CASE_SENSITIVITY mode) {
  VYR_SOURCE_COMPONENT* comp = m_inst->get_source_components()->find(component, mode);
  // An unknown component gives an empty list, the same as one without entities.
  if (!comp) return {};
  return std::vector<VYR_ENTITY*>(comp->begin_entity(), comp->end_entity());
}

std::vector<VYR_ENTITY*> ApSrcTest::walked_entities() {
  std::vector<VYR_ENTITY*> out;
  for (auto it = m_inst->begin_entity(); it != m_inst->end_entity(); ++it) out.push_back(*it);
  return out;
}
