// Reads the name manager's fields for the tests.
#pragma once

#include "pyr_threads/pyr_threads.h"
#include "vyr_name_mgr_sys.h"

// Recursive, so a try from the owning thread proves nothing; use vector_mutex_free_for_others
// below.
extern TH_RECURSIVE_MUTEX vyr_curr_vector_mutex;

// The readers take the manager as an argument and do not lock. The static wrappers fill in a null
// first argument where the manager's functions want one.
struct VYR_NAME_MGR_TEST_ACCESS {
  static uint32_t next_id(const VYR_NAME_MGR* m) { return m->m_next_id; }
  static uint32_t counter(const VYR_NAME_MGR* m) { return m->m_cap_inst_counter; }
  static VYR_INAME_VEC* open_vector(const VYR_NAME_MGR* m) { return m->m_open_vector; }
  static VYR_INAME_VEC* curr_vector(const VYR_NAME_MGR* m) { return m->m_curr_vector; }
  // Refers to the live stack, so what it shows changes with the next open or close.
  static const VYR_NAME_MGR::FRAME_STACK& frames(const VYR_NAME_MGR* m) { return m->m_stack; }
  static VYR_ACTION_PT_INSTANCE* asgn_context(const VYR_NAME_MGR* m) { return m->m_asgn_context; }
  static VYR_INSTANCE_NAME* create_iname(VYR_INAME_TYPE kind, VYR_INSTANCE_NAME* parent,
                                         VYR_INSTANCE_SCHEMA* schema, uint32_t flags, uint32_t id) {
    return VYR_NAME_MGR::create_iname(nullptr, kind, parent, schema, flags, id);
  }
  static bool recreate(VYR_INSTANCE_NAME* name, VYR_GROUP_INSTANCE_NAME** group) {
    return VYR_NAME_MGR::recreate_as_group_iname(nullptr, name, 0, group);
  }
  static uint32_t synthesized_id_of(const std::string& text) {
    return VYR_NAME_MGR::synthesized_id_of(text);
  }
  // Goes through the current manager, so one must have been initialized before the call.
  static void assign_id(VYR_INSTANCE_NAME* name, uint32_t id) {
    vyr_get_current_name_mgr()->assign_id(name, id);
  }
};

// Whether another thread can take the current-vector mutex right now.
bool vector_mutex_free_for_others();
