/*
 * Writes a settings file into a temporary directory, opens it through the process-wide manager and
 * feeds its assignments into a compile instance that the tests can search. open has to run first,
 * because make_all and find use the manager and the instance it sets up. TearDown takes these down
 * in the reverse order.
 */
#include "asgn_writer_fixture.h"

#include "vyr_name_mgr_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_tools_sys.h"

void ASGN_WRITER_PROJECT::TearDown() {
  // A test that stopped before open reached the name manager has none to close.
  if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
  m_inst.reset();
  MRV_MANAGER::uninit_mrv_manager();
}

void ASGN_WRITER_PROJECT::open(const std::string& body, bool read_only) {
  asgn_write_file(path(), "vyrset 1\n" + body);
  m_mgr = MRV_MANAGER::init_mrv_manager();
  ASSERT_EQ(0, m_mgr->open_project(m_dir.path().c_str(), "proj", "rev", read_only, true, true,
                                   false, false));
  m_inst.reset(VYR_CMP_ACTION_PT_INSTANCE::create("rev", "top", "UNKNOWN", "V1"));
  VYR_NAME_MGR::init(m_inst.get());
}

void ASGN_WRITER_PROJECT::make_all() {
  ASSERT_TRUE(m_mgr->read_lock());
  std::vector<MRV_ASSIGNMENT*> all;
  m_mgr->get_all_assignments(&all, false);
  VYR_CAP_ASSIGNMENT_MAKER maker(m_inst.get());
  // The pointers in the list come from the manager, so they are used only while its read lock is
  // held.
  for (MRV_ASSIGNMENT* a : all) maker.make(a);
  m_mgr->read_unlock();
}

namespace {
VYR_ASSIGNMENT* find_below(VYR_SECTION* section, MRV_VARIABLE_TYPE_ENUM type) {
  // The section's own assignments come before those of its subsections, which are searched depth
  // first.
  if (VYR_ASSIGNMENT* a = section->find_assignment(type)) return a;
  for (auto c = section->begin_sections(); c != section->end_sections(); ++c)
    for (VYR_SECTION* s : **c)
      if (VYR_ASSIGNMENT* a = find_below(s, type)) return a;
  return nullptr;
}
}  // namespace

VYR_ASSIGNMENT* ASGN_WRITER_PROJECT::find(MRV_VARIABLE_TYPE_ENUM type) {
  // The first hit wins in the order instance, chips, clocks, components.
  if (VYR_ASSIGNMENT* a = find_below(m_inst.get(), type)) return a;
  for (auto c = m_inst->begin_chip(); c != m_inst->end_chip(); ++c)
    if (VYR_ASSIGNMENT* a = find_below(*c, type)) return a;
  for (VYR_SECTION* clock : *m_inst->get_clocks())
    if (VYR_ASSIGNMENT* a = find_below(clock, type)) return a;
  VYR_SOURCE_COMPONENT_COL* comps = m_inst->get_source_components();
  for (auto it = comps->begin(); it != comps->end(); ++it)
    if (VYR_ASSIGNMENT* a = find_below(*it, type)) return a;
  return nullptr;
}
