// Option resolution: the single-option lookup with its three resolutions, and the
// multi-valued lookup with its collections and duplicate removal.
#include <algorithm>
#include <cinttypes>
#include <map>
#include <utility>

#include "pyr_settings/pyr_settings.h"
#include "vyr_assert.h"
#include "vyr_location_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_options_sys.h"
#include "vyr_section_sys.h"

namespace {

// Flags kept on an option's assignment: kLowPriority turns a hit on the target into a mere
// fallback, kDefaultValue weakens a rival candidate in relative_resolution, and mark() sets kFound
// on what a lookup returns.
const VYR_ASSIGNMENT::FLAG_ENUM kDefaultValue = vyr_asgn_flag(9);
const VYR_ASSIGNMENT::FLAG_ENUM kLowPriority = vyr_asgn_flag(10);
const VYR_ASSIGNMENT::FLAG_ENUM kFound = vyr_asgn_flag(14);

typedef VYR_OPTION* (*RESOLUTION)(const VYR_OPTION_INTERFACE*, MRV_VARIABLE_TYPE_ENUM);

VYR_OPTION* resolve_placement(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type) {
  return VYR_OPTION::generic_placement_resolution(target, type);
}

// Indexed by the resolution kind.
const RESOLUTION vyr_resolution_table[] = {nullptr, &VYR_OPTION::absolute_resolution,
                                           &VYR_OPTION::relative_resolution, &resolve_placement};
const int kResolutionKinds = sizeof(vyr_resolution_table) / sizeof(vyr_resolution_table[0]);

bool has_flag(const VYR_OPTION* option, VYR_ASSIGNMENT::FLAG_ENUM flag) {
  return option->get_assignment()->test_flag(flag);
}

// Accepts null, so the result of a failed lookup can be passed straight in.
void mark(VYR_OPTION* option) {
  if (option) option->get_assignment()->set_flag(kFound);
}

uint32_t count_of(size_t n) {
  VYR_ASSERT_TEXT(n <= UINT32_MAX, "count < 2^32");
  return static_cast<uint32_t>(n);
}

// Switches of the multi-valued lookup: kDefault adds the default target's options, kParents climbs
// the hierarchy, kAppend leaves earlier entries of the result list in place, and kKeepDuplicates
// bypasses remove_duplicate_options.
VYR_OPTION_INTERFACE::PROCESSING_FLAG_ENUM const kDefault =
    VYR_OPTION_INTERFACE::PROCESSING_INCLUDE_DEFAULT;
VYR_OPTION_INTERFACE::PROCESSING_FLAG_ENUM const kParents =
    VYR_OPTION_INTERFACE::PROCESSING_INCLUDE_PARENTS;
VYR_OPTION_INTERFACE::PROCESSING_FLAG_ENUM const kAppend = VYR_OPTION_INTERFACE::PROCESSING_APPEND;
VYR_OPTION_INTERFACE::PROCESSING_FLAG_ENUM const kKeepDuplicates =
    VYR_OPTION_INTERFACE::PROCESSING_KEEP_DUPLICATES;

// Appends the options of every holder of matching wildcard assignments.
void append_wildcard_options(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type,
                             VYR_OPTION_LIST* out) {
  VYR_OPTION_INTERFACE::INTERFACE_LIST holders;
  target->wildcard_resolution(type, &holders);
  for (VYR_OPTION_INTERFACE* holder : holders)
    if (holder) holder->find_option(type, out);
}

// Appends each option not yet in the list; the first place of an option is kept.
void append_new(VYR_OPTION_LIST* out, const VYR_OPTION_LIST& more) {
  // Options are compared by pointer and against the growing list, so repeats inside more vanish
  // too: out {A, B} with more {C, B, C} becomes {A, B, C}.
  for (VYR_OPTION* o : more)
    if (std::find(out->begin(), out->end(), o) == out->end()) out->push_back(o);
}

}  // namespace

