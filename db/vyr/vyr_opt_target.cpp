// Option targets: the option order, the sorted option lists and the target operations that
// insert, find, move, duplicate, destroy and clone options.
#include <algorithm>
#include <cstring>
#include <ios>

#include "pyr_basics/pyr_basics.h"
#include "vyr_init_order.h"
#include "vyr_options_sys.h"
#include "vyr_read_checks.h"
#include "vyr_tools_sys.h"

// ---------------------------------------------------------------------------------------
// Order

bool VYR_OPTION_LESS::operator()(const VYR_OPTION* a, const VYR_OPTION* b) const {
  // The hash decides first and only options with equal hashes go on to type and name. Each sorted
  // insert and each binary search in this file uses this order, so a change to it must suit both
  // stored options and search probes.
  VYR_ASSERT_TEXT(a != nullptr, "a != 0");
  VYR_ASSERT_TEXT(b != nullptr, "b != 0");
  // An option compared with itself ends here and gives false, as a strict weak order requires.
  if (a->get_hash_value() != b->get_hash_value() || a == b)
    return a->get_hash_value() < b->get_hash_value();
  MRV_VARIABLE_TYPE_ENUM ta = a->get_type_for_compare();
  MRV_VARIABLE_TYPE_ENUM tb = b->get_type_for_compare();
  // Two options of the same type that is not a parameter type are equivalent, whatever else
  // differs between them, their source included.
  if (ta != tb || !VYR_ASSIGNMENT::type_is_parameter(ta) || !VYR_ASSIGNMENT::type_is_parameter(tb))
    return ta < tb;
  // The greater name comes first, so parameter names run in descending order: if gen_stricmp puts
  // "B" above "A", the list holds "B" before "A".
  return gen_stricmp(a->get_parameter_str_for_compare(), b->get_parameter_str_for_compare()) > 0;
}

// ---------------------------------------------------------------------------------------
// Sorted list

namespace {
VYR_OPTION_VEC s_empty_option_vec VYR_INIT_PRIORITY(VYR_INIT_SHARED);

// Below this size the lists are scanned; from it on they are searched.
constexpr size_t kBinarySearchSize = 3;

// The upper bound places a new option behind its equivalents, so these stay in order of insertion
// and a lookup that takes the first match finds the oldest.
VYR_OPTION_LIST::iterator upper_bound_of(VYR_OPTION_LIST& body, VYR_OPTION* option) {
  return std::upper_bound(body.begin(), body.end(), option, VYR_OPTION_LESS());
}

void insert_sorted(VYR_OPTION_LIST& body, VYR_OPTION* option) {
  // Room is made before the position is searched, because growing the list would invalidate an
  // iterator taken earlier.
  body.reserve(body.size() + 1);
  body.insert(upper_bound_of(body, option), option);
}

MRV_VARIABLE_TYPE_ENUM asgn_type(const VYR_OPTION* option) {
  const VYR_ASSIGNMENT* asgn = option->get_assignment();
  VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
  return asgn->get_mrv_type();
}

// The equal range of a probe under the option order.
std::pair<VYR_OPTION_LIST::const_iterator, VYR_OPTION_LIST::const_iterator> equal_range_of(
    const VYR_OPTION_LIST& body, MRV_VARIABLE_TYPE_ENUM type, const char* name) {
  // The probe lives only for the search, while the iterators returned point into the body and hold
  // until the list changes. A null name is passed on with length 0.
  VYR_SEARCH_OPTION probe(type, name, name ? std::strlen(name) : 0);
  return std::equal_range(body.begin(), body.end(), static_cast<VYR_OPTION*>(&probe),
                          VYR_OPTION_LESS());
}

// The order ignores sources, so an equal range can mix options with and without one. The result is
// null when each of them has a source.
VYR_OPTION* first_without_source(VYR_OPTION_LIST::const_iterator first,
                                 VYR_OPTION_LIST::const_iterator last) {
  for (; first != last; ++first)
    if (!(*first)->get_source()) return *first;
  return nullptr;
}
}  // namespace

// All callers get the same writable object. It has to stay empty, since an option put into it
// would appear to each of them.
VYR_OPTION_VEC& vyr_empty_option_vec() { return s_empty_option_vec; }

// Files the option in this one list without looking at its target or source;
// VYR_OPTION_TARGET::insert_option picks the lists from those links.
void VYR_OPTION_VEC::insert_option(VYR_OPTION* option) { insert_sorted(m_body, option); }

