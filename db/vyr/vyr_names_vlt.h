// Transfers shared by the stored forms of names and schemas.
#pragma once

#include "vyr_iname_map_sys.h"
#include "vyr_read_checks.h"
#include "vyr_vlt_scope.h"
#include "vyr_vlt_sys.h"
#include "zrk_object_cache.h"

// An object-cache id as its two halves, "slice_number" and "slice_offset" (both 205).
inline void vyr_xfr_oc_id(ZRK_OC_ID& id, VLT_BASE_SEGMENT& s) {
  vyr_vlt_scope::field(s, "slice_number", 205);
  s.xfr_u16(&id.slice_number);
  vyr_vlt_scope::field(s, "slice_offset", 205);
  s.xfr_u16(&id.slice_offset);
}

// An object-cache id as a container element.
struct VYR_XFR_OC_ID {
  void operator()(ZRK_OC_ID& id, VLT_BASE_SEGMENT& s) const { vyr_xfr_oc_id(id, s); }
};

// A children map has no single owner in the stored form (clones share theirs), so a read
// makes it without owner and hands it to its holders only once the whole read has succeeded
// and passed its checks: a failed read frees the maps it made while no holder refers to them.
// Each holder then counts itself on its map, as holders do when they take a map.
inline void vyr_xfr_children_ref(VLT_BASE_SEGMENT& s, VYR_MAP_OF_INSTANCE_NAME*& member) {
  const VLT_THUNK_INFO* record = &VYR_MAP_OF_INSTANCE_NAME::s_thunk;
  if (!s.m_reading) {
    // A slice file carries the maps of its records, which leave memory with the slice.
    s.xfr_owned_ptr(&member, record);
    return;
  }
  VYR_MAP_OF_INSTANCE_NAME* map = nullptr;
  s.xfr_obj_ref(&map, record);
  member = nullptr;
  if (!map) return;
  VYR_READ_CHECKS::of(s);  // its hook runs before this one
  VYR_MAP_OF_INSTANCE_NAME** slot = &member;
  s.add_post_read_hook([slot, map] {
    *slot = map;
    map->add_holder();
  });
}
