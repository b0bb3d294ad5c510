// Stored forms of the name record and of the name-record cache manager.
#include "vyr_name_info_sys.h"
#include "vyr_names_vlt.h"
#include "vyr_vlt_scope.h"
#include "zrk_object_cache_vlt.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

// The two ids move before the children reference, and each field call announces the member
// transferred right after it, so a name and number must stay with their member.
void VYR_NAME_INFO::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_count_synthesized_from", 570);
  s.xfr_int(&m_count_synthesized_from);
  field(s, "m_parent_id", 571);
  s.xfr_int(&m_parent_id);
  field(s, "m_children", 572);
  vyr_xfr_children_ref(s, m_children);
}

bool VYR_NAME_INFO::is_auto_match_vlt_xfr(const VYR_NAME_INFO*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_NAME_INFO");
}

// The scope object stays alive while the inner manager transfers itself, so that transfer is
// nested inside this object's.
void VYR_NAME_INFO_MGR::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_name_info_mgr_impl", 1339);
  m_name_info_mgr_impl << s;
}