// Unlike the lookups of VYR_OPTION_TARGET, this one also returns options that have a source.
VYR_OPTION* VYR_OPTION_VEC::find_option(MRV_VARIABLE_TYPE_ENUM type) const {
  if (m_body.size() < kBinarySearchSize) {
    for (VYR_OPTION* option : m_body)
      if (asgn_type(option) == type) return option;
    return nullptr;
  }
  VYR_SEARCH_OPTION probe(type, "", 0);
  auto pos = std::lower_bound(m_body.begin(), m_body.end(), static_cast<VYR_OPTION*>(&probe),
                              VYR_OPTION_LESS());
  // The lower bound is merely the first option not less than the probe, which may be of another
  // type, so the type is checked before it is returned.
  if (pos != m_body.end() && asgn_type(*pos) == type) return *pos;
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Interface

VYR_OPTION_INTERFACE::~VYR_OPTION_INTERFACE() {}

void VYR_OPTION_INTERFACE::serialize(VLT_SEGMENT& segment) {
  *this << static_cast<VYR_VLT_SEGMENT&>(segment);
}
const VLT_VIRTUAL_THUNK_INFO* VYR_OPTION_INTERFACE::vlt_thunk_info() const { return &s_thunk; }
void* VYR_OPTION_INTERFACE::vlt_this_ptr() { return this; }
bool VYR_OPTION_INTERFACE::is_auto_match_vlt_xfr(const VYR_OPTION_INTERFACE*,
                                                 VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_OPTION_INTERFACE");
}
// The lookups of the bare interface find nothing, so a class that holds no options need not
// override them.
VYR_OPTION* VYR_OPTION_INTERFACE::find_single_option(MRV_VARIABLE_TYPE_ENUM, const char*) const {
  return nullptr;
}
VYR_OPTION* VYR_OPTION_INTERFACE::find_single_option(MRV_VARIABLE_TYPE_ENUM,
                                                     const std::string&) const {
  return nullptr;
}
VYR_OPTION* VYR_OPTION_INTERFACE::find_single_option(MRV_VARIABLE_TYPE_ENUM) const {
  return nullptr;
}
VYR_OPTION* VYR_OPTION_INTERFACE::read_cache(MRV_VARIABLE_TYPE_ENUM, bool* hit) const {
  // A null result alone could also stand for a remembered absence; hit tells the two apart, and
  // false says that nothing was cached. Callers may pass null for it.
  if (hit) *hit = false;
  return nullptr;
}
void VYR_OPTION_INTERFACE::write_cache(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION*) const {}
// False says that no entry was erased. remove_option and destroy_option ignore the result, so they
// work the same on targets without a cache.
bool VYR_OPTION_INTERFACE::erase_cache(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION*) const { return false; }
VYR_OPTION_LIST* VYR_OPTION_INTERFACE::read_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM,
                                                           bool* hit) const {
  if (hit) *hit = false;
  return nullptr;
}
void VYR_OPTION_INTERFACE::write_pt_to_pt_cache(MRV_VARIABLE_TYPE_ENUM, VYR_OPTION_LIST*) const {}

// ---------------------------------------------------------------------------------------
// Target: construction, persistence, neighbours

VYR_OPTION_TARGET::VYR_OPTION_TARGET(const VYR_OPTION_TARGET& other)
    : VYR_OPTION_INTERFACE(other) {}

// Neither option list is assigned: this target keeps its own options and takes none from the
// other. Options are carried over by the copy_to methods.
VYR_OPTION_TARGET& VYR_OPTION_TARGET::operator=(const VYR_OPTION_TARGET& other) {
  VYR_OPTION_INTERFACE::operator=(other);
  return *this;
}

// By now the derived part is gone, so virtual calls made during the clean-up reach the versions of
// this class, not overrides.
VYR_OPTION_TARGET::~VYR_OPTION_TARGET() { destroy_all_options(); }

