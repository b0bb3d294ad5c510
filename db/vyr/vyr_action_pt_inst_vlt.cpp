// Stored form of the entity-library key, and the stored-form hooks of the instances and
// their body, whose records arrive with their own rows; until then they refuse to be stored.
#include "vyr_action_pt_inst_impl.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_names_vlt.h"
#include "vyr_vlt_scope.h"
#include "vyr_vlt_sys.h"

void VYR_ENTITY_LIBRARY_PAIR::operator<<(VYR_VLT_SEGMENT& s) {
  vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
  vyr_vlt_scope::field(s, "m_entity", 1032);
  vyr_xfr_string(m_entity, s);
  vyr_vlt_scope::field(s, "m_lib", 1033);
  vyr_xfr_string(m_lib, s);
}
bool VYR_ENTITY_LIBRARY_PAIR::is_auto_match_vlt_xfr(const VYR_ENTITY_LIBRARY_PAIR*,
                                                    VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_ENTITY_LIBRARY_PAIR");
}

void VYR_ACTION_PT_INSTANCE_IMPL::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("VYR_ACTION_PT_INSTANCE_IMPL is not stored");
}

VYR_VLT_UNSTORED_HOOKS(VYR_ACTION_PT_INSTANCE)
VYR_VLT_UNSTORED_HOOKS(VYR_CMP_ACTION_PT_INSTANCE)
VYR_VLT_UNSTORED_HOOKS(VYR_SIM_ACTION_PT_INSTANCE)
VYR_VLT_UNSTORED_HOOKS(VYR_FRM_ACTION_PT_INSTANCE)
