// Instance names: the text tables, the flag word, the entity-display mode and the abstract
// name (tree, groups, types, provenance, dump, and what every kind inherits).
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "pyr_basics/pyr_basics.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_assert.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_design_unit_sys.h"
#include "vyr_inst_name_impl.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_type_sys.h"
#include "vyr_wildcard_mgr_sys.h"

// Each entry is found by using the enumerator as index, so the order must follow VYR_INAME_TYPE.
// The bound is INAME_MAX + 1 to give INAME_MAX itself a text; an enumerator added without a string
// would leave a null pointer at the end.
const char* const VYR_INAME_TYPE_STRINGS[INAME_MAX + 1] = {"INVALID", "GROUP",  "NORMAL",
                                                           "AP_INST", "MEMBER", "SYNTHESIZED",
                                                           "MAX"};
// Same rule as the table above: one string per enumerator, in enumerator order, with the closing
// maximum included.
const char* const VYR_INAME_UINT_DATA_MEMBER_STRINGS[INAME_UINT_MAX + 1] = {"INAME_UINT_INVALID",
                                                                            "UINT_NAME_ID",
                                                                            "UINT_SYN_FROM_COUNT",
                                                                            "UINT_SYN_FROM_ID",
                                                                            "INT_PARENT_ID",
                                                                            "UINT_GROUP_ID",
                                                                            "UINT_MAX"};
const char* const VYR_INAME_VEC_NAME_ID_DATA_MEMBER_STRINGS[NAME_ID_VEC_MAX + 1] = {
    "NAME_ID_VEC_INVALID", "NAME_ID_VEC_SYNONYMS", "NAME_ID_VEC_MAX"};

// ---------------------------------------------------------------------------------------
// Flag word

const char* const VYR_INSTANCE_NAME_FLAG::m_flag_strings[NUM_OF_FLAGS] = {"EMPTY_FLAG",
                                                                          "USER_ENTERED",
                                                                          "COMPILER_DISCOVERED",
                                                                          "INPUT",
                                                                          "OUTPUT",
                                                                          "BIDIR",
                                                                          "MEMORY",
                                                                          "REG",
                                                                          "COMB",
                                                                          "FROM_SOURCE",
                                                                          "GROUP",
                                                                          "MACHINE",
                                                                          "BURIED",
                                                                          "PRE_SYNTHESIS",
                                                                          "POST_FITTING",
                                                                          "COMPILER_GENERATED",
                                                                          "USER_GROUP",
                                                                          "USER_TYPE",
                                                                          "ACTION_POINT_ROOT",
                                                                          "INTEGER",
                                                                          "KEEP_TILL_SYNTH_END",
                                                                          "FOUR_LEVEL",
                                                                          "NINE_LEVEL",
                                                                          "ENUM",
                                                                          "IP_CLOAKED",
                                                                          "TIME",
                                                                          "CLOAKED",
                                                                          "LCELL",
                                                                          "PTERM",
                                                                          "POST_SYNTHESIS",
                                                                          "VISITED",
                                                                          "DESTROY",
                                                                          "WUX_TAPPABLE"};

// Entry 0 of the table stands for the empty word, so bit n takes string n + 1. A word of 0x5 has
// bits 0 and 2 set and gives "USER_ENTERED, INPUT"; a word of 0 gives an empty text, not
// "EMPTY_FLAG".
void VYR_INSTANCE_NAME_FLAG::get_flag_text(std::string* text) const {
  text->clear();
  for (int bit = 0; bit < 32; ++bit) {
    // The shift is done on an unsigned one because bit 31 is in use too, and it would not fit a
    // signed int.
    if (!(m_flag & (1u << bit))) continue;
    if (!text->empty()) text->append(", ");
    text->append(m_flag_strings[bit + 1]);
  }
}

std::string VYR_INSTANCE_NAME_FLAG::get_flag_text() const {
  std::string text;
  get_flag_text(&text);
  return text;
}

// Turns a single flag value into its name by counting the positions up to the highest set bit. The
// value 4 stops the loop at 3 and gives "INPUT"; 0 stops at once and gives "EMPTY_FLAG". With
// several bits set the highest one decides, so 5 gives "INPUT" as well.
const char* VYR_INSTANCE_NAME_FLAG::get_string(uint32_t value) {
  int bit_index = 0;
  while (bit_index < 32 && (value >> bit_index) != 0) ++bit_index;
  // The index reaches 32 when bit 31 is set, so the table needs 33 entries: the empty word and one
  // for each bit.
  VYR_ASSERT(bit_index < VYR_INSTANCE_NAME_FLAG::NUM_OF_FLAGS);
  const char* result = m_flag_strings[bit_index];
  VYR_ASSERT(result != 0);
  return result;
}

// ---------------------------------------------------------------------------------------
// Entity display

namespace {
// Process-wide setting, shared by all names; callers reach it through the two accessors below.
VYR_SHOW_ENTITY_NAME_MODE s_show_entity_mode = VYR_SHOW_ENTITY_BY_DEFAULT;
}  // namespace

// Fallback that counts while the mode is neither the explicit show nor the explicit hide.
bool vyr_show_entity_default_flag = true;

void vyr_set_show_entity_mode(VYR_SHOW_ENTITY_NAME_MODE mode) { s_show_entity_mode = mode; }
VYR_SHOW_ENTITY_NAME_MODE vyr_get_show_entity_mode() { return s_show_entity_mode; }
// An explicit mode wins in either direction; the default flag is read last, so changing it has no
// effect while a mode is forced.
bool vyr_get_show_entity_in_hpath() {
  if (s_show_entity_mode == VYR_SHOW_ENTITY_NAME) return true;
  if (s_show_entity_mode == VYR_HIDE_ENTITY_NAME) return false;
  return vyr_show_entity_default_flag;
}

// ---------------------------------------------------------------------------------------
// Helpers shared by the kinds

std::string vyr_iname_short_text(const VYR_INSTANCE_NAME* name) {
  // Null is accepted and gives an empty text, which lets the debug messages below pass a pointer
  // without testing it first.
  std::string text;
  if (name) name->get_short_hpath(&text, VYR_HPATH_FORMAT_DEFAULT);
  return text;
}

