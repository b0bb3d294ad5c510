// Stored forms of sections, section collections and the clock collection.
#include "vyr_clock_sys.h"
#include "vyr_read_checks.h"
#include "vyr_section_sys.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_flag_word.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

void VYR_SECTION::serialize(VLT_SEGMENT& segment) {
  *this << static_cast<VYR_VLT_SEGMENT&>(segment);
}
const VLT_VIRTUAL_THUNK_INFO* VYR_SECTION::vlt_thunk_info() const { return &s_thunk; }
void* VYR_SECTION::vlt_this_ptr() { return this; }

// One body serves both directions, with s.m_reading telling them apart. The order of the transfers
// is therefore the stored layout, and moving a field changes what is written as well as what is
// expected on reading.
void VYR_SECTION::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  if (s.m_reading) vyr_check_read(s, this);
  field(s, "VYR_OPTION_TARGET", 164);
  VYR_OPTION_TARGET::operator<<(s);
  field(s, "m_section_id", 165);
  vyr_xfr_string(m_section_id, s);
  field(s, "m_section_cols", 166);
  m_section_cols << s;
  field(s, "m_parent", 167);
  // The parent, like the previous and next sections further down, is passed as an object
  // reference. Sections are transferred as owned elements by the list in VYR_SECTION_COL.
  s.xfr_obj_ref(&m_parent, &VYR_SECTION::s_thunk);
  field(s, "m_type", 168);
  m_type = static_cast<MRV_SECTION_TYPE_ENUM>(s.xfr_enum(m_type));
  field(s, "m_flag", 169);
  m_flag << s;
  vyr_vlt_scope::owning_field(s, "m_asgns", 170);
  m_asgns << s;
  field(s, "m_prev", 171);
  s.xfr_obj_ref(&m_prev, &VYR_SECTION::s_thunk);
  field(s, "m_next", 172);
  s.xfr_obj_ref(&m_next, &VYR_SECTION::s_thunk);
}

void VYR_SECTIONS_COL::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  if (s.m_reading) vyr_check_read(s, this);
  field(s, "m_sections_col", 152);
  vyr_xfr_list(m_sections_col, s, VYR_XFR_OWNED{&VYR_SECTION_COL::s_thunk});
}

void VYR_SECTION_COL::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  if (s.m_reading) vyr_check_read(s, this);
  field(s, "m_sections", 184);
  vyr_xfr_list(m_sections, s, VYR_XFR_OWNED{&VYR_SECTION::s_thunk});
  field(s, "m_type", 185);
  m_type = static_cast<MRV_SECTION_TYPE_ENUM>(s.xfr_enum(m_type));
  // The index is not among the stored fields, so after a read it would still describe the former
  // m_sections. It is emptied and marked invalid here, while writing leaves it usable.
  if (s.m_reading) {
    m_index.clear();
    m_index_valid = false;
  }
}

void VYR_CLOCK_COL::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  if (s.m_reading) vyr_check_read(s, this);
  field(s, "m_clocks", 1020);
  vyr_xfr_list(m_clocks, s, VYR_XFR_OWNED{&VYR_SECTION::s_thunk});
}
