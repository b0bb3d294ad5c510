// Stored forms of the entity-library key, the instances of every kind and their body.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "vyr_action_point_vlt.h"
#include "vyr_action_pt_inst_impl.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_clock_sys.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_design_unit_sys.h"
#include "vyr_name_info_sys.h"
#include "vyr_names_vlt.h"
#include "vyr_read_checks.h"
#include "vyr_short_name_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_type_sys.h"
#include "vyr_vlt_basic.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_flag_word.h"
#include "vyr_vlt_scope.h"
#include "vyr_vlt_sys.h"
#include "vyr_vlt_zrk_hash.h"

using vyr_vlt_scope::field;
using vyr_vlt_scope::OBJECT_SCOPE;

// One body serves both directions: the segment is either being read or written, and each call
// moves one member that way. The order of the calls is the order of the stored data, so a member
// added, dropped or moved here changes what both directions expect.
void VYR_ENTITY_LIBRARY_PAIR::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  vyr_vlt_scope::field(s, "m_entity", 1032);
  vyr_xfr_string(m_entity, s);
  vyr_vlt_scope::field(s, "m_lib", 1033);
  vyr_xfr_string(m_lib, s);
}
bool VYR_ENTITY_LIBRARY_PAIR::is_auto_match_vlt_xfr(const VYR_ENTITY_LIBRARY_PAIR*,
                                                    VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_ENTITY_LIBRARY_PAIR");
}