// Resolves a stored id through the service of another name. Null has three causes here: id 0,
// which means no name, a missing service, or a service that does not answer with a name for the
// id.
VYR_INSTANCE_NAME* vyr_iname_of_id(const VYR_INSTANCE_NAME* name, uint32_t id) {
  if (id == 0) return nullptr;
  VYR_NAME_SERVICE* service = name->get_name_service();
  return service ? service->get_instance_name(id) : nullptr;
}

// Gives up one hold on a children map, the counterpart of add_holder in insert_child. The map is
// cleared and deleted when release_holder answers true; otherwise it stays alive for its other
// holders. The caller's own pointer is not reset and must not be used afterwards.
void vyr_iname_release_map(VYR_MAP_OF_INSTANCE_NAME* map) {
  if (!map || !map->release_holder()) return;
  map->clear();
  delete map;
}

namespace {

// Tells the one-dimensional kinds from the GROUP2 kinds. The members of a one-dimensional group
// are single elements, so make_member takes the GROUP flag off them.
bool group_of_one_dimension(const VYR_GROUP_INSTANCE_SCHEMA* group) {
  return group->get_type() == VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_COMPONENTS ||
         group->get_type() == VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_PORTS;
}

// Members of these kinds can be groups again, so they keep the GROUP flag in make_member, and
// size_dimension reports 2 for an untyped group.
bool group_of_two_dimensions(const VYR_GROUP_INSTANCE_SCHEMA* group) {
  return group->get_type() == VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_COMPONENTS ||
         group->get_type() == VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_PORTS;
}

bool check_dup_iname() {
  // The setting is read on the first call and kept for the life of the process; a later change of
  // the configuration is not seen.
  static const bool on = cfg_is_on("vyr_check_dup_iname", false);
  return on;
}

// Reports a setter called on a kind of name that does not store the member. The format must
// contain exactly one %d, which takes the id; a text beyond 127 characters is cut.
[[noreturn]] void stop_for_id(const char* format, uint32_t id) {
  char text[128];
  std::snprintf(text, sizeof text, format, static_cast<int>(id));
  VYR_INTERNAL_ERROR(text);
}

}  // namespace

// The text that ties a member to its group: schema name "data" and index 3 give "data[3]", and a
// negative index gives "data[-1]". find_member and make_member both look siblings up by this text,
// so a change of the form must reach them together.
std::string vyr_iname_member_text(const VYR_GROUP_INSTANCE_SCHEMA* group, int index) {
  return std::string(group->schema_name()->c_str()) + "[" + std::to_string(index) + "]";
}

// ---------------------------------------------------------------------------------------
// Lifetime and option-interface overrides

VYR_INSTANCE_NAME::~VYR_INSTANCE_NAME() {
  m_cross_ref = nullptr;
  // The name destroys its options here, so no other name may share them; copy_to keeps to this by
  // copying them.
  destroy_all_options();
}

// An option not settled on this name is looked for on its parent, so the option hierarchy follows
// the name tree.
VYR_OPTION_INTERFACE* VYR_INSTANCE_NAME::hierarchical_resolution() const { return get_m_parent(); }

// Climbs by recursion until some kind of name answers for itself; a root that keeps this base
// version ends the search with null.
VYR_OPTION_INTERFACE* VYR_INSTANCE_NAME::default_resolution() const {
  VYR_INSTANCE_NAME* parent = get_m_parent();
  return parent ? parent->default_resolution() : nullptr;
}

// The wildcard manager of the name's service resolves; null without one.
VYR_OPTION_INTERFACE* VYR_INSTANCE_NAME::wildcard_resolution(MRV_VARIABLE_TYPE_ENUM type,
                                                             INTERFACE_LIST* matches) const {
  VYR_NAME_SERVICE* service = get_name_service();
  VYR_WILDCARD_MANAGER* manager = service ? service->get_wildcard_manager() : nullptr;
  if (!manager) return nullptr;
  VYR_NAME_ID_VEC ids;
  // Ids are collected only when the caller wants the list, since the manager gets null for the
  // vector otherwise.
  const VYR_OPTION_INTERFACE* found =
      manager->wildcard_resolution(get_name_id(), type, matches ? &ids : nullptr);
  // Found names are appended and the list is not cleared first, so a caller can gather several
  // resolutions in one list. An id that the service no longer resolves is passed over.
  if (matches)
    for (uint32_t id : ids)
      if (VYR_INSTANCE_NAME* wildcard = service->get_instance_name(id))
        matches->push_back(wildcard);
  return const_cast<VYR_OPTION_INTERFACE*>(found);
}
VYR_OPTION_INTERFACE* VYR_INSTANCE_NAME::wildcard_resolution(MRV_VARIABLE_TYPE_ENUM type) const {
  return wildcard_resolution(type, nullptr);
}

// ---------------------------------------------------------------------------------------
// Base behaviour of the virtual slots

std::string& VYR_INSTANCE_NAME::get_synthesized_name(std::string* text) const {
  // A name that was not synthesized has no separate synthesized form, so its hierarchy path
  // serves; kinds that build such a text override this.
  return get_hierarchy_path(text);
}

std::string& VYR_INSTANCE_NAME::get_identifier(std::string* text) const {
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  if (schema) return schema->get_identifier(text);
  // Without a schema the buffer is emptied, so text left from an earlier call cannot pass for this
  // name's identifier.
  text->clear();
  return *text;
}

// Null tells callers that the name has no origin. The setter of the same link stops instead,
// because a lost link would go unnoticed.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_synthesized_from() const { return nullptr; }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_parent() const { return get_m_parent(); }

MSG_LOCATION_SCHEMA* VYR_INSTANCE_NAME::get_location() const {
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  return schema ? schema->get_location() : nullptr;
}