void VYR_OPTION_TARGET::serialize(VLT_SEGMENT& segment) {
  *this << static_cast<VYR_VLT_SEGMENT&>(segment);
}
const VLT_VIRTUAL_THUNK_INFO* VYR_OPTION_TARGET::vlt_thunk_info() const { return &s_thunk; }
void* VYR_OPTION_TARGET::vlt_this_ptr() { return this; }
bool VYR_OPTION_TARGET::is_auto_match_vlt_xfr(const VYR_OPTION_TARGET*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_OPTION_TARGET");
}
// The resolutions are null by default: a target that overrides none of them offers no other
// interface to look in.
VYR_OPTION_INTERFACE* VYR_OPTION_TARGET::local_resolution() const { return nullptr; }
VYR_OPTION_INTERFACE* VYR_OPTION_TARGET::database_resolution() const { return nullptr; }
VYR_OPTION_INTERFACE* VYR_OPTION_TARGET::hierarchical_resolution() const { return nullptr; }
VYR_OPTION_INTERFACE* VYR_OPTION_TARGET::default_resolution() const { return nullptr; }
VYR_OPTION_INTERFACE* VYR_OPTION_TARGET::wildcard_resolution(MRV_VARIABLE_TYPE_ENUM,
                                                             INTERFACE_LIST*) const {
  return nullptr;
}
VYR_OPTION_INTERFACE* VYR_OPTION_TARGET::wildcard_resolution(MRV_VARIABLE_TYPE_ENUM) const {
  return nullptr;
}
VYR_OPTION_TARGET* VYR_OPTION_TARGET::dynamic_cast_to_VYR_OPTION_TARGET() { return this; }
const VYR_OPTION_TARGET* VYR_OPTION_TARGET::dynamic_cast_to_VYR_OPTION_TARGET() const {
  return this;
}
// Null unless a derived class answers with itself. copy_one uses this answer to decide whether the
// source of an option can have a clone.
VYR_INSTANCE_NAME* VYR_OPTION_TARGET::dynamic_cast_to_VYR_INSTANCE_NAME() { return nullptr; }
const VYR_INSTANCE_NAME* VYR_OPTION_TARGET::dynamic_cast_to_VYR_INSTANCE_NAME() const {
  return nullptr;
}
VYR_SECTION* VYR_OPTION_TARGET::dynamic_cast_to_VYR_SECTION() { return nullptr; }
const VYR_SECTION* VYR_OPTION_TARGET::dynamic_cast_to_VYR_SECTION() const { return nullptr; }

// ---------------------------------------------------------------------------------------
// Insert and remove

void VYR_OPTION_TARGET::insert_option(VYR_OPTION* option) {
  // The links of the option choose the lists, so target and source must be set before the call. An
  // option whose target and source are both this target goes into both lists; one that names this
  // target in neither link is ignored without an error.
  VYR_ASSERT_TEXT(option != nullptr, "option");
  if (option->get_target() == this) {
    if (!m_options) m_options = new VYR_OPTION_VEC();
    insert_sorted(m_options->body(), option);
  }
  if (option->get_source() == this) {
    if (!m_source_options) m_source_options = new VYR_OPTION_VEC();
    insert_sorted(m_source_options->body(), option);
  }
}

// The lists are again chosen by the links, so this must run while the option still names this
// target; once a link is changed, the matching list would keep its entry. Lists left empty stay
// allocated.
void VYR_OPTION_TARGET::remove_option(VYR_OPTION* option) {
  if (option->get_target() == this) {
    VYR_ASSERT_TEXT(m_options != nullptr, "m_options");
    // Searched by pointer and not by order, because several options can be equivalent and exactly
    // this one has to go.
    auto pos = std::find(m_options->begin(), m_options->end(), option);
    VYR_ASSERT_TEXT(pos != m_options->end(), "pos != m_options->end()");
    m_options->body().erase(pos);
    // A cached answer may be this very option. The cache is cleared with the target list only,
    // since these lookups read no source list.
    erase_cache(asgn_type(option), option);
  }
  if (option->get_source() == this) {
    VYR_ASSERT_TEXT(m_source_options != nullptr, "m_source_options");
    auto pos = std::find(m_source_options->begin(), m_source_options->end(), option);
    VYR_ASSERT_TEXT(pos != m_source_options->end(), "pos != m_source_options->end()");
    m_source_options->body().erase(pos);
  }
}

// ---------------------------------------------------------------------------------------
// Lookups

VYR_OPTION* VYR_OPTION_TARGET::find_single_option(MRV_VARIABLE_TYPE_ENUM type,
                                                  const char* name) const {
  // A target creates its lists on the first insert, so a null list simply means that there are no
  // options.
  if (!m_options) return nullptr;
  const VYR_OPTION_LIST& body = m_options->body();
  if (body.size() < kBinarySearchSize) {
    for (VYR_OPTION* option : body) {
      const VYR_ASSIGNMENT* asgn = option->get_assignment();
      VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
      // The scan must accept what the search below would find: a matching type and name, and no
      // source.
      if (!option->get_source() && asgn->compare_parameter_name(type, name) == 0) return option;
    }
    return nullptr;
  }
  auto range = equal_range_of(body, type, name);
  return first_without_source(range.first, range.second);
}

