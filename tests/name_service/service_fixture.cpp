/*
 * Builds a simulation instance, initializes the name manager with it and then fetches the
 * instance's name service, growing a tree below top on request; teardown deletes the instance
 * first and the manager after it.
 */
#include "service_fixture.h"

void NameServiceTest::start(bool with_tree) {
  {
    m_inst = new VYR_SIM_ACTION_PT_INSTANCE("sim", "user", "", "top");
    m_inst->create_type_db();
    VYR_NAME_MGR::init(m_inst);
    m_service = m_inst->get_name_service();
    ASSERT_NE(nullptr, m_service);
    if (with_tree) {
      m_inst->initialize_name_vector("top");
      m_top = m_inst->get_rooted_at();
      ASSERT_NE(nullptr, m_top);
    }
  }
}

void NameServiceTest::TearDown() {
  delete m_inst;
  if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
}

size_t NameServiceTest::live_names() const {
  size_t count = 0;
  // Slot 0 and the slots of deleted names are null, so the vector's size would overstate the
  // count.
  for (VYR_INSTANCE_NAME* name : *m_inst->get_name_vector()) count += name != nullptr;
  return count;
}