namespace {

// A list or vector of objects its holder owns: written as references, read as owning.
template <class T, class A>
void xfr_owned_seq(std::list<T*, A>& list, VLT_BASE_SEGMENT& s, const VLT_THUNK_INFO* record) {
  vyr_xfr_list(list, s, VYR_XFR_MAYBE_OWNED{record, s.m_reading != 0});
}
template <class T, class A>
void xfr_owned_seq(std::vector<T*, A>& vec, VLT_BASE_SEGMENT& s, const VLT_THUNK_INFO* record) {
  vyr_xfr_vector(vec, s, VYR_XFR_MAYBE_OWNED{record, s.m_reading != 0});
}

// An owned pointer member: a read replaces what the default constructor made.
template <class T>
void xfr_owned(T*& member, VLT_BASE_SEGMENT& s, const VLT_THUNK_INFO* record) {
  // Only a read frees the old object; on a write the member is what gets stored and must survive.
  // Setting the pointer to null straight after the delete matters if the transfer fails half way,
  // because the holder's destructor would otherwise delete the same object a second time.
  if (s.m_reading) {
    delete member;
    member = nullptr;
  }
  s.xfr_owned_ptr(&member, record);
}

// The values go as references in both directions, so these maps never make the instance the owner
// of an entity. Ownership comes from m_libraries or, for entities no library entry holds, from
// adopt_unkeyed_entities.
template <class MAP>
void xfr_entity_map(MAP& map, VLT_BASE_SEGMENT& s) {
  vyr_xfr_zrk_hash(map, s, &vyr_std_string_thunk, VYR_XFR_STRING{},
                   VYR_XFR_REF{&VYR_ENTITY::s_thunk});
}

// The flag keeps each entity from getting two owners: the body passes true for m_libraries and
// false for m_libraries_ci, which may name the same entities. Even with true, ownership is taken
// only on a read, as in xfr_owned_seq.
template <class MAP>
void xfr_library_map(MAP& map, VLT_BASE_SEGMENT& s, bool owning) {
  vyr_xfr_zrk_hash(map, s, &VYR_ENTITY_LIBRARY_PAIR::s_thunk, VYR_XFR_EMBEDDED{},
                   VYR_XFR_MAYBE_OWNED{&VYR_ENTITY::s_thunk, owning && s.m_reading});
}

void xfr_md5_table(VYR_PARTITION_MD5_TABLE& table, VLT_BASE_SEGMENT& s) {
  vyr_xfr_zrk_hash(table, s, &vyr_std_string_thunk, VYR_XFR_STRING{}, VYR_XFR_STRING{});
}

// What the body's own code relies on.
void body_own(VYR_ACTION_PT_INSTANCE_IMPL* body, VYR_READ_CHECKS&) {
  typedef VYR_READ_CHECKS C;
  if (!body->m_ap_inst_name_service) C::fail("instance body without name service");
  if (!body->m_asgn_info_mgr) C::fail("instance body without record manager");
  if (!body->m_ap_inst) C::fail("instance body without instance");
  // The value of each entry is an index into m_library_vec. With three libraries the values 0 to 2
  // pass and 3 fails.
  for (auto& entry : body->m_iname_library_map)
    if (entry.m_value >= body->m_library_vec.size())
      C::fail("name library beyond the library list");
  // Equality is allowed. With five slots in the table, ids 0 to 4 are taken, so a next id of 5
  // passes and 4 fails, since it would hand out an id that already has a slot.
  if (body->m_next_cs_id < body->m_id_to_component_schema.size())
    C::fail("next component-schema id inside the schema table");
}

// Names of the instance refer to schemas and records of its own caches.
void body_links(VYR_ACTION_PT_INSTANCE_IMPL* body, VYR_READ_CHECKS&) {
  // The instance is followed without a null test here; body_own is the check that requires it to
  // be present.
  const VYR_ISCHEMA_MGR::CACHE& schemas = body->m_ischema_mgr.cache();
  const VYR_NAME_INFO_MGR::CACHE& records = body->m_name_info_mgr.cache();
  // Records held, one bit per slot of each slice (a resident id lies inside its slice).
  std::vector<size_t> first(records.slice_count() + 1, 0);
  // Running totals give each slice its first bit. Slices of 3 and 5 records make first = {0, 3,
  // 8}, so the record at offset 2 of slice 1 has bit 5, and the last total, 8, is the number of
  // bits needed.
  for (uint32_t n = 0; n < records.slice_count(); ++n)
    first[n + 1] = first[n] + records.slice(uint16_t(n)).m_size;
  std::vector<bool> held(first.back());
  for (VYR_INSTANCE_NAME* name : *body->m_ap_inst->get_name_vector()) {
    // Empty slots are legal: slot 0 has to be null, and instance_own lets later slots be null too.
    if (!name) continue;
    if (name->get_name_service() != body->m_ap_inst_name_service)
      VYR_READ_CHECKS::fail("name of another name service");
    // A name may go without a schema, but a schema id that is set has to lead to a schema in this
    // body's own cache.
    ZRK_OC_ID id = name->get_ischema_id();
    if (!id.is_none() && !schemas.find_resident(id))
      VYR_READ_CHECKS::fail("name of a schema the instance does not hold");
    // Only names of this class carry a record id, so other kinds of name are done after the schema
    // test.
    if (auto* norm = dynamic_cast<const VYR_NORM_INSTANCE_NAME*>(name)) {
      ZRK_OC_ID record = norm->get_name_info_id();
      // This test has to come before the bit is looked up: an id that is not resident could point
      // past its slice, and so at another slice's bit or beyond the end of the vector.
      if (!records.find_resident(record))
        VYR_READ_CHECKS::fail("name of a record the instance does not hold");
      // A name erases its record when it goes.
      std::vector<bool>::reference bit = held[first[record.slice_number] + record.slice_offset];
      if (bit) VYR_READ_CHECKS::fail("name record shared by two names");
      bit = true;
    }
  }
}

// Every parent chain ends: no name is its own ancestor.
void body_parents(VYR_ACTION_PT_INSTANCE_IMPL* body, VYR_READ_CHECKS&) {
  const VYR_INAME_VEC& names = *body->m_ap_inst->get_name_vector();
  enum : uint8_t { UNSEEN, ON_CHAIN, ENDS };
  // The states are indexed by name id, which works because instance_own requires every name to
  // stand in the slot of its own id.
  std::vector<uint8_t> state(names.size(), UNSEEN);
  std::vector<uint32_t> chain;
  // Each walk climbs until it meets no parent or a name already seen, so each name is marked once
  // and the whole check stays linear. With 1 under 2 and 2 under 3, the walk from 1 settles all
  // three and the walks from 2 and 3 stop at once. A null slot gives an empty walk.
  for (VYR_INSTANCE_NAME* name : names) {
    chain.clear();
    while (name && state[name->get_name_id()] == UNSEEN) {
      state[name->get_name_id()] = ON_CHAIN;
      chain.push_back(name->get_name_id());
      name = name->get_m_parent();
    }
    // ON_CHAIN can only come from the current walk, since earlier walks turned their names to
    // ENDS. If 4 has parent 5 and 5 has parent 4, the walk marks both, arrives at 4 again and
    // fails here.
    if (name && state[name->get_name_id()] == ON_CHAIN)
      VYR_READ_CHECKS::fail("name that is its own ancestor");
    for (uint32_t id : chain) state[id] = ENDS;
  }
}

// What the instance's own code relies on.
void instance_own(VYR_ACTION_PT_INSTANCE* inst, VYR_READ_CHECKS&) {
  typedef VYR_READ_CHECKS C;
  for (auto it = inst->begin_source_file(); it != inst->end_source_file(); ++it)
    if (!*it) C::fail("null source file of an instance");
  for (auto it = inst->begin_design_unit(); it != inst->end_design_unit(); ++it)
    if (!*it) C::fail("null design unit of an instance");
  VYR_INAME_VEC& names = *inst->get_name_vector();
  // Slot 0 is reserved as null, so real names start at id 1. An empty vector fails as well, since
  // it lacks even that entry.
  if (names.empty() || names[0]) C::fail("instance name vector without its null entry");
  for (size_t id = 1; id < names.size(); ++id)
    if (names[id] && names[id]->get_name_id() != id) C::fail("instance name stored at another id");
  if (!inst->get_name_service()) C::fail("instance without body");
  // The link must run both ways: the service reached from the instance has to name this instance
  // and no other.
  if (inst->get_name_service()->get_ap_inst() != inst)
    C::fail("instance service of another instance");
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Body

void VYR_ACTION_PT_INSTANCE_IMPL::operator<<(VYR_VLT_SEGMENT& s) {
  // Members are stored in a fixed order, and the steps after the last one belong to a read only.
  // The name service and the record manager go out as plain references but come back as owned
  // objects, replacing those the constructor made.
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "m_ap_inst_name_service", 1351);
  if (s.m_reading)
    xfr_owned(m_ap_inst_name_service, s, &VYR_AP_INST_NAME_SERVICE::s_thunk);
  else
    s.xfr_obj_ref(&m_ap_inst_name_service, &VYR_AP_INST_NAME_SERVICE::s_thunk);
  field(s, "m_ap_inst", 1353);
  // This is the way back to the holder and stays a reference in both directions, because the
  // instance owns its body and not the reverse.
  s.xfr_obj_ref(&m_ap_inst, &VYR_ACTION_PT_INSTANCE::s_thunk);
  field(s, "m_id_to_synonyms", 1354);
  vyr_xfr_zrk_hash(m_id_to_synonyms, s, &vyr_uint32_thunk, VYR_XFR_INT{}, VYR_XFR_ID_LIST{});
  field(s, "m_ischema_mgr", 1355);
  m_ischema_mgr << s;
  field(s, "m_asgn_info_mgr", 1356);
  if (s.m_reading)
    xfr_owned(m_asgn_info_mgr, s, &VYR_ASGN_INFO_MGR::s_thunk);
  else
    s.xfr_obj_ref(&m_asgn_info_mgr, &VYR_ASGN_INFO_MGR::s_thunk);
  field(s, "m_name_info_mgr", 1357);
  m_name_info_mgr << s;
  field(s, "m_libraries", 1358);
  // Of the two library maps, this one takes ownership of the entities on a read; the next one only
  // refers to them.
  xfr_library_map(m_libraries, s, true);
  field(s, "m_libraries_ci", 1359);
  xfr_library_map(m_libraries_ci, s, false);
  field(s, "m_library_vec", 1360);
  xfr_owned_seq(m_library_vec, s, &VYR_IDENTIFIER::s_thunk);
  field(s, "m_iname_library_map", 1361);
  vyr_xfr_zrk_hash(m_iname_library_map, s, &vyr_uint32_thunk, VYR_XFR_INT{}, VYR_XFR_INT{});
  field(s, "m_file_dependency_graph", 1362);
  m_file_dependency_graph << s;
  field(s, "m_postmap_partition_md5", 1363);
  xfr_md5_table(m_postmap_partition_md5, s);
  field(s, "m_postfit_partition_md5", 1364);
  xfr_md5_table(m_postfit_partition_md5, s);
  field(s, "m_id_to_component_schema", 1365);
  xfr_owned_seq(m_id_to_component_schema, s, &VYR_COMPONENT_SCHEMA::s_thunk);
  field(s, "m_next_cs_id", 1366);
  s.xfr_int(&m_next_cs_id);
  if (!s.m_reading) return;
  // These two members are not stored. They are reset so that nothing from before the read is left
  // to point at objects that have been replaced.
  m_adopted_name_service = nullptr;
  m_library_index.clear();
  // The checks are handed over instead of being called here, because they reach beyond this body:
  // body_links and body_parents go through the name vector, which the instance stores, not the
  // body.
  VYR_READ_CHECKS::of(s).add<VYR_ACTION_PT_INSTANCE_IMPL, body_own>(VYR_READ_CHECKS::OWN, this);
  VYR_READ_CHECKS::of(s).add<VYR_ACTION_PT_INSTANCE_IMPL, body_links>(VYR_READ_CHECKS::LINKS, this);
  VYR_READ_CHECKS::of(s).add<VYR_ACTION_PT_INSTANCE_IMPL, body_parents>(VYR_READ_CHECKS::COUNTS,
                                                                        this);
}

// ---------------------------------------------------------------------------------------
// Instances

VYR_VLT_OBJECT_HOOKS(VYR_ACTION_PT_INSTANCE)
VYR_VLT_OBJECT_HOOKS(VYR_CMP_ACTION_PT_INSTANCE)
VYR_VLT_OBJECT_HOOKS(VYR_SIM_ACTION_PT_INSTANCE)
VYR_VLT_OBJECT_HOOKS(VYR_FRM_ACTION_PT_INSTANCE)

// Entities whose key another one holds belong to the instance through no stored field: it
// takes every read entity that no library entry owns, once the read holds together.
void VYR_ACTION_PT_INSTANCE::adopt_unkeyed_entities(VYR_ACTION_PT_INSTANCE* inst,
                                                    VYR_READ_CHECKS&) {
  // The result is the set of entities met anywhere in the instance minus those that m_libraries
  // owns. The body is followed without a null test; instance_own is the check that requires it.
  std::vector<VYR_ENTITY*> owned, met;
  for (auto& entry : inst->m_ap_inst_impl->m_libraries) owned.push_back(entry.m_value);
  for (auto& entry : inst->m_ap_inst_impl->m_libraries_ci) met.push_back(entry.m_value);
  for (auto& entry : inst->m_entities) met.push_back(entry.m_value);
  for (auto& entry : inst->m_entities_ci) met.push_back(entry.m_value);
  if (inst->m_source_comps)
    for (auto it = inst->m_source_comps->begin(); it != inst->m_source_comps->end(); ++it)
      met.insert(met.end(), (*it)->begin_entity(), (*it)->end_entity());
  // Nulls go from this list only. Any left in the owned list do no harm, since they have nothing
  // to cancel.
  met.erase(std::remove(met.begin(), met.end(), nullptr), met.end());
  // Both lists are sorted by address because set_difference needs the same order on both sides.
  std::sort(owned.begin(), owned.end());
  std::sort(met.begin(), met.end());
  // An entity often stands in several maps, and set_difference counts copies: met twice and owned
  // once, it would leave one copy behind, and the instance would take an entity that the library
  // map already owns.
  met.erase(std::unique(met.begin(), met.end()), met.end());
  inst->m_unkeyed_entities.clear();
  std::set_difference(met.begin(), met.end(), owned.begin(), owned.end(),
                      std::back_inserter(inst->m_unkeyed_entities));
}

void VYR_ACTION_PT_INSTANCE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_SECTION", 1045);
  VYR_SECTION::operator<<(s);
  // The index is dropped before the source files are replaced, so it cannot outlive the list it
  // was made from.
  if (s.m_reading) drop_source_file_index();
  field(s, "m_source_files", 1046);
  xfr_owned_seq(m_source_files, s, &VYR_SOURCE_FILE::s_thunk);
  field(s, "m_design_units", 1047);
  xfr_owned_seq(m_design_units, s, &VYR_DESIGN_UNIT::s_thunk);
  field(s, "m_entities", 1048);
  xfr_entity_map(m_entities, s);
  field(s, "m_entities_ci", 1049);
  xfr_entity_map(m_entities_ci, s);
  field(s, "m_source_comps", 1050);
  // Here xfr_owned is used in both directions, so the object is stored as owned on a write too,
  // unlike the lists around it, which write references.
  xfr_owned(m_source_comps, s, &VYR_SOURCE_COMPONENT_COL::s_thunk);
  field(s, "m_variation_name", 1051);
  vyr_xfr_string(m_variation_name, s);
  field(s, "m_user_name", 1052);
  vyr_xfr_string(m_user_name, s);
  field(s, "m_clocks", 1053);
  m_clocks << s;
  field(s, "m_type_db", 1054);
  xfr_owned(m_type_db, s, &VYR_TYPE_DB::s_thunk);
  field(s, "m_cmp_or_sim_complete", 1055);
  m_cmp_or_sim_complete = s.xfr_bool(m_cmp_or_sim_complete);
  field(s, "m_short_name_db", 1056);
  xfr_owned(m_short_name_db, s, &VYR_SHORT_NAME_DB::s_thunk);
  field(s, "m_action_pt_tree_id", 1057);
  s.xfr_int(&m_action_pt_tree_id);
  field(s, "m_rooted_at_id", 1058);
  s.xfr_int(&m_rooted_at_id);
  field(s, "m_name_vector", 1059);
  xfr_owned_seq(m_name_vector, s, &VYR_INSTANCE_NAME::s_thunk);
  field(s, "m_ap_inst_impl", 1060);
  xfr_owned(m_ap_inst_impl, s, &VYR_ACTION_PT_INSTANCE_IMPL::s_thunk);
  if (!s.m_reading) return;
  VYR_READ_CHECKS& checks = VYR_READ_CHECKS::of(s);
  checks.add<VYR_ACTION_PT_INSTANCE, instance_own>(VYR_READ_CHECKS::OWN, this);
  // This entry does work instead of testing: it fills m_unkeyed_entities, which has no stored
  // field of its own. It needs the library maps, the entity maps and the source components to be
  // complete, so it cannot run inside this read.
  checks.add<VYR_ACTION_PT_INSTANCE, &adopt_unkeyed_entities>(VYR_READ_CHECKS::COUNTS, this);
}