// Prints this name and then its subtree depth first, each level one blank further in. The children
// accessor of the base class stops with an error, so a kind that can be dumped has to override it.
void VYR_INSTANCE_NAME::debug_dump(std::ostream& out, int indent) const {
  std::string text;
  // A negative indent is taken as 0; converted to the unsigned length of a string it would become
  // a huge count.
  out << std::string(indent > 0 ? indent : 0, ' ') << get_identifier(&text)
      << " flag: " << get_flag().get_flag_text() << "\n";
  const VYR_MAP_OF_INSTANCE_NAME* children = get_m_children();
  if (!children) return;
  for (VYR_CONST_NAME_ITERATOR it = children->begin(); it != children->end(); ++it) {
    const VYR_INSTANCE_NAME* child = *it;
    // The service may have no name for a stored id, in which case the iterator yields null and the
    // entry is skipped.
    if (child) child->debug_dump(out, indent + 1);
  }
}

void VYR_INSTANCE_NAME::debug_dump(std::ostream& out) const { debug_dump(out, 0); }

// Two steps: the kind makes an empty name of its own class in the segment, then copy_to fills it.
// A kind therefore has to override clone_default_name, whose base version stops, and extend
// copy_to for the data it adds.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::clone(MEM_SEGMENT* segment) const {
  VYR_INSTANCE_NAME* copy = clone_default_name(segment);
  copy_to(copy);
  return copy;
}

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::simple_clone(MEM_SEGMENT*) const {
  VYR_INTERNAL_ERROR("Please declare simple clone for the name subclass");
}

// The clone gets options of its own (copies made through their assignments): sharing the
// two lists would leave two owners of every option.
void VYR_INSTANCE_NAME::copy_to(VYR_INSTANCE_NAME* clone) const {
  clone->set_flag(get_flag());
  // The schema goes in through the raw setter. set_schema would also reorder a sibling map and
  // change group membership, and a fresh clone belongs to neither yet.
  clone->set_m_schema(const_cast<VYR_INSTANCE_NAME*>(this)->get_schema());
  clone->m_cross_ref = m_cross_ref;
  VYR_OPTION_TARGET::copy_to(static_cast<VYR_OPTION_TARGET*>(clone));
}

// The stored count doubles as the last id handed out: a count of 0 gives 1 and is then kept as 1,
// so the next call gives 2. The name's kind must store the count, because the base accessors stop
// with an error.
int VYR_INSTANCE_NAME::get_next_synthesized_id() {
  int next = get_m_count_synthesized_from() + 1;
  set_m_count_synthesized_from(next);
  return next;
}

// A kind without a schema keeps these null answers, which is why nearly every method below tests
// the schema before using it.
const VYR_INSTANCE_SCHEMA* VYR_INSTANCE_NAME::get_schema() const { return nullptr; }
VYR_INSTANCE_SCHEMA* VYR_INSTANCE_NAME::get_schema() { return nullptr; }

// Replaces the schema and keeps the two structures that depend on it in step: the parent's
// children map and the member list of the group's schema. Setting the schema already in place
// returns early and touches neither.
void VYR_INSTANCE_NAME::set_schema(VYR_INSTANCE_SCHEMA* schema) {
  VYR_INSTANCE_SCHEMA* old_schema = get_schema();
  if (schema == old_schema) return;
  VYR_INSTANCE_NAME* parent = get_m_parent();
  VYR_MAP_OF_INSTANCE_NAME* siblings = parent ? parent->get_m_children() : nullptr;
  uint32_t id = get_name_id();
  if (siblings) {
    // The id leaves the map while the old schema is still in place and returns once the new one is
    // set. Children are looked up by their text, which comes from the schema, so an entry left in
    // the map during the change could no longer be found at its old position.
    siblings->erase(id);
    set_m_schema(schema);
    siblings->insert(id);
  } else {
    set_m_schema(schema);
  }
  VYR_INSTANCE_NAME* group = get_m_group();
  if (!group) return;
  VYR_INSTANCE_SCHEMA* base_schema = group->get_schema();
  // A name that acts as a group must have a schema; a null one here means the group link is
  // broken.
  VYR_ASSERT(base_schema != 0);
  VYR_GROUP_INSTANCE_SCHEMA* group_schema =
      base_schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
  if (!group_schema) return;
  // The old member goes first, so the group schema never lists both for this name. The new one is
  // added unless it is already a member or its member id is 0xFFFFFFFF, that is -1, which gives it
  // no index in the group.
  if (old_schema) group_schema->remove_member(old_schema);
  if (schema && !group_schema->is_member(schema) &&
      static_cast<uint32_t>(schema->get_member_id()) != 0xFFFFFFFFu)
    group_schema->insert_member(schema);
}

// The parameter is made by the component schema for this particular instance. Null comes back when
// the name has no schema or the instance has no component; a schema that is not a component
// instance is a caller error and asserts.
VYR_PARAMETER* VYR_INSTANCE_NAME::create_parameter(const char* name, const char* value,
                                                   MRV_VARIABLE_TYPE_ENUM type) {
  VYR_INSTANCE_SCHEMA* schema = get_schema();
  if (!schema) return nullptr;
  VYR_COMP_INSTANCE_SCHEMA* comp_ischema = schema->dynamic_cast_to_VYR_COMP_INSTANCE_SCHEMA();
  VYR_ASSERT(comp_ischema != NULL);
  VYR_COMPONENT_SCHEMA* component = comp_ischema->component_schema();
  if (!component) return nullptr;
  return component->create_instantiation_parameter(name, value, comp_ischema, type, true);
}

void VYR_INSTANCE_NAME::adopt_synthesized_count(const VYR_INSTANCE_NAME*) {}
// A name of a kind that does not stand for another one is its own original. The cast removes const
// because callers receive a name they may change.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_original_iname() const {
  return const_cast<VYR_INSTANCE_NAME*>(this);
}

// Kinds that are derived from another name override this; reaching the base version means a caller
// did not check the kind first.
void VYR_INSTANCE_NAME::set_synthesized_from(VYR_INSTANCE_NAME*, bool) {
  VYR_INTERNAL_ERROR("set_synthesized_from is never to be called for non-synthesized names");
}

bool VYR_INSTANCE_NAME::is_group() const { return false; }

bool VYR_INSTANCE_NAME::is_wildcard() const {
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  if (!schema) return false;
  std::string text;
  // The characters are looked for in the schema's identifier, not in the overridable
  // get_identifier of the name, so a kind that changes its displayed text does not change the
  // answer.
  schema->get_identifier(&text);
  return gen_has_wildcard_chars(text.c_str());
}

