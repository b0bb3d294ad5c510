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

// Files assignments in a multimap sorted by VYR_ASGN_SEARCH_KEY::order, and finds them by filling
// in a probe assignment and comparing it as a key. The create_assignment overloads lead to file(),
// which places the new entry, while keyed lookups go through lower_bound and first_equal. Both try
// the neighbourhood of m_finger, the entry filed last, before they walk the tree. F_INSERTING, set
// only while file() runs, adds low priority as a final tie-break, so that lookups still see such
// entries as equal. Lookups by target text without a source cannot use the order and walk all
// entries. The container needs its record manager before it creates or probes anything.
const VYR_ASSIGNMENT::FLAG_ENUM F_MATCH_ALL = vyr_asgn_flag(7);
const VYR_ASSIGNMENT::FLAG_ENUM F_LOW_PRIORITY = vyr_asgn_flag(10);
const VYR_ASSIGNMENT::FLAG_ENUM F_INSERTING = vyr_asgn_flag(11);
const VYR_ASSIGNMENT::FLAG_ENUM F_TARGET_WILDCARD = vyr_asgn_flag(3);
const VYR_ASSIGNMENT::FLAG_ENUM F_SOURCE_WILDCARD = vyr_asgn_flag(4);
// order_records asks has_argument for these two types where order() tests the ARG_4 and ARG_5 bits
// of the key copies. Both must mean the same arguments, or the two routes would sort differently.
const MRV_ARGUMENT_TYPE_ENUM ARG_4 = MRV_ARGUMENT_TYPE_RISE;
const MRV_ARGUMENT_TYPE_ENUM ARG_5 = MRV_ARGUMENT_TYPE_FALL;

// A target path as its manager and the ids of its parent part and unit name.
struct PATH_IDS {
  VYR_ASGN_INFO_MGR* mgr;
  // 0 stands for no parent; PATH_PIECES then leaves out the separator as well.
  int32_t parent;
  // 0 stands for no unit name, so a path with only a parent reads as the parent followed by "|".
  int32_t unit;
};

PATH_IDS ids_of(const VYR_ASSIGNMENT_INFO_HPATH& path) {
  return {path.get_mgr(), path.get_parent_id(), path.get_unit_name_id()};
}

// An id without an entry reads as empty text. The pointer belongs to the manager's string entry,
// so it is for immediate comparison, not for keeping.
const char* text_of(VYR_ASGN_INFO_MGR* mgr, int32_t id) {
  const VYR_ASGN_INFO_STR_DATA* data = mgr->strings().get_entry(id);
  return data ? data->m_str.c_str() : "";
}

// The pieces of a rebuilt target path (parent, "|", unit), read as one text.
struct PATH_PIECES {
  explicit PATH_PIECES(const PATH_IDS& path) {
    // Without a manager the ids cannot be turned into text, so the path reads as empty.
    if (!path.mgr) return;
    if (path.parent) {
      piece[count++] = text_of(path.mgr, path.parent);
      piece[count++] = "|";
    }
    if (path.unit) piece[count++] = text_of(path.mgr, path.unit);
  }
  // These initializers run before the constructor body, so piece[0] can be read even when count
  // stays 0.
  const char* piece[3] = {"", "", ""};
  int count = 0;
};

// Bytes are compared as unsigned, as strcmp does. A signed comparison would put bytes from 0x80 up
// before ASCII, and the two routes through compare_paths would disagree.
int compare_chars(unsigned char c, unsigned char d) { return c < d ? -1 : (c > d ? 1 : 0); }

