// Stored form of the short-name database.
#include <algorithm>
#include <memory>

#include "vyr_read_checks.h"
#include "vyr_short_name_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"
#include "vyr_vlt_sys.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

void VYR_ENTITY_INFO::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_id", 1160);
  s.xfr_int(&m_id);
  field(s, "m_entity_instances", 1161);
  vyr_xfr_vector(m_entity_instances, s, VYR_XFR_INT{});
  field(s, "m_entity_instances_sorted", 1162);
  m_entity_instances_sorted = s.xfr_bool(m_entity_instances_sorted);
  // The checks below concern stored values, so writing ends here.
  if (!s.m_reading) return;
  // Codes print the ordinal in base 24; lookups search the sorted list.
  if (m_id < 0) throw VLT_DATABASE_EXCEPTION("m_id >= 0");
  // A list marked unsorted is accepted, because position_of sorts it before its first search. One
  // marked sorted but out of order would mislead the binary search, which trusts the flag.
  if (m_entity_instances_sorted &&
      !std::is_sorted(m_entity_instances.begin(), m_entity_instances.end()))
    throw VLT_DATABASE_EXCEPTION("sorted entity instances");
}

bool VYR_ENTITY_INFO::is_auto_match_vlt_xfr(const VYR_ENTITY_INFO*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_ENTITY_INFO");
}

void VYR_INAME_INFO::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_child_id", 1174);
  s.xfr_int(&m_child_id);
}

bool VYR_INAME_INFO::is_auto_match_vlt_xfr(const VYR_INAME_INFO*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_INAME_INFO");
}

namespace {

// Orders the entries as read by their components, whose names are read by now.
void order_read_entries(VYR_SHORT_NAME_DB_IMPL* impl, VYR_READ_CHECKS& checks) {
  VYR_SHORT_NAME_DB_IMPL::SC_READ_MAP* read = impl->m_read_entries;
  // The member is emptied as the local owner takes over, so the map is freed once however this
  // function ends, and the destructor of impl does not delete it again.
  impl->m_read_entries = nullptr;
  std::unique_ptr<VYR_SHORT_NAME_DB_IMPL::SC_READ_MAP> owned(read);
  if (!read) return;
  for (auto& entry : *read) {
    if (entry.first == nullptr) checks.fail("source component != 0");
    // emplace drops an entry whose component compares equal to one already present. The size
    // comparison after the loop turns such a loss into a failure. Moving out the values leaves the
    // size of the read map unchanged.
    impl->m_sc_to_info.emplace(entry.first, std::move(entry.second));
  }
  if (impl->m_sc_to_info.size() != read->size()) checks.fail("size == (UINT)_map.size()");
}

}  // namespace

// Writing goes straight from m_sc_to_info. Reading takes a detour: that map is ordered by
// component names, which may not be available yet, so entries wait in m_read_entries until
// order_read_entries moves them over.
void VYR_SHORT_NAME_DB_IMPL::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_entity_count", 1186);
  s.xfr_int(&m_entity_count);
  field(s, "m_sc_to_info", 1187);
  if (!s.m_reading) {
    vyr_xfr_keyed(m_sc_to_info, s, &vyr_source_component_ptr_thunk, "size == (UINT)_map.size()",
                  VYR_XFR_REF{&VYR_SOURCE_COMPONENT::s_thunk}, VYR_XFR_EMBEDDED{});
  } else {
    m_sc_to_info.clear();
    // A map may be left from an earlier read whose ordering step did not run.
    delete m_read_entries;
    m_read_entries = new SC_READ_MAP;
    vyr_xfr_keyed(*m_read_entries, s, &vyr_source_component_ptr_thunk, "size == (UINT)_map.size()",
                  VYR_XFR_REF{&VYR_SOURCE_COMPONENT::s_thunk}, VYR_XFR_EMBEDDED{});
  }
  field(s, "m_iname_to_info", 1188);
  vyr_xfr_vector(m_iname_to_info, s, VYR_XFR_EMBEDDED{});
  if (!s.m_reading) return;
  // The count serves as the next ordinal in register_name, and ordinals must not be negative.
  if (m_entity_count < 0) throw VLT_DATABASE_EXCEPTION("m_entity_count >= 0");
  // Registers the ordering step to run later; until then m_sc_to_info is empty and lookups find no
  // entity.
  VYR_READ_CHECKS::of(s).add<VYR_SHORT_NAME_DB_IMPL, order_read_entries>(VYR_READ_CHECKS::OWN,
                                                                         this);
}

bool VYR_SHORT_NAME_DB_IMPL::is_auto_match_vlt_xfr(const VYR_SHORT_NAME_DB_IMPL*,
                                                   VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_SHORT_NAME_DB_IMPL");
}

void VYR_SHORT_NAME_DB::serialize(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_short_name_db_impl", 639);
  if (s.m_reading) {
    // The old implementation is released and the pointer set to null, so the transfer does not
    // start from a deleted object. Writing keeps it.
    delete m_short_name_db_impl;
    m_short_name_db_impl = nullptr;
  }
  s.xfr_owned_ptr(&m_short_name_db_impl, &VYR_SHORT_NAME_DB_IMPL::s_thunk);
}

bool VYR_SHORT_NAME_DB::is_auto_match_vlt_xfr(const VYR_SHORT_NAME_DB*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_SHORT_NAME_DB");
}
