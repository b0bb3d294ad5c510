// Wildcard and point-to-point expansion of a compile instance: single-point wildcard
// assignments become options on the names they match, point-to-point assignments are
// found for a destination, and bus sources are expanded to their members. Every match goes
// through the instance's wildcard match cache.
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "pyr_basics/pyr_basics.h"
#include "pyr_settings/pyr_settings.h"
#include "pyr_tmpl/zrk_regexp.h"
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_tools_sys.h"
#include "vyr_wcard_cache_sys.h"

namespace {

// Turns wildcard and bus assignments into options, matching names by their path relative to each
// level of the instance tree, from the top name down. The queries and the single-point expansion
// share one cache, created on first use by wcard_cache(), while the bus expansion works straight
// from options that already exist. Duplicate messages gathered by get_pt_to_pt_assignments are
// held by the instance for post_process_wildcard to post. Both expand_single_pt_wildcard_asgns and
// post_process_wildcard end in drop_wcard_pass, which deletes the cache, those messages and the
// stored name chains, so nothing taken from the cache should be kept across either call.
typedef VYR_CMP_ACTION_PT_INSTANCE CAP;
// Target text (3) and source text (4) hold wildcard characters.
const VYR_ASSIGNMENT::FLAG_ENUM kTargetWildcard = VYR_ASSIGNMENT::FLAG_ENUM(3);
const VYR_ASSIGNMENT::FLAG_ENUM kSourceWildcard = VYR_ASSIGNMENT::FLAG_ENUM(4);

// The name, its parent and so on up to the top name.
void vyr_get_ancestor_chain(VYR_INSTANCE_NAME* name, VYR_INAME_VEC* chain) {
  // The chain is ordered name first, top last, so callers count levels from its back. Names are
  // appended without clearing, and a null name adds nothing.
  for (VYR_INSTANCE_NAME* up = name; up != nullptr; up = up->get_parent()) chain->push_back(up);
}

// Calls visit on every subsection of every collection of a section, in order.
template <class VISIT>
void for_each_subsection(VYR_SECTION* owner, VISIT visit) {
  for (auto it = owner->begin_sections(); it != owner->end_sections(); ++it) {
    VYR_SECTION_COL* sects = *it;
    VYR_ASSERT(sects != 0);
    for (VYR_SECTION* sect : *sects) {
      VYR_ASSERT(sect != 0);
      visit(sect);
    }
  }
}

// The entity sections of a name: the subsections of its schema's source component.
template <class VISIT>
void for_each_entity_section(VYR_INSTANCE_NAME* name, VISIT visit) {
  VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  VYR_SOURCE_COMPONENT* comp = schema != nullptr ? schema->get_source_component() : nullptr;
  // A name without a schema, or whose schema has no source component, has no entity sections and
  // is passed over silently.
  if (comp != nullptr) for_each_subsection(comp, visit);
}

// The uncached answer of one match, for the verify mode.
bool uncached_match(VYR_WCARD_CACHE* cache, const VYR_INSTANCE_NAME* root,
                    const VYR_INSTANCE_NAME* name, const std::string& text, bool wildcard) {
  std::string buf;
  if (wildcard) {
    // The compiled expression still comes from the cache; it is the match against the name that is
    // done afresh.
    ZRK_REGEXP* regexp = cache->get_regexp(text)->second;
    return name->is_relative_hpath_member_of_reg_expr(root, regexp, &buf);
  }
  // Without wildcards the text has to equal the name's path relative to root in full.
  name->get_hierarchy_path(root, &buf, false, VYR_HPATH_FORMAT_DEFAULT);
  return gen_strcmp(text.c_str(), buf.c_str()) == 0;
}

// Condition texts of the verify mode by (source, wildcard, group).
const char* verify_text(bool source, bool wildcard, bool group) {
  // The plain-text conditions do not tell a name from its group, so group matters for wildcard
  // texts alone.
  if (!wildcard) {
    return source ? "match_wc == (0 == gen_strcmp(asgn->get_source_str(&source_str).c_str(), "
                    "buf.c_str()) )"
                  : "match_wc == (0 == gen_strcmp(asgn->get_target_str(&target_str).c_str(), "
                    "buf.c_str()) )";
  }
  if (group) {
    return source
               ? "match_wc == group->is_relative_hpath_member_of_reg_expr(dst_pi, src_comp, &buf)"
               : "match_wc == group->is_relative_hpath_member_of_reg_expr(dst_pi, tar_comp, &buf)";
  }
  return source ? "match_wc == src_i->is_relative_hpath_member_of_reg_expr(dst_pi, src_comp, &buf)"
                : "match_wc == dst->is_relative_hpath_member_of_reg_expr(dst_pi, tar_comp, &buf)";
}

// The target or source text of an assignment, looked up in the match cache once for many
// names.
struct WCARD_TEXT {
  // Exactly one lookup is filled, chosen by wildcard: regexp for a pattern, path_id for a plain
  // relative path. The other keeps its null or zero and must not be read.
  bool source;
  bool wildcard;
  std::string text;
  // Points at an entry of the cache passed to the constructor, so the object must not outlive that
  // cache's contents.
  const VYR_WCARD_CACHE::REGEXP_ENTRY* regexp;
  uint32_t path_id;

