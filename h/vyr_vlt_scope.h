// Helpers of every serializer: naming a field, opening one class's object, and the root
// transfer of a segment.
#pragma once

#include <cstdint>
#include <exception>

#include "vyr_vlt_sys.h"

namespace vyr_vlt_scope {

inline void field(VLT_BASE_SEGMENT& s, const char* name, int32_t number) {
  s.m_field_name = name;
  s.m_field_number = number;
  s.m_owning_elements = false;
}

// The name alone: the elements of a container ("Key", "Val") keep their container's number.
inline void field(VLT_BASE_SEGMENT& s, const char* name) { s.m_field_name = name; }

// A field holding an embedded container whose elements the object owns (for containers
// whose own serializer serves both owning and non-owning holders).
inline void owning_field(VLT_BASE_SEGMENT& s, const char* name, int32_t number) {
  field(s, name, number);
  s.m_owning_elements = true;
}

// Whether the field being transferred owns the elements of its container; clears the mark.
inline bool take_owning_elements(VLT_BASE_SEGMENT& s) {
  bool owning = s.m_owning_elements;
  s.m_owning_elements = false;
  return owning;
}

// Opens the object of one class; closing restores the relative offset and ends the object,
// unless a transfer inside failed. Objects open while their transfer runs, so the count of
// exceptions in flight at the opening is the one the transfer began with.
class OBJECT_SCOPE {
 public:
  OBJECT_SCOPE(VLT_BASE_SEGMENT& s, const VLT_THUNK_INFO* record, void* object)
      : m_s(s), m_saved(s.m_rel_offset), m_uncaught(s.m_uncaught_at_start) {
    s.begin_object(record, object);
  }
  ~OBJECT_SCOPE() noexcept(false) {
    m_s.m_rel_offset = m_saved;
    if (m_s.uncaught_exceptions() == m_uncaught) m_s.end_object();
  }
  OBJECT_SCOPE(const OBJECT_SCOPE&) = delete;
  OBJECT_SCOPE& operator=(const OBJECT_SCOPE&) = delete;

 private:
  VLT_BASE_SEGMENT& m_s;
  int64_t m_saved;
  int m_uncaught;
};

}  // namespace vyr_vlt_scope

// One root reference of a segment: the field `name`/`number`, the object through R's record.
template <class R>
void vyr_xfr_root_field(VLT_BASE_SEGMENT& segment, R*& root, const char* name, int32_t number) {
  R* copy = root;
  vyr_vlt_scope::field(segment, name, number);
  segment.xfr_obj_ref(&copy, &R::s_thunk);
  root = copy;
}

// Root transfer of a segment whose root is one object of R: the field "ptr" numbered FIELD,
// 149 in every root file (whole instances and record-cache slices).
template <class R, int32_t FIELD = 149>
bool vyr_xfr_root_ptr(VYR_VLT_SEGMENT& segment, R*& root) {
  vyr_xfr_root_field(segment, root, "ptr", FIELD);
  return true;
}
