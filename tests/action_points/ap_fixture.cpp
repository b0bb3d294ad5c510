/*
 * Builds the small name tree that the action point tests share, and turns assignments into plain
 * values they can compare. SetUp makes the instance and its type database before the name manager
 * is opened on it, and the names come last because the instance's name service creates them.
 */
#include "ap_fixture.h"

#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"

void ApTest::SetUp() {
  MRV_MANAGER::init_mrv_manager();
  m_inst = new VYR_SIM_ACTION_PT_INSTANCE("sim", "user", "", "top");
  m_inst->create_type_db();
  VYR_NAME_MGR::init(m_inst);
  m_inst->initialize_name_vector("top");
  VYR_NAME_SERVICE* service = m_inst->get_name_service();
  // A failed ASSERT leaves SetUp at once; gtest then skips the test body but still runs TearDown.
  ASSERT_NE(nullptr, service);
  m_top = m_inst->get_rooted_at();
  ASSERT_NE(nullptr, m_top);
  m_u1 = service->create_instance_name("u1", "ent", "work", m_top);
  m_u2 = service->create_instance_name("u2", "ent2", "work", m_u1);
  ASSERT_NE(nullptr, m_u2);
}

void ApTest::TearDown() {
  // The switch is static, so a test that ended early with it on would change the tests after it.
  VYR_CHIP::set_skip_duplicate_check(false);
  delete m_inst;
  VYR_NAME_MGR::uninit();
  MRV_MANAGER::uninit_mrv_manager();
}

VYR_ASSIGNMENT_TARGET* ApTest::point_of(VYR_INSTANCE_NAME* name) {
  return name->get_source_component()->get_assignment_target();
}

std::string ApTest::value_of(const VYR_ASSIGNMENT* asgn) {
  std::string out;
  return asgn->get_value_str(out);
}

std::string ApTest::target_of(const VYR_ASSIGNMENT* asgn) {
  std::string out;
  return asgn->get_target_str(out);
}

std::vector<VYR_CHIP*> ApTest::chips_of(const VYR_ASSIGNMENT* asgn) {
  std::vector<VYR_CHIP*> chips;
  for (auto it = asgn->begin_generated_option(); it != asgn->end_generated_option(); ++it) {
    auto* location = dynamic_cast<VYR_LOCATION_OPTION*>(*it);
    // The null keeps the entry count equal to the number of generated options.
    chips.push_back(location ? location->get_chip() : nullptr);
  }
  return chips;
}

size_t ApTest::assignment_count(VYR_SECTION* section) {
  size_t n = 0;
  for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it) ++n;
  return n;
}
