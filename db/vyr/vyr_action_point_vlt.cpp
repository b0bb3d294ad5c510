// Stored forms of action points, devices and chips.
#include "vyr_action_point_vlt.h"

#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_names_vlt.h"
#include "vyr_read_checks.h"
#include "vyr_short_name_sys.h"
#include "vyr_type_sys.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_flag_word.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

// Written as references, read as owning.
void vyr_xfr_owned_chips(VYR_CHIP_LIST& chips, VLT_BASE_SEGMENT& s) {
  vyr_xfr_list(chips, s, VYR_XFR_MAYBE_OWNED{&VYR_CHIP::s_thunk, s.m_reading != 0});
  // Rejecting null here lets later code, such as check_chip_short_name_dbs(), follow each entry
  // without a test.
  if (s.m_reading)
    for (VYR_CHIP* chip : chips)
      if (!chip) throw VLT_DATABASE_EXCEPTION("null chip in a chip list");
}

namespace {
// A chip borrows its instance's short-name database or none.
void check_chip_short_name_dbs(VYR_CMP_ACTION_PT_INSTANCE* inst, VYR_READ_CHECKS&) {
  // Compares pointers, not contents. It is registered to run after the read, when the references
  // of the chips and of the instance can be compared.
  for (auto it = inst->begin_chip(); it != inst->end_chip(); ++it) {
    const VYR_SHORT_NAME_DB* db = (*it)->get_short_name_db();
    if (db && db != inst->get_short_name_db())
      VYR_READ_CHECKS::fail("chip with the short-name database of another instance");
  }
}
}  // namespace

void vyr_xfr_owned_chips(VYR_CHIP_LIST& chips, VLT_BASE_SEGMENT& s,
                         VYR_CMP_ACTION_PT_INSTANCE* inst) {
  vyr_xfr_owned_chips(chips, s);
  if (s.m_reading)
    VYR_READ_CHECKS::of(s).add<VYR_CMP_ACTION_PT_INSTANCE, &check_chip_short_name_dbs>(
        VYR_READ_CHECKS::OWN, inst);
}

VYR_VLT_OBJECT_HOOKS(VYR_ACTION_POINT)
VYR_VLT_OBJECT_HOOKS(VYR_FRM_ACTION_POINT)
VYR_VLT_OBJECT_HOOKS(VYR_SIM_ACTION_POINT)
VYR_VLT_OBJECT_HOOKS(VYR_CMP_ACTION_POINT)
VYR_VLT_OBJECT_HOOKS(VYR_DEVICE)
VYR_VLT_OBJECT_HOOKS(VYR_CHIP)

// These two declare no member and open no object of their own.
void VYR_ACTION_POINT::operator<<(VYR_VLT_SEGMENT& s) {
  field(s, "VYR_SECTION", 770);
  VYR_SECTION::operator<<(s);
}
void VYR_FRM_ACTION_POINT::operator<<(VYR_VLT_SEGMENT& s) { VYR_ACTION_POINT::operator<<(s); }

void VYR_SIM_ACTION_POINT::operator<<(VYR_VLT_SEGMENT& s) {
  // Reading and writing run through the same statements, so their order is the stored layout;
  // moving a field changes the format.
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_SECTION", 770);
  VYR_SECTION::operator<<(s);
  field(s, "m_my_cap", 782);
  // Stored as a reference, because the simulation action point does not own the compile one.
  s.xfr_obj_ref(&m_my_cap, &VYR_CMP_ACTION_POINT::s_thunk);
}

void VYR_CMP_ACTION_POINT::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_SECTION", 770);
  VYR_SECTION::operator<<(s);
  field(s, "m_chips", 795);
  vyr_xfr_owned_chips(m_chips, s);
  field(s, "m_compile_type", 796);
  // The current value goes in and the result is assigned back, so one statement serves both
  // directions.
  m_compile_type = static_cast<uint32_t>(s.xfr_enum(static_cast<int32_t>(m_compile_type)));
  field(s, "m_output_netlist_type", 797);
  m_output_netlist_type =
      static_cast<uint32_t>(s.xfr_enum(static_cast<int32_t>(m_output_netlist_type)));
  field(s, "m_rooted_at_id", 798);
  // The root is stored as an id; get_m_rooted_at() turns it into a name when asked.
  s.xfr_int(&m_rooted_at_id);
  field(s, "m_type_db", 799);
  // A type database already held would leak when the pointer is overwritten. It is also set to
  // null, so the destructor does not delete it twice if the transfer fails.
  if (s.m_reading) {
    delete m_type_db;
    m_type_db = nullptr;
  }
  s.xfr_owned_ptr(&m_type_db, &VYR_TYPE_DB::s_thunk);
}

void VYR_DEVICE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_SECTION", 1072);
  VYR_SECTION::operator<<(s);
  field(s, "m_flag", 1073);
  m_flag << s;
}

// The chip owns its device.
void VYR_CHIP::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_SECTION", 1085);
  VYR_SECTION::operator<<(s);
  field(s, "m_device", 1086);
  // The chip's constructor has already made a device, which the one being read replaces. The null
  // protects the destructor from a second delete if the read fails.
  if (s.m_reading) {
    delete m_device;
    m_device = nullptr;
    s.xfr_owned_ptr(&m_device, &VYR_DEVICE::s_thunk);
  } else {
    s.xfr_obj_ref(&m_device, &VYR_DEVICE::s_thunk);
  }
  field(s, "m_type", 1087);
  m_type = static_cast<VYR_CHIP_TYPE>(s.xfr_enum(static_cast<int32_t>(m_type)));
  field(s, "m_action_pt", 1088);
  // This link and the next are borrowed, so the chip's destructor frees neither.
  s.xfr_obj_ref(&m_action_pt, &VYR_CMP_ACTION_POINT::s_thunk);
  field(s, "m_short_name_db", 1089);
  s.xfr_obj_ref(&m_short_name_db, &VYR_SHORT_NAME_DB::s_thunk);
}