void VYR_CMP_ACTION_PT_INSTANCE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_ACTION_PT_INSTANCE", 1101);
  // The shared part comes first, as a field of its own, and registers the checks for the whole
  // instance; the members of this kind follow it.
  VYR_ACTION_PT_INSTANCE::operator<<(s);
  field(s, "m_extract_sgates_only", 1102);
  m_extract_sgates_only = s.xfr_bool(m_extract_sgates_only);
  field(s, "m_ie", 1103);
  m_ie = s.xfr_bool(m_ie);
  field(s, "m_chips", 1104);
  vyr_xfr_owned_chips(m_chips, s, this);
  field(s, "m_compile_flag", 1105);
  m_compile_flag << s;
  field(s, "m_has_wildcard_asgns", 1106);
  m_has_wildcard_asgns = s.xfr_bool(m_has_wildcard_asgns);
  field(s, "m_enable_daj", 1107);
  m_enable_daj = s.xfr_bool(m_enable_daj);
}

void VYR_SIM_ACTION_PT_INSTANCE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_ACTION_PT_INSTANCE", 1147);
  VYR_ACTION_PT_INSTANCE::operator<<(s);
  // The entries are not stored, so an instance that has just been read starts without them.
  if (s.m_reading) m_sim_db_entries = nullptr;
}

