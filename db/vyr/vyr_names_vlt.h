// Transfers shared by the stored forms of names and schemas.
#pragma once

#include "vyr_iname_map_sys.h"
#include "vyr_read_checks.h"
#include "vyr_vlt_scope.h"
#include "vyr_vlt_sys.h"
#include "zrk_object_cache.h"

// The object hooks of a polymorphic stored class X: the serialize adaptor, its record, its
// address, and the auto-match stub.
#define VYR_VLT_OBJECT_HOOKS(X)                                                                \
  void X::serialize(VLT_SEGMENT& segment) { *this << static_cast<VYR_VLT_SEGMENT&>(segment); } \
  const VLT_VIRTUAL_THUNK_INFO* X::vlt_thunk_info() const { return &s_thunk; }                 \
  void* X::vlt_this_ptr() { return this; }                                                     \
  VYR_VLT_AUTO_MATCH_STUB(X)
#define VYR_VLT_AUTO_MATCH_STUB(X) \
  bool X::is_auto_match_vlt_xfr(const X*, VLT_MATCH_DATA*) const { vyr_vlt_auto_match_stub(#X); }

// The hooks of a polymorphic class that has no record yet: writing one stops.
#define VYR_VLT_UNSTORED_HOOKS(X)                                                   \
  void X::serialize(VLT_SEGMENT&) { VYR_INTERNAL_ERROR(#X " is not stored"); }      \
  const VLT_VIRTUAL_THUNK_INFO* X::vlt_thunk_info() const {                         \
    VYR_INTERNAL_ERROR(#X " is not stored");                                        \
  }                                                                                 \
  void* X::vlt_this_ptr() { return this; }                                          \
  void X::operator<<(VYR_VLT_SEGMENT&) { VYR_INTERNAL_ERROR(#X " is not stored"); } \
  VYR_VLT_AUTO_MATCH_STUB(X)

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
