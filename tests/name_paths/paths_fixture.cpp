/*
 * Builds the small tree that path tests share. SetUp runs the base setup first, takes the
 * instance's rooted-at name, and hangs u1 with its two children below it. The helpers each make a
 * schema for one level and pass it to make with the parent.
 */
#include "paths_fixture.h"

#include "vyr_src_comp_sys.h"

void PATH_TEST::SetUp() {
  NAME_TEST::SetUp();
  m_ap = m_inst->get_rooted_at();
  ASSERT_NE(nullptr, m_ap);
  m_tree_root = m_ap->get_m_parent();
  // A macrofunction: its schema has the type bit and its component the IP flag.
  m_u1 = child(m_ap, "u1");
  ASSERT_NE(nullptr, m_u1);
  m_u1->get_schema()->set_flag(VYR_INSTANCE_SCHEMA::MACROFUNCTION_TYPE);
  ASSERT_TRUE(m_u1->is_macrofunction());
  m_c = plain(m_u1, "c");
  m_p = port(m_u1, "p");
}

VYR_INSTANCE_NAME* PATH_TEST::plain(VYR_INSTANCE_NAME* parent, const std::string& level) {
  VYR_SOURCE_COMPONENT* prim = m_service->find_source_component("and2", "work");
  // The component is created on the first call and found again on later ones, so these children
  // share one.
  if (!prim)
    prim = m_inst->get_source_components()->create("and2", "work",
                                                   VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE);
  VYR_INSTANCE_SCHEMA* schema =
      m_service->create_component_instance_schema(level, prim, nullptr, nullptr);
  return make(INAME_NORMAL, parent, schema);
}

VYR_INSTANCE_NAME* PATH_TEST::port(VYR_INSTANCE_NAME* parent, const std::string& level) {
  return make(INAME_NORMAL, parent,
              m_service->create_port_instance_schema(level, nullptr, nullptr));
}