// A name that stores no member or exclude lists reads as an empty group, and setting the lists is
// quietly ignored. Code that handles groups can call these on any kind without asking first.
uint32_t VYR_INSTANCE_NAME::get_grp_member_size() const { return 0; }
uint32_t VYR_INSTANCE_NAME::get_grp_exclude_size() const { return 0; }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_grp_member(uint32_t) const { return nullptr; }
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_grp_exclude(uint32_t) const { return nullptr; }
void VYR_INSTANCE_NAME::set_grp_members(const VYR_NAME_ID_VEC&) {}
void VYR_INSTANCE_NAME::set_grp_excludes(const VYR_NAME_ID_VEC&) {}
bool VYR_INSTANCE_NAME::can_have_synonyms() const { return true; }

// False means that the kind does not store the requested value, in which case the output is left
// untouched; callers must test the answer before they read it.
bool VYR_INSTANCE_NAME::get_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t*) const { return false; }
bool VYR_INSTANCE_NAME::set_uint_data(VYR_INAME_UINT_DATA_MEMBER, uint32_t) { return false; }
VYR_INAME_TYPE VYR_INSTANCE_NAME::get_iname_type() const { return INAME_INVALID; }

ZRK_OC_ID VYR_INSTANCE_NAME::get_ischema_id() const { return ZRK_OC_ID(); }
void VYR_INSTANCE_NAME::set_ischema_id(ZRK_OC_ID) {}

// Protects this name and, by recursion, its synonyms from removal by taking the DESTROY flag off.
// VISITED is set before the synonyms are walked, so two names that are synonyms of each other do
// not recurse without end.
void VYR_INSTANCE_NAME::keep_obsv_name() {
  VYR_INSTANCE_NAME_FLAG flags = get_flag();
  // A name already visited is skipped with its synonyms, so a new round over the names needs the
  // VISITED flags cleared beforehand.
  if (flags.test_flag(VYR_INSTANCE_NAME_FLAG::VISITED)) return;
  flags.set_flag(VYR_INSTANCE_NAME_FLAG::VISITED);
  flags.clear_flag(VYR_INSTANCE_NAME_FLAG::DESTROY);
  set_flag(flags);
  VYR_NAME_SERVICE* service = get_name_service();
  VYR_ASSERT(service);
  VYR_NAME_ID_VEC* synonyms = service->get_internal_synonyms(get_name_id());
  if (!synonyms) return;
  // A synonym's own keeping may change the table: walk a copy.
  VYR_NAME_ID_VEC ids(*synonyms);
  for (uint32_t cur_synonym_id : ids) {
    // The largest unsigned value is not a usable id; finding it in the synonym table means the
    // table is damaged.
    VYR_ASSERT(cur_synonym_id < UINT_MAX);
    VYR_INSTANCE_NAME* synonym = service->get_instance_name(cur_synonym_id);
    if (synonym) synonym->keep_obsv_name();
  }
}

// Data members a kind does not store.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_m_parent() const { return nullptr; }
// The parent, group and origin links read as null in a kind without them, so walks such as
// get_dependent_level and typed_group can ask any name. The children and count accessors stop
// instead, and so do all the setters, since a value silently dropped would be hard to trace.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_m_group() const { return nullptr; }
VYR_MAP_OF_INSTANCE_NAME* VYR_INSTANCE_NAME::get_m_children() const {
  VYR_INTERNAL_ERROR("Error accessing data member.  Please declare virtual function");
}
int VYR_INSTANCE_NAME::get_m_count_synthesized_from() const {
  VYR_INTERNAL_ERROR("Error accessing data member.  Please declare virtual function");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_m_syn_from() const { return nullptr; }
void VYR_INSTANCE_NAME::set_m_parent(VYR_INSTANCE_NAME*) {
  VYR_INTERNAL_ERROR("Error accessing data member.  Please declare virtual function");
}
void VYR_INSTANCE_NAME::set_m_group(VYR_INSTANCE_NAME*) {
  stop_for_id("set_m_group() not implemented on VYR_INSTANCE_NAME. Bad name has id %d",
              get_name_id());
}
void VYR_INSTANCE_NAME::set_m_children(VYR_MAP_OF_INSTANCE_NAME*) {
  VYR_INTERNAL_ERROR("Error accessing data member.  Please declare virtual function");
}
void VYR_INSTANCE_NAME::set_m_count_synthesized_from(int) {
  VYR_INTERNAL_ERROR("Error accessing data member.  Please declare virtual function");
}
void VYR_INSTANCE_NAME::set_m_syn_from(VYR_INSTANCE_NAME*) {
  stop_for_id("set_m_syn_from() not implemented on VYR_INSTANCE_NAME. Bad name has id %d",
              get_name_id());
}
// Each kind that can be cloned or given a schema needs its own version: copy_to, set_schema and
// simple_init_clone all end here otherwise.
void VYR_INSTANCE_NAME::set_m_schema(VYR_INSTANCE_SCHEMA*) {
  VYR_INTERNAL_ERROR("Derived class missing implementation for set_m_scheam().");
}
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::clone_default_name(MEM_SEGMENT*) const {
  VYR_INTERNAL_ERROR("Please declare clone_default_name in subclass for cloning.");
}
std::string& VYR_INSTANCE_NAME::append_synthesized_text(std::string*) const {
  VYR_INTERNAL_ERROR("Illegal function called on non synthesized iname.");
}

// ---------------------------------------------------------------------------------------
// Service and construction

VYR_NAME_SERVICE* VYR_INSTANCE_NAME::get_name_service() const {
  // The service is attached on first use and then kept, even though the method is const. A name
  // that was given no service before this call falls back to the static one.
  if (!m_name_service) m_name_service = vyr_attach_to_static_name_service();
  return m_name_service;
}

// Must run once the derived constructor has set the schema, since get_schema is virtual and does
// not reach the derived class from within the base constructor. Without a schema there is nothing
// to prepare.
void VYR_INSTANCE_NAME::post_base_constructor_init() {
  VYR_INSTANCE_SCHEMA* schema = get_schema();
  if (!schema) return;
  schema->set_flag(VYR_INSTANCE_SCHEMA::CASE_SENSITIVE);
  if (!(schema->get_flag() & VYR_INSTANCE_SCHEMA::GROUP_TYPE)) return;
  VYR_GROUP_INSTANCE_SCHEMA* group = schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
  VYR_ASSERT(group != 0);
  if (group_of_two_dimensions(group)) get_flag().set_flag(VYR_INSTANCE_NAME_FLAG::GROUP);
}

// ---------------------------------------------------------------------------------------
// Tree

// A refused duplicate answers false and leaves the child where it was: answering true
// would hand callers a name that its new parent does not hold.
bool VYR_INSTANCE_NAME::insert_child(VYR_INSTANCE_NAME* child) {
  VYR_MAP_OF_INSTANCE_NAME* children = get_m_children();
  if (!children) {
    // The kind of map is settled once, from the case rule of this name's schema: with a schema
    // that is case sensitive two children "a" and "A" can live side by side, otherwise they count
    // as the same.
    const VYR_INSTANCE_SCHEMA* schema = get_schema();
    if (schema && schema->get_is_case_sensitive())
      children = new VYR_MAP_OF_INSTANCE_NAME_CS();
    else
      children = new VYR_MAP_OF_INSTANCE_NAME_CI();
    // The map stores ids and yields names, so it needs the service before the first insertion. The
    // hold taken next belongs to this name and is given back through vyr_iname_release_map.
    children->set_name_service(get_name_service());
    children->add_holder();
    set_m_children(children);
  } else if (check_dup_iname()) {
    // This search costs a lookup for every insertion, so it runs only when the setting asks for
    // it. A map just created is empty and needs no check.
    const VYR_INSTANCE_NAME* found = find_in_children(child);
    if (found) {
      const VYR_INSTANCE_SCHEMA* schema = child->get_schema();
      // The pointer is narrowed to unsigned to match the %x of the message, so on a 64-bit
      // platform the low half of the address is shown.
      vyr_debug_msg("Warning: insert_child() found a duplicate: 0X%x, %s",
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(schema)),
                    vyr_iname_short_text(child).c_str());
      return false;
    }
  }
  bool inserted = children->insert(child->get_name_id()).second;
  VYR_INSTANCE_NAME* old_parent = child->get_m_parent();
  if (old_parent && old_parent != this) old_parent->remove_child(child);
  child->set_m_parent(this);
  return inserted;
}