// gen_strcmp of two rebuilt paths (its sign), without building them. Equal ids stand for
// equal texts.
int compare_paths(const PATH_IDS& a, const PATH_IDS& b) {
  // Ids have a meaning only within one manager, so the shortcut needs the same manager on both
  // sides. A shared parent adds the same leading text to both paths and can be left out.
  if (a.mgr != nullptr && a.mgr == b.mgr && a.parent == b.parent) {
    // The same parent text: the unit names decide.
    if (a.unit == b.unit) return 0;
    const char* p = a.unit ? text_of(a.mgr, a.unit) : "";
    const char* q = b.unit ? text_of(a.mgr, b.unit) : "";
    return std::strcmp(p, q);
  }
  // The pieces may be cut differently on each side, so the walk goes byte by byte. With parent
  // "top" and unit "u1" against no parent and unit "top|u2", both sides read "top|u", then '1'
  // against '2' gives -1.
  PATH_PIECES x(a), y(b);
  const char* p = x.piece[0];
  const char* q = y.piece[0];
  int i = 0, j = 0;
  for (;;) {
    while (*p == 0 && i + 1 < x.count) p = x.piece[++i];
    while (*q == 0 && j + 1 < y.count) q = y.piece[++j];
    // A zero byte here means that side has no text left, since the loops above have already
    // stepped over finished and empty pieces. If both are zero the paths are equal; if only one
    // is, the shorter path goes first.
    if (*p != *q || *p == 0)
      return compare_chars(static_cast<unsigned char>(*p), static_cast<unsigned char>(*q));
    ++p;
    ++q;
  }
}

// The side without the mark goes first: -1 when only b has it, 1 when only a does.
int first_without(bool a, bool b) { return a == b ? 0 : (a ? 1 : -1); }

int sign_of(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// The order read from both records.
int order_records(const VYR_ASSIGNMENT* x, const VYR_ASSIGNMENT* y) {
  // x's record is held through pinned for the whole comparison, because a is still read after y's
  // record has been fetched.
  VYR_ASSIGNMENT::PINNED_INFO pinned(x);
  const VYR_ASSIGNMENT_INFO* a = pinned.get();
  const VYR_ASSIGNMENT_INFO* b = y->read_info();
  int32_t ta = a->get_mrv_type(), tb = b->get_mrv_type();
  int decided = ta < tb ? -1 : (tb < ta ? 1 : 0);
  // The argument marks come directly after the type, ahead of any text. A type-only probe stops
  // after them, so what it matches must form one unbroken run in the map.
  if (decided == 0) decided = first_without(a->has_argument(ARG_4), b->has_argument(ARG_4));
  if (decided == 0) decided = first_without(a->has_argument(ARG_5), b->has_argument(ARG_5));
  // A match-all key on either side ends the comparison here, even at 0: source, target and name do
  // not count.
  if (a->test_flag(F_MATCH_ALL) || b->test_flag(F_MATCH_ALL)) return decided;
  if (decided != 0) return decided;
  const char* source_a = a->source_c_str();
  const char* source_b = b->source_c_str();
  // Two empty sources skip the call; an empty source sorts before any other.
  int c = (*source_a == 0 && *source_b == 0) ? 0 : std::strcmp(source_a, source_b);
  if (c != 0) return sign_of(c);
  c = compare_paths(ids_of(a->target_path()), ids_of(b->target_path()));
  if (c != 0) return sign_of(c);
  // The type is equal on both sides by now, so testing ta is enough. For other types the type
  // already identifies the variable and the name is not compared.
  if (ta == MRV_VARIABLE_TYPE_NONE ||
      VYR_ASSIGNMENT::type_is_parameter(MRV_VARIABLE_TYPE_ENUM(ta))) {
    c = gen_stricmp(a->name_c_str(), b->name_c_str());
    if (c != 0) return sign_of(c);
  }
  // Outside an insertion, entries that differ only in priority are equal, so one lookup finds them
  // both. During one, an entry with low priority goes behind: with normal A and low B filed, a new
  // normal C gives A, C, B.
  if (!a->test_flag(F_INSERTING) && !b->test_flag(F_INSERTING)) return 0;
  return first_without(a->test_flag(F_LOW_PRIORITY), b->test_flag(F_LOW_PRIORITY));
}

}  // namespace