  WCARD_TEXT(VYR_WCARD_CACHE* cache, const VYR_ASSIGNMENT* asgn, bool source_text)
      : source(source_text),
        wildcard(asgn->test_flag(source_text ? kSourceWildcard : kTargetWildcard)),
        regexp(nullptr),
        path_id(0) {
    if (source) {
      asgn->get_source_str(text);
    } else {
      asgn->get_target_str(text);
    }
    if (wildcard) {
      regexp = cache->get_regexp(text);
    } else {
      path_id = cache->get_rpath_id(text);
    }
  }
};

// The target or source test of an assignment for a name under a relative root: the name's
// own match, else its group's. In verify mode each cached answer is computed again.
bool name_or_group_test(VYR_WCARD_CACHE* cache, VYR_INSTANCE_NAME* root, VYR_INSTANCE_NAME* name,
                        const WCARD_TEXT& text, bool verify) {
  VYR_INSTANCE_NAME* group = nullptr;
  // Runs at most twice for a name with a separate group: first for the name, then for the group. A
  // missing group ends the loop through the null test.
  for (VYR_INSTANCE_NAME* n = name; n != nullptr; n = group) {
    bool match_wc = text.wildcard ? cache->match_regexp(root, n, text.regexp)
                                  : cache->match_rpath(root, n, text.path_id, text.text);
    if (verify) {
      // The cached answer must equal the fresh one; a difference means that an entry has gone
      // stale or was stored under the wrong key.
      VYR_ASSERT_TEXT(match_wc == uncached_match(cache, root, n, text.text, text.wildcard),
                      verify_text(text.source, text.wildcard, n != name));
    }
    if (match_wc) return true;
    // Reached with the group in n after a failed match. The group's own group is not tried.
    if (n != name) break;
    group = name->get_m_group();
  }
  return false;
}

// Walk of the levels of a destination's chain: for each level name from the top down, its
// entity sections of the allowed section types (types in the library's order), and their
// assignments of the type with a wildcard or relative text. visit (level, level name,
// assignment) returns false to stop the walk.
template <class VISIT>
void walk_levels(VYR_WCARD_CACHE* cache, MRV_VARIABLE_TYPE_ENUM type, const VYR_INAME_VEC& chain,
                 VISIT visit) {
  const VYR_WCARD_CACHE::SECTION_TYPE_LIST& section_types = cache->get_section_types(type);
  // A type without section types would make the walk find nothing without a word, hence the
  // assertion.
  VYR_ASSERT_TEXT(!section_types.empty(), "!section_types_for_var->empty()");
  for (size_t level = 0; level < chain.size(); ++level) {
    // The chain has the name first, so the index is turned round: with {pin, block, top}, level 0
    // reads index 2 (top) and level 2 reads index 0 (pin). The destination itself is thus the last
    // level.
    VYR_INSTANCE_NAME* dst_pi = chain[chain.size() - 1 - level];
    // The sections are gone through once per section type, so type order outranks section order.
    // With types {A, B} and sections s1 of B and s2 of A, s2 is visited before s1. Callers that
    // keep the first match depend on this.
    for (MRV_SECTION_TYPE_ENUM section_type : section_types) {
      bool go_on = true;
      for_each_entity_section(dst_pi, [&](VYR_SECTION* sect) {
        // for_each_subsection cannot be broken off, so after a stop the remaining sections are
        // skipped here.
        if (!go_on || sect->get_section_type() != section_type) return;
        for (VYR_ASSIGNMENT* asgn : cache->get_section_assignments(sect, type)) {
          if (!asgn->test_flag(kTargetWildcard) && !asgn->test_flag(kSourceWildcard)) continue;
          if (!visit(level, dst_pi, asgn)) {
            go_on = false;
            return;
          }
        }
      });
      if (!go_on) return;
    }
  }
}

// Section -> its single-point wildcard assignments, in insertion order per section, each with
// its pattern's entry in the match cache once asked.
struct SINGLE_PT_ASGN {
  VYR_ASSIGNMENT* asgn;
  MRV_VARIABLE_TYPE_ENUM type;
  // Null until a name first needs the pattern. The lookup is then shared by all later names and
  // roots, since the root is passed separately to the match.
  const VYR_WCARD_CACHE::REGEXP_ENTRY* regexp;
};
typedef std::multimap<VYR_SECTION*, SINGLE_PT_ASGN> SINGLE_PT_MMAP;

// Adds the section's assignments that have a wildcard target and no source text, and returns
// whether there were any. The type is stored alongside so that the walk over names need not ask
// for it again.
bool vyr_collect_single_pt_wildcard_asgns(VYR_SECTION* section, SINGLE_PT_MMAP* mmap) {
  bool inserted = false;
  std::string source;
  for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it) {
    VYR_ASSIGNMENT* asgn = *it;
    VYR_ASSERT(asgn != 0);
    VYR_ASSERT_TEXT(asgn->get_mgr() != nullptr, "m_mgr");
    if (!asgn->get_source_str(source).empty() || !asgn->test_flag(kTargetWildcard)) continue;
    // Hinting at the upper bound puts the new entry after those already stored for the section.
    // That keeps assignment order, which decides who wins when two patterns match the same name.
    mmap->emplace_hint(mmap->upper_bound(section), section,
                       SINGLE_PT_ASGN{asgn, asgn->get_mrv_type(), nullptr});
    inserted = true;
  }
  return inserted;
}

