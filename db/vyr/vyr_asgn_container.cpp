// Sorted assignment containers: the key order, probe lookups and their stored form.
#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

#include "pyr_basics/pyr_basics.h"
#include "vyr_asgn_sys.h"
#include "vyr_read_checks.h"
#include "vyr_section_sys.h"
#include "vyr_vlt_containers.h"

namespace {

const VYR_ASSIGNMENT::FLAG_ENUM F_MATCH_ALL = vyr_asgn_flag(7);
const VYR_ASSIGNMENT::FLAG_ENUM F_LOW_PRIORITY = vyr_asgn_flag(10);
const VYR_ASSIGNMENT::FLAG_ENUM F_INSERTING = vyr_asgn_flag(11);
const VYR_ASSIGNMENT::FLAG_ENUM F_TARGET_WILDCARD = vyr_asgn_flag(3);
const VYR_ASSIGNMENT::FLAG_ENUM F_SOURCE_WILDCARD = vyr_asgn_flag(4);
const MRV_ARGUMENT_TYPE_ENUM ARG_4 = MRV_ARGUMENT_TYPE_RISE;
const MRV_ARGUMENT_TYPE_ENUM ARG_5 = MRV_ARGUMENT_TYPE_FALL;

// The pieces of a rebuilt target path (parent, "|", unit), read as one text.
struct PATH_PIECES {
  explicit PATH_PIECES(const VYR_ASSIGNMENT_INFO_HPATH& path) {
    VYR_ASGN_INFO_MGR* mgr = path.get_mgr();
    if (!mgr) return;
    if (path.get_parent_id()) {
      piece[count++] = text_of(mgr, path.get_parent_id());
      piece[count++] = "|";
    }
    if (path.get_unit_name_id()) piece[count++] = text_of(mgr, path.get_unit_name_id());
  }
  static const char* text_of(VYR_ASGN_INFO_MGR* mgr, int32_t id) {
    const VYR_ASGN_INFO_STR_DATA* data = mgr->strings().get_entry(id);
    return data ? data->m_str.c_str() : "";
  }
  const char* piece[3] = {"", "", ""};
  int count = 0;
};

int compare_chars(unsigned char c, unsigned char d) { return c < d ? -1 : (c > d ? 1 : 0); }

// gen_strcmp of two rebuilt paths (its sign), without building them. Equal ids stand for
// equal texts.
int compare_paths(const VYR_ASSIGNMENT_INFO_HPATH& a, const VYR_ASSIGNMENT_INFO_HPATH& b) {
  VYR_ASGN_INFO_MGR* mgr = a.get_mgr();
  if (mgr != nullptr && mgr == b.get_mgr() && a.get_parent_id() == b.get_parent_id()) {
    // The same parent text: the unit names decide.
    if (a.get_unit_name_id() == b.get_unit_name_id()) return 0;
    const char* p = a.get_unit_name_id() ? PATH_PIECES::text_of(mgr, a.get_unit_name_id()) : "";
    const char* q = b.get_unit_name_id() ? PATH_PIECES::text_of(mgr, b.get_unit_name_id()) : "";
    return std::strcmp(p, q);
  }
  PATH_PIECES x(a), y(b);
  const char* p = x.piece[0];
  const char* q = y.piece[0];
  int i = 0, j = 0;
  for (;;) {
    while (*p == 0 && i + 1 < x.count) p = x.piece[++i];
    while (*q == 0 && j + 1 < y.count) q = y.piece[++j];
    if (*p != *q || *p == 0)
      return compare_chars(static_cast<unsigned char>(*p), static_cast<unsigned char>(*q));
    ++p;
    ++q;
  }
}

// 0 when a and b agree, else the result of a < b.
int order_by(bool a_less, bool b_less) { return a_less ? 1 : (b_less ? -1 : 0); }

}  // namespace

