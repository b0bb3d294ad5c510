// Stored forms of assignments, their records, argument sets, the string table, the record
// manager, containers (with their ordered read) and assignment targets.
#include "vyr_asgn_sys.h"
#include "vyr_options_sys.h"
#include "vyr_read_checks.h"
#include "vyr_section_sys.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

namespace {

const VLT_THUNK_INFO* identifier_record() { return &VYR_IDENTIFIER::s_thunk; }

// The flags travel through a signed 32-bit local because the transfer works on an int32_t. Setting
// them again afterwards is what brings a value just read into the flag object.
template <class E>
void xfr_flags(VYR_GEN_ENUM_FLAG<E>& flags, VLT_BASE_SEGMENT& s, const VLT_THUNK_INFO* record) {
  int32_t word = static_cast<int32_t>(flags.get_flags());
  vyr_xfr_flag_word(&flags, word, s, record);
  flags.set_flags(static_cast<uint32_t>(word));
}

}  // namespace

// The embedded identifier: its own object with the text "m_identifier" (197).
void vyr_asgn_xfr_identifier(VYR_IDENTIFIER& id, VLT_BASE_SEGMENT& s) {
  OBJECT_SCOPE object(s, identifier_record(), &id);
  field(s, "m_identifier", 197);
  if (!s.m_reading) {
    // An empty identifier is written as a null string, not as a text of length zero.
    char* text = id.empty() ? nullptr : const_cast<char*>(id.c_str());
    s.xfr_c_string(&text);
  } else {
    char* text = nullptr;
    s.xfr_c_string(&text);
    // The text is released right after this assignment, so the identifier must not go on using the
    // buffer.
    id = text;
    if (text) mem_free(text);
  }
}

void VYR_ASGN_ARGUMENTS::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_arguments", 387);
  // The loop changes the stream's position state: the element index counts up from 0, and the
  // relative offset becomes -8 after the first element. Both are put back before m_has_arguments,
  // which is not an array element; otherwise it would be transferred under the state of the last
  // argument.
  int64_t saved = s.m_rel_offset;
  s.m_element_index = 0;
  for (VYR_IDENTIFIER*& text : m_arguments) {
    s.xfr_owned_ptr(&text, identifier_record());
    ++s.m_element_index;
    s.m_rel_offset = -8;
  }
  s.m_element_index = -1;
  s.m_rel_offset = saved;
  field(s, "m_has_arguments", 388);
  xfr_flags(m_has_arguments, s, &VYR_GEN_ENUM_FLAG<MRV_ARGUMENT_TYPE_ENUM>::s_thunk);
}

void VYR_ASGN_INFO_STR_DATA::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_id", 1268);
  s.xfr_int(&m_id);
  field(s, "m_str", 1269);
  vyr_asgn_xfr_identifier(m_str, s);
  // The count is stored along with the text, so it comes back with the string on a read.
  field(s, "m_ref_count", 1270);
  s.xfr_int(&m_ref_count);
}

void VYR_ASGN_INFO_STR_TBL::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  if (s.m_reading) vyr_check_read(s, this);
  if (s.m_reading) {
    delete m_strings;  // built again from the vector on the first lookup
    // Without the reset the pointer would still name the deleted index. Only the vector and the
    // next id are transferred, so the index has no stored form of its own.
    m_strings = nullptr;
  }
  field(s, "m_id_to_string", 1283);
  vyr_xfr_vector(m_id_to_string, s, VYR_XFR_OWNED{&VYR_ASGN_INFO_STR_DATA::s_thunk});
  field(s, "m_next_id", 1284);
  s.xfr_int(&m_next_id);
}

void VYR_ASSIGNMENT_INFO_HPATH::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_parent_id", 417);
  s.xfr_int(&m_parent_id);
  field(s, "m_unit_name_id", 418);
  s.xfr_int(&m_unit_name_id);
  // The manager is transferred as a reference, as the assignments and containers also do, and not
  // as something this object owns.
  field(s, "m_mgr", 419);
  s.xfr_obj_ref(&m_mgr, &VYR_ASGN_INFO_MGR::s_thunk);
}

// One body serves writing and reading, so both go through the fields in the same order. Moving or
// inserting a field changes that order for both directions.
void VYR_ASSIGNMENT_INFO::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_name", 431);
  vyr_asgn_xfr_identifier(m_name, s);
  field(s, "m_type", 432);
  // xfr_enum returns the value to keep, and it is assigned in both directions so that the call
  // needs no branch on m_reading.
  m_type = static_cast<MRV_VARIABLE_TYPE_ENUM>(s.xfr_enum(m_type));
  field(s, "m_value", 433);
  vyr_asgn_xfr_identifier(m_value, s);
  field(s, "m_source", 434);
  vyr_asgn_xfr_identifier(m_source, s);
  field(s, "m_target", 435);
  m_target << s;
  field(s, "m_flag", 436);
  xfr_flags(m_flag, s, &FLAGS::s_thunk);
  field(s, "m_arguments", 437);
  s.xfr_owned_ptr(&m_arguments, &VYR_ASGN_ARGUMENTS::s_thunk);
}

