// Name services: registration, records and schemas of the stores, synonyms, the factories of
// schemas, components and names by kind.
#include "vyr_name_service_sys.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "vyr_action_pt_inst_impl.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_name_info_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_wildcard_mgr_sys.h"

// ---------------------------------------------------------------------------------------
// Interface

VYR_NAME_SERVICE::~VYR_NAME_SERVICE() = default;

// Puts a name into the instance's vector, where its index is its id. Id 0 asks for the next free
// index at the end; any other id asks for exactly that slot, growing the vector if needed. Without
// an instance nothing is stored and the id comes back unchanged, so a request with id 0 then
// returns 0, which the callers that assert a non-zero result treat as failure.
uint32_t VYR_NAME_SERVICE::register_instance_name(VYR_INSTANCE_NAME* name, uint32_t id) {
  VYR_ACTION_PT_INSTANCE* inst = get_ap_inst();
  if (!inst) return id;
  VYR_INAME_VEC& names = *inst->get_name_vector();
  // Sizes and ids in 64 bits: id + 1 must not wrap.
  uint64_t result = id;
  if (id == 0) {
    result = names.size();
    VYR_ASSERT_TEXT(result <= UINT32_MAX, "x <= UINT_MAX");
    names.push_back(name);
  } else {
    // Registering the same name again under its own id is accepted and changes nothing; without
    // this exit the occupied-slot assert below would trip.
    if (name && id < names.size() && names[id] == name && name->get_name_id() == id) return id;
    VYR_ASSERT_TEXT(id < UINT32_MAX, "id < UINT_MAX");
    // Reserving twice the id keeps a run of rising ids from reallocating each time. With size 4,
    // capacity 8 and id 10, room for 20 is reserved, the size becomes 11, slots 4 to 10 start as
    // null and slot 10 is then filled. The reserve is capped at 2147483647, and the resize still
    // grows further if the id needs it.
    if (id >= names.size()) {
      if (id >= names.capacity())
        names.reserve(size_t(std::min<uint64_t>(2 * uint64_t(id), 2147483647)));
      names.resize(size_t(uint64_t(id) + 1), nullptr);
    }
    VYR_ASSERT_TEXT(names[id] == nullptr,
                    "Trying to insert name to a slot already occupied in the name vector.");
    names[id] = name;
  }
  // A null name may reserve a slot, so the id is written back only for a real one. The name in
  // slot 0 gets its id but is not attached to this service.
  if (name) {
    name->set_name_id(uint32_t(result));
    if (result != 0) name->set_name_service(this);
  }
  return uint32_t(result);
}

// The lookup goes through the instance's own service, since the tree id is an index into that
// instance's vector. A missing instance or service gives null.
VYR_INSTANCE_NAME* VYR_NAME_SERVICE::get_tree() const {
  VYR_ACTION_PT_INSTANCE* inst = get_ap_inst();
  VYR_NAME_SERVICE* service = inst ? inst->get_name_service() : nullptr;
  return service ? service->get_instance_name(inst->m_action_pt_tree_id) : nullptr;
}

VYR_INSTANCE_NAME* VYR_NAME_SERVICE::get_root() const {
  VYR_ACTION_PT_INSTANCE* inst = get_ap_inst();
  VYR_NAME_SERVICE* service = inst ? inst->get_name_service() : nullptr;
  return service ? service->get_instance_name(inst->m_rooted_at_id) : nullptr;
}

VYR_SOURCE_COMPONENT_COL* VYR_NAME_SERVICE::get_components() const {
  VYR_ACTION_PT_INSTANCE* inst = get_ap_inst();
  return inst ? inst->get_source_components() : nullptr;
}

bool VYR_NAME_SERVICE::set_iname_library(VYR_INSTANCE_NAME* name, const char* library) {
  VYR_ACTION_PT_INSTANCE* inst = get_ap_inst();
  return inst ? inst->set_iname_library(name, library) : false;
}

// Without an instance the output string is left untouched, so callers should not expect it to be
// cleared.
void VYR_NAME_SERVICE::get_iname_library(VYR_INSTANCE_NAME* name, std::string* library) const {
  VYR_ACTION_PT_INSTANCE* inst = get_ap_inst();
  if (inst) inst->get_iname_library(name, library);
}