// The handles' copies of the key fields decide what they can; sources, parameter names and
// handles without copies take the records.
int VYR_ASGN_SEARCH_KEY::order(const VYR_ASGN_SEARCH_KEY& l, const VYR_ASGN_SEARCH_KEY& r) {
  typedef VYR_ASSIGNMENT::KEY_FIELDS K;
  const VYR_ASSIGNMENT* x = l.m_vyr_assignment;
  const VYR_ASSIGNMENT* y = r.m_vyr_assignment;
  // A stored container being read orders by position; its keys may not be checked yet.
  if (vyr_asgn_to_position) {
    // Position is tested in both directions to get three results; when neither comes first the
    // keys are equal.
    if (vyr_asgn_position_less(x, y)) return -1;
    return vyr_asgn_position_less(y, x) ? 1 : 0;
  }
  const K& a = x->m_key;
  const K& b = y->m_key;
  // file() sets PLACED on a key whose place it has already checked. Calling it equal to everything
  // lets the hinted insertion accept that place without reading any key fields.
  if ((a.m_bits | b.m_bits) & K::PLACED) return 0;
  const uint32_t both = a.m_bits & b.m_bits;
  // One side without valid copies is enough to send both to the records.
  if (!(both & K::VALID)) return order_records(x, y);
  // From here the steps mirror order_records on the copied fields. One entry may be compared by
  // copies with one neighbour and by records with another, so a change to either function must be
  // made in both or the tree loses its order.
  int decided = a.m_type < b.m_type ? -1 : (b.m_type < a.m_type ? 1 : 0);
  if (decided == 0) decided = first_without(a.m_bits & K::ARG_4, b.m_bits & K::ARG_4);
  if (decided == 0) decided = first_without(a.m_bits & K::ARG_5, b.m_bits & K::ARG_5);
  if (a.has_flag(F_MATCH_ALL) || b.has_flag(F_MATCH_ALL)) return decided;
  if (decided != 0) return decided;
  // The copies settle the rest only when neither side has a source, both have OWN_PATH and no name
  // has to be compared. Otherwise the records decide, starting again from the type.
  if (!(both & K::NO_SOURCE) || !(both & K::OWN_PATH) || (a.m_bits & K::NAMED))
    return order_records(x, y);
  // Under one parent, unit names whose first bytes differ are ordered by those bytes.
  const bool by_prefix = x->m_mgr == y->m_mgr && a.m_parent_id == b.m_parent_id &&
                         a.m_unit_prefix != b.m_unit_prefix;
  // Comparing the prefixes as integers matches the text order only while the first byte is the
  // most significant one: "ab" as 0x6162 comes before "b" as 0x6200. Equal prefixes leave the rest
  // of the name open, so they go to compare_paths.
  int c = by_prefix ? (a.m_unit_prefix < b.m_unit_prefix ? -1 : 1)
                    : compare_paths({x->m_mgr, a.m_parent_id, a.m_unit_id},
                                    {y->m_mgr, b.m_parent_id, b.m_unit_id});
  if (c != 0) return sign_of(c);
  if (!a.has_flag(F_INSERTING) && !b.has_flag(F_INSERTING)) return 0;
  return first_without(a.has_flag(F_LOW_PRIORITY), b.has_flag(F_LOW_PRIORITY));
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
  // Filing compares the key, so the assignment must be fully built first. The map holds a plain
  // pointer; destroy_assignment and destroy_all_assignments are what delete it.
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
  // low_priority goes on to the constructor. Among equal keys, file() puts an entry marked
  // F_LOW_PRIORITY behind those without the mark.
  VYR_ASSIGNMENT* asgn = new VYR_ASSIGNMENT(attachment, application, source, target, type,
                                            parameter, value, location, ap, m_asgn_info_mgr,
                                            low_priority, true);
  insert_assignment(asgn);
  return asgn;
}

// The place can come from the find_assignment overload that returns one, so a failed lookup
// followed by a creation walks the tree only once. The map must not lose that entry in between.
VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::create_assignment(
    MEM_SEGMENT*, VYR_ASSIGNMENT_TARGET* attachment, VYR_ASSIGNMENT_TARGET* application,
    const MRV_ASSIGNMENT* record, VYR_ACTION_POINT* ap, VYR_ASGN_MMAP::iterator place) {
  VYR_ASSERT_TEXT(m_asgn_info_mgr, "m_asgn_info_mgr");
  VYR_ASSIGNMENT* asgn = new VYR_ASSIGNMENT(attachment, application, record, ap, m_asgn_info_mgr);
  insert_assignment(asgn, place);
  return asgn;
}

