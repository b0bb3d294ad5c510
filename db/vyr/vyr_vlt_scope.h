// Helpers of the serializers in this folder: naming a field and opening one class's object.
#pragma once

#include <cstdint>
#include <exception>

#include "lodepersist/lodepersist.h"

namespace vyr_vlt_scope {

inline void field(VLT_BASE_SEGMENT& s, const char* name, int32_t number) {
  s.m_field_name = name;
  s.m_field_number = number;
}

// Opens the object of one class; closing restores the relative offset and ends the object,
// unless a transfer inside failed.
class OBJECT_SCOPE {
 public:
  OBJECT_SCOPE(VLT_BASE_SEGMENT& s, const VLT_THUNK_INFO* record, void* object)
      : m_s(s), m_saved(s.m_rel_offset), m_uncaught(std::uncaught_exceptions()) {
    s.begin_object(record, object);
  }
  ~OBJECT_SCOPE() noexcept(false) {
    m_s.m_rel_offset = m_saved;
    if (std::uncaught_exceptions() == m_uncaught) m_s.end_object();
  }
  OBJECT_SCOPE(const OBJECT_SCOPE&) = delete;
  OBJECT_SCOPE& operator=(const OBJECT_SCOPE&) = delete;

 private:
  VLT_BASE_SEGMENT& m_s;
  int64_t m_saved;
  int m_uncaught;
};

}  // namespace vyr_vlt_scope