// Takes the child out of the map and nothing more: its parent pointer still names this object, and
// the caller has to set a new one. False means that nothing was removed.
bool VYR_INSTANCE_NAME::remove_child(VYR_INSTANCE_NAME* child) {
  VYR_MAP_OF_INSTANCE_NAME* children = get_m_children();
  if (!children) return false;
  VYR_NAME_ITERATOR pos = children->find(child->get_name_id());
  if (pos == children->end()) {
    // The flag is shared by all names, so the message appears once per process however many
    // removals fail; the exchange keeps it to one even when several threads fail together.
    static std::atomic<bool> reported(false);
    if (!reported.exchange(true)) {
      vyr_debug_msg("0x%x %s failed remove_child(0x%x %s)",
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
                    vyr_iname_short_text(this).c_str(),
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(child)),
                    vyr_iname_short_text(child).c_str());
    }
    return false;
  }
  // The lookup can land on an entry for another name object, which must stay in the map; only the
  // very child passed in is erased.
  if (*pos != child) return false;
  children->erase(pos);
  return true;
}

// ---------------------------------------------------------------------------------------
// Groups and members

VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::find_member(int index, std::string* tmp_buffer) const {
  // Looks for an existing member and never creates one, unlike get_member. The name must have a
  // group schema and a parent, because members are siblings of their group, not its children. The
  // buffer is overwritten with the member text.
  VYR_ASSERT(tmp_buffer != 0);
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  VYR_ASSERT(schema != 0);
  VYR_INSTANCE_NAME* parent = get_m_parent();
  VYR_ASSERT(parent != 0);
  const VYR_GROUP_INSTANCE_SCHEMA* group = schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
  VYR_ASSERT(group != 0);
  *tmp_buffer = vyr_iname_member_text(group, index);
  return parent->find_in_children(std::string_view(*tmp_buffer));
}

namespace {

// The member of the index below the group: an existing sibling of the member text is
// reused, otherwise a member schema and a member name are made. reuse gives the flag word
// of a reused member, fresh the flag word of a new one. Without search the caller knows
// there is no such sibling.
template <typename REUSE, typename FRESH>
VYR_INSTANCE_NAME* make_member(VYR_INSTANCE_NAME* self, int index, REUSE reuse, FRESH fresh,
                               bool search = true) {
  VYR_INSTANCE_SCHEMA* schema = self->get_schema();
  VYR_GROUP_INSTANCE_SCHEMA* group = schema ? schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()
                                            : nullptr;
  // A name that is not a group has no members to make; callers of create_member and get_member
  // must expect null.
  if (!group) return nullptr;
  bool one_dimension = group_of_one_dimension(group);
  std::string text = vyr_iname_member_text(group, index);
  VYR_INSTANCE_NAME* parent = self->get_m_parent();
  // Without a search both the lookup and the missing-parent message are skipped, and the member is
  // made at once.
  if (!search) {
  } else if (parent) {
    VYR_INSTANCE_NAME* result = parent->find_in_children(std::string_view(text));
    if (result) {
      VYR_INSTANCE_NAME_FLAG flags = reuse(result->get_flag());
      // The reused flag word may have been copied from the group, so GROUP has to come off again
      // for a single element.
      if (one_dimension) flags.clear_flag(VYR_INSTANCE_NAME_FLAG::GROUP);
      result->set_flag(flags);
      // The group link is filled in only where none exists. One that is present is kept and
      // compared below, since a name can belong to one group only and a different group means the
      // tree is inconsistent.
      if (!result->get_group()) result->set_group(self);
      VYR_INSTANCE_SCHEMA* member_schema = result->get_schema();
      if (member_schema) member_schema->set_member_id(index);
      VYR_INSTANCE_NAME* other = result->get_group();
      if (other != self) {
        vyr_debug_msg(
            "bad group pointer, member = 0x%x %s has incorrect group ptr,expected: 0x%x %s, "
            "but group is 0x%x %s.",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(result)),
            vyr_iname_short_text(result).c_str(),
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(self)),
            vyr_iname_short_text(self).c_str(),
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(other)),
            other ? vyr_iname_short_text(other).c_str() : "<no name>");
        VYR_INTERNAL_ERROR("result->get_group() == this");
      }
      return result;
    }
  } else {
    // A group without a parent has no siblings to search, so a new member is made every time; the
    // message appears once per process.
    static std::atomic<bool> reported(false);
    if (!reported.exchange(true)) vyr_debug_msg("iname::get_member() m_parent is NULL");
  }
  // The schema is made first because the name is created from it. For a group "data" and index 3
  // it carries the text "data[3]", the same text a later search will use.
  VYR_INSTANCE_SCHEMA* member_ischema = group->create_member(index, text);
  VYR_ASSERT(member_ischema != 0);
  VYR_INSTANCE_NAME_FLAG flags = fresh(one_dimension);
  VYR_INSTANCE_NAME* member =
      self->get_name_service()->create_member_instance_name(self, member_ischema, flags);
  // A null from the service is handed on to the caller; otherwise the member is tied to its group
  // here, as the reuse branch does for a sibling found.
  if (member) member->set_group(self);
  return member;
}

}  // namespace