// The key goes right before the position: a hinted insertion there takes the hint.
bool VYR_ASGN_CONTAINER::fits_before(const VYR_ASGN_SEARCH_KEY& key,
                                     VYR_ASGN_MMAP::iterator at) const {
  // Both neighbours may be equal to the key; only an entry before the place that is greater, or
  // one at the place that is less, rules it out.
  if (at != m_asgns.end() && at->first < key) return false;
  return at == m_asgns.begin() || !(key < std::prev(at)->first);
}

// The place after the entry filed last, or after the one next to it, when the key goes
// there: the first entry the key is less than, where a plain insertion puts it too (a key
// equal to the next entry goes after it). Otherwise a walk from the root. A place checked
// here is taken without the tree's own comparisons.
void VYR_ASGN_CONTAINER::file(VYR_ASSIGNMENT* asgn, const VYR_ASGN_MMAP::iterator* place) {
  typedef VYR_ASSIGNMENT::KEY_FIELDS K;
  VYR_ASSIGNMENT_INFO* ai = asgn->info();
  // The flag must be on the record and in the key copy before the first comparison, since order()
  // may read either one. It has to come off again on every way out, or later lookups would start
  // to tell priorities apart.
  ai->set_flag(F_INSERTING);
  asgn->refresh_key_flags(ai);
  try {
    const VYR_ASGN_SEARCH_KEY key(asgn);
    auto at = m_asgns.end();
    bool checked = false;
    if (place) {
      // Among equal entries the given place decides: an assignment filed at the first of its
      // equals goes before them, while a plain insertion goes after them.
      at = *place;
      checked = fits_before(key, at);
    } else if (m_finger_valid && !(key < m_finger->first)) {
      // The key is known not to be less than the finger's entry, so only the following entries
      // need a test.
      at = std::next(m_finger);
      checked = at == m_asgns.end() || key < at->first;
      // The first test failed, so at is not the end and can be advanced. With keys 1, 3, 3, 7 and
      // the finger on the first 3, a new 3 is not less than the second 3 but is less than 7, and
      // goes before 7. With the finger on 1 both tests fail and the tree is walked.
      if (!checked) checked = ++at == m_asgns.end() || key < at->first;
    }
    if (checked) {
      asgn->m_key.m_bits |= K::PLACED;
      m_finger = m_asgns.emplace_hint(at, key, asgn);
      // PLACED must come off at once: a stored key that equals everything would break all later
      // comparisons.
      asgn->m_key.m_bits &= ~uint32_t(K::PLACED);
    } else if (place) {
      // The place did not fit, so PLACED stays off and the tree compares normally. The hint is
      // then only a suggestion and cannot spoil the order.
      m_finger = m_asgns.emplace_hint(*place, key, asgn);
    } else {
      m_finger = m_asgns.emplace(key, asgn);
    }
    m_finger_valid = true;
  } catch (...) {
    // The insertion may have failed with PLACED still set, so both marks are taken back before the
    // exception goes on. The finger keeps its earlier value.
    asgn->m_key.m_bits &= ~uint32_t(K::PLACED);
    ai->clear_flag(F_INSERTING);
    asgn->refresh_key_flags(ai);
    throw;
  }
  // Now that the entry has its place, its priority no longer counts in comparisons.
  ai->clear_flag(F_INSERTING);
  asgn->refresh_key_flags(ai);
  note_holder(asgn);
}

void VYR_ASGN_CONTAINER::insert_assignment(VYR_ASSIGNMENT* asgn) { file(asgn, nullptr); }

// A place next to the key's own saves the walk from the root; the order is the same.
void VYR_ASGN_CONTAINER::insert_assignment(VYR_ASSIGNMENT* asgn, VYR_ASGN_MMAP::iterator place) {
  file(asgn, &place);
}

