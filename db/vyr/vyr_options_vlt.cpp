// Stored forms of option targets, option lists and options.
#include <exception>

#include "vyr_options_sys.h"
#include "vyr_vlt_containers.h"

namespace {

void field(VLT_BASE_SEGMENT& s, const char* name, int32_t number) {
  s.m_field_name = name;
  s.m_field_number = number;
}

// Opens the object of one class and closes it again, restoring the relative offset.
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

}  // namespace

// The interface stores nothing and opens no object.
void VYR_OPTION_INTERFACE::operator<<(VYR_VLT_SEGMENT&) {}

void VYR_OPTION_TARGET::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_OPTION_TARGET::s_thunk, this);
  field(s, "m_options", 125);
  s.xfr_obj_ref(&m_options, &VYR_OPTION_VEC::s_thunk);
  field(s, "m_source_options", 126);
  s.xfr_obj_ref(&m_source_options, &VYR_OPTION_VEC::s_thunk);
}

void VYR_OPTION_VEC::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_body", 1241);
  vyr_xfr_vector(m_body, s, VYR_XFR_REF{&VYR_OPTION::s_thunk});
}

void VYR_OPTION::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_OPTION::s_thunk, this);
  field(s, "m_option_target", 209);
  s.xfr_obj_ref(&m_option_target, &VYR_OPTION_TARGET::s_thunk);
  field(s, "m_assignment", 210);
  s.xfr_obj_ref(&m_assignment, &VYR_ASSIGNMENT::s_thunk);
  field(s, "m_source", 211);
  s.xfr_obj_ref(&m_source, &VYR_OPTION_TARGET::s_thunk);
  field(s, "m_hash_value", 212);
  s.xfr_int(&m_hash_value);
}
