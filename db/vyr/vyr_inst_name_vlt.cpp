// Stored forms of the instance-name flag word and of the instance names.
#include "vyr_iname_map_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_names_vlt.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

// ---------------------------------------------------------------------------------------
// Flag word

void VYR_INSTANCE_NAME_FLAG::operator<<(VYR_VLT_SEGMENT& s) {
  // A single routine serves both directions, and s.m_reading tells them apart where it matters.
  // The order of the transfers is therefore the stored layout: a read has to take the fields in
  // the order in which the write put them.
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_flag", 544);
  s.xfr_int(&m_flag);
}

VYR_VLT_AUTO_MATCH_STUB(VYR_INSTANCE_NAME_FLAG)

// ---------------------------------------------------------------------------------------
// Names

VYR_VLT_OBJECT_HOOKS(VYR_INSTANCE_NAME)
VYR_VLT_OBJECT_HOOKS(VYR_CONCRETE_INSTANCE_NAME)
VYR_VLT_OBJECT_HOOKS(VYR_NORM_INSTANCE_NAME)
VYR_VLT_OBJECT_HOOKS(VYR_MEMBER_INSTANCE_NAME)
VYR_VLT_OBJECT_HOOKS(VYR_GROUP_INSTANCE_NAME)
VYR_VLT_OBJECT_HOOKS(VYR_ACTION_PT_INSTANCE_NAME)

// The cross reference points into another database: a read leaves it null.
void VYR_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT& s) {
  // This is the base part, which the derived names transfer before their own fields, so a change
  // of order here alters the stored form of each of them.
  OBJECT_SCOPE object(s, &VYR_INSTANCE_NAME::s_thunk, this);
  field(s, "VYR_OPTION_TARGET", 556);
  VYR_OPTION_TARGET::operator<<(s);
  field(s, "m_name_service", 558);
  s.xfr_obj_ref(&m_name_service, &VYR_NAME_SERVICE::s_thunk);
  // Neither member is transferred, so a read has to set them itself or they would keep whatever
  // the object held before. On a write they stay as they are.
  if (s.m_reading) {
    m_cross_ref = nullptr;
    m_dependent_level = 0;
  }
}

void VYR_CONCRETE_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_CONCRETE_INSTANCE_NAME::s_thunk, this);
  field(s, "VYR_INSTANCE_NAME", 676);
  // The qualified call runs the base transfer on the same object. Without the qualifier the name
  // would mean this very function, and it would recurse without end.
  VYR_INSTANCE_NAME::operator<<(s);
  field(s, "m_name_id", 677);
  s.xfr_int(&m_name_id);
  field(s, "m_flags", 678);
  m_flags << s;
  // The schema goes through as an id, unlike m_name_service in the base part, which is transferred
  // as an object reference.
  vyr_xfr_oc_id(m_ischema_id, s);
}

void VYR_NORM_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_CONCRETE_INSTANCE_NAME", 722);
  // This brings in two layers: the concrete part, which itself starts with the VYR_INSTANCE_NAME
  // part. The name info id comes last.
  VYR_CONCRETE_INSTANCE_NAME::operator<<(s);
  vyr_xfr_oc_id(m_name_info_id, s);
}

void VYR_MEMBER_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_CONCRETE_INSTANCE_NAME", 708);
  VYR_CONCRETE_INSTANCE_NAME::operator<<(s);
  field(s, "m_children", 709);
  vyr_xfr_children_ref(s, m_children);
  field(s, "m_group_id", 710);
  s.xfr_int(&m_group_id);
}

void VYR_GROUP_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_INSTANCE_NAME", 752);
  VYR_INSTANCE_NAME::operator<<(s);
  field(s, "m_flag", 753);
  m_flag << s;
  field(s, "m_name_id", 754);
  s.xfr_int(&m_name_id);
  field(s, "m_count_synthesized_from", 755);
  s.xfr_int(&m_count_synthesized_from);
  field(s, "m_parent_id", 756);
  s.xfr_int(&m_parent_id);
  field(s, "m_members", 757);
  // Both lists hold integers, transferred one by one through VYR_XFR_INT, so no object references
  // are followed from here.
  vyr_xfr_vector(m_members, s, VYR_XFR_INT{});
  field(s, "m_excludes", 758);
  vyr_xfr_vector(m_excludes, s, VYR_XFR_INT{});
  vyr_xfr_oc_id(m_ischema_id, s);
}

void VYR_ACTION_PT_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_INSTANCE_NAME", 691);
  VYR_INSTANCE_NAME::operator<<(s);
  field(s, "m_flag", 692);
  m_flag << s;
  field(s, "m_name_id", 693);
  s.xfr_int(&m_name_id);
  field(s, "m_children", 694);
  // The children come before m_parent_id here, and the member name likewise puts them before
  // m_group_id. Swapping them would make a read take one for the other.
  vyr_xfr_children_ref(s, m_children);
  field(s, "m_parent_id", 695);
  s.xfr_int(&m_parent_id);
  vyr_xfr_oc_id(m_ischema_id, s);
}

VYR_VLT_OBJECT_HOOKS(VYR_SYN_INSTANCE_NAME)

namespace {

// Its original is found through the synthesized-from id: a name naming itself there would
// never reach an original.
void syn_from_not_self(VYR_SYN_INSTANCE_NAME* name, VYR_READ_CHECKS&) {
  // Both start at 0, so an id that is not supplied reads as none. With own 7 and from 7 the check
  // fails; with own 7 and from 3, or with from 0, it passes.
  uint32_t own = 0, from = 0;
  name->get_uint_data(UINT_NAME_ID, &own);
  name->get_uint_data(UINT_SYN_FROM_ID, &from);
  if (from != 0 && from == own) VYR_READ_CHECKS::fail("synthesized name derived from itself");
}

}  // namespace

void VYR_SYN_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  // The ids to compare are only read further down, so the check is registered here instead of
  // being called. A write registers nothing.
  if (s.m_reading)
    VYR_READ_CHECKS::of(s).add<VYR_SYN_INSTANCE_NAME, syn_from_not_self>(VYR_READ_CHECKS::OWN,
                                                                         this);
  field(s, "VYR_INSTANCE_NAME", 735);
  VYR_INSTANCE_NAME::operator<<(s);
  field(s, "m_flag", 736);
  m_flag << s;
  field(s, "m_name_id", 737);
  s.xfr_int(&m_name_id);
  field(s, "m_id", 738);
  s.xfr_int(&m_id);
  field(s, "m_syn_from_id", 739);
  s.xfr_int(&m_syn_from_id);
  vyr_xfr_oc_id(m_ischema_id, s);
}

VYR_VLT_OBJECT_HOOKS(VYR_SEARCH_INSTANCE_NAME)
void VYR_SEARCH_INSTANCE_NAME::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_INSTANCE_NAME", 1214);
  VYR_INSTANCE_NAME::operator<<(s);
  field(s, "m_flag", 1215);
  m_flag << s;
  field(s, "m_name_id", 1216);
  s.xfr_int(&m_name_id);
  field(s, "m_schema", 1217);
  // The schema is transferred in place through its own operator, where the other names with a
  // schema pass m_ischema_id.
  m_schema << s;
}
