/*
 * Stores a set of owned objects as one archive record and frees them again. The transfer operator
 * serves both writing and reading, so its field order and numbers must match the stored data. The
 * destructor deletes objects that refer to others before the ones they refer to, and first clears
 * the id links of the names.
 */
#include "names_vlt_fixture.h"

#include "vyr_vlt_basic.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

VLT_CLASS_THUNK<STORE_HOLDER> STORE_HOLDER::s_thunk(VYR_VLT_PLAIN_RECORD(STORE_HOLDER, 0x57E50001,
                                                                         1));

namespace {

// Names refer to their parents and groups by id through a service; the held ones let go of
// those links first, so that no lookup happens on the way out.
void unlink(VYR_INSTANCE_NAME* name) {
  if (!name || name->get_iname_type() == INAME_NORMAL) return;
  name->set_uint_data(INT_PARENT_ID, 0);
  name->set_uint_data(UINT_GROUP_ID, 0);
}

}  // namespace

STORE_HOLDER::~STORE_HOLDER() {
  for (VYR_COMPONENT_SCHEMA* schema : comp_schemas) delete schema;
  for (VYR_INSTANCE_NAME* name : names) {
    // When a failed read is being discarded, the names are deleted without being written to first.
    if (!vlt_discarding()) unlink(name);
    delete name;
  }
  for (VYR_NAME_INFO* info : infos) delete info;
  for (VYR_MAP_OF_INSTANCE_NAME* map : maps) delete map;
  for (VYR_INSTANCE_SCHEMA* schema : schemas) delete schema;
  delete ischema_mgr;
  delete name_info_mgr;
}

void STORE_HOLDER::operator<<(VYR_VLT_SEGMENT& s) {
  using vyr_vlt_scope::field;
  vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "flags", 1);
  // Flags are values and are stored inline; the lists after them hold pointers, each stored as an
  // owned object through the thunk of its class.
  vyr_xfr_vector(flags, s, VYR_XFR_EMBEDDED{});
  field(s, "maps", 2);
  vyr_xfr_vector(maps, s, VYR_XFR_OWNED{&VYR_MAP_OF_INSTANCE_NAME::s_thunk});
  field(s, "infos", 3);
  vyr_xfr_vector(infos, s, VYR_XFR_OWNED{&VYR_NAME_INFO::s_thunk});
  field(s, "names", 4);
  vyr_xfr_vector(names, s, VYR_XFR_OWNED{&VYR_INSTANCE_NAME::s_thunk});
  field(s, "schemas", 5);
  vyr_xfr_vector(schemas, s, VYR_XFR_OWNED{&VYR_INSTANCE_SCHEMA::s_thunk});
  field(s, "comp_schemas", 6);
  vyr_xfr_vector(comp_schemas, s, VYR_XFR_OWNED{&VYR_COMPONENT_SCHEMA::s_thunk});
  field(s, "ischema_mgr", 7);
  s.xfr_owned_ptr(&ischema_mgr, &VYR_ISCHEMA_MGR::s_thunk);
  field(s, "name_info_mgr", 8);
  s.xfr_owned_ptr(&name_info_mgr, &VYR_NAME_INFO_MGR::s_thunk);
}