VYR_OPTION* VYR_OPTION::get_option(const VYR_OPTION_INTERFACE* target,
                                   MRV_VARIABLE_TYPE_ENUM type) {
  return get_option(target, type, true);
}

VYR_OPTION* VYR_OPTION::get_option(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type,
                                   bool do_mark) {
  int res_type = mrv_get_resolution(type);
  VYR_ASSERT_TEXT(res_type != MRV_RESOLUTION_NONE, "res_type != MRV_RESOLUTION_NONE");
  // The kind is used as an index and the entry is then called, so both the bound and the null
  // entry at index 0 have to be ruled out first.
  VYR_ASSERT_TEXT(res_type >= 0 && res_type < kResolutionKinds &&
                      vyr_resolution_table[res_type] != nullptr,
                  "vyr_resolution_table[res_type] != 0");
  VYR_OPTION* found = vyr_resolution_table[res_type](target, type);
  if (do_mark) mark(found);
  return found;
}

VYR_OPTION* VYR_OPTION::absolute_resolution(const VYR_OPTION_INTERFACE* target,
                                            MRV_VARIABLE_TYPE_ENUM type) {
  // An option on the target wins whatever its flags say; otherwise one wildcard holder is asked.
  // Parents, local targets and the default target play no part.
  if (VYR_OPTION* own = target->find_single_option(type)) return own;
  const VYR_OPTION_INTERFACE* holder = target->wildcard_resolution(type);
  return holder ? holder->find_single_option(type) : nullptr;
}

// Searches from near to far: the target, a wildcard holder, the chain of local targets, the parent
// by recursion, and last the default target. A low-priority option on the target is held as
// fallback; it still beats whatever the parents or the default target could offer.
VYR_OPTION* VYR_OPTION::relative_resolution(const VYR_OPTION_INTERFACE* target,
                                            MRV_VARIABLE_TYPE_ENUM type) {
  VYR_OPTION* fallback = nullptr;
  VYR_OPTION* own = target->find_single_option(type);
  if (own) {
    if (!has_flag(own, kLowPriority)) return own;
    fallback = own;
  }
  VYR_OPTION* candidate = nullptr;
  if (const VYR_OPTION_INTERFACE* holder = target->wildcard_resolution(type))
    candidate = holder->find_single_option(type);
  if (!candidate) {
    for (const VYR_OPTION_INTERFACE* t = target->local_resolution(); t && !candidate;
         t = t->local_resolution())
      candidate = t->find_single_option(type);
  }
  if (candidate) {
    // The fallback yields only to a candidate with neither flag: a low-priority own option wins
    // against a default-value candidate. Without an own option even a weak candidate is returned.
    if (fallback && (has_flag(candidate, kDefaultValue) || has_flag(candidate, kLowPriority)))
      return fallback;
    return candidate;
  }
  if (fallback) return fallback;

  const VYR_OPTION_INTERFACE* parent = target->hierarchical_resolution();
  VYR_OPTION* result = nullptr;
  if (parent) {
    // The hit flag is separate from the result because null is a valid cache entry: a search that
    // found nothing is stored as well, and the next one must not climb again.
    bool hit = false;
    result = parent->read_cache(type, &hit);
    if (hit) return result;
    result = relative_resolution(parent, type);
  }
  if (!result) {
    if (const VYR_OPTION_INTERFACE* d = target->default_resolution())
      result = d->find_single_option(type);
  }
  // The entry sits on the parent and covers the parent's lookup plus the default target, so other
  // children of that parent can reuse it. Options of the target itself cannot get in, since the
  // method has returned by then.
  if (parent) parent->write_cache(type, result);
  return result;
}

VYR_OPTION* VYR_OPTION::generic_placement_resolution(const VYR_OPTION_INTERFACE* target,
                                                     MRV_VARIABLE_TYPE_ENUM type) {
  return generic_placement_resolution(target, type, true);
}