// Makes or reuses a member with flags chosen by the caller. A reused member keeps what it had and
// gains the given bits, while a new one starts with exactly those; in both cases GROUP is dropped
// in a one-dimensional group.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::create_member(int index, VYR_INSTANCE_NAME_FLAG flags) {
  return make_member(
      this, index,
      [&](VYR_INSTANCE_NAME_FLAG old) {
        old.set_flag(flags.m_flag);
        return old;
      },
      [&](bool one_dimension) {
        VYR_INSTANCE_NAME_FLAG fresh = flags;
        if (one_dimension) fresh.clear_flag(VYR_INSTANCE_NAME_FLAG::GROUP);
        return fresh;
      });
}

namespace {

// A member with the group's own flag word.
VYR_INSTANCE_NAME* member_of_own_flags(VYR_INSTANCE_NAME* self, int index, bool search) {
  // The word is copied before make_member runs, so both lambdas work from the group's flags as
  // they were at the call.
  VYR_INSTANCE_NAME_FLAG own = self->get_flag();
  return make_member(
      self, index, [&](VYR_INSTANCE_NAME_FLAG) { return own; },
      [&](bool one_dimension) {
        VYR_INSTANCE_NAME_FLAG fresh = own;
        // An element of a one-dimensional group is neither a group nor, by inheritance alone, of
        // the user type of the whole.
        if (one_dimension)
          fresh.clear_flag(VYR_INSTANCE_NAME_FLAG::GROUP | VYR_INSTANCE_NAME_FLAG::USER_TYPE);
        // Takes bits 1, 8, 12 and 31 off a new member, which the text table above calls
        // COMPILER_DISCOVERED, FROM_SOURCE, PRE_SYNTHESIS and WUX_TAPPABLE. They describe the
        // group itself and are not handed down.
        fresh.m_flag &= 0x7fffeefdu;
        return fresh;
      },
      search);
}

}  // namespace

// Finds the member or makes it, so a mere request can add a name to the tree; find_member is the
// one to use for a plain lookup.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_member(int index) {
  return member_of_own_flags(this, index, true);
}

// Saves the lookup when many members are made in a row. The caller must be certain that no sibling
// has the member's text, because no check is made here.
VYR_INSTANCE_NAME* VYR_INSTANCE_NAME::get_absent_member(int index) {
  return member_of_own_flags(this, index, false);
}

namespace {

// Calls visit with each existing member name of the group name, in member-schema order,
// until visit answers false.
template <typename VISIT>
void for_each_member(const VYR_INSTANCE_NAME* self, VISIT visit) {
  const VYR_INSTANCE_SCHEMA* schema = self->get_schema();
  // The schema flag is tested before the cast, so ordinary names leave early and a schema flagged
  // as a group that is not one asserts.
  if (!schema || !(schema->get_flag() & VYR_INSTANCE_SCHEMA::GROUP_TYPE)) return;
  const VYR_GROUP_INSTANCE_SCHEMA* group = schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
  VYR_ASSERT(group != 0);
  VYR_INSTANCE_NAME* parent = self->get_m_parent();
  if (!parent) return;
  VYR_ISCHEMA_VEC members;
  // The walk runs over a local copy of the list, so a visitor may change the group schema's
  // membership without upsetting the loop.
  group->get_members(&members);
  for (VYR_INSTANCE_SCHEMA* member : members) {
    // A member schema can exist without a name below the parent; such members are skipped and not
    // created.
    VYR_INSTANCE_NAME* name = member ? parent->find_in_children(member) : nullptr;
    if (name && !visit(name)) return;
  }
}

}  // namespace

// Old contents of the vector are dropped first. False covers both a name that is not a group and a
// group whose members have no names yet.
bool VYR_INSTANCE_NAME::get_members(VYR_INAME_VEC* members) const {
  VYR_ASSERT(members != 0);
  members->clear();
  for_each_member(this, [&](VYR_INSTANCE_NAME* name) {
    members->push_back(name);
    return true;
  });
  return !members->empty();
}

// Answers without building the member vector and stops as soon as the count is reached. With count
// 2 the first visit gives 1 < 2 and goes on, the second gives 2 < 2 and ends the walk. A count of
// 0 holds for any name, group or not.
bool VYR_INSTANCE_NAME::members_at_least(uint32_t count) const {
  uint32_t found = 0;
  if (count == 0) return true;
  for_each_member(this, [&](VYR_INSTANCE_NAME*) { return ++found < count; });
  return found >= count;
}

// Membership is decided between the schemas, so it holds even if the other name has no group link
// to this one.
bool VYR_INSTANCE_NAME::is_member(const VYR_INSTANCE_NAME* other) const {
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  const VYR_INSTANCE_SCHEMA* other_schema = other ? other->get_schema() : nullptr;
  if (!schema || !other_schema) return false;
  return schema->is_member(other_schema);
}