void VYR_FRM_ACTION_PT_INSTANCE::operator<<(VYR_VLT_SEGMENT& s) {
  OBJECT_SCOPE object(s, &s_thunk, this);
  field(s, "VYR_ACTION_PT_INSTANCE", 1124);
  VYR_ACTION_PT_INSTANCE::operator<<(s);
  field(s, "m_disable_programming_file_generation", 1125);
  m_disable_programming_file_generation = s.xfr_bool(m_disable_programming_file_generation);
  // Each row ties a member to its stored name and number, so one loop handles all the texts. The
  // rows are visited from top to bottom, which makes their order part of the stored form. The
  // member pointers are not const, so a read can fill the strings through the const table.
  struct {
    std::string* member;
    const char* name;
    int32_t number;
  } const texts[] = {
      {&m_prev_processor, "m_prev_processor", 1126},
      {&m_prev_toolset, "m_prev_toolset", 1127},
      {&m_prev_byte_order, "m_prev_byte_order", 1128},
      {&m_prev_output_type, "m_prev_output_type", 1129},
      {&m_prev_output_file_name, "m_prev_output_file_name", 1130},
      {&m_prev_c_command_line_options, "m_prev_c_command_line_options", 1131},
      {&m_prev_cpp_command_line_options, "m_prev_cpp_command_line_options", 1132},
      {&m_prev_asm_command_line_options, "m_prev_asm_command_line_options", 1133},
      {&m_prev_link_command_line_options, "m_prev_link_command_line_options", 1134},
  };
  for (auto& text : texts) {
    field(s, text.name, text.number);
    vyr_xfr_string(*text.member, s);
  }
  field(s, "m_prev_use_c_preprocessor", 1135);
  m_prev_use_c_preprocessor = s.xfr_bool(m_prev_use_c_preprocessor);
}
