// Instance schemas: component, port, group and search schemas.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pyr_basics/pyr_basics.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_assert.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_hpath_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"

// The size is fixed at the flag count plus one for the closing "MAX". A flag added without its
// string would leave a null pointer at the end, while a surplus string would not compile.
const char* const VYR_ISCHEMA_FLAG_STRINGS[VYR_ISCHEMA_FLAG_COUNT + 1] = {
    "INVALID",
    "UNKNOWN_TYPE",
    "PRIMITIVE_TYPE",
    "MACROFUNCTION_TYPE",
    "PORT_TYPE",
    "GROUP_TYPE",
    "CASE_SENSITIVE",
    "KEEP",
    "FROM_ENCRYPTED_FILE",
    "OWN_BY_NAME",
    "VISITED",
    "VHDL_BUFFER",
    "FROM_ENCRYPTED_TAVRIN_IP",
    "MAX"};

const char* const VYR_INSTANCE_SCHEMA::str_dot = ".";
const char* const VYR_INSTANCE_SCHEMA::str_vertical_bar = "|";
const char* const VYR_INSTANCE_SCHEMA::str_colon = ":";
const char* const VYR_INSTANCE_SCHEMA::str_dot_vertical_bar = ".|";
const char* const VYR_INSTANCE_SCHEMA::str_empty = "";
VYR_INSTANCE_SCHEMA* const VYR_INSTANCE_SCHEMA::NULL_SCHEMA = nullptr;

// ---------------------------------------------------------------------------------------
// Base

VYR_INSTANCE_SCHEMA::VYR_INSTANCE_SCHEMA(const std::string& identifier,
                                         VYR_COMPONENT_SCHEMA* parent,
                                         MSG_LOCATION_SCHEMA* location, uint32_t flag,
                                         VYR_NAME_SERVICE* service)
    : m_name_service(service),
      m_flag(flag),
      m_source_location(location),
      m_parent_component(parent),
      m_instance_name(identifier) {}

// The location is owned and goes with the schema. The parent is not owned, so its pointer is only
// cleared.
VYR_INSTANCE_SCHEMA::~VYR_INSTANCE_SCHEMA() {
  m_parent_component = nullptr;
  delete m_source_location;
  m_source_location = nullptr;
  destroy_all_options();
}

std::string& VYR_INSTANCE_SCHEMA::get_identifier(std::string* text) const {
  text->assign(m_instance_name.c_str());
  return *text;
}
// The parent drops its index before the name changes, so the index is not left standing across a
// rename. Overrides that rename further schemas should still end in this call.
void VYR_INSTANCE_SCHEMA::set_identifier(const std::string& text) {
  if (m_parent_component) m_parent_component->drop_index();
  m_instance_name.set_string(text);
}
// From here on come the neutral answers for a schema without a component: null, false or 0.
// Methods such as is_primitive() build on them, so a derived schema with a component has to
// override get_source_component() to change their result.
VYR_COMPONENT_SCHEMA* VYR_INSTANCE_SCHEMA::component_schema() const { return nullptr; }
std::string& VYR_INSTANCE_SCHEMA::append_unit_name(std::string* text) const {
  return text->append(m_instance_name.c_str());
}
std::string& VYR_INSTANCE_SCHEMA::append_identifier(std::string* text) const {
  return text->append(m_instance_name.c_str());
}
VYR_INSTANCE_SCHEMA* VYR_INSTANCE_SCHEMA::get_member(int) { return nullptr; }
bool VYR_INSTANCE_SCHEMA::is_member(const VYR_INSTANCE_SCHEMA*) const { return false; }
const VYR_SOURCE_COMPONENT* VYR_INSTANCE_SCHEMA::get_source_component() const { return nullptr; }
VYR_SOURCE_COMPONENT* VYR_INSTANCE_SCHEMA::get_source_component() { return nullptr; }
const VYR_IDENTIFIER* VYR_INSTANCE_SCHEMA::get_component_name() const { return nullptr; }
bool VYR_INSTANCE_SCHEMA::is_port() const { return false; }
bool VYR_INSTANCE_SCHEMA::is_component() const { return false; }
VYR_OPTION_TARGET* VYR_INSTANCE_SCHEMA::clone_opt_target(VYR_CLONE_TOOLKIT*) { return nullptr; }
bool VYR_INSTANCE_SCHEMA::can_have_vyr_type() const { return false; }
VYR_TYPE* VYR_INSTANCE_SCHEMA::get_vyr_type() const { return nullptr; }
// Unlike the getters, which have a harmless answer, a setter that reaches the base has nowhere to
// put its value and reports an internal error.
void VYR_INSTANCE_SCHEMA::set_vyr_type(VYR_TYPE*) {
  VYR_INTERNAL_ERROR("Illegal function called.");
}
const char* VYR_INSTANCE_SCHEMA::path_prefix() const { return ""; }
const char* VYR_INSTANCE_SCHEMA::path_suffix() const { return "|"; }
const char* VYR_INSTANCE_SCHEMA::first_parent_separator() const { return "|"; }
uint32_t VYR_INSTANCE_SCHEMA::get_source_component_id() const { return 0; }
void VYR_INSTANCE_SCHEMA::set_source_component_id(uint32_t) {
  VYR_INTERNAL_ERROR("Illegal function called.");
}