// Takes the nearest option that is not low priority, with the nearest low-priority one as
// fallback, the target's own first. If the parent has a low-priority option and the grandparent a
// normal one, the grandparent's wins; without it the parent's is returned. Local targets, the
// default target and the cache are not used.
VYR_OPTION* VYR_OPTION::generic_placement_resolution(const VYR_OPTION_INTERFACE* target,
                                                     MRV_VARIABLE_TYPE_ENUM type, bool do_mark) {
  VYR_OPTION* own = target->find_single_option(type);
  if (own && !has_flag(own, kLowPriority)) {
    if (do_mark) mark(own);
    return own;
  }
  VYR_OPTION* fallback = own;
  VYR_OPTION* found = nullptr;
  // A wildcard option is taken whatever its flags say and ends the search, because the loop below
  // then starts with a null pointer.
  if (const VYR_OPTION_INTERFACE* holder = target->wildcard_resolution(type))
    found = holder->find_single_option(type);
  for (const VYR_OPTION_INTERFACE* p = found ? nullptr : target->hierarchical_resolution();
       p && !found; p = p->hierarchical_resolution()) {
    VYR_OPTION* o = p->find_single_option(type);
    if (!o) continue;
    if (!has_flag(o, kLowPriority))
      found = o;
    else if (!fallback)
      fallback = o;
  }
  VYR_OPTION* result = found ? found : fallback;
  if (do_mark) mark(result);
  return result;
}

VYR_OPTION* VYR_OPTION::get_option_on_target(const VYR_OPTION_INTERFACE* target,
                                             MRV_VARIABLE_TYPE_ENUM type) {
  VYR_OPTION_LIST options;
  target->find_option(type, &options);
  return options.empty() ? nullptr : options.front();
}

void VYR_OPTION::show_found_option(const VYR_OPTION_INTERFACE* target, MRV_VARIABLE_TYPE_ENUM type,
                                   const VYR_OPTION* option) {
  // The setting is read once, at the first call, so changing it later in the same run has no
  // effect here.
  static const bool show = cfg_is_on("vyr_show_found_option", false);
  if (!show || !option) return;
  std::string value;
  option->get_assignment()->get_value_str(value);
  vyr_debug_msg("found 0x%" PRIxPTR " %s = %s on 0x%" PRIxPTR ".",
                reinterpret_cast<uintptr_t>(option), mrv_get_variable_user_name(type),
                value.c_str(), reinterpret_cast<uintptr_t>(target));
}

// ---------------------------------------------------------------------------------------
// Multi-valued lookup

uint32_t VYR_OPTION::get_multi_options(const VYR_OPTION_INTERFACE* target,
                                       MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* results,
                                       VYR_PROCESSING_FLAGS flags) {
  return get_multi_options(target, type, results, flags, true);
}

uint32_t VYR_OPTION::get_multi_options(const VYR_OPTION_INTERFACE* target,
                                       MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* results,
                                       VYR_PROCESSING_FLAGS flags, bool do_mark) {
  uint32_t n = get_multi_options_impl<VYR_OPTION>(target, type, results, flags);
  // n counts what this lookup contributed, while the marking runs over the whole list, which with
  // kAppend includes the earlier entries.
  if (n != 0 && do_mark) VYR_OPTION::mark_found(*results);
  return n;
}

template <class T>
void VYR_OPTION::mark_found(const VYR_TYPED_OPTION_LIST<T>& options) {
  for (T* o : options) mark(o);
}

