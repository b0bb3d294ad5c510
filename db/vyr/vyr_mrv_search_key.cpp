// Search key of imported and database assignments, and the reader of one entity's settings
// into its source component.
#include <chrono>
#include <ctime>

#include "pyr_basics/pyr_basics.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_reader_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_assert.h"
#include "vyr_msgs_sys.h"
#include "vyr_section_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_tools_sys.h"

namespace {

const VYR_ASSIGNMENT::FLAG_ENUM kVisitedAsgn = vyr_asgn_flag(1);
// Used in this file only as the last tie-breaker of the key order.
const VYR_ASSIGNMENT::FLAG_ENUM kFromNetlist = vyr_asgn_flag(5);
const VYR_ASSIGNMENT::FLAG_ENUM kFromSettings = vyr_asgn_flag(6);
const int kVariableTraitRevisionScoped = 13;

// Keeps only the low 32 bits on a 64-bit platform, which is enough for the 0x%x debug output. Two
// objects can give the same number, so it must not serve as an identity.
unsigned address_of(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// Absent before present.
int compare_presence(bool l, bool r) { return l == r ? 0 : (l ? 1 : -1); }

// Only the return value counts as presence. The text received in value is discarded, so an
// argument with an empty text can still be reported as present.
bool db_has_argument(const VYR_ASSIGNMENT* asgn, MRV_ARGUMENT_TYPE_ENUM argument) {
  const char* value = nullptr;
  return asgn->read_info()->get_argument_value(argument, &value);
}

// Arguments 1 to 10: both lack it, or both have it with byte-equal texts.
bool same_arguments(const MRV_ASSIGNMENT* a, const MRV_ASSIGNMENT* b) {
  // Both ends are included, and the cast relies on the enumerators between TAG and MODE being
  // consecutive.
  for (int i = MRV_ARGUMENT_TYPE_TAG; i <= MRV_ARGUMENT_TYPE_MODE; ++i) {
    MRV_ARGUMENT_TYPE_ENUM arg = static_cast<MRV_ARGUMENT_TYPE_ENUM>(i);
    bool has_a = a->does_argument_exist(arg), has_b = b->does_argument_exist(arg);
    if (has_a != has_b) return false;
    if (!has_a) continue;
    const char* va = a->get_argument_value(arg);
    const char* vb = b->get_argument_value(arg);
    // A null text counts as empty, so a present argument with null equals a present one with "".
    if (gen_strcmp(va ? va : "", vb ? vb : "") != 0) return false;
  }
  return true;
}

std::string current_time_text() {
  std::time_t now = std::time(nullptr);
  char buf[64];
  std::tm tm_now{};
  localtime_r(&now, &tm_now);
  std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", &tm_now);
  return buf;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Search key

void VYR_MRV_SEARCH_KEY::set_assignment(MRV_ASSIGNMENT* asgn) {
  *this = VYR_MRV_SEARCH_KEY(m_check_from_netlist);
  // The assignment to *this has dropped everything left from an earlier set call, so the two
  // assignment pointers are never both set. Only the netlist option is carried over.
  m_mrv_assignment = asgn;
  // A null assignment leaves an empty key, which check_valid rejects on first use.
  if (!asgn) return;
  m_type = asgn->get_type();
  const char* id = asgn->get_section_identifier();
  // A record of this kind without a section identifier belongs to the active revision, whose name
  // is kept as a fallback for comparison. With active revision "rev_a", such a record compares as
  // section "rev_a" and can match a database assignment in the section of that name.
  if ((!id || !*id) && asgn->test_variable_trait_of(kVariableTraitRevisionScoped)) {
    MRV_MANAGER* mgr = MRV_MANAGER::get_mrv_manager();
    VYR_ASSERT_TEXT(mgr != nullptr && mgr->is_project_open(), "mrv manager with an open project");
    m_section_id = mgr->get_active_revision_name();
  }
}

void VYR_MRV_SEARCH_KEY::set_vyr_assignment(VYR_ASSIGNMENT* asgn, VYR_ACTION_PT_INSTANCE* inst) {
  *this = VYR_MRV_SEARCH_KEY(m_check_from_netlist);
  m_vyr_assignment = asgn;
  m_ap_inst = inst;
  if (!asgn) return;
  // The texts are copied into the key's own strings, so comparisons do not depend on the pinned
  // info after this function returns and do not rebuild the texts each time.
  VYR_ASSIGNMENT::PINNED_INFO ai(asgn);
  m_type = ai->get_mrv_type();
  m_source = ai->source_c_str();
  ai->get_parameter_str(m_variable);
  asgn->get_target_str(m_target, inst);
  VYR_SECTION* hsect = asgn->get_section();
  VYR_ASSERT_TEXT(hsect != nullptr, "hsect != 0");
  m_section_id = hsect->get_name();
}

void VYR_MRV_SEARCH_KEY::check_valid() const {
  // Exactly one pointer must be set: the test is true when both are null and also when both are
  // non-null.
  if ((m_mrv_assignment == nullptr) == (m_vyr_assignment == nullptr))
    VYR_INTERNAL_ERROR("Invalid search key");
}

MRV_VARIABLE_TYPE_ENUM VYR_MRV_SEARCH_KEY::get_type() const {
  check_valid();
  return m_type;
}

MRV_SECTION_TYPE_ENUM VYR_MRV_SEARCH_KEY::get_stype() const {
  check_valid();
  if (m_mrv_assignment) return vyr_get_assignment_section_type(m_mrv_assignment);
  VYR_SECTION* hsect = m_vyr_assignment->get_section();
  VYR_ASSERT_TEXT(hsect != nullptr, "hsect != 0");
  return hsect->get_section_type();
}

// For a database assignment this asks the assignment again, using the stored instance, whereas the
// order of keys uses the text captured by set_vyr_assignment. The two can differ if the assignment
// changes after the key was built.
std::string* VYR_MRV_SEARCH_KEY::get_variable_string_str(std::string* out) const {
  check_valid();
  if (m_mrv_assignment)
    *out = m_mrv_assignment->get_variable_string();
  else
    m_vyr_assignment->get_parameter_str(*out, m_ap_inst);
  return out;
}

std::string* VYR_MRV_SEARCH_KEY::get_source_str(std::string* out) const {
  check_valid();
  if (m_mrv_assignment)
    *out = m_mrv_assignment->get_source();
  else
    m_vyr_assignment->get_source_str(*out, m_ap_inst);
  return out;
}

std::string* VYR_MRV_SEARCH_KEY::get_target_str(std::string* out) const {
  check_valid();
  if (m_mrv_assignment)
    *out = m_mrv_assignment->get_target();
  else
    m_vyr_assignment->get_target_str(*out, m_ap_inst);
  return out;
}

int VYR_MRV_SEARCH_KEY::compare_mrv_string(const char* a, const char* b) {
  return gen_strcmp(a, b);
}

const char* VYR_MRV_SEARCH_KEY::get_source_str_for_compare() const {
  return m_mrv_assignment ? m_mrv_assignment->get_source() : m_source.c_str();
}

const char* VYR_MRV_SEARCH_KEY::get_target_str_for_compare() const {
  return m_mrv_assignment ? m_mrv_assignment->get_target() : m_target.c_str();
}

const char* VYR_MRV_SEARCH_KEY::get_variable_str_for_compare() const {
  return m_mrv_assignment ? m_mrv_assignment->get_variable_string() : m_variable.c_str();
}

// A database key uses its stored section name. An imported key prefers the record's own identifier
// and falls back to the active revision name, or to an empty text if set_assignment stored none.
const char* VYR_MRV_SEARCH_KEY::get_mrv_section_identifier(const VYR_MRV_SEARCH_KEY& key) {
  if (key.m_vyr_assignment) return key.m_section_id.c_str();
  VYR_ASSERT_TEXT(key.m_mrv_assignment != nullptr, "key.m_mrv_assignment != 0");
  const char* id = key.m_mrv_assignment->get_section_identifier();
  return id && *id ? id : key.m_section_id.c_str();
}

int VYR_MRV_SEARCH_KEY::compare_section_identifier(const VYR_MRV_SEARCH_KEY& l,
                                                   const VYR_MRV_SEARCH_KEY& r) {
  // Section names go through gen_stricmp, unlike source, target and variable, so "Top" and "top"
  // count as the same section.
  return gen_stricmp(get_mrv_section_identifier(l), get_mrv_section_identifier(r));
}

// Orders by type, source, target and section, and then by finer criteria that apply only to some
// pairs. Keys for which neither is less than the other count as equal in the index, so each step
// added or removed here changes which records match which assignments.
bool VYR_MRV_SEARCH_KEY::operator<(const VYR_MRV_SEARCH_KEY& r) const {
  check_valid();
  r.check_valid();
  if (m_type != r.m_type) return static_cast<unsigned>(m_type) < static_cast<unsigned>(r.m_type);
  int c = compare_mrv_string(get_source_str_for_compare(), r.get_source_str_for_compare());
  if (c != 0) return c < 0;
  c = compare_mrv_string(get_target_str_for_compare(), r.get_target_str_for_compare());
  if (c != 0) return c < 0;
  c = compare_section_identifier(*this, r);
  if (c != 0) return c < 0;
  // The variable text separates keys only for these types. For others the type already decides,
  // and two keys with different variable texts still tie here.
  if (m_type == MRV_VARIABLE_TYPE_NONE || VYR_ASSIGNMENT::type_is_parameter(m_type)) {
    c = compare_mrv_string(get_variable_str_for_compare(), r.get_variable_str_for_compare());
    if (c != 0) return c < 0;
  }
  // RISE and FALL are compared only between keys of the same kind. Two imported records that
  // differ just in having RISE get separate places in the index, while a database key ties with
  // both, so its equal_range covers both.
  for (MRV_ARGUMENT_TYPE_ENUM arg : {MRV_ARGUMENT_TYPE_RISE, MRV_ARGUMENT_TYPE_FALL}) {
    if (m_vyr_assignment && r.m_vyr_assignment)
      c = compare_presence(db_has_argument(m_vyr_assignment, arg),
                           db_has_argument(r.m_vyr_assignment, arg));
    else if (m_mrv_assignment && r.m_mrv_assignment)
      c = compare_presence(m_mrv_assignment->does_argument_exist(arg),
                           r.m_mrv_assignment->does_argument_exist(arg));
    else
      break;
    if (c != 0) return c < 0;
  }
  // With this option both keys must come from the database. Among otherwise equal keys the one
  // with the netlist flag sorts first: flagged against unflagged gives true, while the reverse and
  // two alike give false.
  if (m_check_from_netlist) {
    VYR_ASSERT_TEXT(m_vyr_assignment != nullptr, "m_vyr_assignment != NULL");
    VYR_ASSERT_TEXT(r.m_vyr_assignment != nullptr, "r.m_vyr_assignment != NULL");
    return m_vyr_assignment->test_flag(kFromNetlist, m_ap_inst) &&
           !r.m_vyr_assignment->test_flag(kFromNetlist, r.m_ap_inst);
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Entity settings

bool vyr_match_asgn_record(VYR_ASSIGNMENT* asgn, VYR_MRV_ASGN_MMAP& index,
                           VYR_MRV_ASGN_MMAP::iterator first, VYR_MRV_ASGN_MMAP::iterator last) {
  if (first == last) return false;
  std::string stored;
  asgn->get_value_str(stored);
  auto pick = first;
  // Types of this category can have several records under one key, so the value must pick the
  // record: with stored "b" and records "a" and "b", the second is taken, and with no equal value
  // nothing matches. For other types the first record is taken and its value wins: stored "5"
  // against "7" becomes "7".
  if (vyr_test_file_category_any(asgn->get_mrv_type(), MRV_FILE_CATEGORY_TARGET_TYPE_ALWAYS_NEW)) {
    while (pick != last &&
           gen_strcmp(pick->second->get_unmodified_value(false), stored.c_str()) != 0)
      ++pick;
    if (pick == last) return false;
  } else if (gen_strcmp(pick->second->get_unmodified_value(false), stored.c_str()) != 0) {
    asgn->set_value(pick->second->get_unmodified_value(false));
  }
  // Arguments are read before the erase, because pick is invalid afterwards.
  vyr_read_asgn_arguments(asgn, pick->second);
  // A consumed record can neither match a second assignment nor be applied again by
  // vyr_apply_entity_assignments, which walks what is left in the index.
  index.erase(pick);
  asgn->set_flag(kVisitedAsgn);
  return true;
}

void vyr_read_asgn_arguments(VYR_ASSIGNMENT* asgn, const MRV_ASSIGNMENT* record) {
  // The read is skipped only if both sides have no arguments. A record without any is still read
  // when the assignment holds some, so that the difference is not passed over.
  if (!record->does_any_arguments_exist() && asgn->read_info()->get_arguments() == nullptr) return;
  asgn->read_arguments_from_mrv(record);
}

void vyr_index_entity_assignments(const std::vector<MRV_ASSIGNMENT*>* list,
                                  VYR_MRV_ASGN_MMAP* index) {
  VYR_ASSERT_TEXT(list != nullptr, "list != 0");
  VYR_ASSERT_TEXT(index != nullptr, "index != 0");
  for (MRV_ASSIGNMENT* asgn : *list) {
    VYR_MRV_SEARCH_KEY key;
    key.set_assignment(asgn);
    // Records in the always-new category are kept even when identical. For the rest, a later
    // record with equal key and arguments replaces the earlier one, and the message names the
    // earlier. Values are not compared: "5" followed by "7" leaves only "7". If the arguments
    // differ, both stay.
    if (!asgn->test_target_type_of(MRV_FILE_CATEGORY_TARGET_TYPE_ALWAYS_NEW)) {
      auto range = index->equal_range(key);
      for (auto it = range.first; it != range.second; ++it) {
        MRV_ASSIGNMENT* earlier = it->second;
        if (!same_arguments(earlier, asgn)) continue;
        // The erase invalidates it, so the loop must end with the break below and not advance. The
        // record itself survives, which is why earlier can still be used for the message.
        index->erase(it);
        MSG_W* msg = vyr_msg_ignored_duplicate_asgn(
            earlier->get_target(), mrv_variable_type_to_string(earlier->get_type()));
        msg_post(*msg);
        delete msg;
        break;
      }
    }
    index->emplace(key, asgn);
  }
}

// Pairs the component's existing assignments with imported records and removes each record used.
// It has to run before vyr_apply_entity_assignments, which would otherwise create assignments for
// records that already have one.
void vyr_match_entity_assignments(VYR_ENTITY_SETTINGS_RECORD* record, VYR_MRV_ASGN_MMAP* index) {
  VYR_ASSERT_TEXT(index != nullptr, "index != 0");
  VYR_ASSERT_TEXT(record != nullptr && record->m_component != nullptr, "m_component != 0");
  VYR_SOURCE_COMPONENT* comp = record->m_component;
  for (auto c = comp->begin_sections(); c != comp->end_sections(); ++c) {
    VYR_SECTION_COL* col = *c;
    VYR_ASSERT_TEXT(col != nullptr, "sect_col != 0");
    for (VYR_SECTION* section : *col) {
      VYR_ASSERT_TEXT(section != nullptr, "sect != 0");
      // Reading arguments moves an assignment in its container: walk a copy.
      VYR_ASGN_LIST asgns;
      for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it)
        asgns.push_back(*it);
      bool matched = false;
      for (VYR_ASSIGNMENT* asgn : asgns) {
        VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
        VYR_MRV_SEARCH_KEY key;
        key.set_vyr_assignment(asgn, nullptr);
        auto range = index->equal_range(key);
        if (range.first == range.second) continue;
        // Set before the record is tried, so the section is marked visited as soon as an equal key
        // exists, even if no value fits and the assignment itself stays unmarked.
        matched = true;
        vyr_match_asgn_record(asgn, *index, range.first, range.second);
      }
      if (matched) section->set_flag(VYR_SECTION::FLAG_VISITED);
    }
  }
}

// The converted names live in the record's strings and are overwritten by the next call, so
// pointers taken from them hold for one assignment only. The scratch string is shared by both
// conversions, which therefore run one after the other.
void vyr_convert_assignment_names(VYR_ENTITY_SETTINGS_RECORD* record, const MRV_ASSIGNMENT* asgn) {
  record->m_source_str = asgn->get_source();
  record->m_target_str = asgn->get_target();
  convert_old_name_syntax(&record->m_source_str, &record->m_scratch_str);
  convert_old_name_syntax(&record->m_target_str, &record->m_scratch_str);
}

// Handles the records that found no partner during matching. The index is only read, so its
// entries remain afterwards.
void vyr_apply_entity_assignments(VYR_ENTITY_SETTINGS_RECORD* record, VYR_MRV_ASGN_MMAP* index) {
  VYR_ASSERT_TEXT(index != nullptr, "index != 0");
  VYR_ASSERT_TEXT(record != nullptr && record->m_component != nullptr, "m_component != 0");
  for (auto& entry : *index) {
    MRV_ASSIGNMENT* imported = entry.second;
    VYR_ASSERT_TEXT(imported != nullptr, "mrv_asgn != 0");
    vyr_convert_assignment_names(record, imported);
    VYR_ASSIGNMENT* asgn =
        record->m_component->create_assignment_base(record->m_source_comps, imported,
                                                    record->m_source_str.c_str(),
                                                    record->m_target_str.c_str(), true);
    // A record for which no assignment comes back is skipped without a message, and the rest are
    // still applied.
    if (!asgn) continue;
    // Both the assignment and its section are marked, as in the matching pass. The second flag is
    // set only here, so it tells these assignments from those that were matched.
    asgn->set_flag(kVisitedAsgn);
    asgn->set_flag(kFromSettings);
    VYR_SECTION* section = asgn->get_section();
    VYR_ASSERT_TEXT(section != nullptr, "asgn->get_section() != 0");
    section->set_flag(VYR_SECTION::FLAG_VISITED);
    vyr_read_asgn_arguments(asgn, imported);
  }
}

void vyr_create_entity_component(VYR_ENTITY_SETTINGS_RECORD* record) {
  VYR_ASSERT_TEXT(record != nullptr && record->m_source_comps != nullptr, "m_source_comps != 0");
  const char* name = record->m_entity_name.c_str();
  record->m_component = record->m_source_comps->find(name);
  if (!record->m_component) {
    record->m_component =
        record->m_source_comps->get_body()->create(name, VYR_SOURCE_COMPONENT::TYPE_IP, true);
    // Remembered so that vyr_erase_entity_component removes only a component that this record
    // added.
    record->m_created = true;
    vyr_debug_printf("Created component: 0x%x %s", address_of(record->m_component), name);
    return;
  }
  // Clears the old marks before matching sets new ones; the sweep at the end of
  // vyr_read_entity_settings tests the same option. A component just created has returned already
  // and skips both.
  if (record->m_reset_and_sweep) record->m_component->reset_visited_flag(nullptr);
  vyr_debug_printf("Created component: found 0x%x %s", address_of(record->m_component), name);
}

// Undoes vyr_create_entity_component. A component that was found rather than created stays in the
// collection and only the record's pointer is cleared. Since m_created is reset, a repeated call
// erases nothing more.
void vyr_erase_entity_component(VYR_ENTITY_SETTINGS_RECORD* record) {
  VYR_ASSERT_TEXT(record != nullptr && record->m_source_comps != nullptr, "m_source_comps != 0");
  if (record->m_created) {
    auto i = record->m_source_comps->find_iterator(
        record->m_entity_name.c_str(),
        VYR_SOURCE_COMPONENT_COL::CASE_SENSITIVITY::CASE_INSENSITIVE);
    VYR_ASSERT_TEXT(i != record->m_source_comps->end(), "i != m_source_comps->end()");
    record->m_source_comps->erase(i);
    record->m_created = false;
  }
  record->m_component = nullptr;
}

// Reads one entity's settings in a fixed order: lock, find or create the component, index the
// records, match, apply, unlock, sweep. If the lock cannot be had, the record's component is
// dropped and null is returned. Otherwise the component stays owned by its collection.
VYR_SOURCE_COMPONENT* vyr_read_entity_settings(VYR_ENTITY_SETTINGS_RECORD* record,
                                               const std::vector<MRV_ASSIGNMENT*>* selected) {
  VYR_ASSERT_TEXT(record != nullptr, "record != 0");
  bool took = false;
  if (!vyr_mrv_lock(false, &took, false)) {
    vyr_debug_msg("Failed");
    vyr_debug_printf("ERROR: Couldn't get read lock.");
    vyr_debug_printf("Processing...failed");
    vyr_erase_entity_component(record);
    return nullptr;
  }
  vyr_debug_msg("Begin: Reading MRV entity settings into VYR at %s", current_time_text().c_str());
  vyr_create_entity_component(record);
  VYR_ASSERT_TEXT(!record->m_entity_name.empty(), "entity_name != 0");
  std::vector<MRV_ASSIGNMENT*> read;
  // A null list means the records are read here for this entity; a list from the caller, even an
  // empty one, is used as it is. The local vector outlives every use of selected.
  if (!selected) {
    vyr_read_section_assignments(&read, false, false, false, false, false, true, false,
                                 record->m_entity_name.c_str());
    selected = &read;
  } else {
    vyr_debug_msg("Found %d assignments for %s %s settings in %1.3f seconds",
                  static_cast<int>(selected->size()), record->m_entity_name.c_str(), "iyd", 0.0);
  }
  VYR_MRV_ASGN_MMAP index;
  vyr_index_entity_assignments(selected, &index);
  vyr_match_entity_assignments(record, &index);
  vyr_apply_entity_assignments(record, &index);
  vyr_debug_printf("Processing...done");
  vyr_debug_msg("End: Reading MRV entity settings into VYR at %s", current_time_text().c_str());
  // The index holds plain pointers to the records, so the lock is kept until the last pass is
  // over. It is released only if this call took it, leaving a lock already held to its holder.
  if (took) vyr_get_mrv_manager()->write_unlock(true);
  // Sweeping comes last, once matching and applying have set their marks. Earlier, it would see
  // assignments that this run had not reached yet.
  if (!record->m_created && record->m_reset_and_sweep) record->m_component->sweep_assignments();
  return record->m_component;
}

// Clears the marks of all components in the collection, not just the record's own. A pass over
// several entities has to do this before reading the first one, since doing it in between would
// lose the marks already set.
void vyr_reset_entity_visited_flags(VYR_ENTITY_SETTINGS_RECORD* record) {
  VYR_ASSERT_TEXT(record != nullptr && record->m_source_comps != nullptr, "m_source_comps != 0");
  for (auto it = record->m_source_comps->begin(); it != record->m_source_comps->end(); ++it) {
    VYR_SOURCE_COMPONENT* comp = *it;
    VYR_ASSERT_TEXT(comp != nullptr, "src_comp != 0");
    comp->reset_visited_flag(nullptr);
  }
}

// Counterpart of vyr_reset_entity_visited_flags for the end of such a pass. It also covers
// components that no entity read has touched, so it belongs after the last read.
void vyr_sweep_entity_assignments(VYR_ENTITY_SETTINGS_RECORD* record) {
  VYR_ASSERT_TEXT(record != nullptr && record->m_source_comps != nullptr, "m_source_comps != 0");
  for (auto it = record->m_source_comps->begin(); it != record->m_source_comps->end(); ++it) {
    VYR_SOURCE_COMPONENT* comp = *it;
    VYR_ASSERT_TEXT(comp != nullptr, "src_comp != 0");
    comp->sweep_assignments();
  }
}
