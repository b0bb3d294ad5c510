/*
 * Sets up and tears down the instance that the tests on names share. Set-up opens the name manager
 * on it before naming the root and turning the resolution cache on, and the two helpers work
 * through that state.
 */
#include "asgn_fixture.h"

#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"

void AsgnOnNamesTest::SetUp() {
  m_inst = new VYR_CMP_ACTION_PT_INSTANCE("cap", "user", "", "top");
  m_inst->create_type_db();
  VYR_NAME_MGR::init(m_inst);
  m_inst->initialize_name_vector("top");
  vyr_get_current_name_mgr()->enable_asgn_cache();
}

void AsgnOnNamesTest::TearDown() {
  // The name manager was opened on m_inst, so it closes before the instance is deleted.
  VYR_NAME_MGR::uninit();
  delete m_inst;
}

VYR_INSTANCE_NAME* AsgnOnNamesTest::name(const char* unit) {
  VYR_NAME_SERVICE* service = m_inst->get_name_service();
  VYR_SOURCE_COMPONENT* comp = m_inst->get_source_components()->find("");
  VYR_INSTANCE_SCHEMA* schema =
      service->create_component_instance_schema(unit, comp, nullptr, nullptr);
  return VYR_INSTANCE_NAME::create_normal_name(nullptr, m_inst->get_action_pt_tree(), schema,
                                               VYR_INSTANCE_NAME_FLAG());
}

bool AsgnOnNamesTest::cached(const VYR_INSTANCE_NAME* name, int type) {
  bool found = false;
  vyr_get_current_name_mgr()->get_asgn_cache()->read_cache(name->get_name_id(), var(type), &found);
  return found;
}
