// Stored forms of the name services.
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_name_service_sys.h"
#include "vyr_names_vlt.h"
#include "vyr_wildcard_mgr_sys.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

VYR_VLT_OBJECT_HOOKS(VYR_NAME_SERVICE)

// The interface has no field.
void VYR_NAME_SERVICE::operator<<(VYR_VLT_SEGMENT&) {}

VYR_VLT_OBJECT_HOOKS(VYR_AP_INST_NAME_SERVICE)

// The instance and the wildcard manager, as references (the service owns the manager). The
// cache and the synonym maps are not stored: a read service starts without cache
// and with empty maps, as its default constructor leaves them.
void VYR_AP_INST_NAME_SERVICE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_ap_inst", 594);
  s.xfr_obj_ref(&m_ap_inst, &VYR_ACTION_PT_INSTANCE::s_thunk);
  field(s, "m_wildcard_manager", 595);
  if (s.m_reading) {
    delete m_wildcard_manager;
    m_wildcard_manager = nullptr;
    s.xfr_owned_ptr(&m_wildcard_manager, &VYR_WILDCARD_MANAGER::s_thunk);
  } else {
    s.xfr_obj_ref(&m_wildcard_manager, &VYR_WILDCARD_MANAGER::s_thunk);
  }
}