// Prefers the instance that is open in the current manager and falls back to the global simulation
// instance. The manager has to be initialized before this is called.
VYR_NAME_SERVICE* vyr_attach_to_static_name_service() {
  VYR_ASSERT_TEXT(VYR_NAME_MGR::is_initialized(), "VYR_NAME_MGR::is_initialized()");
  VYR_ACTION_PT_INSTANCE* inst = vyr_get_current_name_mgr()->get_cap_inst();
  if (!inst) inst = VYR_NAME_MGR::get_global_sim_inst();
  VYR_ASSERT_TEXT(inst, "ap_inst");
  return inst->get_name_service();
}

// ---------------------------------------------------------------------------------------
// Life cycle and the instance

VYR_AP_INST_NAME_SERVICE::VYR_AP_INST_NAME_SERVICE(VYR_ACTION_PT_INSTANCE* inst) : m_ap_inst(inst) {
  VYR_ASSERT_TEXT(m_ap_inst, "m_ap_inst");
}

// The service owns its wildcard manager and its assignment cache and frees both here. The instance
// is not deleted: it owns the service, not the reverse.
VYR_AP_INST_NAME_SERVICE::~VYR_AP_INST_NAME_SERVICE() {
  delete_wildcard_manager();
  disable_asgn_cache();
}

VYR_CMP_ACTION_PT_INSTANCE* VYR_AP_INST_NAME_SERVICE::get_cmp_ap_inst() const {
  return dynamic_cast<VYR_CMP_ACTION_PT_INSTANCE*>(m_ap_inst);
}

void VYR_AP_INST_NAME_SERVICE::delete_ap_inst() {
  // The instance owns this service and sweeps its names through it: nothing is touched after.
  delete m_ap_inst;
}

// The three store pointers are looked up once and kept. They are filled only when the instance has
// its implementation object, so a call made before that returns null pointers and a later call
// tries again. m_names is set together with the others and serves as the test for all three.
const VYR_AP_INST_NAME_SERVICE::STORES& VYR_AP_INST_NAME_SERVICE::stores() const {
  if (!m_stores.m_names && m_ap_inst && m_ap_inst->m_ap_inst_impl) {
    m_stores.m_names = &m_ap_inst->m_name_vector;
    m_stores.m_schemas = &m_ap_inst->m_ap_inst_impl->m_ischema_mgr.cache();
    m_stores.m_records = &m_ap_inst->m_ap_inst_impl->m_name_info_mgr.cache();
  }
  return m_stores;
}

VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::get_instance_name(uint32_t id) const {
  const VYR_INAME_VEC* names = stores().m_names;
  // Names live in the instance itself, not in its implementation object, so they can be found even
  // while stores() is still empty. Ids past the end give null, as do unregistered slots.
  if (!names) {
    if (!m_ap_inst) return nullptr;
    names = &m_ap_inst->m_name_vector;
  }
  return id < names->size() ? (*names)[id] : nullptr;
}

// ---------------------------------------------------------------------------------------
// Synonyms

bool VYR_AP_INST_NAME_SERVICE::add_synonym(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* synonym) {
  return m_ap_inst ? m_ap_inst->add_synonym(name, synonym) : false;
}

bool VYR_AP_INST_NAME_SERVICE::remove_synonym(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* synonym) {
  return m_ap_inst ? m_ap_inst->remove_synonym(name, synonym) : false;
}

bool VYR_AP_INST_NAME_SERVICE::has_synonyms(const VYR_INSTANCE_NAME* name) const {
  return m_ap_inst ? m_ap_inst->has_synonyms(name) : false;
}

// With no instance the output is emptied, so a caller that ignores the result does not read names
// left from an earlier query.
bool VYR_AP_INST_NAME_SERVICE::get_synonyms(const VYR_INSTANCE_NAME* name,
                                            VYR_INAME_VEC* synonyms) const {
  if (m_ap_inst) return m_ap_inst->get_synonyms(name, synonyms);
  synonyms->clear();
  return false;
}

VYR_NAME_ID_VEC* VYR_AP_INST_NAME_SERVICE::get_internal_synonyms(uint32_t id) const {
  return m_ap_inst ? m_ap_inst->get_internal_synonyms(id) : nullptr;
}