bool VYR_ASGN_SEARCH_KEY::operator<(const VYR_ASGN_SEARCH_KEY& other) const {
  if (vyr_asgn_to_position) return vyr_asgn_position_less(m_vyr_assignment, other.m_vyr_assignment);
  VYR_ASSIGNMENT::PINNED_INFO pinned(m_vyr_assignment);
  const VYR_ASSIGNMENT_INFO* a = pinned.get();
  const VYR_ASSIGNMENT_INFO* b = other.m_vyr_assignment->read_info();
  int32_t ta = a->get_mrv_type(), tb = b->get_mrv_type();
  int decided = order_by(ta < tb, tb < ta);
  if (decided == 0) {
    bool a4 = a->has_argument(ARG_4), b4 = b->has_argument(ARG_4);
    decided = order_by(!a4 && b4, a4 && !b4);
    if (decided == 0) {
      bool a5 = a->has_argument(ARG_5), b5 = b->has_argument(ARG_5);
      decided = order_by(!a5 && b5, a5 && !b5);
    }
  }
  if (a->test_flag(F_MATCH_ALL) || b->test_flag(F_MATCH_ALL)) return decided > 0;
  if (decided != 0) return decided > 0;
  const char* source_a = a->source_c_str();
  const char* source_b = b->source_c_str();
  int c = (*source_a == 0 && *source_b == 0) ? 0 : std::strcmp(source_a, source_b);
  if (c != 0) return c < 0;
  c = compare_paths(a->target_path(), b->target_path());
  if (c != 0) return c < 0;
  if (ta == MRV_VARIABLE_TYPE_NONE ||
      VYR_ASSIGNMENT::type_is_parameter(MRV_VARIABLE_TYPE_ENUM(ta))) {
    c = gen_stricmp(a->name_c_str(), b->name_c_str());
    if (c != 0) return c < 0;
  }
  if (!a->test_flag(F_INSERTING) && !b->test_flag(F_INSERTING)) return false;
  return !a->test_flag(F_LOW_PRIORITY) && b->test_flag(F_LOW_PRIORITY);
}