// Both points, the manager and the section are references to objects that live elsewhere; only the
// generated options are transferred as owned.
void VYR_ASSIGNMENT::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  if (s.m_reading) vyr_check_read(s, this);
  field(s, "m_attachment_pt", 400);
  s.xfr_obj_ref(&m_attachment_pt, &VYR_ASSIGNMENT_TARGET::s_thunk);
  field(s, "m_application_pt", 401);
  s.xfr_obj_ref(&m_application_pt, &VYR_ASSIGNMENT_TARGET::s_thunk);
  field(s, "m_mgr", 402);
  s.xfr_obj_ref(&m_mgr, &VYR_ASGN_INFO_MGR::s_thunk);
  field(s, "m_generated_options", 403);
  vyr_xfr_list(m_generated_options, s, VYR_XFR_OWNED{&VYR_OPTION::s_thunk});
  field(s, "slice_number", 205);
  // Both parts of m_info_id go under the same field number, 205, one after the other, so keep them
  // together and in this order.
  s.xfr_u16(&m_info_id.slice_number);
  field(s, "slice_offset", 205);
  s.xfr_u16(&m_info_id.slice_offset);
  field(s, "m_section", 405);
  s.xfr_obj_ref(&m_section, &VYR_SECTION::s_thunk);
}

void VYR_ASGN_INFO_MGR::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  if (s.m_reading) vyr_check_read(s, this);
  field(s, "m_asgn_info_mgr_impl", 1298);
  m_asgn_info_mgr_impl << s;
  field(s, "m_tmp_search_key", 1299);
  s.xfr_owned_ptr(&m_tmp_search_key, &VYR_ASSIGNMENT::s_thunk);
  field(s, "m_strings", 1300);
  m_strings << s;
  // A manager read without a search key gets one here. This comes last, when the implementation
  // and the string table of the manager have been read.
  if (s.m_reading && !m_tmp_search_key) VYR_ASSIGNMENT::init_search_key(this);
}

void VYR_ASGN_SEARCH_KEY::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_vyr_assignment", 103);
  s.xfr_obj_ref(&m_vyr_assignment, &VYR_ASSIGNMENT::s_thunk);
}

// A section owns the assignments of its container; an assignment target's containers refer to
// assignments owned elsewhere.
void VYR_ASGN_CONTAINER::operator<<(VYR_VLT_SEGMENT& s) {
  // The owning choice is taken off the stream into a local before the object is opened. The
  // reading branch puts it back for customized_vlt_read, which takes it again at its own start.
  bool owning = vyr_vlt_scope::take_owning_elements(s);
  OBJECT_SCOPE object(s, &s_thunk, this);
  if (s.m_reading) vyr_check_read(s, this);
  field(s, "m_asgn_info_mgr", 241);
  s.xfr_obj_ref(&m_asgn_info_mgr, &VYR_ASGN_INFO_MGR::s_thunk);
  if (s.m_reading) {
    s.m_owning_elements = owning;  // passed on to the ordered read
    customized_vlt_read(s);
    return;
  }
  // Reached only when writing, since the reading branch has returned. The keys are embedded in the
  // map, while the assignments are written as references.
  field(s, "m_asgns", 249);
  vyr_xfr_keyed(m_asgns, s, &VYR_ASGN_SEARCH_KEY::s_thunk, "size == (UINT)_map.size()",
                VYR_XFR_EMBEDDED(), VYR_XFR_REF{&VYR_ASSIGNMENT::s_thunk});
}

void VYR_ASGN_CONTAINER::customized_vlt_read(VYR_VLT_SEGMENT& s) {
  bool owning = vyr_vlt_scope::take_owning_elements(s);
  // The finger is invalidated before the map is refilled, so that a position from the old contents
  // is not used on the new ones.
  m_finger_valid = false;
  vyr_read_asgn_multimap<VYR_ASGN_MMAP, VYR_ASGN_SEARCH_KEY, VYR_ASSIGNMENT>(
      s, m_asgns, &VYR_ASGN_SEARCH_KEY::s_thunk, &VYR_ASSIGNMENT::s_thunk, owning);
  // The read fills the map directly and not through insert_assignment, so the holder of the
  // restored assignments is noted here, once the map is complete.
  for (auto& entry : m_asgns) note_holder(entry.second);
}

void VYR_ASSIGNMENT_TARGET::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  if (s.m_reading) vyr_check_read(s, this);
  // The two containers come before the owned list, so a reader may meet references to assignments
  // whose owning entry follows only in m_asgn_owned.
  field(s, "m_attached_asgn", 138);
  m_attached_asgn << s;
  field(s, "m_applied_asgn", 139);
  m_applied_asgn << s;
  field(s, "m_asgn_owned", 140);
  vyr_xfr_list(m_asgn_owned, s, VYR_XFR_OWNED{&VYR_ASSIGNMENT::s_thunk});
}