void VYR_AP_INST_NAME_SERVICE::set_internal_synonyms(uint32_t id, VYR_NAME_ID_VEC* ids) {
  if (m_ap_inst) m_ap_inst->set_internal_synonyms(id, ids);
}

bool VYR_AP_INST_NAME_SERVICE::adopt_synonyms(VYR_INSTANCE_NAME* name, VYR_INSTANCE_NAME* other) {
  // The body appends from's list to to's: the name gets the other's synonyms.
  return m_ap_inst ? m_ap_inst->adopt_synonyms(other, name) : false;
}

// Links a name of this service to a name of another one. There is one entry for each pair of kind
// and own id, so a second call for the same pair replaces the first. The target is held as service
// and id, not as a pointer to the name.
bool VYR_AP_INST_NAME_SERVICE::set_external_synonym(VYR_NAME_SERVICE* other, uint32_t other_id,
                                                    uint32_t own_id, uint32_t kind) {
  // A null service is allowed with the invalid kind, since it stores an entry that links to
  // nothing; get_external_synonym reports such an entry as null.
  if (other) {
    VYR_ASSERT_TEXT(kind != VYR_EXTERNAL_SYNONYM_INVALID_ENUM,
                    "m_type != VYR_EXTERNAL_SYNONYM_INVALID_ENUM");
  }
  VYR_ASSERT_TEXT(kind < EXTERNAL_SYNONYM_KINDS, "kind < EXTERNAL_SYNONYM_KINDS");
  VYR_EXTERNAL_SYNONYM& entry = m_external_synonyms[kind][own_id];
  entry.m_service = other;
  entry.m_name_id = other_id;
  entry.m_type = kind;
  return true;
}

// The target is looked up by id on each call, so if its slot has been emptied since the link was
// made the result is null and not a stale pointer. The other service itself must still exist.
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::get_external_synonym(uint32_t own_id,
                                                                  uint32_t kind) const {
  VYR_ASSERT_TEXT(kind < EXTERNAL_SYNONYM_KINDS, "kind < EXTERNAL_SYNONYM_KINDS");
  const EXTERNAL_SYNONYM_MAP& map = m_external_synonyms[kind];
  auto i = map.find(own_id);
  if (i == map.end() || !i->second.m_service) return nullptr;
  return i->second.m_service->get_instance_name(i->second.m_name_id);
}

// Returns the number of entries removed, which is 0 or 1 because the map holds one entry for each
// own id.
size_t VYR_AP_INST_NAME_SERVICE::remove_external_synonym(uint32_t own_id, uint32_t kind) {
  VYR_ASSERT_TEXT(kind < EXTERNAL_SYNONYM_KINDS, "kind < EXTERNAL_SYNONYM_KINDS");
  return m_external_synonyms[kind].erase(own_id);
}

// ---------------------------------------------------------------------------------------
// Wildcard manager and resolution cache

void VYR_AP_INST_NAME_SERVICE::initialize_wildcards(uint32_t trait) {
  if (!m_wildcard_manager) m_wildcard_manager = new VYR_WILDCARD_MANAGER();
  m_wildcard_manager->initialize_wildcards(m_ap_inst, trait);
}

// The pointer is reset so that the destructor can call this again without a double delete and
// initialize_wildcards can build a new manager.
void VYR_AP_INST_NAME_SERVICE::delete_wildcard_manager() {
  delete m_wildcard_manager;
  m_wildcard_manager = nullptr;
}

void VYR_AP_INST_NAME_SERVICE::enable_asgn_cache() {
  if (!m_asgn_cache) m_asgn_cache = new VYR_ASGN_RESOLUTION_CACHE();
}

void VYR_AP_INST_NAME_SERVICE::disable_asgn_cache() {
  delete m_asgn_cache;
  m_asgn_cache = nullptr;
}

// ---------------------------------------------------------------------------------------
// Registration

VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::unregister_instance_name(uint32_t id) {
  if (!m_ap_inst) return nullptr;
  VYR_INAME_VEC& names = m_ap_inst->m_name_vector;
  VYR_ASSERT_TEXT(id < names.size(), "id < names->size()");
  VYR_INSTANCE_NAME* name = names[id];
  names[id] = nullptr;
  if (size_t(id) + 1 == names.size()) names.pop_back();
  return name;
}