// ---------------------------------------------------------------------------------------
// Creation and removal

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::create_assignment(MEM_SEGMENT*,
                                                      VYR_ASSIGNMENT_TARGET* attachment,
                                                      VYR_ASSIGNMENT_TARGET* application,
                                                      const MRV_ASSIGNMENT* record,
                                                      VYR_ACTION_POINT* ap) {
  VYR_ASSERT_TEXT(m_asgn_info_mgr, "m_asgn_info_mgr");
  VYR_ASSIGNMENT* asgn = new VYR_ASSIGNMENT(attachment, application, record, ap, m_asgn_info_mgr);
  insert_assignment(asgn);
  return asgn;
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::create_assignment(
    MEM_SEGMENT*, VYR_ASSIGNMENT_TARGET* attachment, VYR_ASSIGNMENT_TARGET* application,
    const char* target, const char* name, const char* value, const MSG_LOCATION_SCHEMA* location,
    VYR_ACTION_POINT* ap) {
  VYR_ASSERT_TEXT(m_asgn_info_mgr, "m_asgn_info_mgr");
  VYR_ASSIGNMENT* asgn = new VYR_ASSIGNMENT(attachment, application, target, name, value, location,
                                            ap, m_asgn_info_mgr);
  insert_assignment(asgn);
  return asgn;
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::create_assignment(
    MEM_SEGMENT*, VYR_ASSIGNMENT_TARGET* attachment, VYR_ASSIGNMENT_TARGET* application,
    const char* source, const char* target, MRV_VARIABLE_TYPE_ENUM type, const char* parameter,
    const char* value, const MSG_LOCATION_SCHEMA* location, VYR_ACTION_POINT* ap) {
  VYR_ASSERT_TEXT(m_asgn_info_mgr, "m_asgn_info_mgr");
  VYR_ASSIGNMENT* asgn = new VYR_ASSIGNMENT(attachment, application, source, target, type,
                                            parameter, value, location, ap, m_asgn_info_mgr);
  insert_assignment(asgn);
  return asgn;
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::create_assignment(
    MEM_SEGMENT*, VYR_ASSIGNMENT_TARGET* attachment, VYR_ASSIGNMENT_TARGET* application,
    const char* source, const char* target, MRV_VARIABLE_TYPE_ENUM type, const char* parameter,
    const char* value, const MSG_LOCATION_SCHEMA* location, VYR_ACTION_POINT* ap,
    bool low_priority) {
  VYR_ASSERT_TEXT(m_asgn_info_mgr, "m_asgn_info_mgr");
  VYR_ASSIGNMENT* asgn = new VYR_ASSIGNMENT(attachment, application, source, target, type,
                                            parameter, value, location, ap, m_asgn_info_mgr,
                                            low_priority, true);
  insert_assignment(asgn);
  return asgn;
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::create_assignment(
    MEM_SEGMENT*, VYR_ASSIGNMENT_TARGET* attachment, VYR_ASSIGNMENT_TARGET* application,
    const MRV_ASSIGNMENT* record, VYR_ACTION_POINT* ap, VYR_ASGN_MMAP::iterator place) {
  VYR_ASSERT_TEXT(m_asgn_info_mgr, "m_asgn_info_mgr");
  VYR_ASSIGNMENT* asgn = new VYR_ASSIGNMENT(attachment, application, record, ap, m_asgn_info_mgr);
  insert_assignment(asgn, place);
  return asgn;
}

// The place after the entry filed last, or after the one next to it, when the key goes
// there: the first entry the key is less than, where a plain insertion puts it too (a key
// equal to the next entry goes after it). Otherwise a walk from the root.
void VYR_ASGN_CONTAINER::file(VYR_ASSIGNMENT* asgn, const VYR_ASGN_MMAP::iterator* place) {
  VYR_ASSIGNMENT_INFO* ai = asgn->info();
  ai->set_flag(F_INSERTING);
  try {
    const VYR_ASGN_SEARCH_KEY key(asgn);
    auto upper = m_asgns.end();
    bool near = false;
    if (!place && m_finger_valid && !(key < m_finger->first)) {
      upper = std::next(m_finger);
      near = upper == m_asgns.end() || key < upper->first;
      if (!near) near = ++upper == m_asgns.end() || key < upper->first;
    }
    if (place) {
      m_finger = m_asgns.emplace_hint(*place, key, asgn);
    } else if (near) {
      m_finger = m_asgns.emplace_hint(upper, key, asgn);
    } else {
      m_finger = m_asgns.emplace(key, asgn);
    }
    m_finger_valid = true;
  } catch (...) {
    ai->clear_flag(F_INSERTING);
    throw;
  }
  ai->clear_flag(F_INSERTING);
  note_holder(asgn);
}

void VYR_ASGN_CONTAINER::insert_assignment(VYR_ASSIGNMENT* asgn) { file(asgn, nullptr); }

// A place next to the key's own saves the walk from the root; the order is the same.
void VYR_ASGN_CONTAINER::insert_assignment(VYR_ASSIGNMENT* asgn, VYR_ASGN_MMAP::iterator place) {
  file(asgn, &place);
}

// The first entry not less than the key, tried next to the entry filed last first.
VYR_ASGN_MMAP::iterator VYR_ASGN_CONTAINER::lower_bound(const VYR_ASGN_SEARCH_KEY& key) {
  if (m_finger_valid && m_finger->first < key) {
    auto next = std::next(m_finger);
    if (next == m_asgns.end() || !(next->first < key)) return next;
  }
  return m_asgns.lower_bound(key);
}

VYR_ASGN_MMAP::iterator VYR_ASGN_CONTAINER::first_equal(VYR_ASSIGNMENT* key) {
  VYR_ASGN_SEARCH_KEY probe(key);
  auto it = lower_bound(probe);
  if (it != m_asgns.end() && !(probe < it->first)) return it;
  return m_asgns.end();
}

VYR_ASGN_MMAP::iterator VYR_ASGN_CONTAINER::find_entry(VYR_ASSIGNMENT* asgn) {
  VYR_ASGN_SEARCH_KEY key(asgn);
  auto cur = first_equal(asgn);
  VYR_ASSERT_TEXT(cur != m_asgns.end(), "cur != m_asgns.end()");
  for (; cur != m_asgns.end() && !(key < cur->first); ++cur)
    if (cur->second == asgn) return cur;
  return m_asgns.end();
}

void VYR_ASGN_CONTAINER::remove_assignment(VYR_ASSIGNMENT* asgn) {
  auto cur = find_entry(asgn);
  if (cur != m_asgns.end()) erase_entry(cur);
  drop_holder(asgn);
}

bool VYR_ASGN_CONTAINER::destroy_assignment(VYR_ASSIGNMENT* asgn) {
  remove_assignment(asgn);
  delete asgn;
  return true;
}

bool VYR_ASGN_CONTAINER::destroy_assignment(VYR_ASGN_MMAP_ITERATOR pos) {
  VYR_ASSIGNMENT* asgn = *pos;
  erase_entry(pos.get_internal_pos());
  drop_holder(asgn);
  delete asgn;
  return true;
}

bool VYR_ASGN_CONTAINER::delete_assignment(const char* target, const char* name) {
  auto it = find_assignment_iter(target, name);
  if (it == m_asgns.end()) return false;
  drop_holder(it->second);
  erase_entry(it);
  return true;
}

bool VYR_ASGN_CONTAINER::delete_assignment(const char* target, MRV_VARIABLE_TYPE_ENUM type) {
  auto it = find_assignment_iter(target, type);
  if (it == m_asgns.end()) return false;
  drop_holder(it->second);
  erase_entry(it);
  return true;
}

void VYR_ASGN_CONTAINER::destroy_all_assignments() {
  m_finger_valid = false;
  for (auto it = m_asgns.begin(); it != m_asgns.end();) {
    VYR_ASSIGNMENT* asgn = it->second;
    ++it;
    delete asgn;
  }
  clear();
}

// ---------------------------------------------------------------------------------------
// Lookups

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::probe(const char* source, const char* target,
                                          MRV_VARIABLE_TYPE_ENUM type, const char* parameter,
                                          bool type_only) {
  VYR_ASSERT_TEXT(m_asgn_info_mgr, "m_asgn_info_mgr");
  VYR_ASSIGNMENT* key = m_asgn_info_mgr->search_key();
  key->reset_search_key(source, target, type, parameter, nullptr);
  if (type_only) key->set_flag(F_MATCH_ALL);
  return key;
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::find_assignment(MRV_VARIABLE_TYPE_ENUM type) {
  auto it = first_equal(probe(nullptr, nullptr, type, nullptr, true));
  return it == m_asgns.end() ? nullptr : it->second;
}

// Replaces the list by the entries whose key equals the key's, in order.
uint32_t VYR_ASGN_CONTAINER::collect_equal(VYR_ASSIGNMENT* key, VYR_ASGN_LIST* asgns) {
  asgns->clear();
  VYR_ASGN_SEARCH_KEY k(key);
  for (auto it = first_equal(key); it != m_asgns.end() && !(k < it->first); ++it)
    asgns->push_back(it->second);
  VYR_ASSERT_TEXT(asgns->size() <= INT_MAX, "x <= INT_MAX");
  return static_cast<uint32_t>(asgns->size());
}

uint32_t VYR_ASGN_CONTAINER::find_assignment(MRV_VARIABLE_TYPE_ENUM type, VYR_ASGN_LIST* asgns) {
  VYR_ASSERT_TEXT(asgns, "asgns");
  return collect_equal(probe(nullptr, nullptr, type, nullptr, true), asgns);
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::find_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* source,
                                                    const char* target) {
  auto it = first_equal(probe(source, target, type, nullptr, false));
  return it == m_asgns.end() ? nullptr : it->second;
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::find_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* source,
                                                    const char* target,
                                                    VYR_ASGN_MMAP::iterator* place) {
  VYR_ASGN_SEARCH_KEY key(probe(source, target, type, nullptr, false));
  auto it = lower_bound(key);
  *place = it;
  return it != m_asgns.end() && !(key < it->first) ? it->second : nullptr;
}

uint32_t VYR_ASGN_CONTAINER::find_assignment(MRV_VARIABLE_TYPE_ENUM type, const char* source,
                                             const char* target, const char* parameter, const char*,
                                             VYR_ASGN_LIST* asgns) {
  VYR_ASSERT_TEXT(asgns, "asgns");
  return collect_equal(probe(source, target, type, parameter, false), asgns);
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::find_assignment(MRV_SECTION_TYPE_ENUM section_type,
                                                    const char* section_name,
                                                    MRV_VARIABLE_TYPE_ENUM type, const char* source,
                                                    const char* target) {
  VYR_ASSIGNMENT* key = probe(source, target, type, nullptr, false);
  VYR_ASGN_SEARCH_KEY k(key);
  for (auto it = first_equal(key); it != m_asgns.end() && !(k < it->first); ++it) {
    VYR_ASSIGNMENT* cur = it->second;
    VYR_ASSERT_TEXT(cur != nullptr, "cur != 0");
    VYR_SECTION* sect = cur->get_section();
    VYR_ASSERT_TEXT(sect != nullptr, "vyr_sect != 0");
    if (sect->get_section_type() == section_type &&
        gen_strcmp(sect->get_name().c_str(), section_name) == 0)
      return cur;
  }
  return nullptr;
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::find_assignment(const char* name) {
  MRV_VARIABLE_TYPE_ENUM type = mrv_user_name_to_variable_type_enum(name ? name : "");
  if (type != MRV_VARIABLE_TYPE_NONE && !VYR_ASSIGNMENT::type_is_parameter(type))
    return find_assignment(type);
  return find_parameter(name, "", "");
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::find_parameter(const char* parameter, const char* source,
                                                   const char* target) {
  VYR_ASSERT_TEXT(m_asgn_info_mgr, "m_asgn_info_mgr");
  VYR_ASSIGNMENT temp(nullptr, nullptr, source, target, MRV_VARIABLE_TYPE_HDL_PARAM, parameter, "",
                      nullptr, nullptr, m_asgn_info_mgr);
  for (MRV_VARIABLE_TYPE_ENUM type : vyr_parameter_try_order) {
    temp.set_type(type);
    auto it = first_equal(&temp);
    if (it != m_asgns.end()) return it->second;
  }
  return nullptr;
}

VYR_ASGN_MMAP::iterator VYR_ASGN_CONTAINER::find_assignment_iter(const char* target,
                                                                 MRV_VARIABLE_TYPE_ENUM type) {
  std::string text;
  for (auto it = m_asgns.begin(); it != m_asgns.end(); ++it) {
    VYR_ASSIGNMENT* asgn = it->second;
    if (asgn->get_mrv_type() == type && gen_strcmp(asgn->get_target_str(text).c_str(), target) == 0)
      return it;
  }
  return m_asgns.end();
}

VYR_ASGN_MMAP::iterator VYR_ASGN_CONTAINER::find_assignment_iter(const char* target,
                                                                 const char* name) {
  std::string text;
  for (auto it = m_asgns.begin(); it != m_asgns.end(); ++it) {
    VYR_ASSIGNMENT* asgn = it->second;
    if (asgn->is_parameter() && gen_strcmp(asgn->get_target_str(text).c_str(), target) == 0 &&
        gen_strcmp(asgn->get_name().c_str(), name) == 0)
      return it;
  }
  return m_asgns.end();
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::find_assignment(const char* target, const char* name) {
  auto it = find_assignment_iter(target, name);
  return it == m_asgns.end() ? nullptr : it->second;
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::find_assignment(const char* target,
                                                    MRV_VARIABLE_TYPE_ENUM type) {
  auto it = find_assignment_iter(target, type);
  return it == m_asgns.end() ? nullptr : it->second;
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::get_assignment(const char* target, int index) {
  std::string text;
  int count = 0;
  for (auto& entry : m_asgns) {
    if (gen_strcmp(entry.second->get_target_str(text).c_str(), target) != 0) continue;
    if (count++ == index) return entry.second;
  }
  return nullptr;
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::find_duplicate(VYR_ASSIGNMENT* asgn) {
  auto it = first_equal(asgn);
  return it == m_asgns.end() ? nullptr : it->second;
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::find_duplicate_check_value(VYR_ASSIGNMENT* asgn) {
  VYR_ASGN_SEARCH_KEY k(asgn);
  std::string value;
  asgn->get_value_str(value);
  for (auto it = first_equal(asgn); it != m_asgns.end() && !(k < it->first); ++it)
    if (gen_stricmp(it->second->get_value_str_for_internal_read(), value.c_str()) == 0)
      return it->second;
  return nullptr;
}

uint32_t VYR_ASGN_CONTAINER::get_generated_options(MRV_VARIABLE_TYPE_ENUM type,
                                                   VYR_ASGN_OPTION_LIST* results, bool append,
                                                   bool include_wildcards) {
  VYR_ASSERT_TEXT(results != nullptr, "results != 0");
  if (!append) results->clear();
  size_t before = results->size();
  VYR_ASGN_LIST asgns;
  find_assignment(type, &asgns);
  for (VYR_ASSIGNMENT* asgn : asgns) {
    VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
    if (!include_wildcards &&
        (asgn->test_flag(F_TARGET_WILDCARD) || asgn->test_flag(F_SOURCE_WILDCARD)))
      continue;
    for (auto it = asgn->begin_generated_option(); it != asgn->end_generated_option(); ++it) {
      VYR_ASSERT_TEXT(*it != nullptr, "opt != 0");
      results->push_back(*it);
    }
  }
  size_t added = results->size() - before;
  VYR_ASSERT_TEXT(added <= UINT_MAX, "x <= UINT_MAX");
  return static_cast<uint32_t>(added);
}

// ---------------------------------------------------------------------------------------
// Clone support and dump

void VYR_ASGN_CONTAINER::update_to(VYR_CLONE_TOOLKIT*, VYR_ASGN_CONTAINER* clone) {
  for (auto& entry : m_asgns) {
    VYR_ASSIGNMENT* asgn = entry.second;
    VYR_ASSERT_TEXT(asgn, "asgn");
    auto it = clone->first_equal(asgn);
    if (it == clone->m_asgns.end()) VYR_INTERNAL_ERROR("Obsolete function called.");
    VYR_ASSIGNMENT* counterpart = it->second;
    std::string value;
    asgn->get_value_str(value);
    if (gen_strcmp(counterpart->get_value_str_for_internal_read(), value.c_str()) != 0)
      counterpart->set_value(value.c_str());
    counterpart->set_flag(vyr_asgn_flag(1));
  }
}

void VYR_ASGN_CONTAINER::copy_to(VYR_CLONE_TOOLKIT*, VYR_ASGN_CONTAINER*) const {
  if (m_asgns.empty()) return;
  VYR_ASSERT_TEXT(m_asgns.begin()->second, "asgn");
  VYR_INTERNAL_ERROR("Obsolete function called.");
}

void VYR_ASGN_CONTAINER::debug_dump(std::ostream& out) const {
  out << "VYR_ASGN_CONTAINER\n";
  for (auto& entry : m_asgns) entry.second->debug_dump(out);
}

namespace {

void container_entries(VYR_ASGN_CONTAINER* container, VYR_READ_CHECKS&) {
  const VYR_ASGN_CONTAINER* entries = container;
  VYR_READ_CHECKS::check_entries(entries->begin_assignment(), entries->end_assignment(),
                                 "null assignment", "assignment listed twice");
  if (!container->empty() && !container->get_asgn_info_mgr())
    VYR_READ_CHECKS::fail("assignments without a record manager");
}

}  // namespace

// Every entry once, and a manager for the lookups when there are entries.
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_ASGN_CONTAINER* container) {
  VYR_READ_CHECKS::of(s).add<VYR_ASGN_CONTAINER, container_entries>(VYR_READ_CHECKS::OWN,
                                                                    container);
}