// One name of the walk: the variable types it already has an option of (find_single_option
// looks at the name, its group and its synonyms, and only this name gets options meanwhile).
struct SINGLE_PT_NAME {
  VYR_INSTANCE_NAME* name;
  // Answers by variable type, valid for the current name alone; the caller must clear the list
  // when it changes name.
  std::vector<std::pair<MRV_VARIABLE_TYPE_ENUM, bool>> blocked;

  bool is_blocked(MRV_VARIABLE_TYPE_ENUM type) {
    for (const auto& b : blocked)
      if (b.first == type) return b.second;
    // The option search is made once per type and name, and a negative answer is stored too. It
    // becomes wrong as soon as an option is created, which is why block() has to follow.
    bool found = name->find_single_option(type) != nullptr;
    blocked.emplace_back(type, found);
    return found;
  }
  void block(MRV_VARIABLE_TYPE_ENUM type) {
    // Changes an existing entry and adds none. That is enough because is_blocked() was asked for
    // the same type just before and left one.
    for (auto& b : blocked)
      if (b.first == type) b.second = true;
  }
};

// Only assignments without source text and with flag 3 were collected, and nothing in the
// pass changes them, so the test is not made again per name.
bool vyr_apply_single_pt_wildcard_asgns(VYR_INSTANCE_NAME* root, SINGLE_PT_NAME& n, VYR_CHIP* chip,
                                        std::vector<SINGLE_PT_ASGN*>& asgns,
                                        VYR_WCARD_CACHE* cache) {
  bool created = false;
  std::string target;
  for (SINGLE_PT_ASGN* entry : asgns) {
    VYR_ASSIGNMENT* asgn = entry->asgn;
    VYR_ASSERT(asgn != 0);
    MRV_VARIABLE_TYPE_ENUM type = entry->type;
    // These cheaper tests come before the match, so a name that already has an option of the type
    // costs no pattern work.
    if (n.name->is_target_of(asgn) || n.is_blocked(type)) continue;
    if (entry->regexp == nullptr) entry->regexp = cache->get_regexp(asgn->get_target_str(target));
    if (!cache->match_regexp(root, n.name, entry->regexp)) {
      VYR_INSTANCE_NAME* group = n.name->get_m_group();
      // The name's group may match in its place, but the option is still created on the name.
      if (group == nullptr || !cache->match_regexp(root, group, entry->regexp)) continue;
    }
    VYR_OPTION* option = asgn->create_option(nullptr, n.name);
    // A refused option leaves the type unblocked, so a later assignment can still supply it.
    if (option == nullptr) continue;
    // The chip is passed in for the chip's own assignments alone; component and instance
    // assignments give null and leave the location as created.
    if (chip != nullptr && type == MRV_VARIABLE_TYPE_PIN_SITE) vyr_set_location_chip(option, chip);
    n.block(type);
    created = true;
  }
  return created;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Queries

bool CAP::get_pt_to_pt_assignments(MRV_VARIABLE_TYPE_ENUM type, const VYR_INAME_VEC& sources,
                                   VYR_INSTANCE_NAME* dest, WCARD_SRC_ASGN_VEC* result) {
  // Read once per process, so changing the setting later has no effect on these checks.
  static const bool verify = cfg_is_on("vyr_verify_wcard_cache", false);
  VYR_WCARD_CACHE* cache = wcard_cache();
  VYR_ASSERT(type != MRV_VARIABLE_TYPE_NONE);
  VYR_ASSERT(result);
  result->clear();
  if (!m_has_wildcard_asgns) return false;

  // The assignment kept for each source, against which later matches for the same source are
  // compared.
  std::map<VYR_INSTANCE_NAME*, VYR_ASSIGNMENT*> first_found;
  std::string value, earlier_value, text;
  auto record = [&](VYR_INSTANCE_NAME* key, VYR_ASSIGNMENT* asgn) {
    auto found = first_found.emplace(key, asgn);
    if (found.second) {
      result->push_back(WCARD_SRC_ASGN_PAIR(key, asgn));
      return;
    }
    VYR_ASSIGNMENT* earlier = found.first->second;
    // The same assignment can be met again, for example when a name on two levels shares a source
    // component. That is not a duplicate worth a message.
    if (earlier == asgn) return;
    asgn->get_value_str(value);
    // A second assignment with an equal value changes nothing for the user, so it is dropped
    // without a message.
    if (gen_strcmp(earlier->get_value_str(earlier_value).c_str(), value.c_str()) == 0) return;
    WCARD_ASGN_PAIR pair(asgn, earlier);
    // The pair (ignored, kept) is the key, so repeated queries over the same names report a
    // conflict once per pass. The map owns the message.
    if (m_wcard_dup_msgs.count(pair) != 0) return;
    m_wcard_dup_msgs[pair] = vyr_msg_ignored_duplicate_wcard_asgn(
        asgn->get_target_str(text).c_str(), mrv_variable_type_to_string(type), value.c_str());
  };

  VYR_INAME_LEVELS dest_chain;
  vyr_get_ancestor_chain(dest, &dest_chain);
  walk_levels(
      cache, type, dest_chain, [&](size_t level, VYR_INSTANCE_NAME* dst_pi, VYR_ASSIGNMENT* asgn) {
        // The target is tested before the sources because it rules out an assignment for the whole
        // source list with one test.
        if (!name_or_group_test(cache, dst_pi, dest, WCARD_TEXT(cache, asgn, false), verify))
          return true;
        if (asgn->get_source_str(text).empty()) {
          record(nullptr, asgn);
          return true;
        }
        // Built when the first source reaches its test, so an assignment whose sources all lie
        // elsewhere costs no source lookup.
        std::optional<WCARD_TEXT> source;
        for (VYR_INSTANCE_NAME* src_i : sources) {
          VYR_ASSERT(src_i != 0);
          const VYR_INAME_LEVELS& levels = get_iname_levels(src_i);
          size_t num_levels = levels.size();
          VYR_ASSERT(num_levels != 0);
          // The source must lie under the same level name as the destination, since both texts are
          // relative to it. For a source chain {s, block, top}, level 1 reads index 3 - 1 - 1 = 1
          // and needs block there; a shorter chain has no such level.
          if (level >= num_levels || levels[num_levels - 1 - level] != dst_pi) continue;
          if (!source) source.emplace(cache, asgn, true);
          if (name_or_group_test(cache, dst_pi, src_i, *source, verify)) record(src_i, asgn);
        }
        return true;
      });
  // The chains are kept for one query, so a later change of parents cannot leave stale levels
  // behind.
  m_iname_levels_cache.clear();
  return !result->empty();
}

// Tests targets and ignores source texts. With a list, the matches are appended in walk order
// without clearing it; with null the walk stops at the first match and just the yes or no is
// returned.
bool CAP::get_dest_wildcard_assignments(MRV_VARIABLE_TYPE_ENUM type, VYR_INSTANCE_NAME* dest,
                                        VYR_ASGN_LIST* found) {
  if (!m_has_wildcard_asgns) return false;
  VYR_WCARD_CACHE* cache = wcard_cache();
  bool any = false;
  VYR_INAME_LEVELS dest_chain;
  vyr_get_ancestor_chain(dest, &dest_chain);
  walk_levels(cache, type, dest_chain,
              [&](size_t, VYR_INSTANCE_NAME* dst_pi, VYR_ASSIGNMENT* asgn) {
                if (!wcard_target_test(dst_pi, dest, asgn)) return true;
                any = true;
                if (found == nullptr) return false;
                found->push_back(asgn);
                return true;
              });
  return any;
}

// ---------------------------------------------------------------------------------------
// Expansion

bool CAP::expand_single_pt_wildcard_asgns() {
  vyr_debug_msg("expand_single_pt_wildcard_asgns()");
  SINGLE_PT_MMAP mmap;
  auto collect = [&](VYR_SECTION* sect) { vyr_collect_single_pt_wildcard_asgns(sect, &mmap); };
  if (VYR_SOURCE_COMPONENT_COL* comps = get_source_components()) {
    for (auto it = comps->begin(); it != comps->end(); ++it) {
      VYR_SOURCE_COMPONENT* comp = *it;
      VYR_ASSERT(comp != 0);
      for_each_subsection(comp, collect);
    }
  }
  VYR_CHIP* chip = get_chip();
  if (chip != nullptr) vyr_collect_single_pt_wildcard_asgns(chip, &mmap);
  for_each_subsection(this, collect);

  bool created = false;
  if (m_has_wildcard_asgns) {
    VYR_WCARD_CACHE* cache = wcard_cache();
    VYR_INSTANCE_NAME* tree = get_action_pt_tree();
    // The collected assignments by section, and the sections of each component and of the
    // instance that hold some, in order; none of them changes during the walk.
    std::unordered_map<VYR_SECTION*, std::vector<SINGLE_PT_ASGN*>> by_section;
    // The lists point into mmap's nodes, so mmap must stay unchanged from here to the end of the
    // walk.
    for (auto& entry : mmap) by_section[entry.first].push_back(&entry.second);
    typedef std::vector<std::vector<SINGLE_PT_ASGN*>*> SECTION_LISTS;
    auto lists_of = [&](VYR_SECTION* owner) {
      SECTION_LISTS lists;
      if (owner == nullptr) return lists;
      for_each_subsection(owner, [&](VYR_SECTION* sect) {
        auto found = by_section.find(sect);
        if (found != by_section.end()) lists.push_back(&found->second);
      });
      return lists;
    };
    // Filled as components are met. References to unordered_map elements survive a rehash, so the
    // pointers kept in levels stay valid while new components are added.
    std::unordered_map<VYR_SOURCE_COMPONENT*, SECTION_LISTS> comp_lists;
    SECTION_LISTS own_lists = lists_of(this);
    std::vector<SINGLE_PT_ASGN*>* chip_list = nullptr;
    // The count test comes first because operator[] would add an empty list for a chip without
    // such assignments.
    if (chip != nullptr && by_section.count(chip) != 0) chip_list = &by_section[chip];
    // The levels of the last name, top first, with their components' lists: the walk meets
    // siblings one after another.
    std::vector<std::pair<VYR_INSTANCE_NAME*, SECTION_LISTS*>> levels;
    VYR_INAME_VEC chain;
    SINGLE_PT_NAME n;
    if (tree != nullptr) {
      for (auto it = tree->begin_descendant(); it != tree->end_descendant(); ++it) {
        n.name = *it;
        // The tree's top name gets no options itself, but it still takes part as a level for the
        // names below it.
        if (n.name == tree) continue;
        n.blocked.clear();
        // After a sibling or the parent only the last level is new.
        VYR_INSTANCE_NAME* parent = n.name->get_parent();
        size_t same = 0;
        chain.clear();
        // With levels {top, a, b} and next name c under a, the last but one level is the parent:
        // two levels are kept and c replaces b. A child of b takes the next branch and keeps all
        // three.
        if (levels.size() >= 2 && levels[levels.size() - 2].first == parent) {
          same = levels.size() - 1;
          chain.push_back(n.name);
        } else if (!levels.empty() && levels.back().first == parent) {
          same = levels.size();
          chain.push_back(n.name);
        } else {
          // The first name, or a jump to another branch: the full chain is compared from the top
          // and the common levels are kept.
          vyr_get_ancestor_chain(n.name, &chain);
          while (same < levels.size() && same < chain.size() &&
                 levels[same].first == chain[chain.size() - 1 - same])
            ++same;
          // The common levels sit at the back of the chain, so shortening it leaves just the new
          // names.
          chain.resize(chain.size() - same);
        }
        levels.resize(same);
        // chain: the new levels, the name first.
        for (size_t k = chain.size(); k-- > 0;) {
          VYR_INSTANCE_NAME* p = chain[k];
          VYR_INSTANCE_SCHEMA* schema = p->get_schema();
          VYR_SOURCE_COMPONENT* comp = schema != nullptr ? schema->get_source_component() : nullptr;
          SECTION_LISTS* lists = nullptr;
          if (comp != nullptr) {
            auto found = comp_lists.find(comp);
            // An empty list is stored too, so a component without such assignments is searched
            // once.
            if (found == comp_lists.end()) found = comp_lists.emplace(comp, lists_of(comp)).first;
            lists = &found->second;
          }
          levels.emplace_back(p, lists);
        }
        for (const auto& level : levels) {
          if (level.second == nullptr) continue;
          // The level's name is the root, because a component's patterns are relative to the place
          // where it is instantiated. Chip and instance patterns below are relative to the tree's
          // top.
          for (std::vector<SINGLE_PT_ASGN*>* list : *level.second)
            if (vyr_apply_single_pt_wildcard_asgns(level.first, n, nullptr, *list, cache))
              created = true;
        }
        if (chip_list != nullptr &&
            vyr_apply_single_pt_wildcard_asgns(tree, n, chip, *chip_list, cache))
          created = true;
        for (std::vector<SINGLE_PT_ASGN*>* list : own_lists)
          if (vyr_apply_single_pt_wildcard_asgns(tree, n, nullptr, *list, cache)) created = true;
      }
    }
  }
  if (m_wcard_cache != nullptr) {
    vyr_debug_msg("Wcard manager done.");
    m_wcard_cache->print_statistics();
  }
  // Done even when nothing was collected or the instance has no wildcards, so each call leaves the
  // pass state empty.
  drop_wcard_pass();
  return created;
}

// Applies the helper to the instance itself, its subsections and the subsections of its source
// components. Returns true if at least one option was created.
bool CAP::expand_pt_to_pt_asgns() {
  time_t start = time(nullptr);
  bool created = expand_pt_to_pt_asgns_helper(this);
  for (auto it = begin_sections(); it != end_sections(); ++it) {
    VYR_SECTION_COL* sect_col = *it;
    VYR_ASSERT(sect_col != 0);
    for (VYR_SECTION* sub_sect : *sect_col) {
      VYR_ASSERT(sub_sect != 0);
      if (expand_pt_to_pt_asgns_helper(sub_sect)) created = true;
    }
  }
  if (VYR_SOURCE_COMPONENT_COL* comps = get_source_components()) {
    for (auto it = comps->begin(); it != comps->end(); ++it) {
      VYR_SOURCE_COMPONENT* sc = *it;
      VYR_ASSERT(sc != 0);
      for (auto col = sc->begin_sections(); col != sc->end_sections(); ++col) {
        VYR_SECTION_COL* sect_col = *col;
        VYR_ASSERT(sect_col != 0);
        for (VYR_SECTION* sub_sect : *sect_col) {
          VYR_ASSERT(sub_sect != 0);
          if (expand_pt_to_pt_asgns_helper(sub_sect)) created = true;
        }
      }
    }
  }
  vyr_debug_msg("Spent %d secs in expand bus point to point assignments.",
                int(time(nullptr) - start));
  return created;
}

namespace {

// The members of a bus source: one row of a one-dimensional group, every row's members of a
// two-dimensional one, none otherwise (also without a schema).
void bus_members(VYR_INSTANCE_NAME* source, VYR_INAME_VEC* members) {
  // A name that is not a group leaves members untouched.
  const VYR_INSTANCE_SCHEMA* schema = source->get_schema();
  if (schema == nullptr || !schema->check_flag(VYR_INSTANCE_SCHEMA::GROUP_TYPE)) return;
  const VYR_GROUP_INSTANCE_SCHEMA* group = static_cast<const VYR_GROUP_INSTANCE_SCHEMA*>(schema);
  switch (group->get_type()) {
    case VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_COMPONENTS:
    case VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_PORTS: source->get_members(members); return;
    case VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_COMPONENTS:
    case VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_PORTS: {
      VYR_INAME_VEC rows, row_members;
      source->get_members(&rows);
      // Appends the rows in order to one flat list, so a group of 2 rows with 4 members each gives
      // 8 members. Null rows are skipped, while null members are left for the caller to skip.
      for (VYR_INSTANCE_NAME* row : rows) {
        if (row == nullptr) continue;
        row->get_members(&row_members);
        members->insert(members->end(), row_members.begin(), row_members.end());
      }
      return;
    }
    default: return;
  }
}

}  // namespace

// Extends options that already exist: for each option of a point-to-point assignment it adds
// options to the same target from the source's synonyms and bus members. Sources are gathered
// before anything is created, so options made here are not expanded in turn within the same call.
bool CAP::expand_pt_to_pt_asgns_helper(VYR_SECTION* section) {
  bool created = false;
  std::vector<VYR_OPTION*> groups, synonyms;
  // (target, source) of the assignment's options: "t holds an option of a with source y".
  std::set<std::pair<const VYR_OPTION_TARGET*, const VYR_OPTION_TARGET*>> held;
  VYR_INAME_VEC names;
  auto add = [&](VYR_ASSIGNMENT* asgn, VYR_INSTANCE_NAME* source, VYR_OPTION_TARGET* target) {
    // The pair is recorded before the option is created, so a refused pair is not tried again for
    // this assignment, and a source reached both as synonym and as member gives one option.
    if (!held.emplace(target, source).second) return false;
    if (asgn->create_option(source, target) == nullptr) return false;
    created = true;
    return true;
  };
  for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it) {
    VYR_ASSIGNMENT* asgn = *it;
    VYR_ASSERT(asgn != 0);
    MRV_VARIABLE_TYPE_ENUM type = asgn->get_mrv_type();
    if (type == MRV_VARIABLE_TYPE_NONE ||
        !vyr_test_file_category_any(type, MRV_FILE_CATEGORY_TARGET_TYPE_POINT_TO_POINT))
      continue;
    groups.clear();
    synonyms.clear();
    held.clear();
    for (auto o = asgn->begin_generated_option(); o != asgn->end_generated_option(); ++o) {
      VYR_OPTION* opt = *o;
      VYR_ASSERT(opt != 0);
      // Existing options are entered first, so running the expansion again does not repeat them.
      held.emplace(opt->get_target(), opt->get_source());
      VYR_INSTANCE_NAME* source = dynamic_cast<VYR_INSTANCE_NAME*>(opt->get_source());
      // Sources that are not instance names, and the top name, have nothing to expand. This cast
      // also justifies the static casts below, as the two lists hold just options that passed it.
      if (source == nullptr || source->get_parent() == nullptr) continue;
      if (source->check_flag(VYR_INSTANCE_NAME_FLAG::GROUP)) groups.push_back(opt);
      // Not an else branch: a group with synonyms goes into both lists.
      if (source->has_synonyms()) synonyms.push_back(opt);
    }
    for (VYR_OPTION* opt : synonyms) {
      names.clear();
      static_cast<VYR_INSTANCE_NAME*>(opt->get_source())->get_synonyms(&names);
      for (VYR_INSTANCE_NAME* syn : names) {
        if (syn != nullptr) add(asgn, syn, opt->get_target());
      }
    }
    for (VYR_OPTION* opt : groups) {
      names.clear();
      bus_members(static_cast<VYR_INSTANCE_NAME*>(opt->get_source()), &names);
      for (VYR_INSTANCE_NAME* member : names) {
        if (member == nullptr) continue;
        // The flag is set when an option was really added, so members that already had one keep
        // their flags. Synonyms are not flagged.
        if (add(asgn, member, opt->get_target()))
          member->set_flag(VYR_INSTANCE_NAME_FLAG(VYR_INSTANCE_NAME_FLAG::USER_ENTERED));
      }
    }
  }
  return created;
}