VYR_OPTION* VYR_OPTION_TARGET::find_single_option(MRV_VARIABLE_TYPE_ENUM type,
                                                  const std::string& name) const {
  // The text is passed on as a C string, so a name counts only up to its first zero character.
  return find_single_option(type, name.c_str());
}

VYR_OPTION* VYR_OPTION_TARGET::find_single_option(MRV_VARIABLE_TYPE_ENUM type) const {
  if (!m_options) return nullptr;
  const VYR_OPTION_LIST& body = m_options->body();
  if (body.size() < kBinarySearchSize) {
    for (VYR_OPTION* option : body)
      if (!option->get_source() && asgn_type(option) == type) return option;
    return nullptr;
  }
  // An empty name stands in for the missing one, so the range holds what the order treats as
  // equivalent to an unnamed option of this type.
  auto range = equal_range_of(body, type, "");
  return first_without_source(range.first, range.second);
}

// Matches are appended to what the caller's list already holds, and options with a source are
// included, unlike in find_single_option.
bool VYR_OPTION_TARGET::find_option(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const {
  if (!m_options) return false;
  auto range = equal_range_of(m_options->body(), type, "");
  bool found = false;
  for (auto it = range.first; it != range.second; ++it) {
    VYR_ASSERT_TEXT((*it)->get_assignment() != nullptr, "asgn != 0");
    options->push_back(*it);
    found = true;
  }
  return found;
}

VYR_OPTION* VYR_OPTION_TARGET::find_equivalent(const VYR_OPTION* option) const {
  // Compares assignments by content and not by pointer, so it recognises an option and its clone
  // as the same. The target list is searched first and the first match wins.
  const VYR_ASSIGNMENT* wanted = option->get_assignment();
  for (const VYR_OPTION_VEC* list : {m_options, m_source_options}) {
    if (!list) continue;
    for (VYR_OPTION* o : *list)
      if (VYR_ASSIGNMENT::is_duplicate_of(nullptr, o->get_assignment(), nullptr, wanted)) return o;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Moving

bool VYR_OPTION_TARGET::adopt_option(VYR_OPTION* option) {
  // Moves one option here from its present target, which may be null. The old target has to
  // release it before set_target, because remove_option goes by the current links. An option with
  // target and source A that moves to B ends with both links on B and in both lists of B.
  VYR_OPTION_TARGET* old_target = option->get_target();
  VYR_ASSERT_TEXT(old_target != this, "source != this");
  if (old_target) old_target->remove_option(option);
  // An option whose target was also its source moves as a whole.
  if (old_target && option->get_source() == old_target) option->set_source(this);
  option->set_target(this);
  insert_option(option);
  return true;
}

bool VYR_OPTION_TARGET::adopt_source_option(VYR_OPTION* option) {
  // The counterpart for the source link: the old source, if there is one, releases the option
  // first, then the links change, and insert_option files it by the new ones.
  VYR_OPTION_TARGET* old_source = option->get_source();
  VYR_ASSERT_TEXT(old_source != this, "source != this");
  // Already this target's: it leaves the target list so that it is inserted there once.
  if (option->get_target() == this) remove_option(option);
  if (old_source) old_source->remove_option(option);
  // An option that pointed from the old source to itself moves as a whole, so its target follows.
  // Both old entries were removed just above, while the links still named the old source.
  if (option->get_target() && option->get_target() == old_source) option->set_target(this);
  option->set_source(this);
  insert_option(option);
  return true;
}

bool VYR_OPTION_TARGET::adopt_option(VYR_OPTION_TARGET* other) {
  VYR_ASSERT_TEXT(other != this, "source != this");
  VYR_ASSERT_TEXT(other != nullptr, "source != 0");
  if (other->m_options) {
    // Walks a copy, because remove_option erases from the original list in each round.
    VYR_OPTION_LIST moving(other->m_options->begin(), other->m_options->end());
    for (VYR_OPTION* option : moving) {
      VYR_ASSERT_TEXT(option != nullptr, "option != 0");
      other->remove_option(option);
      option->set_target(this);
      // remove_option has taken a self-sourced option out of both lists of the other target, so
      // its source must follow now; the second loop will not meet it again.
      if (option->get_source() == other) option->set_source(this);
      insert_option(option);
    }
  }
  if (other->m_source_options) {
    // Copied only after the first loop, so it holds just the options whose target is some other
    // object.
    VYR_OPTION_LIST moving(other->m_source_options->begin(), other->m_source_options->end());
    for (VYR_OPTION* option : moving) {
      VYR_ASSERT_TEXT(option != nullptr, "option != 0");
      other->remove_option(option);
      option->set_source(this);
      insert_option(option);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Duplicating

VYR_OPTION* VYR_OPTION_TARGET::duplicate_option(const VYR_OPTION* option) {
  VYR_ASSERT_TEXT(option != nullptr, "option != 0");
  VYR_ASSERT_TEXT(option->get_assignment() != nullptr, "m_assignment != 0");
  // The duplicate is made for this target; the option passed in is not changed here.
  return option->duplicate(this);
}

VYR_OPTION* VYR_OPTION_TARGET::duplicate_source_option(const VYR_OPTION* option) {
  VYR_ASSERT_TEXT(option != nullptr, "option != 0");
  VYR_ASSERT_TEXT(option->get_assignment() != nullptr, "m_assignment != 0");
  // create_option takes the source first and the target second. The new option keeps the old
  // target and gets this target as its source.
  return option->get_assignment()->create_option(this, option->get_target());
}

namespace {
// A section assignment whose variable is not of the always-new category: one option of the
// type per target is enough.
bool is_single_section_option(const VYR_ASSIGNMENT* asgn) {
  // Without a section the answer is false, so such assignments are not limited to one option per
  // target.
  if (!asgn->get_section()) return false;
  return !vyr_test_file_category_any(asgn->get_mrv_type(),
                                     MRV_FILE_CATEGORY_TARGET_TYPE_ALWAYS_NEW);
}
}  // namespace

// Returns the number of options examined, not of duplicates made: three target options and two
// source options give 5 even if all are skipped. A self-sourced option stands in both lists and
// counts twice.
int VYR_OPTION_TARGET::duplicate_option(const VYR_OPTION_TARGET* other) {
  VYR_ASSERT_TEXT(other != nullptr, "source != 0");
  int examined = 0;
  if (other->m_options) {
    // A copy keeps the walk valid if making duplicates changes the lists of the other target.
    VYR_OPTION_LIST list(other->m_options->begin(), other->m_options->end());
    for (VYR_OPTION* o : list) {
      ++examined;
      VYR_ASSERT_TEXT(o != nullptr, "option != 0");
      VYR_ASSIGNMENT* asgn = o->get_assignment();
      VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
      // The source a duplicate would get: this target stands in for a self-sourced option's.
      VYR_OPTION_TARGET* source = o->get_source();
      if (source && source == o->get_target()) source = this;
      bool held = false;
      if (m_options) {
        for (VYR_OPTION* mine : *m_options) {
          VYR_ASSERT_TEXT(mine != nullptr, "option_i != 0");
          // Held means the same assignment object and the same source. The same assignment from
          // another source is a different option and is still duplicated.
          if (mine->get_assignment() == asgn && mine->get_source() == source) {
            held = true;
            break;
          }
        }
      }
      if (held) continue;
      // find_single_option sees only options without a source, so one that has a source does not
      // block the duplicate.
      if (is_single_section_option(asgn) && find_single_option(asgn->get_mrv_type())) continue;
      duplicate_option(o);
    }
  }
  if (other->m_source_options) {
    VYR_OPTION_LIST list(other->m_source_options->begin(), other->m_source_options->end());
    for (VYR_OPTION* o : list) {
      ++examined;
      VYR_ASSERT_TEXT(o != nullptr, "option != 0");
      VYR_ASSIGNMENT* asgn = o->get_assignment();
      VYR_OPTION_TARGET* target = o->get_target();
      // A duplicate made in this half would be listed on the target of the option, so that list is
      // searched for an entry from this source.
      if (target && target->m_options) {
        bool held = false;
        for (VYR_OPTION* t : *target->m_options) {
          if (t->get_assignment() == asgn && t->get_source() == this) {
            held = true;
            break;
          }
        }
        if (held) continue;
      }
      // A self-sourced option was already dealt with in the target half.
      if (target == o->get_source()) continue;
      if (asgn && is_single_section_option(asgn) && target &&
          target->find_single_option(asgn->get_mrv_type()))
        continue;
      asgn->create_option(this, target);
    }
  }
  return examined;
}

// ---------------------------------------------------------------------------------------
// Destroying

bool VYR_OPTION_TARGET::destroy_option(VYR_OPTION* option) {
  VYR_ASSIGNMENT* asgn = option->get_assignment();
  VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
  // The cache entry goes first, while the option still exists; afterwards a lookup could return a
  // pointer to a destroyed option.
  erase_cache(asgn->get_mrv_type(), option);
  asgn->destroy_option(option);
  return true;
}

bool VYR_OPTION_TARGET::destroy_all_options() {
  if (vlt_discarding()) {  // a failed read: the lists' options belong to assignments
    delete m_options;
    delete m_source_options;
    m_options = m_source_options = nullptr;
    return true;
  }
  if (m_options) {
    for (auto pos = m_options->begin(); pos != m_options->end(); ++pos) {
      VYR_OPTION* o = *pos;
      VYR_ASSIGNMENT* asgn = o->get_assignment();
      VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
      // With source and target both this target, clearing the target first makes remove_option
      // touch only the source list. Otherwise it would erase from the list being walked.
      if (o->get_source() == this) o->set_target(nullptr);
      if (o->get_source()) o->get_source()->remove_option(o);
      // The iterator is used again after this call, so the list must keep its size throughout the
      // loop; it is deleted as a whole afterwards.
      asgn->destroy_option(this, &*pos);
    }
    delete m_options;
    m_options = nullptr;
  }
  if (m_source_options) {
    for (auto pos = m_source_options->begin(); pos != m_source_options->end(); ++pos) {
      VYR_OPTION* o = *pos;
      // The first loop has taken the self-sourced options out of this list, so those left have
      // another target or none.
      VYR_ASSERT_TEXT(o->get_source() == this, "option->get_source() == this");
      VYR_ASSIGNMENT* asgn = o->get_assignment();
      VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
      // Its source list is the one walked here.
      o->set_source(nullptr);
      // The target is another object, which drops the option from its list and its cache.
      if (o->get_target()) o->get_target()->remove_option(o);
      asgn->destroy_option(this, &*pos);
    }
    delete m_source_options;
    m_source_options = nullptr;
  }
  return true;
}

namespace {
constexpr unsigned kRetainedOnImport = 12;
}

// Destroys the options of one list that are not retained across an import, each erased from
// the list at once; the list goes when it is left empty.
void VYR_OPTION_TARGET::destroy_unretained(VYR_OPTION_VEC*& list, bool target_list) {
  // The options are taken one at a time, since retained ones must keep their place and order in
  // the list.
  if (!list) return;
  VYR_OPTION_LIST& body = list->body();
  for (size_t i = 0; i < body.size();) {
    VYR_OPTION* o = body[i];
    VYR_ASSIGNMENT* asgn = o->get_assignment();
    VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
    if (asgn->test_flag(vyr_asgn_flag(kRetainedOnImport))) {
      ++i;
      continue;
    }
    // The index stays put because the next option slides into the gap. From a, b, c with only b
    // retained, a goes at index 0, b moves the index to 1, and c goes there, which leaves b.
    body.erase(body.begin() + static_cast<std::ptrdiff_t>(i));
    if (target_list) {
      erase_cache(asgn->get_mrv_type(), o);
      // Cleared before the source releases the option: if the source is this target too,
      // remove_option must not look for it in the target list, which it has already left.
      o->set_target(nullptr);
      if (o->get_source()) o->get_source()->remove_option(o);
    } else {
      o->set_source(nullptr);
      if (o->get_target()) o->get_target()->remove_option(o);
    }
    // Whichever list was walked, the option reaches its assignment with both links empty.
    o->set_target(nullptr);
    o->set_source(nullptr);
    asgn->destroy_option(o);
  }
  // A null list again stands for no options, so the next insert creates a new one.
  if (body.empty()) {
    delete list;
    list = nullptr;
  }
}

bool VYR_OPTION_TARGET::destroy_options_for_import_settings() {
  // The target list goes first. It also takes its self-sourced options out of the source list, so
  // the second pass does not meet a destroyed option.
  destroy_unretained(m_options, true);
  destroy_unretained(m_source_options, false);
  return true;
}

// ---------------------------------------------------------------------------------------
// Membership

bool VYR_OPTION_TARGET::is_target_of(const VYR_ASSIGNMENT* asgn) const {
  // Tests for the assignment object itself, not for an equal one. The order is no help here, so
  // the whole list is scanned.
  for (VYR_OPTION* o : list_or_empty(m_options)) {
    VYR_ASSERT_TEXT(o != nullptr, "option_i != 0");
    if (o->get_assignment() == asgn) return true;
  }
  return false;
}

bool VYR_OPTION_TARGET::is_src_of(const VYR_ASSIGNMENT* asgn) const {
  for (VYR_OPTION* o : list_or_empty(m_source_options)) {
    VYR_ASSERT_TEXT(o != nullptr, "option_i != 0");
    if (o->get_assignment() == asgn) return true;
  }
  return false;
}

// A null source is a valid question: it asks whether this target has an option of the assignment
// without a source.
bool VYR_OPTION_TARGET::is_src_dest_of(const VYR_OPTION_TARGET* source,
                                       const VYR_ASSIGNMENT* asgn) const {
  for (VYR_OPTION* o : list_or_empty(m_options)) {
    VYR_ASSERT_TEXT(o != nullptr, "option_i != 0");
    if (o->get_assignment() == asgn && o->get_source() == source) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Cloning

namespace {
constexpr unsigned kOptionNotCopied = 2;
}

VYR_OPTION_TARGET* VYR_CLONE_TOOLKIT::find_cloned_target(const VYR_OPTION_TARGET* original) const {
  // Null has two causes, targets excluded from the clone or no original given, besides an original
  // that has no clone. copy_one handles them alike and leaves the option out.
  if (test_flag(FLAG_NO_TARGETS) || !original) return nullptr;
  return static_cast<VYR_OPTION_TARGET*>(find(m_targets, original));
}

bool VYR_OPTION_TARGET::copy_one(VYR_CLONE_TOOLKIT* toolkit, VYR_OPTION_TARGET* clone,
                                 VYR_OPTION* o, bool from_source_list) const {
  VYR_ASSIGNMENT* asgn = o->get_assignment();
  VYR_ASSIGNMENT* cloned_asgn = toolkit->find_cloned_assignment(asgn);
  if (!cloned_asgn) asgn->clone(toolkit);
  std::string value;
  vyr_debug_printf("OT %p -> %p copy_to() generating options %p %s %s",
                   static_cast<const void*>(this), static_cast<void*>(clone), static_cast<void*>(o),
                   o->get_name().c_str(), asgn->get_value_str(value).c_str());
  VYR_OPTION* made;
  if (!from_source_list) {
    VYR_OPTION_TARGET* cloned_source = nullptr;
    if (VYR_OPTION_TARGET* source = o->get_source()) {
      // Sources are cloned as instance names.
      cloned_source = toolkit->find_cloned_target(
          source->dynamic_cast_to_VYR_INSTANCE_NAME() ? source : nullptr);
      // True here means skipped, not copied: an option whose source has no clone is left out
      // without making the whole copy fail. The same holds for a source that is not an instance
      // name.
      if (!cloned_source) return true;
    }
    made = cloned_asgn->create_option(cloned_source, clone);
  } else {
    VYR_OPTION_TARGET* cloned_target = toolkit->find_cloned_target(o->get_target());
    if (!cloned_target) return true;
    // From the source list the roles are swapped: the clone becomes the source and the cloned
    // target receives the option.
    made = cloned_asgn->create_option(clone, cloned_target);
  }
  return made != nullptr;
}

bool VYR_OPTION_TARGET::copy_to(VYR_CLONE_TOOLKIT* toolkit, VYR_OPTION_TARGET* clone) const {
  // A clone made by a copy starts without lists; one that still shares a list with this
  // target lets go of it (the options stay with this target).
  if (clone->m_options == m_options) clone->m_options = nullptr;
  if (clone->m_source_options == m_source_options) clone->m_source_options = nullptr;
  bool result = true;
  // Tested only after the shared lists were let go, so the clone does not keep lists of this
  // target even when no options are copied.
  if (toolkit->test_flag(VYR_CLONE_TOOLKIT::FLAG_NO_OPTIONS)) return true;
  for (int side = 0; side < 2; ++side) {
    const VYR_OPTION_VEC* list = side == 0 ? m_options : m_source_options;
    if (!list) continue;
    // The walk runs over a copy, so options created on the way cannot invalidate it.
    VYR_OPTION_LIST walk(list->begin(), list->end());
    for (VYR_OPTION* o : walk) {
      if (toolkit->is_option_cloned(o)) {
        // An option that already has a clone makes the result false, but the walk goes on and the
        // remaining options are still copied.
        result = false;
        continue;
      }
      // Options whose assignment carries this flag are left out on purpose and do not affect the
      // result.
      if (o->get_assignment()->test_flag(vyr_asgn_flag(kOptionNotCopied))) continue;
      if (!copy_one(toolkit, clone, o, side == 1)) result = false;
    }
  }
  return result;
}

// Adds to an existing clone what it still lacks. Unlike copy_to, it leaves the lists of the clone
// in place, skips options with an equivalent there, and reports no result.
void VYR_OPTION_TARGET::update_to(VYR_CLONE_TOOLKIT* toolkit, VYR_OPTION_TARGET* clone) const {
  for (int side = 0; side < 2; ++side) {
    const VYR_OPTION_VEC* list = side == 0 ? m_options : m_source_options;
    if (!list) continue;
    VYR_OPTION_LIST walk(list->begin(), list->end());
    for (VYR_OPTION* o : walk) {
      if (clone->find_equivalent(o) || toolkit->is_option_cloned(o) ||
          o->get_assignment()->test_flag(vyr_asgn_flag(kOptionNotCopied)))
        continue;
      copy_one(toolkit, clone, o, side == 1);
    }
  }
}

void VYR_OPTION_TARGET::copy_to(VYR_OPTION_TARGET* other) const {
  VYR_ASSERT_TEXT(other != nullptr, "source != 0");
  // Copying onto itself would duplicate each option, so it does nothing.
  if (other == this) return;
  if (m_options) {
    VYR_OPTION_LIST walk(m_options->begin(), m_options->end());
    // Duplicates without the checks of the list version of duplicate_option, so a second copy to
    // the same target is not filtered here.
    for (VYR_OPTION* o : walk) other->duplicate_option(o);
  }
  if (m_source_options) {
    VYR_OPTION_LIST walk(m_source_options->begin(), m_source_options->end());
    // An option of this target on itself was copied with the target list.
    for (VYR_OPTION* o : walk)
      if (o->get_target() != this) other->duplicate_source_option(o);
  }
}

// ---------------------------------------------------------------------------------------
// Debug

void VYR_OPTION_TARGET::debug_dump(std::ostream& out) const {
  out << "option target: \n";
  int index = 0;
  for (VYR_OPTION* o : list_or_empty(m_options)) {
    VYR_ASSERT_TEXT(o != nullptr, "option_i != 0");
    // The switch back to decimal keeps the next index, and whatever the caller prints later, out
    // of hexadecimal.
    out << "\toption[" << index++ << "] " << std::hex << reinterpret_cast<uintptr_t>(o) << std::dec
        << "\n";
  }
}

// ---------------------------------------------------------------------------------------
// Checks after a read

namespace {

typedef VYR_READ_CHECKS C;

void target_lists(VYR_OPTION_TARGET* target, C&) {
  // Looks at each list by itself, for null entries and repeats. An option may still stand once in
  // each list, as a self-sourced one does.
  C::check_entries(target->begin_option(), target->end_option(), "null option",
                   "option listed twice");
  C::check_entries(target->begin_source_option(), target->end_source_option(), "null source option",
                   "source option listed twice");
}

void target_links(VYR_OPTION_TARGET* target, C& checks) {
  // A global option keeps no target and stays listed on the topmost name.
  size_t targeted = 0;
  for (auto it = target->begin_option(); it != target->end_option(); ++it) {
    // Options without a target are passed over and not counted. With five listed and one of them
    // global, the count to be matched is 4.
    if (!(*it)->get_target()) continue;
    if ((*it)->get_target() != target) C::fail("option of another target");
    ++targeted;
  }
  // The loop finds entries that do not belong here; the count finds the reverse, an option that
  // names this target but is not in its list.
  checks.expect_count(target, C::TARGET_OF_OPTION, targeted, "option missing from its target");
  checks.expect_linked(
      target->begin_source_option(), target->end_source_option(), target, C::SOURCE_OF_OPTION,
      [](VYR_OPTION* o) { return o->get_source(); }, "option of another source",
      "option missing from its source");
}

}  // namespace

// Both lists hold each option once; an option of the target list names this target as its
// target (or none), one of the source list as its source, and every option naming it is listed.
void vyr_check_read(VLT_BASE_SEGMENT& s, VYR_OPTION_TARGET* target) {
  // The two checks are added under separate stages: the entries of the lists under OWN, and the
  // links that involve other objects under COUNTS.
  C& checks = C::of(s);
  checks.add<VYR_OPTION_TARGET, target_lists>(C::OWN, target);
  checks.add<VYR_OPTION_TARGET, target_links>(C::COUNTS, target);
}