// Nothing is deleted here. The name stays registered and reachable until a sweep of the name
// manager acts on the flag, so pointers to it remain usable in the meantime.
bool VYR_AP_INST_NAME_SERVICE::mark_for_garbage_collection(uint32_t id) {
  VYR_INSTANCE_NAME* name = get_instance_name(id);
  VYR_ASSERT_TEXT(name, "iname");
  name->get_flags().set_flag(VYR_INSTANCE_NAME_FLAG::DESTROY);
  return true;
}

// ---------------------------------------------------------------------------------------
// Stores of schemas and name records

VYR_INSTANCE_SCHEMA* VYR_AP_INST_NAME_SERVICE::get_instance_schema(ZRK_OC_ID id, bool pin) const {
  if (id.is_none()) return nullptr;
  VYR_ISCHEMA_MGR::CACHE* store = stores().m_schemas;
  if (!store) return nullptr;
  return pin ? store->get_locked(id) : store->get(id);
}

// Counterpart of a pinned get_name_info. The lock belongs to the slice, so only the slice number
// of the id is used, and other pinned records in that slice need their own unlock.
void VYR_AP_INST_NAME_SERVICE::unlock_name_info(ZRK_OC_ID id) {
  VYR_NAME_INFO_MGR::CACHE* store = stores().m_records;
  if (store) store->unlock_slice(id.slice_number);
}

bool VYR_AP_INST_NAME_SERVICE::unlock(ZRK_OC_ID id) {
  VYR_ISCHEMA_MGR::CACHE* store = stores().m_schemas;
  if (store) store->unlock_slice(id.slice_number);
  return true;
}

// Stores the schema and writes the new id into it, as register_ischema of the name manager does.
// The id parameter is an optional second way to receive the result. If there is no store, the
// schema is not taken over, a default id is returned and *id keeps its old value.
ZRK_OC_ID VYR_AP_INST_NAME_SERVICE::add_instance_schema(ZRK_OC_ID* id,
                                                        VYR_INSTANCE_SCHEMA* schema) {
  VYR_ASSERT_TEXT(schema, "ischema");
  VYR_ISCHEMA_MGR::CACHE* store = stores().m_schemas;
  if (!store) return ZRK_OC_ID();
  ZRK_OC_ID new_id = store->insert(schema);
  schema->set_ischema_id(new_id);
  if (id) *id = new_id;
  return new_id;
}

ZRK_OC_ID VYR_AP_INST_NAME_SERVICE::create_name_info(ZRK_OC_ID* id) {
  VYR_NAME_INFO_MGR::CACHE* store = stores().m_records;
  if (!store) return ZRK_OC_ID();
  // The record is allocated only after the store is known to exist, so the early return leaks
  // nothing.
  ZRK_OC_ID new_id = store->insert(new VYR_NAME_INFO());
  if (id) *id = new_id;
  return new_id;
}

VYR_NAME_INFO* VYR_AP_INST_NAME_SERVICE::get_name_info(ZRK_OC_ID id, bool pin) const {
  if (id.is_none()) return nullptr;
  VYR_NAME_INFO_MGR::CACHE* store = stores().m_records;
  if (!store) return nullptr;
  return pin ? store->get_locked(id) : store->get(id);
}

void VYR_AP_INST_NAME_SERVICE::erase_name_info(ZRK_OC_ID id) {
  VYR_NAME_INFO_MGR::CACHE* store = stores().m_records;
  if (store) store->erase(id);
}

// ---------------------------------------------------------------------------------------
// Schema factories

VYR_COMP_INSTANCE_SCHEMA* VYR_AP_INST_NAME_SERVICE::create_component_instance_schema(
    const std::string& identifier, VYR_SOURCE_COMPONENT* component, VYR_COMPONENT_SCHEMA*,
    VYR_COMPONENT_SCHEMA* parent) {
  VYR_ASSERT_TEXT(component, "comp");
  auto* schema = new VYR_COMP_INSTANCE_SCHEMA(identifier, parent, component, nullptr, this);
  add_instance_schema(nullptr, schema);
  return schema;
}