// Collects into a list of its own and touches results at the end, so duplicate removal sees just
// the options of this call, and entries kept by kAppend are neither compared nor counted in the
// return value.
template <class T>
uint32_t VYR_OPTION::get_multi_options_impl(const VYR_OPTION_INTERFACE* target,
                                            MRV_VARIABLE_TYPE_ENUM type,
                                            VYR_TYPED_OPTION_LIST<T>* results,
                                            VYR_PROCESSING_FLAGS flags) {
  int res_type = mrv_get_resolution(type);
  VYR_ASSERT_TEXT(res_type != MRV_RESOLUTION_NONE, "res_type != MRV_RESOLUTION_NONE");
  VYR_ASSERT_TEXT(results != nullptr, "results");
  VYR_OPTION_LIST found;
  uint32_t n = 0;
  switch (res_type) {
    case MRV_RESOLUTION_ABSOLUTE: n = multi_absolute_resolution(target, type, &found); break;
    case MRV_RESOLUTION_RELATIVE: n = multi_relative_resolution(target, type, &found, flags); break;
    case MRV_RESOLUTION_PLACEMENT_GENERIC:
      if (VYR_OPTION* o = generic_placement_resolution(target, type)) {
        found.push_back(o);
        n = 1;
      }
      break;
    default: VYR_INTERNAL_ERROR("Encountered unknown assignment resolution type.");
  }
  // The first of several equals survives, so the order in which the resolutions collect, nearest
  // first, decides which one is kept.
  if (!flags.test_flag(kKeepDuplicates) && n >= 2) n = remove_duplicate_options(type, &found);
  if (!flags.test_flag(kAppend)) results->clear();
  // The cast is not checked at run time: T has to fit the class that get_option_factory picks for
  // the type.
  for (VYR_OPTION* o : found) results->push_back(static_cast<T*>(o));
  return n;
}

uint32_t VYR_OPTION::multi_absolute_resolution(const VYR_OPTION_INTERFACE* target,
                                               MRV_VARIABLE_TYPE_ENUM type,
                                               VYR_OPTION_LIST* found) {
  VYR_ASSERT_TEXT(target != nullptr,
                  "A caller passed in a null target pointer for multi abs option lookup.");
  // The target's own options go before those of the wildcard holders, so remove_duplicate_options
  // prefers them. The returned count is the size of found, which the driver passes in empty.
  VYR_OPTION_LIST collected;
  target->find_option(type, &collected);
  append_wildcard_options(target, type, &collected);
  found->insert(found->end(), collected.begin(), collected.end());
  return count_of(found->size());
}

uint32_t VYR_OPTION::multi_relative_resolution(const VYR_OPTION_INTERFACE* target,
                                               MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* found,
                                               VYR_PROCESSING_FLAGS flags) {
  VYR_ASSERT_TEXT(target != nullptr,
                  "A caller passed in a null target pointer for multi rel option lookup.");
  bool hit = false;
  // A hit with a null list stands for an empty result: found is left as it was.
  VYR_OPTION_LIST* cached = target->read_pt_to_pt_cache(type, &hit);
  if (hit) {
    if (cached) found->insert(found->end(), cached->begin(), cached->end());
    return count_of(found->size());
  }
  VYR_OPTION_LIST collected;
  target->find_option(type, &collected);
  append_wildcard_options(target, type, &collected);
  // Unlike in relative_resolution, a find does not end the search: each local target on the chain
  // contributes its options.
  for (const VYR_OPTION_INTERFACE* t = target->local_resolution(); t; t = t->local_resolution())
    t->find_option(type, &collected);
  // One collection takes an option once: every level reaches the same default target.
  if (flags.test_flag(kParents)) {
    if (const VYR_OPTION_INTERFACE* parent = target->hierarchical_resolution()) {
      VYR_OPTION_LIST above;
      multi_relative_resolution(parent, type, &above, flags);
      append_new(&collected, above);
    }
  }
  if (flags.test_flag(kDefault)) {
    if (const VYR_OPTION_INTERFACE* d = target->default_resolution()) {
      VYR_OPTION_LIST defaults;
      d->find_option(type, &defaults);
      append_new(&collected, defaults);
    }
  }
  // The cache receives the list as it is before remove_duplicate_options, which later works on the
  // driver's copy. In the recursion each level stores its own list in this way.
  target->write_pt_to_pt_cache(type, &collected);
  found->insert(found->end(), collected.begin(), collected.end());
  return count_of(found->size());
}