// ---------------------------------------------------------------------------------------
// Pass

bool CAP::pre_process_wildcard() {
  wcard_cache();
  return true;
}

// Ends the pass: posts the collected duplicate messages if post is set, otherwise discards them,
// then releases the pass state.
bool CAP::post_process_wildcard(bool post) {
  if (post) {
    for (auto& entry : m_wcard_dup_msgs) {
      // Posting must come before drop_wcard_pass, which deletes the messages.
      if (entry.second != nullptr) msg_post(*entry.second);
    }
  }
  if (m_wcard_cache != nullptr) {
    vyr_debug_msg("Wcard manager done.");
    m_wcard_cache->print_statistics();
  }
  drop_wcard_pass();
  return true;
}

// The expression is taken from the pass's cache entry, so use it before the pass is dropped and do
// not delete it.
ZRK_REGEXP* CAP::get_wildcard_regexp(const std::string& pattern) {
  const VYR_WCARD_CACHE::REGEXP_ENTRY* regexp_id_pair = wcard_cache()->get_regexp(pattern);
  VYR_ASSERT(regexp_id_pair != 0);
  ZRK_REGEXP* result = regexp_id_pair->second;
  VYR_ASSERT(result != 0);
  return result;
}

VYR_WCARD_CACHE* CAP::wcard_cache() {
  // The instance owns the cache. A call after drop_wcard_pass starts a new, empty one, so callers
  // need no separate set-up.
  if (m_wcard_cache == nullptr) m_wcard_cache = new VYR_WCARD_CACHE;
  return m_wcard_cache;
}

