// Position tables of the ordered readers, their comparisons, and the flag-word transfer.
#include "vyr_vlt_containers.h"

// Orders instance names and assignments by recorded position instead of by key or address. The
// tables hang from thread-local pointers, so each thread sorts against its own. A table must be in
// place before its comparison runs and must hold both operands. The flag transfer is separate and
// wraps one integer in an object scope.
VYR_INAME_POSITION_TABLE*& vyr_iname_key_to_position_slot() {
  static thread_local VYR_INAME_POSITION_TABLE* table = nullptr;
  return table;
}

VYR_ASGN_POSITION_TABLE*& vyr_asgn_to_position_slot() {
  static thread_local VYR_ASGN_POSITION_TABLE* table = nullptr;
  return table;
}

uint32_t* vyr_iname_read_slots() {
  static thread_local uint32_t slots[2] = {0, 0};
  return slots;
}

bool vyr_iname_position_less(uint32_t a, uint32_t b) {
  VYR_ASSERT_TEXT(vyr_iname_key_to_position, "vyr_iname_key_to_position != 0");
  // A zero key is merely logged here; the lookups below still run and assert if it is absent.
  if (a == 0 || b == 0)
    msg_local_debug(VYR_MODULE_NAME, 2, "Unexpected argument to IS_LESS(%d, %d)",
                    static_cast<int>(a), static_cast<int>(b));
  auto a_i = vyr_iname_key_to_position->find(a);
  VYR_ASSERT(a_i != vyr_iname_key_to_position->end());
  auto b_i = vyr_iname_key_to_position->find(b);
  VYR_ASSERT(b_i != vyr_iname_key_to_position->end());
  return a_i->second < b_i->second;
}

bool vyr_asgn_position_less(const void* a, const void* b) {
  VYR_ASSERT_TEXT(vyr_asgn_to_position, "vyr_asgn_to_position != 0");
  auto a_i = vyr_asgn_to_position->find(a);
  VYR_ASSERT(a_i != vyr_asgn_to_position->end());
  auto b_i = vyr_asgn_to_position->find(b);
  VYR_ASSERT(b_i != vyr_asgn_to_position->end());
  return a_i->second < b_i->second;
}

void vyr_xfr_flag_word(void* object, int32_t& flags, VLT_BASE_SEGMENT& segment,
                       const VLT_THUNK_INFO* record) {
  vyr_vlt_scope::OBJECT_SCOPE scope(segment, record, object);
  vyr_vlt_scope::field(segment, "m_flags", 10);
  segment.xfr_int(&flags);
}
