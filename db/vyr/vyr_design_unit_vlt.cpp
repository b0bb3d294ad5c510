// Stored forms of design units of every kind, entities, ports, port ranges and parameters,
// with their read checks.
#include "pyr_notes/pyr_msgs.h"
#include "vyr_assert.h"
#include "vyr_design_unit_sys.h"
#include "vyr_names_vlt.h"
#include "vyr_read_checks.h"
#include "vyr_source_file_sys.h"
#include "vyr_type_sys.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

namespace {

// Short name for the read-check collector; the entity's transfer below uses it to register a
// check, and the check uses it to report a failure.
typedef VYR_READ_CHECKS C;

template <class E>
void xfr_enum_in(E& value, VLT_BASE_SEGMENT& s, int32_t last) {
  // One call serves both directions: the current value goes in as an int32_t and whatever comes
  // back is stored. The bound is inclusive, so callers pass MAX_DU_TYPE - 1 where the enumerator
  // is a count, but BUFFER itself where it is the last value.
  value = static_cast<E>(s.xfr_enum(static_cast<int32_t>(value), 0, last));
}

// The lists hold no null: the entity's lookups and dump follow every entry.
void entity_own(VYR_ENTITY* entity, C&) {
  for (auto it = entity->begin_port(); it != entity->end_port(); ++it)
    if (!*it) C::fail("null port of an entity");
  for (auto it = entity->begin_parameter(); it != entity->end_parameter(); ++it)
    if (!*it) C::fail("null parameter of an entity");
}

}  // namespace

VYR_VLT_OBJECT_HOOKS(VYR_DESIGN_UNIT)
VYR_VLT_OBJECT_HOOKS(VYR_VHDL_ARCHITECTURE)
VYR_VLT_OBJECT_HOOKS(VYR_VHDL_CONFIGURATION)
VYR_VLT_OBJECT_HOOKS(VYR_VLG_CONFIGURATION)
VYR_VLT_OBJECT_HOOKS(VYR_VHDL_PACKAGE_BODY)
VYR_VLT_OBJECT_HOOKS(VYR_VHDL_PACKAGE)
VYR_VLT_OBJECT_HOOKS(VYR_SV_PACKAGE)
VYR_VLT_OBJECT_HOOKS(VYR_SV_INTERFACE)
VYR_VLT_OBJECT_HOOKS(VYR_ENTITY)
VYR_VLT_AUTO_MATCH_STUB(VYR_PORT_RANGE)
VYR_VLT_AUTO_MATCH_STUB(VYR_PORT)
VYR_VLT_AUTO_MATCH_STUB(VYR_ENTITY_PARAMETER)

// ---------------------------------------------------------------------------------------
// Design units. The kinds stay within the name tables; the unit owns its location.

void VYR_DESIGN_UNIT::operator<<(VYR_VLT_SEGMENT& s) {
  // Derived units call this body for their base part, so the scope names the base thunk. For the
  // memberless kinds it is the only scope opened.
  OBJECT_SCOPE object(s, &VYR_DESIGN_UNIT::s_thunk, this);
  // Reading and writing share this one sequence, so the order of the statements is the order of
  // the stored form. Moving a field changes both directions together and no longer matches data
  // already stored.
  field(s, "m_type", 821);
  xfr_enum_in(m_type, s, MAX_DU_TYPE - 1);
  field(s, "m_effective_type", 822);
  xfr_enum_in(m_effective_type, s, MAX_DU_TYPE - 1);
  field(s, "m_name", 823);
  vyr_xfr_string(m_name, s);
  field(s, "m_source_file", 824);
  // The source file goes by reference, whereas the location below goes through the owned-pointer
  // transfer.
  s.xfr_obj_ref(&m_source_file, &VYR_SOURCE_FILE::s_thunk);
  field(s, "m_source_location", 825);
  s.xfr_owned_ptr(&m_source_location, &MSG_LOCATION_SCHEMA::s_thunk);
  field(s, "m_library", 826);
  m_library << s;
}

void VYR_VHDL_ARCHITECTURE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  // The base part comes first and opens its own scope inside this one.
  field(s, "VYR_DESIGN_UNIT", 838);
  VYR_DESIGN_UNIT::operator<<(s);
  field(s, "m_entity", 839);
  vyr_xfr_string(m_entity, s);
  field(s, "m_architecture", 840);
  vyr_xfr_string(m_architecture, s);
}

