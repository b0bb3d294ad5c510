// Stored forms of the instance schemas and of the instance-schema cache manager.
#include "pyr_notes/pyr_msgs.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_names_vlt.h"
#include "vyr_read_checks.h"
#include "vyr_type_sys.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"
#include "zrk_object_cache_vlt.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

// Moves instance schemas and their cache manager to and from stored form, with one operator<<
// serving both directions. A derived schema opens its own object scope, then has the base operator
// transfer the shared part before its own fields, so the order of the calls is the stored order
// and must be the same for writing and reading. Values that arrive in a read are tested either on
// the spot, as the group type is, or by a check handed to the read checks, as the manager does for
// its cache.
VYR_VLT_OBJECT_HOOKS(VYR_INSTANCE_SCHEMA)
VYR_VLT_OBJECT_HOOKS(VYR_COMP_INSTANCE_SCHEMA)
VYR_VLT_OBJECT_HOOKS(VYR_PORT_INSTANCE_SCHEMA)
VYR_VLT_OBJECT_HOOKS(VYR_GROUP_INSTANCE_SCHEMA)
VYR_VLT_OBJECT_HOOKS(VYR_SEARCH_INST_SCHEMA)

// The schema owns its location.
void VYR_INSTANCE_SCHEMA::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &VYR_INSTANCE_SCHEMA::s_thunk, this);
  field(s, "VYR_OPTION_TARGET", 482);
  VYR_OPTION_TARGET::operator<<(s);
  field(s, "m_name_service", 483);
  s.xfr_obj_ref(&m_name_service, &VYR_NAME_SERVICE::s_thunk);
  field(s, "m_flag", 484);
  s.xfr_int(&m_flag);
  field(s, "m_member_id", 485);
  s.xfr_int(&m_member_id);
  field(s, "m_source_location", 486);
  s.xfr_owned_ptr(&m_source_location, &MSG_LOCATION_SCHEMA::s_thunk);
  field(s, "m_parent_component", 487);
  s.xfr_obj_ref(&m_parent_component, &VYR_COMPONENT_SCHEMA::s_thunk);
  field(s, "m_instance_name", 488);
  m_instance_name << s;
}

void VYR_COMP_INSTANCE_SCHEMA::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_INSTANCE_SCHEMA", 500);
  VYR_INSTANCE_SCHEMA::operator<<(s);
  vyr_xfr_oc_id(m_ischema_id, s);
  field(s, "m_source_component_id", 502);
  s.xfr_int(&m_source_component_id);
}

void VYR_PORT_INSTANCE_SCHEMA::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_INSTANCE_SCHEMA", 531);
  VYR_INSTANCE_SCHEMA::operator<<(s);
  vyr_xfr_oc_id(m_ischema_id, s);
}

namespace {

// The optional owned list of member ids: presence, then the ids as a sequence of id pairs.
// Reading frees the list held before; a list read back has the stored count.
void xfr_member_ids(VYR_ISCHEMA_ID_LIST*& ids, VLT_BASE_SEGMENT& s) {
  bool present = ids != nullptr;
  s.xfr_presence(&present);
  if (s.m_reading) {
    // The fresh list is empty, so the transfer below does not add to old ids; a stored absence
    // leaves null.
    delete ids;
    ids = present ? new VYR_ISCHEMA_ID_LIST : nullptr;
  }
  if (present) vyr_xfr_list(*ids, s, VYR_XFR_OC_ID{});
}

bool known_group_type(int32_t type) {
  return type == VYR_GROUP_INSTANCE_SCHEMA::GROUP_TYPE_UNKNOWN ||
         (type >= VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_COMPONENTS &&
          type <= VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_PORTS);
}

}  // namespace

void VYR_GROUP_INSTANCE_SCHEMA::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_INSTANCE_SCHEMA", 514);
  VYR_INSTANCE_SCHEMA::operator<<(s);
  field(s, "m_type", 515);
  // No bounds go with this transfer, so the number is tested before it becomes a TYPE. The test is
  // for reading; writing sends the value the object already has.
  int32_t type = s.xfr_enum(m_type);
  if (s.m_reading && !known_group_type(type)) throw VLT_DATABASE_EXCEPTION("bad group type");
  m_type = static_cast<TYPE>(type);
  field(s, "m_source_component_id", 516);
  s.xfr_int(&m_source_component_id);
  vyr_xfr_oc_id(m_ischema_id, s);
  field(s, "m_member_ids", 518);
  xfr_member_ids(m_member_ids, s);
  field(s, "m_vyr_type", 519);
  s.xfr_obj_ref(&m_vyr_type, &VYR_TYPE::s_thunk);
}

void VYR_SEARCH_INST_SCHEMA::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_INSTANCE_SCHEMA", 1200);
  VYR_INSTANCE_SCHEMA::operator<<(s);
  field(s, "m_entity", 1201);
  m_entity << s;
  field(s, "m_is_port", 1202);
  m_is_port = s.xfr_bool(m_is_port);
}

// ---------------------------------------------------------------------------------------
// The manager

namespace {

typedef VYR_READ_CHECKS C;

// Each schema of the cache knows its own id: unregistering erases the id the schema gives.
void mgr_schema_ids(VYR_ISCHEMA_MGR* mgr, C&) {
  VYR_ISCHEMA_MGR::CACHE& cache = mgr->cache();
  // The counter is wider than the 16-bit slice number, so the loop still ends with 65536 slices.
  for (uint32_t n = 0; n < cache.slice_count(); ++n) {
    uint16_t size = cache.slice(static_cast<uint16_t>(n)).m_size;
    for (uint16_t i = 0; i < size; ++i) {
      ZRK_OC_ID id(static_cast<uint16_t>(n), i);
      // Slots for which no resident schema is found are passed over; the others must answer with
      // the slice and index they were found under.
      const VYR_INSTANCE_SCHEMA* schema = cache.find_resident(id);
      if (schema && schema->get_ischema_id() != id) C::fail("schema under another id");
    }
  }
}

}  // namespace

void VYR_ISCHEMA_MGR::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  // Registered before the cache is transferred: the check walks the cache, so it has something to
  // look at only once the transfer below has filled it.
  if (s.m_reading) C::of(s).add<VYR_ISCHEMA_MGR, mgr_schema_ids>(C::OWN, this);
  field(s, "m_ischema_mgr_impl", 1312);
  m_ischema_mgr_impl << s;
}