// The schema takes ownership of the location. The comparison keeps a repeated call with the same
// pointer from deleting the object it is about to store; null just drops the old one.
void VYR_INSTANCE_SCHEMA::set_location(MSG_LOCATION_SCHEMA* location) {
  if (location != m_source_location) delete m_source_location;
  m_source_location = location;
}

// A schema made without a service, as ports are, attaches to the static one on first use and keeps
// it. That is why this const method writes to m_name_service.
VYR_NAME_SERVICE* VYR_INSTANCE_SCHEMA::get_name_service() const {
  if (!m_name_service) m_name_service = vyr_attach_to_static_name_service();
  return m_name_service;
}

// The old parent lets go before the new one takes the schema, and the pointer changes last, so
// during both calls m_parent_component still names the old parent. Null only detaches. The early
// return keeps an unchanged parent from removing and adding the schema again.
void VYR_INSTANCE_SCHEMA::set_parent_component(VYR_COMPONENT_SCHEMA* parent) {
  if (parent == m_parent_component) return;
  if (m_parent_component) m_parent_component->remove_instance_schema(this);
  if (parent) parent->add_instance_schema(this);
  m_parent_component = parent;
}

// A schema without a component counts as primitive, so callers must not take true as proof that
// there is a component.
bool VYR_INSTANCE_SCHEMA::is_primitive() const {
  const VYR_SOURCE_COMPONENT* component = get_source_component();
  return !component || component->is_primitive();
}

// The component and the schema's own flag must agree. A synthesized copy has the flag cleared, so
// it answers false even when it shares a macrofunction component with its source.
bool VYR_INSTANCE_SCHEMA::is_macrofunction() const {
  const VYR_SOURCE_COMPONENT* component = get_source_component();
  return component && component->is_macrofunction() && (m_flag & MACROFUNCTION_TYPE) != 0;
}

// The destination's flags are replaced, not merged: a source with MACROFUNCTION_TYPE and KEEP
// gives PRIMITIVE_TYPE and KEEP. The location is dropped, since it is owned and cannot be shared.
bool VYR_INSTANCE_SCHEMA::copy_to_syn_ischema(VYR_INSTANCE_SCHEMA* dest,
                                              const std::string& identifier) const {
  VYR_ASSERT_TEXT(dest, "dest != 0");
  dest->set_location(nullptr);
  // The pointer is set directly, without set_parent_component(), so the parent is not told of the
  // copy and does not get it through add_instance_schema().
  dest->m_parent_component = m_parent_component;
  dest->m_instance_name.set_string(identifier);
  dest->m_flag = (m_flag & ~uint32_t(MACROFUNCTION_TYPE)) | PRIMITIVE_TYPE;
  dest->m_member_id = m_member_id;
  return true;
}

