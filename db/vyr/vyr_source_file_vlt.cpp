// Stored forms of source files and their file information.
#include "vyr_source_file_sys.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_flag_word.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

// The analyzer lives only while a file is analysed: a read record has none.
void VYR_FILE_INFO::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  if (s.m_reading) m_analyzer = nullptr;
}

bool VYR_FILE_INFO::is_auto_match_vlt_xfr(const VYR_FILE_INFO*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_FILE_INFO");
}

// The resolved name is not stored; a read file searches again.
void VYR_SOURCE_FILE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_analyze_date", 996);
  s.xfr_int64(&m_analyze_date);
  field(s, "m_analyze_order", 997);
  s.xfr_int(&m_analyze_order);
  field(s, "m_filename", 998);
  vyr_xfr_string(m_filename, s);
  field(s, "m_file_info", 999);
  s.xfr_owned_ptr(&m_file_info, &VYR_FILE_INFO::s_thunk);
  field(s, "m_flag", 1000);
  m_flag << s;
  field(s, "m_fio_type", 1001);
  m_fio_type = s.xfr_enum(m_fio_type);
  field(s, "m_fio_user_type", 1002);
  m_fio_user_type = s.xfr_enum(m_fio_user_type);
  field(s, "m_lib_type", 1003);
  m_lib_type = static_cast<uint32_t>(s.xfr_enum(static_cast<int32_t>(m_lib_type)));
  field(s, "m_arguments", 1005);
  s.xfr_owned_ptr(&m_arguments, &VYR_ASGN_ARGUMENTS::s_thunk);
  field(s, "m_md5_digest", 1006);
  vyr_xfr_string(m_md5_digest, s);
  field(s, "m_core_id", 1007);
  s.xfr_int(&m_core_id);
  field(s, "m_source_core_ids", 1008);
  vyr_xfr_vector(m_source_core_ids, s, VYR_XFR_INT{});
  if (s.m_reading) m_resolved_name.clear();
}

bool VYR_SOURCE_FILE::is_auto_match_vlt_xfr(const VYR_SOURCE_FILE*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_SOURCE_FILE");
}
