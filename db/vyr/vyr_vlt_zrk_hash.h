// Stored form of a ZRK_HASH table: the count, then per entry in bucket order a "Key" and a
// "Val", then close_keyed with the key type's record. A repeated key is damage.
#pragma once

#include "vyr_iname_map_sys.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

template <class TABLE, class KX, class VX>
void vyr_xfr_zrk_hash(TABLE& table, VLT_BASE_SEGMENT& s, const VLT_THUNK_INFO* key_record,
                      KX key_xfr, VX value_xfr) {
  static const char* const size_check = "size == (UINT)_map.size()";
  vyr_vlt_detail::VYR_KEYED_FRAME frame(table, s, false);
  if (!s.m_reading) {
    for (auto& entry : table) {
      auto key = entry.m_key;
      vyr_vlt_scope::field(s, "Key");
      key_xfr(key, s);
      vyr_vlt_scope::field(s, "Val");
      value_xfr(entry.m_value, s);
      ++s.m_element_index;
    }
  } else {
    table.clear();
    for (uint32_t i = 0; i < frame.count(); ++i) {
      typename std::remove_reference<decltype(table.begin()->m_key)>::type key{};
      vyr_vlt_scope::field(s, "Key");
      key_xfr(key, s);
      bool inserted = false;
      auto& value = table.find_or_insert(key, inserted);
      if (!inserted) throw VLT_DATABASE_EXCEPTION(size_check);
      vyr_vlt_scope::field(s, "Val");
      value_xfr(value, s);
      ++s.m_element_index;
    }
    vyr_vlt_detail::check_read_size(table.size(), frame.count(), size_check);
  }
  frame.close(key_record);
}

// An optional owned list of name ids (a synonym-table value).
struct VYR_XFR_ID_LIST {
  void operator()(VYR_NAME_ID_VEC*& list, VLT_BASE_SEGMENT& s) const {
    bool present = list != nullptr;
    s.xfr_presence(&present);
    if (s.m_reading) {
      delete list;
      list = present ? new VYR_NAME_ID_VEC() : nullptr;
    }
    if (!present) return;
    // The list stands alone on the heap: no previous list to chain from.
    int64_t saved = s.m_rel_offset;
    s.m_rel_offset = 0;
    vyr_xfr_vector(*list, s, VYR_XFR_INT{});
    s.m_rel_offset = saved;
  }
};