// BASE_NUMBER numbers the base part and the next number goes to m_entity: 852 gives 852 and 853,
// and 905 gives 905 and 906.
#define VYR_DU_CONFIGURATION_XFR(X, BASE_NUMBER) \
  void X::operator<<(VYR_VLT_SEGMENT& s) {       \
    OBJECT_SCOPE object(s, &s_thunk, this);      \
    field(s, "VYR_DESIGN_UNIT", BASE_NUMBER);    \
    VYR_DESIGN_UNIT::operator<<(s);              \
    field(s, "m_entity", BASE_NUMBER + 1);       \
    vyr_xfr_string(m_entity, s);                 \
  }

VYR_DU_CONFIGURATION_XFR(VYR_VHDL_CONFIGURATION, 852)
VYR_DU_CONFIGURATION_XFR(VYR_VLG_CONFIGURATION, 905)

// The memberless kinds open no object of their own.
#define VYR_DU_MEMBERLESS_XFR(X, BASE_NUMBER) \
  void X::operator<<(VYR_VLT_SEGMENT& s) {    \
    field(s, "VYR_DESIGN_UNIT", BASE_NUMBER); \
    VYR_DESIGN_UNIT::operator<<(s);           \
  }

VYR_DU_MEMBERLESS_XFR(VYR_VHDL_PACKAGE, 864)
VYR_DU_MEMBERLESS_XFR(VYR_VHDL_PACKAGE_BODY, 874)
VYR_DU_MEMBERLESS_XFR(VYR_SV_PACKAGE, 884)
VYR_DU_MEMBERLESS_XFR(VYR_SV_INTERFACE, 894)

// ---------------------------------------------------------------------------------------
// Entity: ports and parameters by reference (clones share them), its own assignments owned.

void VYR_ENTITY::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  if (s.m_reading) {
    // Only registered here, because neither list has been read yet; entity_own can look for nulls
    // only once both are filled.
    C::of(s).add<VYR_ENTITY, entity_own>(C::OWN, this);
    // The elaborator is not part of the stored form, so an entity that has been read starts
    // without one.
    m_elaborator = nullptr;
  }
  field(s, "VYR_DESIGN_UNIT", 980);
  VYR_DESIGN_UNIT::operator<<(s);
  field(s, "m_ports", 982);
  vyr_xfr_list(m_ports, s, VYR_XFR_REF{&VYR_PORT::s_thunk});
  field(s, "m_parameters", 983);
  vyr_xfr_list(m_parameters, s, VYR_XFR_REF{&VYR_ENTITY_PARAMETER::s_thunk});
  // Announced as an owning field, unlike the two lists above, because the assignments belong to
  // this entity alone.
  vyr_vlt_scope::owning_field(s, "m_asgns", 984);
  m_asgns << s;
}

// ---------------------------------------------------------------------------------------
// Ports, ranges, parameters

void VYR_PORT_RANGE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_range", 938);
  // Both halves are kept as text, so a range is stored as written and not as evaluated numbers.
  vyr_xfr_pair(m_range, s, VYR_XFR_STRING{}, VYR_XFR_STRING{});
}

void VYR_PORT::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_name", 950);
  vyr_xfr_string(m_name, s);
  field(s, "m_direction", 951);
  // BUFFER is the upper bound, so a direction added after it needs this line changed too.
  xfr_enum_in(m_direction, s, BUFFER);
  field(s, "m_multi_range", 952);
  // The ranges are stored inside the port itself, each through its own operator, and not as
  // references.
  vyr_xfr_vector(m_multi_range, s, VYR_XFR_EMBEDDED{});
  field(s, "m_port_type", 953);
  vyr_xfr_string(m_port_type, s);
  // Stored besides the text in m_port_type; neither is derived from the other here.
  field(s, "m_vyr_ptype", 954);
  s.xfr_obj_ref(&m_vyr_ptype, &VYR_TYPE::s_thunk);
}

void VYR_ENTITY_PARAMETER::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_name", 966);
  vyr_xfr_string(m_name, s);
  field(s, "m_default", 967);
  vyr_xfr_string(m_default, s);
  field(s, "m_type", 968);
  vyr_xfr_string(m_type, s);
}
