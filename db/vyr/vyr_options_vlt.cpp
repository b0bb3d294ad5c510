// Stored forms of option targets, option lists and options.
#include "vyr_action_point_sys.h"
#include "vyr_location_sys.h"
#include "vyr_options_sys.h"
#include "vyr_read_checks.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

// The interface stores nothing and opens no object.
void VYR_OPTION_INTERFACE::operator<<(VYR_VLT_SEGMENT&) {}

// The same statements run for both directions; m_reading only adds the check. The sequence of
// field calls and transfers is therefore the stored layout, and reordering or renumbering them
// changes what earlier data means. Both vectors go through xfr_owned_ptr, unlike the plain
// references an option holds.
void VYR_OPTION_TARGET::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_OPTION_TARGET::s_thunk, this);
  if (s.m_reading) vyr_check_read(s, this);
  field(s, "m_options", 125);
  s.xfr_owned_ptr(&m_options, &VYR_OPTION_VEC::s_thunk);
  field(s, "m_source_options", 126);
  s.xfr_owned_ptr(&m_source_options, &VYR_OPTION_VEC::s_thunk);
}

void VYR_OPTION_VEC::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_body", 1241);
  vyr_xfr_vector(m_body, s, VYR_XFR_REF{&VYR_OPTION::s_thunk});
}

// The target, assignment and source are passed with xfr_obj_ref, so an option names its target
// while the target owns the vectors of options.
void VYR_OPTION::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_OPTION::s_thunk, this);
  if (s.m_reading) vyr_check_read(s, this);
  field(s, "m_option_target", 209);
  s.xfr_obj_ref(&m_option_target, &VYR_OPTION_TARGET::s_thunk);
  field(s, "m_assignment", 210);
  s.xfr_obj_ref(&m_assignment, &VYR_ASSIGNMENT::s_thunk);
  field(s, "m_source", 211);
  s.xfr_obj_ref(&m_source, &VYR_OPTION_TARGET::s_thunk);
  field(s, "m_hash_value", 212);
  s.xfr_int(&m_hash_value);
}

void VYR_PARAMETER::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_PARAMETER::s_thunk, this);
  field(s, "VYR_OPTION", 224);
  // The qualified call runs the base part, which opens its own VYR_OPTION scope inside this one.
  // An unqualified call would enter this operator again.
  VYR_OPTION::operator<<(s);
  field(s, "m_has_default_value", 225);
  // The bool goes in by value and comes back as the result, so it must be assigned for a read to
  // take effect.
  m_has_default_value = s.xfr_bool(m_has_default_value);
}

// A typed option opens no object: it is its parameter part under its own field number.
#define VYR_TYPED_OPTION_XFR(X, NUMBER)    \
  void X::operator<<(VYR_VLT_SEGMENT& s) { \
    field(s, "VYR_PARAMETER", NUMBER);     \
    VYR_PARAMETER::operator<<(s);          \
  }
// An int option, for example, sets field 246, then runs the parameter part with fields 224 and
// 225. Numbers 276 and 266 are used again for the parameter part of the clique options below.
VYR_TYPED_OPTION_XFR(VYR_BOOL_OPTION, 236)
VYR_TYPED_OPTION_XFR(VYR_INT_OPTION, 246)
VYR_TYPED_OPTION_XFR(VYR_DOUBLE_OPTION, 256)
VYR_TYPED_OPTION_XFR(VYR_STRING_OPTION, 266)
VYR_TYPED_OPTION_XFR(VYR_ENUM_OPTION, 276)
VYR_TYPED_OPTION_XFR(VYR_FILENAME_OPTION, 286)
VYR_TYPED_OPTION_XFR(VYR_TIME_OPTION, 296)
#undef VYR_TYPED_OPTION_XFR

void VYR_LOCATION_OPTION::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_LOCATION_OPTION::s_thunk, this);
  field(s, "VYR_OPTION", 307);
  // This builds on VYR_OPTION directly, so no default-value flag is stored.
  VYR_OPTION::operator<<(s);
  field(s, "m_chip", 308);
  s.xfr_obj_ref(&m_chip, &VYR_CHIP::s_thunk);
}

void VYR_CLIQUE_TYPE_OPTION::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_CLIQUE_TYPE_OPTION::s_thunk, this);
  if (s.m_reading) vyr_check_read(s, this);
  field(s, "VYR_PARAMETER", 276);
  VYR_PARAMETER::operator<<(s);
  field(s, "m_members", 348);
  // The list elements are transferred as references, and their own m_clique refers back to a
  // clique option.
  vyr_xfr_list(m_members, s, VYR_XFR_REF{&VYR_MEMBER_OF_OPTION::s_thunk});
  field(s, "m_subcliques", 349);
  vyr_xfr_list(m_subcliques, s, VYR_XFR_REF{&VYR_SUBCLIQUE_OF_OPTION::s_thunk});
}

void VYR_MEMBER_OF_OPTION::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_MEMBER_OF_OPTION::s_thunk, this);
  if (s.m_reading) vyr_check_read(s, this);
  field(s, "VYR_PARAMETER", 266);
  VYR_PARAMETER::operator<<(s);
  field(s, "m_clique", 362);
  s.xfr_obj_ref(&m_clique, &VYR_CLIQUE_TYPE_OPTION::s_thunk);
}

void VYR_SUBCLIQUE_OF_OPTION::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_SUBCLIQUE_OF_OPTION::s_thunk, this);
  if (s.m_reading) vyr_check_read(s, this);
  field(s, "VYR_PARAMETER", 266);
  VYR_PARAMETER::operator<<(s);
  field(s, "m_clique", 375);
  s.xfr_obj_ref(&m_clique, &VYR_CLIQUE_TYPE_OPTION::s_thunk);
}