namespace {

// The component of an id in the service's collection; id 0 is none.
VYR_SOURCE_COMPONENT* component_of(const VYR_INSTANCE_SCHEMA* schema, uint32_t id) {
  // Schemas keep the id and not a pointer, so the component is looked up anew on each call. A
  // missing service also gives null here, where need_service() would raise an assertion.
  if (id == 0) return nullptr;
  VYR_NAME_SERVICE* service = schema->get_name_service();
  return service ? service->get_source_component(id) : nullptr;
}

// Component name and ":" before the identifier when the component is not primitive.
std::string& append_component_identifier(const VYR_SOURCE_COMPONENT* component,
                                         const VYR_IDENTIFIER& identifier, std::string* text) {
  // With component "adder" and identifier "u1" the text gains "adder:u1"; with an empty identifier
  // it gains "adder". A primitive or null component gives just "u1".
  if (component && !component->is_primitive()) {
    text->append(component->get_component_name().c_str());
    if (!identifier.empty()) text->append(":").append(identifier.c_str());
    return *text;
  }
  return text->append(identifier.c_str());
}

// The result points into the component, so it must not be deleted or used after the component is
// gone.
const VYR_IDENTIFIER* name_of(const VYR_SOURCE_COMPONENT* component) {
  return component ? &component->get_component_name() : nullptr;
}

// This is for callers that go on to use the service at once and have no fallback for null.
VYR_NAME_SERVICE* need_service(const VYR_INSTANCE_SCHEMA* schema) {
  VYR_NAME_SERVICE* service = schema->get_name_service();
  VYR_ASSERT_TEXT(service, "service");
  return service;
}

// A schema the service made, filled from the source.
VYR_INSTANCE_SCHEMA* synthesized(const VYR_INSTANCE_SCHEMA* source, const std::string& identifier,
                                 VYR_INSTANCE_SCHEMA* made) {
  // The callers pass a schema made with an empty identifier and no location. This step gives it
  // its real name, parent, flags and member id, overwriting the flags its constructor chose.
  source->copy_to_syn_ischema(made, identifier);
  return made;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Component instance

VYR_COMP_INSTANCE_SCHEMA::VYR_COMP_INSTANCE_SCHEMA(const std::string& identifier,
                                                   VYR_COMPONENT_SCHEMA* parent,
                                                   VYR_SOURCE_COMPONENT* component,
                                                   MSG_LOCATION_SCHEMA* location,
                                                   VYR_NAME_SERVICE* service)
    : VYR_INSTANCE_SCHEMA(identifier, parent, location, 0, service),
      m_source_component_id(component ? component->get_id() : 0) {
  // The type depends on the component, so it is set here and the base gets 0. Without a component
  // it becomes MACROFUNCTION_TYPE, yet is_macrofunction() still answers false, because it asks for
  // a component too.
  set_flag(component && component->is_primitive() ? PRIMITIVE_TYPE : MACROFUNCTION_TYPE);
}
VYR_COMP_INSTANCE_SCHEMA::~VYR_COMP_INSTANCE_SCHEMA() { m_source_component_id = 0; }

// The component itself serves as the option interface, so there is nothing to resolve to when the
// component id is 0.
VYR_OPTION_INTERFACE* VYR_COMP_INSTANCE_SCHEMA::local_resolution() const {
  return component_of(this, m_source_component_id);
}
std::string& VYR_COMP_INSTANCE_SCHEMA::get_identifier(std::string* text) const {
  VYR_ASSERT_TEXT(text, "name != 0");
  // append_identifier() only adds to the text, so old content has to go first.
  text->clear();
  return append_identifier(text);
}
VYR_COMPONENT_SCHEMA* VYR_COMP_INSTANCE_SCHEMA::component_schema() const {
  const VYR_SOURCE_COMPONENT* component = get_source_component();
  return component ? component->component_schema() : nullptr;
}
// The unit name is the component's name alone; the instance name is left out, while the base
// version uses it.
std::string& VYR_COMP_INSTANCE_SCHEMA::append_unit_name(std::string* text) const {
  const VYR_SOURCE_COMPONENT* component = get_source_component();
  return component ? text->append(component->get_component_name().c_str()) : *text;
}
std::string& VYR_COMP_INSTANCE_SCHEMA::append_identifier(std::string* text) const {
  const VYR_SOURCE_COMPONENT* component = get_source_component();
  // Without a component nothing is appended, not even the instance name, so the text comes back as
  // it was.
  return component ? append_component_identifier(component, m_instance_name, text) : *text;
}
const VYR_SOURCE_COMPONENT* VYR_COMP_INSTANCE_SCHEMA::get_source_component() const {
  return component_of(this, m_source_component_id);
}
VYR_SOURCE_COMPONENT* VYR_COMP_INSTANCE_SCHEMA::get_source_component() {
  return component_of(this, m_source_component_id);
}
const VYR_IDENTIFIER* VYR_COMP_INSTANCE_SCHEMA::get_component_name() const {
  return name_of(get_source_component());
}
VYR_INSTANCE_SCHEMA* VYR_COMP_INSTANCE_SCHEMA::create_syn_ischema(MEM_SEGMENT*,
                                                                  const std::string& identifier) {
  // The component is handed over at creation because copy_to_syn_ischema() does not carry it
  // across. The copy then turns the type flags to PRIMITIVE_TYPE, whatever the component is.
  return synthesized(this, identifier,
                     need_service(this)->create_component_instance_schema(
                         std::string(), get_source_component(), nullptr, nullptr));
}
void VYR_COMP_INSTANCE_SCHEMA::set_source_component(VYR_SOURCE_COMPONENT* component) {
  // Only the id changes; the type flags set in the constructor stay.
  m_source_component_id = component ? component->get_id() : 0;
}

// ---------------------------------------------------------------------------------------
// Port

VYR_PORT_INSTANCE_SCHEMA::VYR_PORT_INSTANCE_SCHEMA(const std::string& identifier,
                                                   VYR_COMPONENT_SCHEMA* parent,
                                                   MSG_LOCATION_SCHEMA* location)
    : VYR_INSTANCE_SCHEMA(identifier, parent, location, PORT_TYPE, nullptr) {}
VYR_PORT_INSTANCE_SCHEMA::~VYR_PORT_INSTANCE_SCHEMA() = default;

std::string& VYR_PORT_INSTANCE_SCHEMA::get_identifier(std::string* text) const {
  VYR_ASSERT_TEXT(text, "name != 0");
  text->clear();
  return append_identifier(text);
}
VYR_INSTANCE_SCHEMA* VYR_PORT_INSTANCE_SCHEMA::create_syn_ischema(MEM_SEGMENT*,
                                                                  const std::string& identifier) {
  // The port is made bare and without a parent. PORT_TYPE survives the copy because it comes along
  // in the source's flags.
  return synthesized(this, identifier,
                     need_service(this)->create_port_instance_schema(std::string(), nullptr,
                                                                     nullptr));
}

// ---------------------------------------------------------------------------------------
// Group

namespace {

void bad_group_type() { VYR_INTERNAL_ERROR("Bad group type."); }

}  // namespace

VYR_GROUP_INSTANCE_SCHEMA::VYR_GROUP_INSTANCE_SCHEMA(const std::string& identifier,
                                                     VYR_COMPONENT_SCHEMA* parent, TYPE type,
                                                     MSG_LOCATION_SCHEMA* location,
                                                     VYR_NAME_SERVICE* service)
    : VYR_INSTANCE_SCHEMA(identifier, parent, location, GROUP_TYPE, service), m_type(type) {}

VYR_GROUP_INSTANCE_SCHEMA::VYR_GROUP_INSTANCE_SCHEMA(const std::string& identifier,
                                                     VYR_COMPONENT_SCHEMA* parent, TYPE type,
                                                     VYR_SOURCE_COMPONENT* component,
                                                     MSG_LOCATION_SCHEMA* location,
                                                     VYR_NAME_SERVICE* service)
    : VYR_GROUP_INSTANCE_SCHEMA(identifier, parent, type, location, service) {
  // A group without a component, such as a group of ports, keeps GROUP_TYPE as its only flag.
  if (!component) return;
  m_source_component_id = component->get_id();
  bool macro = !component->is_primitive() && component->get_component_name().empty();
  set_flag(macro ? MACROFUNCTION_TYPE : PRIMITIVE_TYPE);
}

VYR_GROUP_INSTANCE_SCHEMA::~VYR_GROUP_INSTANCE_SCHEMA() {
  // The list is owned but holds only ids, so deleting it leaves the member schemas themselves
  // alone.
  delete m_member_ids;
  m_member_ids = nullptr;
}

std::string& VYR_GROUP_INSTANCE_SCHEMA::get_identifier(std::string* text) const {
  VYR_ASSERT_TEXT(text, "name != 0");
  text->clear();
  return append_identifier(text);
}

std::string& VYR_GROUP_INSTANCE_SCHEMA::append_identifier(std::string* text) const {
  // The switch has no default, so a compiler can warn when a new type is not listed. A value
  // outside the list reaches the error below, and the text comes back unchanged.
  switch (m_type) {
    case GROUP_TYPE_UNKNOWN:
    case GROUP_OF_COMPONENTS:
    case GROUP2_OF_COMPONENTS:
      return append_component_identifier(get_source_component(), m_instance_name, text);
    case GROUP_OF_PORTS:
    case GROUP2_OF_PORTS: return text->append(m_instance_name.c_str());
  }
  bad_group_type();
  return *text;
}

const char* VYR_GROUP_INSTANCE_SCHEMA::path_prefix() const {
  // Groups of components, and those of unknown type, are joined with ":", groups of ports with
  // "|". The base schema has an empty prefix.
  switch (m_type) {
    case GROUP_TYPE_UNKNOWN:
    case GROUP_OF_COMPONENTS:
    case GROUP2_OF_COMPONENTS: return ":";
    case GROUP_OF_PORTS:
    case GROUP2_OF_PORTS: return "|";
  }
  bad_group_type();
  return ":";
}

const char* VYR_GROUP_INSTANCE_SCHEMA::path_suffix() const {
  // Each known type gives the same suffix; the switch serves to report a bad type.
  switch (m_type) {
    case GROUP_TYPE_UNKNOWN:
    case GROUP_OF_COMPONENTS:
    case GROUP_OF_PORTS:
    case GROUP2_OF_COMPONENTS:
    case GROUP2_OF_PORTS: return "|";
  }
  bad_group_type();
  return "|";
}

// This is more than a lookup: a member that is not found is created and added to the group, so
// asking for an index can change the group. With a parent the search goes by name through the
// parent's schemas; without one it goes through the group's own id list.
VYR_INSTANCE_SCHEMA* VYR_GROUP_INSTANCE_SCHEMA::get_member(int index) {
  std::string identifier = m_instance_name.c_str();
  // Group "d" and index 3 give "d[3]". set_identifier() relies on member names starting with the
  // group's name in this way.
  identifier.append("[").append(std::to_string(index)).append("]");
  VYR_INSTANCE_SCHEMA* member = nullptr;
  if (m_parent_component) {
    switch (m_type) {
      case GROUP_OF_COMPONENTS: member = m_parent_component->find_component(identifier); break;
      case GROUP_OF_PORTS: member = m_parent_component->find_port(identifier); break;
      case GROUP2_OF_COMPONENTS: {
        // The rows carry this group's component, and their identifiers its name.
        std::string text;
        VYR_IDENTIFIER row(identifier);
        // For component "adder", group "m" and index 2 the search is for "adder:m[2]", the form
        // append_identifier() gives for such a row. With a primitive component it is for "m[2]"
        // alone.
        member = m_parent_component->find_group(
            append_component_identifier(get_source_component(), row, &text));
        break;
      }
      case GROUP2_OF_PORTS: member = m_parent_component->find_group(identifier); break;
      // With a parent, an unknown type ends here. Without one it gets as far as create_member(),
      // which rejects it as well.
      default: VYR_INTERNAL_ERROR("Can't get member of unknown group type"); return nullptr;
    }
  } else if (m_member_ids) {
    // Without a list the group has no members yet.
    VYR_NAME_SERVICE* service = need_service(this);
    for (const ZRK_OC_ID& id : *m_member_ids) {
      VYR_INSTANCE_SCHEMA* schema = service->get_instance_schema(id, false);
      VYR_ASSERT_TEXT(schema, "tmp_ischema");
      // The match is by member id and not by name, so it depends on create_member() having set
      // that id.
      if (schema && schema->get_member_id() == index) {
        member = schema;
        break;
      }
    }
  }
  return member ? member : create_member(index, identifier);
}

VYR_INSTANCE_SCHEMA* VYR_GROUP_INSTANCE_SCHEMA::create_member(int index,
                                                              const std::string& identifier) {
  // The range test relies on the four types that can have members lying between these two
  // enumerators. It comes first so that a bad type creates nothing and does not ask for a service.
  if (m_type < GROUP_OF_COMPONENTS || m_type > GROUP2_OF_PORTS) {
    bad_group_type();
    return nullptr;
  }
  VYR_INSTANCE_SCHEMA* member = nullptr;
  VYR_COMPONENT_SCHEMA* parent = m_parent_component;
  // The parent makes the member when there is one; otherwise the service does, and the member has
  // no parent either.
  VYR_NAME_SERVICE* service = parent ? nullptr : need_service(this);
  switch (m_type) {
    case GROUP_OF_COMPONENTS:
      // The cast brings both branches of the conditional to one pointer type.
      member = parent
                   ? static_cast<VYR_INSTANCE_SCHEMA*>(
                         parent->create_comp_ischema(identifier, get_source_component(), nullptr))
                   : service->create_component_instance_schema(identifier, get_source_component(),
                                                               nullptr, nullptr);
      break;
    case GROUP_OF_PORTS:
      member = parent ? static_cast<VYR_INSTANCE_SCHEMA*>(
                            parent->create_port_ischema(identifier, nullptr))
                      : service->create_port_instance_schema(identifier, nullptr, nullptr);
      break;
    case GROUP2_OF_COMPONENTS:
      // A member of a GROUP2 type is itself a group, of the matching one-level type, and makes its
      // own members in turn. Group "m" yields the row "m[1]", and that row yields "m[1][0]".
      member = parent ? parent->create_group_ischema(identifier, get_source_component(),
                                                     GROUP_OF_COMPONENTS, nullptr)
                      : service->create_group_instance_schema(identifier, 1, get_source_component(),
                                                              nullptr);
      break;
    case GROUP2_OF_PORTS:
      member = parent ? parent->create_group_ischema(identifier, GROUP_OF_PORTS, nullptr)
                      : service->create_group_instance_schema(identifier, 1, nullptr, nullptr);
      break;
    default: return nullptr;
  }
  if (!member) return nullptr;
  insert_member(member);
  // Without a parent, get_member() finds the member by this id, and change_case_sensitivity()
  // pairs members by it. Left unset, the next request for the same index could miss this member
  // and create another.
  member->set_member_id(index);
  return member;
}

// Only the id is recorded. The member's parent and member id are left to the caller, and a member
// inserted twice is listed twice.
bool VYR_GROUP_INSTANCE_SCHEMA::insert_member(VYR_INSTANCE_SCHEMA* member) {
  VYR_ASSERT_TEXT(member, "member");
  if (!member) return false;
  if (!m_member_ids) m_member_ids = new VYR_ISCHEMA_ID_LIST;
  m_member_ids->push_back(member->get_ischema_id());
  return true;
}

bool VYR_GROUP_INSTANCE_SCHEMA::remove_member(VYR_INSTANCE_SCHEMA* member) {
  VYR_ASSERT_TEXT(member, "member");
  if (!member || !m_member_ids) return false;
  m_member_ids->remove(member->get_ischema_id());
  // True means that there was a list to work on, not that the member was in it.
  return true;
}

bool VYR_GROUP_INSTANCE_SCHEMA::is_member(const VYR_INSTANCE_SCHEMA* schema) const {
  if (!schema || !m_member_ids) return false;
  // Ids are compared, so no schema has to be fetched from the service.
  ZRK_OC_ID id = schema->get_ischema_id();
  for (const ZRK_OC_ID& entry : *m_member_ids)
    if (entry == id) return true;
  return false;
}

// The result keeps the list's order and has one entry for each id. Old content is cleared first,
// so a group without a list gives an empty vector.
void VYR_GROUP_INSTANCE_SCHEMA::get_members(VYR_ISCHEMA_VEC* members) const {
  members->clear();
  if (!m_member_ids) return;
  VYR_NAME_SERVICE* service = need_service(this);
  for (const ZRK_OC_ID& id : *m_member_ids)
    members->push_back(service->get_instance_schema(id, false));
}

void VYR_GROUP_INSTANCE_SCHEMA::set_identifier(const std::string& text) {
  // The length of the old name is the part to replace in each member. Renaming "bus" to "data"
  // takes 3 characters off "bus[3]" and gives "data[3]".
  size_t prefix = m_instance_name.size();
  if (m_member_ids && !m_member_ids->empty()) {
    VYR_NAME_SERVICE* service = need_service(this);
    for (const ZRK_OC_ID& id : *m_member_ids) {
      VYR_INSTANCE_SCHEMA* member = service->get_instance_schema(id, false);
      VYR_ASSERT_TEXT(member, "member != 0");
      if (!member) continue;
      // The raw name is needed here: get_identifier() may put the component name and ":" in front,
      // and the count of characters to replace would then hit the wrong part.
      std::string name = member->m_instance_name.c_str();
      VYR_ASSERT_TEXT(name.size() > prefix, "bus_member_name.size() > bus_id_pos");
      // A name no longer than the group's cannot carry an index after it, so it is left alone.
      if (name.size() <= prefix) continue;
      name.replace(0, prefix, text);
      // For a row that is a group this call renames the row's own members too. The row "bus[1]"
      // has length 6, so its member "bus[1][0]" becomes "data[1][0]".
      member->set_identifier(name);
      vyr_debug_msg("0x%x replaced member name (%s) -> %s",
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
                    m_instance_name.c_str(), name.c_str());
    }
  }
  // The group's own name changes last, so the message above still shows the old one.
  VYR_INSTANCE_SCHEMA::set_identifier(text);
}

void VYR_GROUP_INSTANCE_SCHEMA::garbage_collect() {
  VYR_NAME_SERVICE* service = need_service(this);
  VYR_ASSERT_TEXT(this == service->get_instance_schema(m_ischema_id, true),
                  "this == service->get_instance_schema(m_schema_id, true)");
  // The list is thinned only when the group itself is kept; then members without KEEP leave it.
  // Only their ids go, the schemas are not deleted here. A group without KEEP has its list left as
  // it is.
  if ((m_flag & KEEP) && m_member_ids) {
    for (auto it = m_member_ids->begin(); it != m_member_ids->end();) {
      VYR_INSTANCE_SCHEMA* member = service->get_instance_schema(*it, false);
      VYR_ASSERT_TEXT(member, "ischema != 0");
      if (member && !(member->get_flag() & KEEP))
        it = m_member_ids->erase(it);
      else
        ++it;
    }
  }
  service->unlock(m_ischema_id);
}

// This rebuilds the group's member list after that of src. Where both have a member of the same
// id, this group's own is used; otherwise the one from src is taken over. With own ids 0 and 1 and
// src ids 1 and 2, the new list holds own 1 and src 2.
void VYR_GROUP_INSTANCE_SCHEMA::change_case_sensitivity(VYR_INSTANCE_NAME* group_name,
                                                        VYR_GROUP_INSTANCE_SCHEMA* src,
                                                        const VYR_INAME_VEC* names) {
  VYR_ASSERT_TEXT(src, "src");
  if (!src) return;
  VYR_NAME_SERVICE* service = get_name_service();
  // Ids of both groups are resolved through this one service, so they must belong to the same one.
  VYR_ASSERT_TEXT(service == src->get_name_service(), "service == src->get_name_service()");

  // Members are keyed by member id, their index in the group, because names may differ between the
  // two groups. Should an id occur twice, emplace() keeps the first.
  std::map<int32_t, VYR_INSTANCE_SCHEMA*> own;
  if (m_member_ids) {
    for (const ZRK_OC_ID& id : *m_member_ids) {
      VYR_INSTANCE_SCHEMA* member = service->get_instance_schema(id, false);
      if (member) own.emplace(member->get_member_id(), member);
    }
    // The own members were collected above, so their ids can go now; insert_member() fills the
    // same list again below.
    m_member_ids->clear();
  }

  std::vector<VYR_INSTANCE_SCHEMA*> members;
  std::vector<VYR_INSTANCE_NAME*> adopted_names;
  if (src->m_member_ids) {
    for (const ZRK_OC_ID& id : *src->m_member_ids) {
      VYR_INSTANCE_SCHEMA* member = service->get_instance_schema(id, false);
      VYR_ASSERT_TEXT(member, "member != 0");
      if (!member) continue;
      auto kept = own.find(member->get_member_id());
      if (kept != own.end()) {
        members.push_back(kept->second);
        continue;
      }
      // An adopted member moves to this group's parent through the full call, so its former parent
      // lets go of it.
      member->set_parent_component(m_parent_component);
      members.push_back(member);
      if (!names) continue;
      // Only adopted members need their name regrouped. The search stops at the first name that
      // refers to the member, and null entries are passed over.
      for (VYR_INSTANCE_NAME* name : *names) {
        if (name && name->get_schema() == member) {
          adopted_names.push_back(name);
          break;
        }
      }
    }
  }
  for (VYR_INSTANCE_NAME* name : adopted_names) name->set_m_group(group_name);
  for (VYR_INSTANCE_SCHEMA* member : members) insert_member(member);
  // src is left without a list, so is_member() and get_members() now find it empty.
  delete src->m_member_ids;
  src->m_member_ids = nullptr;
}

void VYR_GROUP_INSTANCE_SCHEMA::set_source_component(VYR_SOURCE_COMPONENT* component) {
  // Null is accepted for any group type and clears the component; a real component is meant only
  // for groups of components.
  if (!component) {
    m_source_component_id = 0;
    return;
  }
  VYR_ASSERT_TEXT(m_type == GROUP_OF_COMPONENTS || m_type == GROUP2_OF_COMPONENTS,
                  "m_type == GROUP_OF_COMPONENTS || m_type == GROUP2_OF_COMPONENTS");
  m_source_component_id = component->get_id();
}

const VYR_SOURCE_COMPONENT* VYR_GROUP_INSTANCE_SCHEMA::get_source_component() const {
  return component_of(this, m_source_component_id);
}
VYR_SOURCE_COMPONENT* VYR_GROUP_INSTANCE_SCHEMA::get_source_component() {
  return component_of(this, m_source_component_id);
}
const VYR_IDENTIFIER* VYR_GROUP_INSTANCE_SCHEMA::get_component_name() const {
  return name_of(get_source_component());
}
VYR_INSTANCE_SCHEMA* VYR_GROUP_INSTANCE_SCHEMA::create_syn_ischema(MEM_SEGMENT*,
                                                                   const std::string& identifier) {
  // The group's component goes in at creation, as for a component instance. The id list stays with
  // the source, since copy_to_syn_ischema() does not pass one on.
  return synthesized(this, identifier,
                     need_service(this)->create_group_instance_schema(
                         std::string(), 0, get_source_component(), nullptr));
}

// ---------------------------------------------------------------------------------------
// Search

VYR_SEARCH_INST_SCHEMA::VYR_SEARCH_INST_SCHEMA(std::string_view text)
    : VYR_INSTANCE_SCHEMA(std::string(text), nullptr, nullptr, UNKNOWN_TYPE, nullptr) {
  std::string_view instance = vyr_iname_level_key(text);
  // The base constructor has already stored the whole text. It is replaced only when the level key
  // is shorter or longer than that text; at equal length the stored name stands.
  if (instance.size() != text.size()) m_instance_name.set_string(instance);
}
VYR_SEARCH_INST_SCHEMA::~VYR_SEARCH_INST_SCHEMA() { m_entity.clear(); }
// A search schema lives outside the service's numbering, so an attempt to give it an id is an
// internal error.
void VYR_SEARCH_INST_SCHEMA::set_ischema_id(ZRK_OC_ID) {
  VYR_INTERNAL_ERROR("unexpected call on temporary search schema.");
}