// Searches all group schemas of the component that contains this name, so it finds every group the
// schema belongs to, not just the one linked by get_m_group.
bool VYR_INSTANCE_NAME::get_groups(VYR_INAME_VEC* groups) const {
  VYR_ASSERT(groups != 0);
  groups->clear();
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  const VYR_COMPONENT_SCHEMA* component = schema ? schema->parent_component() : nullptr;
  if (!component) return false;
  VYR_INSTANCE_NAME* parent = get_m_parent();
  for (auto it = component->begin_group_ischema(); it != component->end_group_ischema(); ++it) {
    const VYR_GROUP_INSTANCE_SCHEMA* group = *it;
    if (!group || !group->is_member(schema)) continue;
    VYR_INSTANCE_NAME* group_iname = parent ? parent->find_in_children(group) : nullptr;
    // A group schema that lists this name must have a name of its own under the same parent, so a
    // missing parent or group name stops here.
    VYR_ASSERT(group_iname != 0);
    groups->push_back(group_iname);
  }
  return !groups->empty();
}

// ---------------------------------------------------------------------------------------
// HDL types

const VYR_TYPE* VYR_INSTANCE_NAME::get_type() const {
  return const_cast<VYR_INSTANCE_NAME*>(this)->get_type();
}

// The flag word is asked first: a name without USER_TYPE or ENUM answers null even if its schema
// holds a type. When a flag is set, the schema must exist.
VYR_TYPE* VYR_INSTANCE_NAME::get_type() {
  if (!get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::USER_TYPE | VYR_INSTANCE_NAME_FLAG::ENUM))
    return nullptr;
  VYR_INSTANCE_SCHEMA* schema = get_schema();
  VYR_ASSERT(schema != 0);
  return schema->get_vyr_type();
}

// Reads the flags alone, so it needs no schema and can be called on any name.
bool VYR_INSTANCE_NAME::is_basic_type() const {
  return !get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::USER_TYPE | VYR_INSTANCE_NAME_FLAG::ENUM);
}
bool VYR_INSTANCE_NAME::has_type() const { return get_type() != nullptr; }
bool VYR_INSTANCE_NAME::is_type(VYR_TYPE_ENUM::TYPE kind) const {
  const VYR_TYPE* type = get_type();
  return type && type->is_type(kind);
}
bool VYR_INSTANCE_NAME::is_array() const {
  const VYR_TYPE* type = get_type();
  return type && type->is_array();
}
VYR_RANGE VYR_INSTANCE_NAME::get_constrained_integer_range() const {
  const VYR_TYPE* type = get_type();
  // The third argument false marks the range as not valid, so the two zeros must not be taken for
  // real bounds.
  return type ? type->get_constrained_integer_range() : VYR_RANGE(0, 0, false);
}

void VYR_INSTANCE_NAME::set_type(VYR_TYPE* type) {
  VYR_INSTANCE_SCHEMA* schema = get_schema();
  if (!type) {
    // The type is asked for before it is cleared, so a schema that has none is not written to.
    if (schema && schema->can_have_vyr_type() && schema->get_vyr_type())
      schema->set_vyr_type(nullptr);
    return;
  }
  int kind = static_cast<int>(type->type());
  if (kind < 0 || kind >= 9) VYR_INTERNAL_ERROR("Invalid type");
  // Indexed by the type's kind. Kind 4 has no bit of its own and leaves the flag word as it was;
  // the last three kinds share USER_TYPE. A new kind needs an entry here and a new bound in the
  // check above.
  static const uint32_t bits[9] = {VYR_INSTANCE_NAME_FLAG::INTEGER,
                                   VYR_INSTANCE_NAME_FLAG::FOUR_LEVEL,
                                   VYR_INSTANCE_NAME_FLAG::NINE_LEVEL,
                                   VYR_INSTANCE_NAME_FLAG::ENUM,
                                   0,
                                   VYR_INSTANCE_NAME_FLAG::TIME,
                                   VYR_INSTANCE_NAME_FLAG::USER_TYPE,
                                   VYR_INSTANCE_NAME_FLAG::USER_TYPE,
                                   VYR_INSTANCE_NAME_FLAG::USER_TYPE};
  // Kinds 3, 6, 7 and 8 are those with the ENUM or USER_TYPE bit, the two that get_type looks for,
  // so their type object is kept in the schema. For the others the bit says everything and the
  // object is not stored.
  if (kind == 3 || kind >= 6) {
    VYR_ASSERT(schema != 0);
    if (schema->can_have_vyr_type() && schema->get_vyr_type() != type) schema->set_vyr_type(type);
  }
  VYR_INSTANCE_NAME_FLAG flags = get_flag();
  flags.set_flag(bits[kind]);
  set_flag(flags);
}

namespace {

// The first typed name of the group chain from the name (the name itself when typed) and
// the number of steps to it; null when none is typed.
template <typename TYPE_OF>
const VYR_TYPE* typed_group(const VYR_INSTANCE_NAME* name, uint32_t* steps, TYPE_OF type_of) {
  *steps = 0;
  // Each step up the group chain is one index already applied to the type, which is why the
  // callers need the count and not just the type. The chain must not contain a loop.
  for (const VYR_INSTANCE_NAME* cur = name; cur; cur = cur->get_m_group(), ++*steps) {
    const VYR_TYPE* type = type_of(cur);
    if (type) return type;
  }
  return nullptr;
}

}  // namespace

// Dimensions left after the indexes that lead to this name. If the group one step up has a type of
// 3 dimensions, this member has 3 - 1 = 2; a member as deep as the type or deeper has 0. An
// untyped chain falls back to the kind of the name's own group schema.
uint32_t VYR_INSTANCE_NAME::size_dimension() const {
  uint32_t steps = 0;
  const VYR_TYPE* type =
      typed_group(this, &steps, [](const VYR_INSTANCE_NAME* n) { return n->get_type(); });
  if (type) {
    uint32_t count = type->size_dimension();
    // The subtraction is guarded because both values are unsigned and a negative result would wrap
    // to a huge count.
    return count > steps ? count - steps : 0;
  }
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  const VYR_GROUP_INSTANCE_SCHEMA* group =
      schema ? schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA() : nullptr;
  if (!group) return 0;
  if (group_of_two_dimensions(group)) return 2;
  if (group_of_one_dimension(group)) return 1;
  return 0;
}

