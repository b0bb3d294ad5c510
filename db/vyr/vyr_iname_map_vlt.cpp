// Stored forms of the children maps: written by the set transfer, read back in stored order.
#include "vyr_iname_map_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_names_vlt.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

VYR_VLT_AUTO_MATCH_STUB(VYR_MAP_OF_INSTANCE_NAME)
VYR_VLT_AUTO_MATCH_STUB(VYR_MAP_OF_INSTANCE_NAME_CS)
VYR_VLT_AUTO_MATCH_STUB(VYR_MAP_OF_INSTANCE_NAME_CI)

void VYR_MAP_OF_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_MAP_OF_INSTANCE_NAME::s_thunk, this);
  field(s, "m_name_service", 1229);
  s.xfr_obj_ref(&m_name_service, &VYR_NAME_SERVICE::s_thunk);
}

namespace {

// The base part, then the set: written in its order, read back in the stored order. Id 0 is
// the null entry of a name vector, never a child.
template <class SET>
void xfr_children(VYR_VLT_SEGMENT& s, SET& set, int32_t number) {
  if (!s.m_reading) {
    field(s, "m_map", number);
    vyr_xfr_set(set, s, &vyr_uint32_thunk, "size == (UINT)_set.size()", "Val", VYR_XFR_INT{});
    return;
  }
  vyr_read_iname_set(s, set);
  for (uint32_t id : set)
    if (id == 0) throw VLT_DATABASE_EXCEPTION("children map holds the null name id");
}

}  // namespace

void VYR_MAP_OF_INSTANCE_NAME_CS::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  VYR_MAP_OF_INSTANCE_NAME::operator<<(s);
  m_hint = m_map.end();
  xfr_children(s, m_map, 225);
}

void VYR_MAP_OF_INSTANCE_NAME_CI::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  VYR_MAP_OF_INSTANCE_NAME::operator<<(s);
  m_hint = m_map.end();
  xfr_children(s, m_map, 271);
}
