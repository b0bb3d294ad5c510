// Stored forms of the name record and of the name-record cache manager.
#include "vyr_name_info_sys.h"
#include "vyr_read_checks.h"
#include "vyr_vlt_scope.h"
#include "zrk_object_cache_vlt.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

namespace {

typedef VYR_READ_CHECKS C;

// Holder counts are not stored: each record read counts itself on its map.
void info_holds_map(VYR_NAME_INFO* info, C&) {
  if (info->m_children) info->m_children->add_holder();
}

}  // namespace

// Records sharing one map (clones) refer to it; a slice file carries the map of each record
// it holds, as the slice's records are deleted when it leaves memory.
void VYR_NAME_INFO::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_count_synthesized_from", 570);
  s.xfr_int(&m_count_synthesized_from);
  field(s, "m_parent_id", 571);
  s.xfr_int(&m_parent_id);
  field(s, "m_children", 572);
  if (s.m_reading) {
    s.xfr_obj_ref(&m_children, &VYR_MAP_OF_INSTANCE_NAME::s_thunk);
    C::of(s).add<VYR_NAME_INFO, info_holds_map>(C::LINKS, this);
  } else {
    s.xfr_owned_ptr(&m_children, &VYR_MAP_OF_INSTANCE_NAME::s_thunk);
  }
}

bool VYR_NAME_INFO::is_auto_match_vlt_xfr(const VYR_NAME_INFO*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_NAME_INFO");
}

void VYR_NAME_INFO_MGR::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_name_info_mgr_impl", 1339);
  m_name_info_mgr_impl << s;
}