// Index 0 is the first dimension still open on this name. For a member one step below the typed
// group, index 0 therefore reads dimension 1 of the type. An untyped group gives the invalid range
// even where size_dimension reports 1 or 2.
VYR_RANGE VYR_INSTANCE_NAME::get_dimension(uint32_t index) const {
  uint32_t steps = 0;
  const VYR_TYPE* type =
      typed_group(this, &steps, [](const VYR_INSTANCE_NAME* n) { return n->get_type(); });
  // Added in 64 bits so that a very large index cannot wrap: 1 + 0xFFFFFFFF stays above any
  // dimension count instead of becoming 0.
  uint64_t dimension = uint64_t(steps) + index;
  if (type && dimension < type->size_dimension())
    return type->get_dimension(static_cast<uint32_t>(dimension));
  return VYR_RANGE(0, 0, false);
}

// ---------------------------------------------------------------------------------------
// Source and provenance

const VYR_SOURCE_COMPONENT* VYR_INSTANCE_NAME::get_source_component() const {
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  return schema ? schema->get_source_component() : nullptr;
}

VYR_SOURCE_COMPONENT* VYR_INSTANCE_NAME::get_source_component() {
  VYR_INSTANCE_SCHEMA* schema = get_schema();
  return schema ? schema->get_source_component() : nullptr;
}

namespace {

// Climbs from the name to the nearest one whose source component is not a primitive and reads the
// bit from that schema. A primitive or a name without a component thus takes the answer of the
// design around it. A missing schema ends the climb with false.
bool encrypted_bit(const VYR_INSTANCE_NAME* name, uint32_t bit) {
  for (const VYR_INSTANCE_NAME* cur = name; cur; cur = cur->get_m_parent()) {
    const VYR_INSTANCE_SCHEMA* schema = cur->get_schema();
    if (!schema) return false;
    const VYR_SOURCE_COMPONENT* component = schema->get_source_component();
    if (component && !component->is_primitive()) return (schema->get_flag() & bit) != 0;
  }
  return false;
}

}  // namespace

bool VYR_INSTANCE_NAME::is_from_encrypted_file() const {
  return encrypted_bit(this, VYR_INSTANCE_SCHEMA::FROM_ENCRYPTED_FILE);
}

bool VYR_INSTANCE_NAME::is_from_encrypted_tavrin_ip() const {
  return encrypted_bit(this, VYR_INSTANCE_SCHEMA::FROM_ENCRYPTED_TAVRIN_IP);
}

bool VYR_INSTANCE_NAME::is_macrofunction() const {
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  // Both conditions are needed: the schema's flag alone does not make a macrofunction unless its
  // source component is IP.
  if (!schema || !(schema->get_flag() & VYR_INSTANCE_SCHEMA::MACROFUNCTION_TYPE)) return false;
  const VYR_SOURCE_COMPONENT* component = schema->get_source_component();
  return component && component->is_ip();
}

bool VYR_INSTANCE_NAME::is_primitive() const {
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  if (!schema) return false;
  const VYR_SOURCE_COMPONENT* component = schema->get_source_component();
  // No source component counts as a primitive, whereas no schema at all does not.
  return !component || component->is_primitive();
}

// ---------------------------------------------------------------------------------------
// Case of the children

bool VYR_INSTANCE_NAME::get_is_case_sensitive() const {
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  return schema && schema->get_is_case_sensitive();
}

// Set this before the first child is inserted: a children map that exists already keeps the kind
// it was created with.
void VYR_INSTANCE_NAME::set_is_case_sensitive(bool on) {
  VYR_INSTANCE_SCHEMA* schema = get_schema();
  if (schema) schema->set_is_case_sensitive(on);
}

// ---------------------------------------------------------------------------------------
// Collection

uint32_t VYR_INSTANCE_NAME::get_dependent_level(bool count_all, bool use_cache) {
  // Zero means not yet computed, so names of level 0 are worked out anew each time. The cache does
  // not record count_all: a stored level answers for the setting it was computed with.
  if (use_cache && m_dependent_level != 0) return m_dependent_level;
  uint32_t level = 0;
  if (count_all || get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::DESTROY)) {
    VYR_INSTANCE_NAME* links[3] = {get_m_parent(), get_m_group(), get_m_syn_from()};
    for (VYR_INSTANCE_NAME* link : links) {
      if (!link) continue;
      uint32_t above = link->get_dependent_level(count_all, use_cache) + 1;
      if (above > level) level = above;
    }
  }
  if (use_cache) m_dependent_level = level;
  return level;
}

// A lighter copy than copy_to: options and cross reference are left out, and the cached level is
// taken over as it stands. Again the raw schema setter is used, so no map or group is touched.
void VYR_INSTANCE_NAME::simple_init_clone(VYR_INSTANCE_NAME* copy) const {
  copy->set_flag(get_flag());
  copy->set_m_schema(const_cast<VYR_INSTANCE_NAME*>(this)->get_schema());
  copy->m_dependent_level = m_dependent_level;
}

// One entity on the component decides; of several, the last one in the library that the
// instance records for the name.
bool vyr_is_yub_instance(VYR_INSTANCE_NAME* name) {
  const VYR_SOURCE_COMPONENT* component = name ? name->get_source_component() : nullptr;
  if (!component || component->begin_entity() == component->end_entity()) return false;
  const VYR_ENTITY* decides = nullptr;
  // With a single entity there is nothing to choose, so its library is not compared.
  if (std::next(component->begin_entity()) == component->end_entity()) {
    decides = *component->begin_entity();
  } else {
    std::string library;
    if (VYR_NAME_SERVICE* service = name->get_name_service())
      service->get_iname_library(name, &library);
    // The loop does not stop at the first match, so a later entity of the same library replaces an
    // earlier one. If none matches, the pointer stays null and the answer is false.
    for (auto it = component->begin_entity(); it != component->end_entity(); ++it)
      if ((*it)->get_library().compare(library) == 0) decides = *it;
  }
  return decides && decides->get_type() == VYR_DESIGN_UNIT::YUB_ENTITY;
}