// The first entry not less than the key, tried next to the entry filed last first, and
// whether its key equals the key.
VYR_ASGN_MMAP::iterator VYR_ASGN_CONTAINER::lower_bound(const VYR_ASGN_SEARCH_KEY& key,
                                                        bool* equal) {
  // When the finger's entry is less than the key and its successor is not, that successor is the
  // lower bound.
  if (m_finger_valid && m_finger->first < key) {
    auto next = std::next(m_finger);
    if (next == m_asgns.end()) {
      *equal = false;
      return next;
    }
    // One three-way comparison gives both answers. With keys 10, 20, 30 and the finger on 10,
    // looking for 20 gives 0 and an equal entry; 15 gives 1, the same place but not equal; 30
    // gives -1 and goes on to the tree.
    const int order = VYR_ASGN_SEARCH_KEY::order(next->first, key);
    if (order >= 0) {
      *equal = order == 0;
      return next;
    }
  }
  // The tree guarantees that the entry found is not less than the key, so one more comparison
  // settles equality.
  auto it = m_asgns.lower_bound(key);
  *equal = it != m_asgns.end() && !(key < it->first);
  return it;
}

VYR_ASGN_MMAP::iterator VYR_ASGN_CONTAINER::first_equal(VYR_ASSIGNMENT* key) {
  bool equal = false;
  auto it = lower_bound(VYR_ASGN_SEARCH_KEY(key), &equal);
  return equal ? it : m_asgns.end();
}

// Finds the run of equal keys first, then this very object within it by pointer. This works only
// while the key fields are as they were at filing; a changed type, source or target would send the
// search elsewhere.
VYR_ASGN_MMAP::iterator VYR_ASGN_CONTAINER::find_entry(VYR_ASSIGNMENT* asgn) {
  VYR_ASGN_SEARCH_KEY key(asgn);
  auto cur = first_equal(asgn);
  VYR_ASSERT_TEXT(cur != m_asgns.end(), "cur != m_asgns.end()");
  for (; cur != m_asgns.end() && !(key < cur->first); ++cur)
    if (cur->second == asgn) return cur;
  // Equal entries exist, but none is this object; remove_assignment then erases nothing.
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
  // The pointer is taken out first because erasing the entry invalidates pos.
  VYR_ASSIGNMENT* asgn = *pos;
  erase_entry(pos.get_internal_pos());
  drop_holder(asgn);
  delete asgn;
  return true;
}

bool VYR_ASGN_CONTAINER::delete_assignment(const char* target, const char* name) {
  auto it = find_assignment_iter(target, name);
  if (it == m_asgns.end()) return false;
  // The assignment is read through the iterator, so this has to come before the entry is erased.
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
  // The finger goes first: its key would point to a deleted assignment, and the next filing or
  // lookup would compare against it.
  m_finger_valid = false;
  for (auto it = m_asgns.begin(); it != m_asgns.end();) {
    VYR_ASSIGNMENT* asgn = it->second;
    // The step comes before the delete so that the loop no longer stands on an entry whose key
    // points to a deleted object. Until clear() empties the map, no comparison may touch these
    // keys.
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
  // The probe belongs to the manager and is refilled for each lookup. Callers use it at once and
  // neither delete it nor file it.
  VYR_ASSIGNMENT* key = m_asgn_info_mgr->search_key();
  key->reset_search_key(source, target, type, parameter, nullptr);
  // Makes the key equal to every entry with the same type and argument marks. Nothing here takes
  // the flag off again, so a later lookup with the same object depends on the reset above to do
  // it.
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
  // Equal keys stand side by side, so the walk ends at the first entry greater than the key. If
  // nothing is equal, first_equal returns the end and the list stays empty.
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
  bool equal = false;
  // The place is set whether or not an entry is found: the entry itself, or else where such a key
  // belongs, which create_assignment accepts as its place.
  auto it = lower_bound(VYR_ASGN_SEARCH_KEY(probe(source, target, type, nullptr, false)), &equal);
  *place = it;
  return equal ? it->second : nullptr;
}

// The unnamed text argument takes no part in the search.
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
  // The section is not part of the key, so assignments from several sections can be equal; the run
  // is filtered by section type and then by section name.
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
  // A name that maps to a non-parameter type is looked up by that type alone, whatever the source
  // and target. The rest are searched as parameter names with empty source and target.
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
  // The type leads the order, so each candidate type needs its own search; one temporary key is
  // reused with only its type changed. The first type in the list with an equal entry wins, even
  // if later ones would match too.
  for (MRV_VARIABLE_TYPE_ENUM type : vyr_parameter_try_order) {
    temp.set_type(type);
    auto it = first_equal(&temp);
    if (it != m_asgns.end()) return it->second;
  }
  return nullptr;
}