bool CAP::wcard_target_test(VYR_INSTANCE_NAME* root, VYR_INSTANCE_NAME* name,
                            const VYR_ASSIGNMENT* asgn) {
  VYR_WCARD_CACHE* cache = wcard_cache();
  // The text is looked up anew on each call and the verify mode is off. For many names against one
  // assignment, build one WCARD_TEXT and reuse it, as get_pt_to_pt_assignments does.
  return name_or_group_test(cache, root, name, WCARD_TEXT(cache, asgn, false), false);
}

bool CAP::wcard_source_test(VYR_INSTANCE_NAME* root, VYR_INSTANCE_NAME* name,
                            const VYR_ASSIGNMENT* asgn) {
  VYR_WCARD_CACHE* cache = wcard_cache();
  return name_or_group_test(cache, root, name, WCARD_TEXT(cache, asgn, true), false);
}

const CAP::VYR_INAME_LEVELS& CAP::get_iname_levels(VYR_INSTANCE_NAME* iname) {
  VYR_ASSERT(iname != 0);
  // The emplace either finds the stored chain or adds an empty one, which is filled just once. The
  // result holds at least the name itself.
  auto found = m_iname_levels_cache.emplace(iname, VYR_INAME_LEVELS());
  if (found.second) vyr_get_ancestor_chain(iname, &found.first->second);
  return found.first->second;
}

void CAP::clear_wcard_cache() {
  // Empties the cache but keeps the object and the pending messages, unlike drop_wcard_pass.
  if (m_wcard_cache != nullptr) m_wcard_cache->clear();
}

void CAP::drop_wcard_pass() {
  // The map owns its messages; those not yet posted are lost here. Deleting a null entry is
  // harmless.
  for (auto& entry : m_wcard_dup_msgs) delete entry.second;
  m_wcard_dup_msgs.clear();
  m_iname_levels_cache.clear();
  if (m_wcard_cache != nullptr) {
    m_wcard_cache->clear();
    delete m_wcard_cache;
    // Resetting the pointer lets wcard_cache() create a new cache and makes a second drop do
    // nothing.
    m_wcard_cache = nullptr;
  }
}