VYR_GROUP_INSTANCE_SCHEMA* VYR_AP_INST_NAME_SERVICE::create_group_instance_schema(
    const std::string& identifier, uint32_t dimensions, VYR_SOURCE_COMPONENT* component,
    VYR_COMPONENT_SCHEMA* parent) {
  // The type follows from two facts: the number of dimensions and whether a component is given.
  // Two dimensions with a component give GROUP2_OF_COMPONENTS, one dimension without a component
  // gives GROUP_OF_PORTS. Any count other than 1 or 2 leaves the type unknown, and the schema is
  // still created.
  VYR_GROUP_INSTANCE_SCHEMA::TYPE type = VYR_GROUP_INSTANCE_SCHEMA::GROUP_TYPE_UNKNOWN;
  if (dimensions == 1) {
    type = component ? VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_COMPONENTS
                     : VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_PORTS;
  } else if (dimensions == 2) {
    type = component ? VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_COMPONENTS
                     : VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_PORTS;
  }
  auto* schema = new VYR_GROUP_INSTANCE_SCHEMA(identifier, parent, type, component, nullptr, this);
  add_instance_schema(nullptr, schema);
  return schema;
}

VYR_PORT_INSTANCE_SCHEMA* VYR_AP_INST_NAME_SERVICE::create_port_instance_schema(
    const std::string& identifier, VYR_COMPONENT_SCHEMA* parent, MSG_LOCATION_SCHEMA* location) {
  auto* schema = new VYR_PORT_INSTANCE_SCHEMA(identifier, parent, location);
  add_instance_schema(nullptr, schema);
  return schema;
}

// ---------------------------------------------------------------------------------------
// Source components and component schemas

VYR_SOURCE_COMPONENT* VYR_AP_INST_NAME_SERVICE::find_source_component(
    const std::string& name, const std::string& library) const {
  VYR_SOURCE_COMPONENT_COL* col = get_components();
  return col ? col->find(name.c_str(), library.c_str(), VYR_SOURCE_COMPONENT_COL_BODY::BOTH)
             : nullptr;
}

VYR_SOURCE_COMPONENT* VYR_AP_INST_NAME_SERVICE::get_source_component(uint32_t id) const {
  VYR_SOURCE_COMPONENT_COL* col = get_components();
  return col ? col->get_source_component_from_id(id) : nullptr;
}

// Creates only: if the collection already has an exact, case-sensitive match the result is null,
// not the existing component. Names that differ only in case do not block each other here, which
// is why the new component is marked case sensitive.
VYR_SOURCE_COMPONENT* VYR_AP_INST_NAME_SERVICE::create_source_component(
    const std::string& name, const std::string& library) {
  VYR_SOURCE_COMPONENT_COL* col = get_components();
  if (!col) return nullptr;
  if (col->find(name.c_str(), library.c_str(), VYR_SOURCE_COMPONENT_COL_BODY::CASE_SENSITIVE))
    return nullptr;
  VYR_SOURCE_COMPONENT* component =
      col->create(name.c_str(), library.c_str(), VYR_SOURCE_COMPONENT::TYPE_IP);
  if (component) component->set_is_case_sensitive(true);
  return component;
}

VYR_COMPONENT_SCHEMA* VYR_AP_INST_NAME_SERVICE::create_component_schema(
    VYR_SOURCE_COMPONENT* component) {
  // Checked before the allocation, since the new schema is passed to the instance and would have
  // no holder without one.
  if (!m_ap_inst) return nullptr;
  auto* schema = new VYR_COMPONENT_SCHEMA(component);
  m_ap_inst->add_component_schema(schema);
  return schema;
}