// The source comes before the target in the order and is not given here, so a keyed search is
// impossible and the map is walked. The first match in map order is returned.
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
    // Only parameters are compared by name; the cheap type test also spares other entries the
    // building of their target text.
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
    // The index starts at 0 and counts only entries with this target, in map order. With targets
    // a, b, a, index 1 for "a" gives the third entry; an index past the last match, or a negative
    // one, gives null.
    if (count++ == index) return entry.second;
  }
  return nullptr;
}

// An assignment that is already filed here is equal to itself, so the result may be the argument.
VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::find_duplicate(VYR_ASSIGNMENT* asgn) {
  auto it = first_equal(asgn);
  return it == m_asgns.end() ? nullptr : it->second;
}

VYR_ASSIGNMENT* VYR_ASGN_CONTAINER::find_duplicate_check_value(VYR_ASSIGNMENT* asgn) {
  VYR_ASGN_SEARCH_KEY k(asgn);
  std::string value;
  asgn->get_value_str(value);
  // Equal keys may carry different values, so the whole run is searched, not just its first entry.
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
  // Taken after the optional clear, so the result counts only what this call adds: appending 2
  // options to a list of 3 returns 2, not 5.
  size_t before = results->size();
  VYR_ASGN_LIST asgns;
  find_assignment(type, &asgns);
  for (VYR_ASSIGNMENT* asgn : asgns) {
    VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
    // A wildcard in either the target or the source is enough to leave the assignment out.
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
    // Looks up this container's key in the clone, always getting the first equal entry there. If
    // several entries here share a key, they all update that one counterpart, and the last value
    // stays.
    auto it = clone->first_equal(asgn);
    if (it == clone->m_asgns.end()) VYR_INTERNAL_ERROR("Obsolete function called.");
    VYR_ASSIGNMENT* counterpart = it->second;
    std::string value;
    asgn->get_value_str(value);
    // The value is written only when it differs, but the flag below is set on the counterpart
    // either way.
    if (gen_strcmp(counterpart->get_value_str_for_internal_read(), value.c_str()) != 0)
      counterpart->set_value(value.c_str());
    counterpart->set_flag(vyr_asgn_flag(1));
  }
}

void VYR_ASGN_CONTAINER::copy_to(VYR_CLONE_TOOLKIT*, VYR_ASGN_CONTAINER*) const {
  // Copying an empty container is accepted and does nothing; any entry leads to the internal
  // error.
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
  // The const pointer selects the read-only iterators for the check.
  const VYR_ASGN_CONTAINER* entries = container;
  VYR_READ_CHECKS::check_entries(entries->begin_assignment(), entries->end_assignment(),
                                 "null assignment", "assignment listed twice");
  // An empty container may do without a manager, but probe() takes its search key from it, so
  // entries without one could not be looked up.
  if (!container->empty() && !container->get_asgn_info_mgr())
    VYR_READ_CHECKS::fail("assignments without a record manager");
}

}  // namespace

// Every entry once, and a manager for the lookups when there are entries.
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_ASGN_CONTAINER* container) {
  VYR_READ_CHECKS::of(s).add<VYR_ASGN_CONTAINER, container_entries>(VYR_READ_CHECKS::OWN,
                                                                    container);
}
