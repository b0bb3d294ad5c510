// The record of a normal instance name (parent id, count of names synthesized from it,
// children map), kept in the name-record cache, and the manager of that cache.
#pragma once

#include <cstdint>
#include <string>

#include "vyr_export.h"
#include "vyr_iname_map_sys.h"
#include "vyr_mem_sys.h"
#include "vyr_vlt_sys.h"
#include "zrk_object_cache.h"

class VYR_EXPORT VYR_NAME_INFO {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_NAME_INFO> s_thunk;

  VYR_NAME_INFO() = default;
  // Clears and deletes the children map.
  ~VYR_NAME_INFO();
  VYR_NAME_INFO(const VYR_NAME_INFO&) = delete;
  VYR_NAME_INFO& operator=(const VYR_NAME_INFO&) = delete;

  uint32_t get_parent_id() const { return m_parent_id; }
  void set_parent_id(uint32_t id) { m_parent_id = id; }
  void set_count_synthesized_from(uint32_t count) { m_count_synthesized_from = count; }

  // Stored form: "m_count_synthesized_from", "m_parent_id", "m_children" (reference).
  void operator<<(VYR_VLT_SEGMENT& segment);
  void serialize(VYR_VLT_SEGMENT& segment) { *this << segment; }
  const VLT_STATIC_THUNK_INFO* operator<<(VLT_MAGIC) const { return &s_thunk; }
  const VLT_STATIC_THUNK_INFO* vlt_thunk_info() const { return &s_thunk; }
  bool is_auto_match_vlt_xfr(const VYR_NAME_INFO* other, VLT_MATCH_DATA* data) const;

  uint32_t m_count_synthesized_from = 0;
  uint32_t m_parent_id = 0;
  // Owned; null when the name has no children.
  VYR_MAP_OF_INSTANCE_NAME* m_children = nullptr;
};

// The name-record cache of an action-point instance.
class VYR_EXPORT VYR_NAME_INFO_MGR {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<VYR_NAME_INFO_MGR> s_thunk;
  typedef ZRK_OBJECT_CACHE<VYR_NAME_INFO> CACHE;

  // For reading: default slices, no base.
  VYR_NAME_INFO_MGR() = default;
  VYR_NAME_INFO_MGR(const std::string& base, uint16_t slice_size, uint16_t caching_mode)
      : m_name_info_mgr_impl(base, slice_size, caching_mode) {}
  VYR_NAME_INFO_MGR(const VYR_NAME_INFO_MGR&) = delete;
  VYR_NAME_INFO_MGR& operator=(const VYR_NAME_INFO_MGR&) = delete;

  CACHE& cache() { return m_name_info_mgr_impl; }
  const CACHE& cache() const { return m_name_info_mgr_impl; }

  // Stored form: the cache as "m_name_info_mgr_impl".
  void operator<<(VYR_VLT_SEGMENT& segment);

 private:
  CACHE m_name_info_mgr_impl;
};

// Records of the cache over name records, its slice and the record pointer (rows 11 to 13).
ZRK_OC_DECLARE_RECORDS(VYR_NAME_INFO);