// Keeps the first option for each combination of source, target and presence of the two arguments,
// in the old order. Two options with the same source and target and neither argument shrink to
// one; if the second has one of the arguments, both stay.
uint32_t VYR_OPTION::remove_duplicate_options(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* found) {
  const MRV_ARGUMENT_TYPE_ENUM arg4 = static_cast<MRV_ARGUMENT_TYPE_ENUM>(4);
  const MRV_ARGUMENT_TYPE_ENUM arg5 = static_cast<MRV_ARGUMENT_TYPE_ENUM>(5);
  typedef std::pair<const VYR_OPTION_TARGET*, const VYR_OPTION_TARGET*> KEY;
  // Per (source, target): which argument-presence pairs were taken.
  std::multimap<KEY, std::pair<bool, bool>> taken;
  VYR_OPTION_LIST kept;
  for (VYR_OPTION* o : *found) {
    const VYR_ASSIGNMENT* asgn = o->get_assignment();
    VYR_ASSERT_TEXT(asgn != nullptr, "m_assignment != 0");
    // An assignment without a section counts as one of section type 0.
    const VYR_SECTION* section = asgn->get_section();
    MRV_SECTION_TYPE_ENUM section_type = section ? section->get_section_type()
                                                 : MRV_SECTION_TYPE_NONE;
    // Options that may take several values in their section are kept unconditionally and are not
    // entered in taken, so they cannot displace others.
    if (mrv_variable_takes_multiple_values(section_type, type)) {
      kept.push_back(o);
      continue;
    }
    VYR_ASSERT_TEXT(asgn->get_mgr() != nullptr, "m_mgr");
    const VYR_ASSIGNMENT_INFO* ai = asgn->read_info();
    VYR_ASSERT_TEXT(ai != nullptr, "ai != 0");
    // Presence alone counts: two options that carry the same argument with different values for it
    // still have equal pairs.
    std::pair<bool, bool> presence(ai->has_argument(arg4), ai->has_argument(arg5));
    KEY key(o->get_source(), o->get_target());
    bool duplicate = false;
    // One key can hold up to four different presence pairs, hence the multimap and the scan of its
    // range.
    for (auto range = taken.equal_range(key); range.first != range.second; ++range.first)
      if (range.first->second == presence) duplicate = true;
    if (duplicate) continue;
    taken.emplace(key, presence);
    kept.push_back(o);
  }
  found->swap(kept);
  return count_of(found->size());
}

// The instances of the driver, one per option class of a result list.
#define VYR_MULTI_INSTANCE(T)                                                                     \
  template VYR_EXPORT uint32_t VYR_OPTION::get_multi_options_impl<T>(const VYR_OPTION_INTERFACE*, \
                                                                     MRV_VARIABLE_TYPE_ENUM,      \
                                                                     VYR_TYPED_OPTION_LIST<T>*,   \
                                                                     VYR_PROCESSING_FLAGS);       \
  template VYR_EXPORT void VYR_OPTION::mark_found<T>(const VYR_TYPED_OPTION_LIST<T>&);
// The template bodies live here while the typed getters are compiled elsewhere, so a class used
// with the driver there needs a line in this list; without one, linking fails.
VYR_MULTI_INSTANCE(VYR_OPTION)
VYR_MULTI_INSTANCE(VYR_BOOL_OPTION)
VYR_MULTI_INSTANCE(VYR_INT_OPTION)
VYR_MULTI_INSTANCE(VYR_DOUBLE_OPTION)
VYR_MULTI_INSTANCE(VYR_STRING_OPTION)
VYR_MULTI_INSTANCE(VYR_ENUM_OPTION)
VYR_MULTI_INSTANCE(VYR_FILENAME_OPTION)
VYR_MULTI_INSTANCE(VYR_TIME_OPTION)
VYR_MULTI_INSTANCE(VYR_LOCATION_OPTION)
VYR_MULTI_INSTANCE(VYR_MEMBER_OF_OPTION)
VYR_MULTI_INSTANCE(VYR_SUBCLIQUE_OF_OPTION)