VYR_COMPONENT_SCHEMA* VYR_AP_INST_NAME_SERVICE::get_component_schema(uint32_t id) const {
  return m_ap_inst ? m_ap_inst->get_component_schema(id) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Names by kind

namespace {
// The number after the first '~' of a synthesized identifier: a non-empty run of decimal
// digits below 4294967295, else -1.
int32_t synthesized_number(const std::string& identifier) {
  size_t mark = identifier.find('~');
  if (mark == std::string::npos || mark + 1 == identifier.size()) return -1;
  uint64_t value = 0;
  for (size_t i = mark + 1; i < identifier.size(); ++i) {
    char c = identifier[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + uint64_t(c - '0');
    if (value >= UINT32_MAX) return -1;
  }
  return int32_t(uint32_t(value));
}
}  // namespace

// Builds the name for the kind, registers it and then links it below the parent. The schema must
// belong to this service, because the name is registered in this service's vector. The result is
// null when the parent refuses the name; in that case the name is already registered and is left
// to the garbage collection.
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_instance_name(VYR_INAME_TYPE kind,
                                                                  VYR_INSTANCE_SCHEMA* schema,
                                                                  VYR_INSTANCE_NAME_FLAG flags,
                                                                  VYR_INSTANCE_NAME* parent,
                                                                  uint32_t id) {
  VYR_ASSERT_TEXT(schema, "ischema");
  VYR_ASSERT_TEXT(schema->get_name_service() == this, "ischema->get_name_service() == this");
  VYR_INSTANCE_NAME* name = nullptr;
  switch (kind) {
    case INAME_GROUP: name = new VYR_GROUP_INSTANCE_NAME(nullptr, schema, flags); break;
    case INAME_AP_INST:
      // This constructor and the synthesized one take the service instead of the schema and flags,
      // so both are set by hand afterwards. The other kinds receive them as constructor arguments.
      name = new VYR_ACTION_PT_INSTANCE_NAME(parent, this);
      name->get_flags().set_flag(flags.m_flag);
      name->set_m_schema(schema);
      break;
    case INAME_MEMBER: name = new VYR_MEMBER_INSTANCE_NAME(nullptr, schema, flags); break;
    case INAME_SYNTHESIZED: {
      auto* syn = new VYR_SYN_INSTANCE_NAME(this);
      syn->set_m_schema(schema);
      syn->get_flags().set_flag(flags.m_flag);
      std::string identifier;
      schema->get_identifier(&identifier);
      // The number is taken from the schema's identifier, so the schema has to be set before this
      // point; an identifier without a valid number gives -1.
      syn->m_id = synthesized_number(identifier);
      name = syn;
      break;
    }
    default: name = new VYR_NORM_INSTANCE_NAME(nullptr, schema, flags); break;
  }
  VYR_ASSERT_TEXT(register_instance_name(name, id) != 0,
                  "this->register_instance_name(iname, name_id) != 0");
  if (id != 0) VYR_ASSERT_TEXT(name->get_name_id() == id, "iname->get_name_id() == name_id");
  // A name without a parent needs no linking and is done here. Otherwise insert_child decides, and
  // a refusal leads to the replacement step below, which only groups get.
  if (!parent || parent->insert_child(name)) return name;

  if (kind == INAME_GROUP) {
    VYR_INSTANCE_NAME* existing = parent->find_in_children(name);
    VYR_ASSERT_TEXT(existing, "existing_iname");
    VYR_MAP_OF_INSTANCE_NAME* children = existing->is_group() ? nullptr
                                                              : existing->get_m_children();
    // A group may take the place of an equal name that is not a group and has no children. With
    // children the existing name must stay, since deleting it would take away the parent of other
    // names.
    if (!existing->is_group() && (!children || children->begin() == children->end())) {
      // The options are copied first, because the existing name is deleted a few lines below. The
      // new group then gives up its own slot and moves into the old one, so ids held elsewhere now
      // lead to the group: if the old name had id 7 and the group was appended as 20, slot 20 is
      // dropped and the group becomes 7.
      name->adopt_option(existing);
      VYR_ASSERT_TEXT(unregister_instance_name(name->get_name_id()),
                      "this->unregister_instance_name(iname->get_name_id())");
      // The id is read before the delete, as it cannot be read from the name afterwards.
      uint32_t existing_id = existing->get_name_id();
      delete existing;
      m_ap_inst->m_name_vector[existing_id] = name;
      name->set_name_id(existing_id);
      if (parent->insert_child(name)) return name;
    }
  }
  // Deleting is left to the sweep, so the refused name stays in its slot, flagged, after null is
  // returned.
  mark_for_garbage_collection(name->get_name_id());
  return nullptr;
}

// Creates a name with no parent, always in a new slot at the end of the vector. Without a schema
// the name is tied to this service directly and the flags are set afterwards, because that
// constructor takes only the service.
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_normal_instance_name(
    VYR_INSTANCE_SCHEMA* schema, VYR_INSTANCE_NAME_FLAG flags) {
  VYR_INSTANCE_NAME* name = nullptr;
  if (schema) {
    name = new VYR_NORM_INSTANCE_NAME(nullptr, schema, flags);
  } else {
    name = new VYR_NORM_INSTANCE_NAME(this);
    name->get_flags().set_flag(flags.m_flag);
  }
  VYR_ASSERT_TEXT(register_instance_name(name) != 0, "this->register_instance_name(iname) != 0");
  return name;
}

// The group gets a component instance schema without a parent, made from the text. The component
// found on the first line must exist, since the schema factory asserts it. The result can be null
// if the parent refuses the group and it cannot replace the existing child.
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_group_instance_name(const std::string& text,
                                                                        VYR_INSTANCE_NAME* parent) {
  VYR_SOURCE_COMPONENT* undefined = find_source_component("", "");
  VYR_INSTANCE_SCHEMA* schema = create_component_instance_schema(text, undefined, nullptr, nullptr);
  return create_instance_name(INAME_GROUP, schema, VYR_INSTANCE_NAME_FLAG(), parent, 0);
}

VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_group_instance_name(
    VYR_GROUP_INSTANCE_SCHEMA* schema, VYR_INSTANCE_NAME_FLAG flags) {
  VYR_INSTANCE_NAME* name = nullptr;
  if (schema) {
    // A schema from another service would have an id that means something else in this service's
    // store.
    VYR_ASSERT_TEXT(this == schema->get_name_service(),
                    "this == group_ischema->get_name_service()");
    name = new VYR_GROUP_INSTANCE_NAME(nullptr, schema, flags);
  } else {
    name = new VYR_GROUP_INSTANCE_NAME(this);
    name->get_flags().set_flag(flags.m_flag);
  }
  register_instance_name(name);
  return name;
}

VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_member_instance_name(
    VYR_INSTANCE_NAME* group, VYR_INSTANCE_SCHEMA* schema, VYR_INSTANCE_NAME_FLAG flags) {
  VYR_ASSERT_TEXT(group, "group_iname");
  VYR_INSTANCE_NAME* name = new VYR_MEMBER_INSTANCE_NAME(group, schema, flags);
  VYR_ASSERT_TEXT(register_instance_name(name) != 0, "this->register_instance_name(iname) != 0");
  // The member is linked below the parent of its group, beside the group and not under it. A group
  // without a parent leaves the member registered but not linked.
  if (VYR_INSTANCE_NAME* parent = group->get_parent()) parent->insert_child(name);
  return name;
}

// ---------------------------------------------------------------------------------------
// Creation from paths

VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_instance_name_from_path(
    const std::string& path, VYR_INSTANCE_NAME* parent) {
  VYR_SOURCE_COMPONENT_COL* col = get_components();
  // A service without an instance has no components of its own, so the collection of the parent's
  // service is used. If that is missing too, the null collection is passed on to create_name.
  if (col == nullptr && parent != nullptr) {
    VYR_NAME_SERVICE* service = parent->get_name_service();
    if (service != nullptr) col = service->get_components();
  }
  VYR_CREATE_NAME_INFO info;
  info.init(col, parent, &path, VYR_INSTANCE_NAME_FLAG(), 0, true);
  return create_instance_name(info);
}

// A path that ends in a range gives the group of its first member.
VYR_INSTANCE_NAME* VYR_AP_INST_NAME_SERVICE::create_instance_name(VYR_CREATE_NAME_INFO& info) {
  VYR_INAME_VEC created;
  VYR_INSTANCE_NAME* name = nullptr;
  if (!VYR_INSTANCE_NAME::create_name(&info, &name, &created)) return nullptr;
  // create_name can succeed without a single name, when the path stands for several. The group is
  // then read from the first name created, so a path whose range yields four members returns the
  // one group they share. An empty list or a member without a group trips the assert.
  if (name == nullptr) {
    VYR_INSTANCE_NAME* group = created.empty() ? nullptr : created[0]->get_m_group();
    VYR_ASSERT_TEXT(group != nullptr, "iname");
    name = group;
  }
  return name;
}
