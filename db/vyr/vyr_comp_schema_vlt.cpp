// Stored form of the component schema.
#include "vyr_asgn_sys.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_names_vlt.h"
#include "vyr_options_sys.h"
#include "vyr_read_checks.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_scope.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

VYR_VLT_OBJECT_HOOKS(VYR_COMPONENT_SCHEMA)

namespace {

typedef VYR_READ_CHECKS C;

// The null check comes first, because the loop dereferences each entry. The loop tests at read
// time what detach_all later asserts about the parent.
template <class IT>
void check_schema_list(IT b, IT e, const VYR_COMPONENT_SCHEMA* owner, const char* null_error,
                       const char* twice_error) {
  C::check_entries(b, e, null_error, twice_error);
  for (; b != e; ++b)
    if ((*b)->parent_component() != owner) C::fail("listed schema of another component schema");
}

// The destructor detaches every listed schema, which must name this schema as its parent.
void schema_lists(VYR_COMPONENT_SCHEMA* schema, C&) {
  check_schema_list(schema->begin_comp_ischema(), schema->end_comp_ischema(), schema,
                    "null component instance schema", "component instance schema twice");
  check_schema_list(schema->begin_group_ischema(), schema->end_group_ischema(), schema,
                    "null group instance schema", "group instance schema twice");
  check_schema_list(schema->begin_port_ischema(), schema->end_port_ischema(), schema,
                    "null port instance schema", "port instance schema twice");
  // Parameters are checked for null and repeats only, without a parent test.
  C::check_entries(schema->begin_parameter(), schema->end_parameter(), "null parameter",
                   "parameter listed twice");
}

}  // namespace

// The netlist is not stored: a read leaves it null.
void VYR_COMPONENT_SCHEMA::operator<<(VYR_VLT_SEGMENT& s) {
  // The same calls write and read, with s.m_reading telling the direction, so their order is the
  // stored order. The identifier index is not stored; index() builds it from the lists at the
  // first lookup.
  OBJECT_SCOPE object(s, &s_thunk, this);
  // Only registers schema_lists with this object; the lists themselves are still to be read at
  // this point.
  if (s.m_reading) C::of(s).add<VYR_COMPONENT_SCHEMA, schema_lists>(C::OWN, this);
  field(s, "VYR_OPTION_TARGET", 918);
  VYR_OPTION_TARGET::operator<<(s);
  field(s, "m_id", 920);
  s.xfr_int(&m_id);
  field(s, "m_relevant_parameters", 921);
  // The lists are transferred as references. The parameters belong to the assignments of
  // m_asgn_target, which is transferred below as an owned pointer.
  vyr_xfr_list(m_relevant_parameters, s, VYR_XFR_REF{&VYR_PARAMETER::s_thunk});
  field(s, "m_child_list", 922);
  vyr_xfr_list(m_child_list, s, VYR_XFR_REF{&VYR_COMP_INSTANCE_SCHEMA::s_thunk});
  field(s, "m_group_list", 923);
  vyr_xfr_list(m_group_list, s, VYR_XFR_REF{&VYR_GROUP_INSTANCE_SCHEMA::s_thunk});
  field(s, "m_port_list", 924);
  vyr_xfr_list(m_port_list, s, VYR_XFR_REF{&VYR_PORT_INSTANCE_SCHEMA::s_thunk});
  field(s, "m_source_comp_map", 925);
  m_source_comp_map << s;
  field(s, "m_asgn_target", 926);
  s.xfr_owned_ptr(&m_asgn_target, &VYR_ASSIGNMENT_TARGET::s_thunk);
  if (s.m_reading) m_netlist = nullptr;
}
