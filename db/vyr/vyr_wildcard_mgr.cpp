// Wildcard manager and the synonyms facade.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>

#include "pyr_basics/pyr_basics.h"
#include "pyr_notes/pyr_notes.h"
#include "pyr_settings/pyr_settings.h"
#include "pyr_tmpl/zrk_regexp.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_wildcard_mgr_sys.h"

namespace {

// These three traits define what counts as a wildcard-capable variable type here. The list has to
// stay in step with the cases of trait_setting and with is_handled_trait in the stored form: a
// trait found here but without a setting would pass has_wildcard_trait, yet initialize_wildcards
// would return before collecting anything for it.
const MRV_VARIABLE_TRAIT_TYPE_ENUM kTraits[] = {MRV_VARIABLE_TRAIT_TYPE_WILDCARDS,
                                                MRV_VARIABLE_TRAIT_TYPE_FITTER_WILDCARDS,
                                                MRV_VARIABLE_TRAIT_TYPE_SYNTHESIS_WILDCARDS};

// The setting that switches a trait, or null for a trait that is not handled.
const char* trait_setting(uint32_t trait) {
  switch (trait) {
    case MRV_VARIABLE_TRAIT_TYPE_WILDCARDS: return "vyr_enable_accepts_wildcards";
    case MRV_VARIABLE_TRAIT_TYPE_FITTER_WILDCARDS: return "vyr_enable_fitter_wildcards";
    case MRV_VARIABLE_TRAIT_TYPE_SYNTHESIS_WILDCARDS: return "vyr_enable_synthesis_wildcards";
    default: return nullptr;
  }
}

// True when the type carries at least one of the handled traits. It gates resolution and also
// decides which options get the unsupported-type message during collection.
bool has_wildcard_trait(MRV_VARIABLE_TYPE_ENUM v) {
  for (MRV_VARIABLE_TRAIT_TYPE_ENUM t : kTraits)
    if (mrv_test_variable_trait_of(v, t)) return true;
  return false;
}

// Byte-wise, or with A to Z folded to lower case.
int compare_values(const std::string& a, const std::string& b, bool case_sensitive) {
  // The byte order puts capitals first: "ON" sorts before "on" here, while the folded comparison
  // below treats the two as equal.
  if (case_sensitive) return a.compare(b);
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // The bytes are taken as unsigned so that values from 128 up sort after ASCII. The explicit A
    // to Z range keeps the result independent of the locale.
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y ? -1 : 1;
  }
  // With an equal common part the shorter text sorts first, so "AB" comes before "ab_1" when case
  // is folded.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The thinning of the "Calling Synonyms Table" line.
bool thinned_through(uint32_t n) {
  // The larger the call number, the fewer lines get through: 150 passes, 250 does not but 300
  // does, 10100 does not but 11000 does, and above a million the step is 10000.
  return n < 200 || (n <= 10000 && n % 100 == 0) || (n <= 1000000 && n % 1000 == 0) ||
         n % 10000 == 0;
}

// The literal text that starts every match of an expression made by gen_wildcard_to_reg_expr
// without bracket classes: escaped characters stand for themselves, an unescaped dot is the
// first wildcard.
std::string literal_prefix(const std::string& expression) {
  // Worked example: "(?s)top\|u1.*" gives "top|u1". The backslash is dropped, the character after
  // it is kept, and the unescaped dot ends the scan.
  static const char kDotAll[] = "(?s)";
  std::string prefix;
  // An expression without this start yields an empty prefix. An empty prefix agrees with every
  // path, so the expression alone then decides.
  if (expression.compare(0, sizeof kDotAll - 1, kDotAll) != 0) return prefix;
  for (size_t i = sizeof kDotAll - 1; i < expression.size(); ++i) {
    char c = expression[i];
    if (c == '.') break;
    // The increment steps over the backslash, so an escaped dot reaches the append below instead
    // of ending the prefix. A backslash at the very end has nothing to escape and stops the scan.
    if (c == '\\' && ++i == expression.size()) break;
    prefix += expression[i];
  }
  return prefix;
}

// A plain name excludes or includes `name` when it is the name or one of its groups.
bool is_name_or_its_group(const VYR_INSTANCE_NAME* name, const VYR_INSTANCE_NAME* plain) {
  // The walk begins with the name itself and climbs through get_group until it runs out, so
  // enclosing groups at any depth count as well.
  for (const VYR_INSTANCE_NAME* n = name; n; n = n->get_group())
    if (n == plain) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Life cycle

VYR_WILDCARD_MANAGER::VYR_WILDCARD_MANAGER() = default;

VYR_WILDCARD_MANAGER::~VYR_WILDCARD_MANAGER() { release_wildcards(); }

// The table owns its lists, so they are freed before the entries go. A null list, which records
// that nothing matched, needs no special case because deleting null does nothing.
void VYR_WILDCARD_MANAGER::clear_table(SYNONYMS_TABLE& table) {
  for (auto& entry : table) delete entry.m_value;
  table.clear();
}

// The manager keeps ids rather than name pointers, since a name can be collected while its id is
// still in a table. The result is null without an instance, without a service or when the service
// returns no name, so callers have to test it.
VYR_INSTANCE_NAME* VYR_WILDCARD_MANAGER::name_of(uint32_t id) const {
  if (!m_ap_inst) return nullptr;
  VYR_NAME_SERVICE* service = m_ap_inst->get_name_service();
  return service ? service->get_instance_name(id) : nullptr;
}

// ---------------------------------------------------------------------------------------
// The wildcard list

void VYR_WILDCARD_MANAGER::initialize_wildcards(VYR_ACTION_PT_INSTANCE* inst, uint32_t trait) {
  // The level is read before the early return below, so a call for a switched-off trait still
  // refreshes it.
  m_debug_level = cfg_get_int_value("vyr_wildcard_debug", 0);
  const char* setting = trait_setting(trait);
  if (!setting || !cfg_is_on(setting, true)) return;
  // Cached matches were computed against the old wildcard list. A name stored with no match might
  // match a wildcard added below, so the whole cache is dropped.
  clear_table(m_vyr_synonyms_table);
  m_ap_inst = inst;
  // Each trait is recorded once, because on_garbage_collect replays this list. A trait whose
  // setting is off has already returned above and is not replayed.
  if (std::find(m_traits.begin(), m_traits.end(), trait) == m_traits.end())
    m_traits.push_back(trait);
  // A null instance leaves the trait recorded but collects no wildcards.
  if (!inst) return;

  VYR_INSTANCE_NAME* root = inst->get_rooted_at();
  GROUP_SET groups;
  if (root) {
    VYR_DESCENDANT_ITERATOR it(root, false);
    // The start itself is not a wildcard candidate.
    if (it != VYR_DESCENDANT_ITERATOR()) ++it;
    for (; it != VYR_DESCENDANT_ITERATOR(); ++it) {
      const VYR_INSTANCE_NAME* name = *it;
      // Groups are kept beside true wildcards because an option set on a group reaches its members
      // by the same resolution.
      if (!name->is_wildcard() && !name->is_group()) continue;
      bool qualifies = false;
      // The loop does not stop at the first qualifying option: each remaining option still has to
      // be checked for an unsupported type, and each of those gets its own message.
      for (auto o = name->begin_option(); o != name->end_option(); ++o) {
        VYR_ASSIGNMENT* asgn = (*o)->get_assignment();
        VYR_ASSERT_TEXT(asgn && asgn->get_mgr(), "m_mgr");
        MRV_VARIABLE_TYPE_ENUM v = asgn->get_type();
        if (mrv_test_variable_trait_of(v, static_cast<int>(trait))) qualifies = true;
        if (!has_wildcard_trait(v)) {
          // The test behind this message looks at all handled traits, not just the one being
          // initialized. An option meant for another trait's pass is therefore not reported.
          MSG_W* w = vyr_msg_wildcard_ignored_for_unsupported_mrv_type(
              mrv_get_variable_user_name(v), name->get_short_hpath().c_str());
          msg_post(*w);
          delete w;
        }
      }
      if (!qualifies) continue;
      add_wildcard(name);
      // Wildcards and groups nested in this group are listed even if they hold no option of this
      // trait. get_wildcard_option later passes over those without an option of the requested
      // type. The set of visited groups is shared by the whole walk.
      if (name->is_group()) put_group_wildcard_members_into_wildcards_list(name, groups);
    }
  }

  if (m_debug_level != 0) {
    debug_msg("Printing wildcard list");
    int index = 0;
    for (uint32_t id : m_wildcards) {
      VYR_INSTANCE_NAME* name = name_of(id);
      debug_msg("%d: VYR ID:%d  VYR name:%s", index++, static_cast<int>(id),
                name ? name->get_short_hpath().c_str() : "");
    }
  }
}

// The expression is built just for an id that is new to the list, while the candidate array is
// marked stale on each call so that the next resolution rebuilds it.
void VYR_WILDCARD_MANAGER::add_wildcard(const VYR_INSTANCE_NAME* name) {
  if (m_wildcards.insert(name->get_name_id()).second) build_reg_exp(name);
  m_candidates_stale = true;
}

// Turns the id list into an array holding the expression and its literal start, so that resolving
// a name needs no table lookup for each wildcard. It runs lazily, which lets many add_wildcard
// calls cost one rebuild.
void VYR_WILDCARD_MANAGER::update_candidates() {
  if (!m_candidates_stale) return;
  m_candidates.clear();
  m_candidates.reserve(m_wildcards.size());
  for (uint32_t wid : m_wildcards) {
    const VYR_INSTANCE_NAME* wildcard = name_of(wid);
    // A null expression marks a group, or an id whose name was not found; wildcard_resolution
    // handles both by asking for the name again. The pointer is borrowed from m_reg_exps, so
    // expressions and candidates have to be released together.
    ZRK_REGEXP* expr = wildcard && !wildcard->is_group() ? get_reg_exp(wildcard) : nullptr;
    m_candidates.push_back({wid, expr, expr ? literal_prefix(expr->pattern()) : std::string()});
  }
  m_candidates_stale = false;
}

void VYR_WILDCARD_MANAGER::put_group_wildcard_members_into_wildcards_list(
    const VYR_INSTANCE_NAME* group, GROUP_SET& groups) {
  // The group is marked before its lists are walked, which ends the recursion when groups contain
  // one another: with A holding B and B holding A, the visit from B finds A already present.
  groups.insert(group);
  auto visit = [&](const VYR_INSTANCE_NAME* n) {
    if (!n) return;
    if (n->is_group()) {
      // A group in the set was put on the wildcard list before its expansion began, so nothing is
      // lost by skipping it here.
      if (groups.count(n)) return;
      add_wildcard(n);
      put_group_wildcard_members_into_wildcards_list(n, groups);
    } else if (n->is_wildcard()) {
      add_wildcard(n);
    }
  };
  // Excluded entries are collected like members. Plain names in either list are left out because
  // they need no expression; name_matches compares those directly.
  for (uint32_t i = 0; i < group->get_grp_exclude_size(); ++i) visit(group->get_grp_exclude(i));
  for (uint32_t i = 0; i < group->get_grp_member_size(); ++i) visit(group->get_grp_member(i));
}

// ---------------------------------------------------------------------------------------
// Regular expressions

void VYR_WILDCARD_MANAGER::build_reg_exp(const VYR_INSTANCE_NAME* name) {
  // An existing expression is kept, since replacing it would leave dangling pointers in the
  // candidate array. The pattern is a copy of the name's path, converted in place, and m_reg_exps
  // owns the resulting object.
  uint32_t id = name->get_name_id();
  if (m_reg_exps.contains(id)) return;
  std::string pattern = name->get_short_hpath();
  gen_wildcard_to_reg_expr(pattern, false);
  m_reg_exps.insert(id, new ZRK_REGEXP(pattern.c_str(), true));
}

// Looks the expression up and builds it on a miss, then searches again because build_reg_exp
// returns nothing. The manager keeps ownership of the result.
ZRK_REGEXP* VYR_WILDCARD_MANAGER::get_reg_exp(const VYR_INSTANCE_NAME* name) {
  VYR_ASSERT_TEXT(name, "iname");
  ZRK_REGEXP** found = m_reg_exps.find(name->get_name_id());
  if (!found) {
    build_reg_exp(name);
    found = m_reg_exps.find(name->get_name_id());
  }
  VYR_ASSERT_TEXT(found && *found, "regexp");
  return *found;
}

bool VYR_WILDCARD_MANAGER::iname_is_member_of_reg_expr(const ZRK_REGEXP* expr,
                                                       const std::string& text) const {
  VYR_ASSERT_TEXT(expr, "hpath_comparator != 0");
  // A hit requires the match to cover the whole path: if the path has 12 characters and the match
  // reports 8, the answer is false.
  return expr->match(text.data(), 0, text.size()) == static_cast<int>(text.size());
}

// ---------------------------------------------------------------------------------------
// Groups

// One exclude or member test of group_name_compare.
bool VYR_WILDCARD_MANAGER::name_matches(const VYR_INSTANCE_NAME* name, const std::string& path,
                                        const VYR_INSTANCE_NAME* entry, GROUP_SET& groups) {
  if (!entry) return false;
  // A group already being evaluated counts as no match, which stops cycles. Otherwise the nested
  // group is judged by its own excludes and members.
  if (entry->is_group()) return !groups.count(entry) && group_name_compare(name, entry, groups);
  if (entry->is_wildcard()) {
    // Expressions are not stored: a read manager builds them on first use.
    ZRK_REGEXP* expr = get_reg_exp(entry);
    VYR_ASSERT_TEXT(expr, "comparator != 0");
    return iname_is_member_of_reg_expr(expr, path);
  }
  // A plain entry matches by identity along the group chain, so no path text is compared.
  return is_name_or_its_group(name, entry);
}

bool VYR_WILDCARD_MANAGER::group_name_compare(const VYR_INSTANCE_NAME* name,
                                              const VYR_INSTANCE_NAME* group, GROUP_SET groups) {
  // The set arrives by value, so this insertion is seen by nested calls but not by the caller. A
  // group is blocked just while one of its own evaluations is in progress, and may be tested again
  // from a sibling list.
  groups.insert(group);
  std::string path = name->get_short_hpath();
  // Excludes are tested first and win over members. With member "a*" and exclude "ab*", "abc" is
  // refused and "acd" is accepted; a name that fits neither list is refused too.
  for (uint32_t i = 0; i < group->get_grp_exclude_size(); ++i)
    if (name_matches(name, path, group->get_grp_exclude(i), groups)) return false;
  for (uint32_t i = 0; i < group->get_grp_member_size(); ++i)
    if (name_matches(name, path, group->get_grp_member(i), groups)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------
// Resolution

bool VYR_WILDCARD_MANAGER::iname_is_in_table(uint32_t id) const {
  // Tells a name that was resolved without a match from one not resolved yet; get_wildcards
  // returns null for both.
  return m_vyr_synonyms_table.contains(id);
}

// The returned list still belongs to the table. It becomes invalid when the entry is replaced or
// the table is cleared.
VYR_NAME_ID_VEC* VYR_WILDCARD_MANAGER::get_wildcards(uint32_t id, const VYR_NAME_ID_VEC*) const {
  VYR_NAME_ID_VEC* const* found = m_vyr_synonyms_table.find(id);
  return found ? *found : nullptr;
}

// Takes ownership of the list. Null is a valid value and records that the name matched nothing.
void VYR_WILDCARD_MANAGER::set_wildcards(uint32_t id, VYR_NAME_ID_VEC* ids) {
  VYR_NAME_ID_VEC** found = m_vyr_synonyms_table.find(id);
  if (found) {
    // Setting the same list again must not free it, or the entry would point at deleted memory.
    if (*found != ids) delete *found;
    *found = ids;
    return;
  }
  m_vyr_synonyms_table.insert(id, ids);
}

// Finds the wildcards that match a name, caches their ids and returns the name whose option of
// type v applies. The first call for an id tests the candidates; later calls go straight to
// choosing the option. The matching ids are appended to out, which is not cleared, and out may be
// null.
const VYR_OPTION_INTERFACE* VYR_WILDCARD_MANAGER::wildcard_resolution(uint32_t id,
                                                                      MRV_VARIABLE_TYPE_ENUM v,
                                                                      VYR_NAME_ID_VEC* out) {
  if (m_wildcards.empty() || !has_wildcard_trait(v)) return nullptr;
  if (m_debug_level != 0) ++m_wildcard_calls;
  std::string text;
  if (VYR_NAME_ID_VEC** found = m_vyr_synonyms_table.find(id)) {
    const VYR_NAME_ID_VEC* ids = *found;
    // A stored null means an earlier search found nothing, so the candidates are not tried again.
    if (!ids) return nullptr;
    if (m_debug_level >= 11 && thinned_through(m_wildcard_calls))
      debug_msg("#%d : Calling Synonyms Table -- Name ID:%d, Wildcard IDs: %s",
                static_cast<int>(m_wildcard_calls), static_cast<int>(id), debug_vyr_ids(ids, text));
    if (out) out->insert(out->end(), ids->begin(), ids->end());
    // The cached list depends on the name alone and serves all variable types. The option
    // therefore has to be chosen again for the requested type.
    return get_wildcard_option(id, ids, v);
  }

  VYR_INSTANCE_NAME* name = name_of(id);
  // Nothing is cached for a missing name, so a later call with the same id searches again.
  if (!name) return nullptr;
  const std::string& path = name->get_short_hpath(&m_path, VYR_HPATH_FORMAT_DEFAULT);
  VYR_NAME_ID_VEC matches;
  update_candidates();
  for (const CANDIDATE& candidate : m_candidates) {
    // A wildcard name collected away is no longer a candidate: its expression may still
    // match, its name is asked only then.
    bool hit;
    if (candidate.expr) {
      // A path without the literal start cannot match: the expression is not run.
      hit = path.compare(0, candidate.prefix.size(), candidate.prefix) == 0 &&
            iname_is_member_of_reg_expr(candidate.expr, path) && name_of(candidate.id);
    } else {
      const VYR_INSTANCE_NAME* wildcard = name_of(candidate.id);
      if (!wildcard) continue;
      if (wildcard->is_group()) {
        // Each top-level group starts with an empty set, so groups visited for one candidate do
        // not hide anything from the next.
        hit = group_name_compare(name, wildcard, GROUP_SET());
      } else {
        ZRK_REGEXP* expr = get_reg_exp(wildcard);
        VYR_ASSERT_TEXT(expr, "hpath_comparator != 0");
        hit = iname_is_member_of_reg_expr(expr, path);
      }
    }
    if (hit) matches.push_back(candidate.id);
  }
  if (matches.empty()) {
    // Caching the miss is what keeps names without wildcards cheap on later calls.
    set_wildcards(id, nullptr);
    return nullptr;
  }
  // The table receives its own copy, while the local list serves the rest of this call.
  set_wildcards(id, new VYR_NAME_ID_VEC(matches));
  const VYR_OPTION_INTERFACE* result = get_wildcard_option(id, &matches, v);
  if (out) out->insert(out->end(), matches.begin(), matches.end());
  if (m_debug_level >= 11)
    debug_msg("#%d : New Synonyms Table Entry -- Name ID:%d, Wildcard IDs: %s",
              static_cast<int>(m_wildcard_calls), static_cast<int>(id),
              debug_vyr_ids(&matches, text));
  return result;
}

// Picks the wildcard whose option has the smallest value as text and returns that wildcard, not
// the option. It also records the candidates when their values differ. The result is null when
// none of the wildcards holds an option of type v.
const VYR_OPTION_INTERFACE* VYR_WILDCARD_MANAGER::get_wildcard_option(
    uint32_t id, const VYR_NAME_ID_VEC* wildcards, MRV_VARIABLE_TYPE_ENUM v) {
  if (!wildcards) return nullptr;
  // The type decides whether values that differ just in letter case count as a conflict.
  bool case_sensitive = mrv_test_variable_trait_of(v, MRV_VARIABLE_TRAIT_TYPE_CASE_SENSITIVE);
  // The wildcards of the id that hold an option of type v, in list order.
  auto for_each_candidate = [&](auto visit) {
    for (uint32_t wid : *wildcards) {
      VYR_INSTANCE_NAME* wildcard = name_of(wid);
      if (!wildcard) continue;
      if (VYR_OPTION* option = wildcard->find_single_option(v)) visit(wid, wildcard, option);
    }
  };
  VYR_INSTANCE_NAME* winner = nullptr;
  const VYR_OPTION* first_option = nullptr;
  size_t winner_pos = 0, count = 0;
  std::string best, first, value;
  bool disagree = false;
  // Values are read once a second candidate needs them.
  for_each_candidate([&](uint32_t, VYR_INSTANCE_NAME* wildcard, VYR_OPTION* option) {
    if (!winner) {
      winner = wildcard;
      first_option = option;
      winner_pos = count++;
      return;
    }
    // With a single candidate its value is never read. When the second arrives, the first value
    // becomes both the best so far and the reference for detecting disagreement.
    if (count == 1) best = first_option->get_value_str(first);
    option->get_value_str(value);
    // The order is textual, so "10" beats "9". The strict comparison lets the earlier wildcard win
    // a tie.
    if (compare_values(value, best, case_sensitive) < 0) {
      winner = wildcard;
      best = value;
      winner_pos = count;
      disagree = true;
    } else if (compare_values(value, first, case_sensitive) != 0) {
      disagree = true;
    }
    ++count;
  });
  if (disagree) {
    SYNONYMS_TABLE& table = m_vyr_wildcard_conflicts_table[v];
    // The first conflict recorded for a type and name is kept, so repeated resolutions do not add
    // to the report.
    if (!table.contains(id)) {
      VYR_NAME_ID_VEC* candidates = new VYR_NAME_ID_VEC;
      candidates->reserve(count);
      for_each_candidate(
          [&](uint32_t wid, VYR_INSTANCE_NAME*, VYR_OPTION*) { candidates->push_back(wid); });
      // The report expects the winner in front. For the values 8, 4, 6 the winner is at position
      // 1, and the stored order becomes second, first, third.
      if (winner_pos != 0) std::swap((*candidates)[0], (*candidates)[winner_pos]);
      table.insert(id, candidates);
    }
  }
  return winner;
}

// ---------------------------------------------------------------------------------------
// The conflict report

void VYR_WILDCARD_MANAGER::print_conflict_wildcards() {
  // Names that share the same list of conflicting wildcards are folded into one entry, with a
  // count and the first such name as example.
  struct KEY_INFO {
    uint32_t count = 0;
    std::string example;
    std::vector<std::string> paths;
  };
  for (auto& by_type : m_vyr_wildcard_conflicts_table) {
    std::map<std::string, KEY_INFO> keys;
    for (auto& entry : by_type.second) {
      const VYR_NAME_ID_VEC* wildcards = entry.m_value;
      VYR_ASSERT_TEXT(wildcards != nullptr, "wildcards != 0");
      VYR_ASSERT_TEXT(!wildcards->empty(), "!wildcards->empty()");
      VYR_INSTANCE_NAME* name = name_of(entry.m_key);
      if (!name) continue;
      std::vector<std::string> paths;
      std::string key;
      bool gone = false;
      // The paths are joined in stored order, winner first, so the same wildcards with another
      // winner form a separate entry. If one of them has been collected, the whole conflict is
      // left out instead of being shown in part.
      for (uint32_t wid : *wildcards) {
        VYR_INSTANCE_NAME* wildcard = name_of(wid);
        if (!wildcard) {
          gone = true;
          break;
        }
        paths.push_back(wildcard->get_short_hpath());
        if (!key.empty()) key += ", ";
        key += paths.back();
      }
      if (gone) continue;
      KEY_INFO& info = keys[key];
      if (info.count == 0) {
        info.example = name->get_short_hpath();
        info.paths = paths;
      }
      ++info.count;
    }
    // Without this test a type whose conflicts were all skipped would post a header with nothing
    // under it.
    if (keys.empty()) continue;
    MSG_W* header = vyr_msg_wildcard_conflicts_header(mrv_get_variable_user_name(by_type.first));
    for (auto& key : keys) {
      MSG_W* nodes = vyr_msg_wildcard_conflicts_nodes(static_cast<int32_t>(key.second.count),
                                                      key.second.count == 1 ? "" : "s",
                                                      key.second.example.c_str());
      for (const std::string& path : key.second.paths)
        nodes->add_sub_message(vyr_msg_wildcard_conflicts_name(path.c_str()));
      header->add_sub_message(nodes);
    }
    msg_post(*header);
    delete header;
  }
}

// ---------------------------------------------------------------------------------------
// Release and collection

void VYR_WILDCARD_MANAGER::release_wildcards() {
  // The dump has to come first, since the tables it measures are emptied below.
  if (m_debug_level != 0) dump_synonyms_table();
  for (auto& entry : m_reg_exps) delete entry.m_value;
  m_reg_exps.clear();
  clear_table(m_vyr_synonyms_table);
  for (auto& by_type : m_vyr_wildcard_conflicts_table) clear_table(by_type.second);
  m_vyr_wildcard_conflicts_table.clear();
  m_wildcards.clear();
  m_traits.clear();
  m_candidates.clear();
  m_candidates_stale = true;
}

void VYR_WILDCARD_MANAGER::on_garbage_collect(VYR_ACTION_PT_INSTANCE* inst) {
  // The traits are copied because release_wildcards clears m_traits. Each one is then initialized
  // again, which rebuilds the list from the names that survived the collection.
  TRAIT_VEC traits = m_traits;
  release_wildcards();
  for (uint32_t trait : traits) initialize_wildcards(inst, trait);
}

// ---------------------------------------------------------------------------------------
// Debug output

void VYR_WILDCARD_MANAGER::debug_msg(const char* format, ...) const {
  if (m_debug_level == 0) return;
  char buffer[4096];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts the line at the buffer's end.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  msg_local_debug(VYR_MODULE_NAME, 2, "VYR_WC: %s", buffer);
}

// Appends the ids to the caller's text, so 4 and 7 give "4 7 " with a trailing space. The returned
// pointer refers to that text and is valid until the text changes or is destroyed.
const char* VYR_WILDCARD_MANAGER::debug_vyr_ids(const VYR_NAME_ID_VEC* ids,
                                                std::string& text) const {
  if (m_debug_level == 0 || !ids || ids->empty()) return text.c_str();
  for (uint32_t id : *ids) {
    text += std::to_string(id);
    text += ' ';
  }
  return text.c_str();
}

void VYR_WILDCARD_MANAGER::dump_synonyms_table() {
  if (m_debug_level == 0) return;
  uint64_t entries = m_vyr_synonyms_table.size();
  // The byte counts are estimates from fixed weights. Three entries, one of them null and the
  // others with 2 and 5 ids, give 48 + 40 + 52 = 140.
  uint64_t bytes = 16 * entries;
  debug_msg("Size of Synonyms Table = %d", static_cast<int>(entries));
  for (auto& entry : m_vyr_synonyms_table) {
    if (!entry.m_value) continue;
    msg_local_debug(VYR_MODULE_NAME, 2, "size = %d", static_cast<int>(entry.m_value->size()));
    bytes += 32 + 4 * static_cast<uint64_t>(entry.m_value->size());
  }
  debug_msg("Overall bytes of Synonyms Table=%" PRIu64, bytes);
  // The file is opened by relative name and overwritten by each dump. If it cannot be opened, just
  // the messages above remain.
  FILE* f = std::fopen("vyr_synonyms_table_debug.txt", "w");
  if (!f) return;
  auto block = [f](const char* title, uint64_t size, uint64_t block_bytes) {
    std::fprintf(f, "%s\n\t Size: %" PRIu64 "\n\t Bytes: %" PRIu64 "\n\n", title, size,
                 block_bytes);
  };
  block("Synonyms Table", entries, bytes);
  block("Wildcard List", m_wildcards.size(), 4 * static_cast<uint64_t>(m_wildcards.size()));
  block("Regular expression", m_reg_exps.size(), 120 * static_cast<uint64_t>(m_reg_exps.size()));
  std::fclose(f);
}

// ---------------------------------------------------------------------------------------
// The facade

namespace {

VYR_ACTION_PT_INSTANCE* facade_instance() {
  if (!VYR_NAME_MGR::is_initialized()) return nullptr;
  // The instance of the current name manager is preferred and the global simulation instance is
  // the fallback. The result can still be null.
  VYR_ACTION_PT_INSTANCE* inst = vyr_get_current_name_mgr()->get_cap_inst();
  if (!inst) inst = VYR_NAME_MGR::get_global_sim_inst();
  return inst;
}

// Accepts a null instance and a missing service, so callers need a single test on the result.
VYR_WILDCARD_MANAGER* manager_of(VYR_ACTION_PT_INSTANCE* inst) {
  VYR_NAME_SERVICE* service = inst ? inst->get_name_service() : nullptr;
  return service ? service->get_wildcard_manager() : nullptr;
}

}  // namespace

void VYR_SYNONYMS_MANAGER::initialize_wildcards(VYR_ACTION_PT_INSTANCE* inst, uint32_t trait) {
  if (!inst) return;
  VYR_NAME_SERVICE* service = inst->get_name_service();
  // Initialization goes through the service instead of manager_of, so it does not depend on a
  // manager being there already.
  if (service) service->initialize_wildcards(trait);
}

void VYR_SYNONYMS_MANAGER::on_garbage_collect(VYR_ACTION_PT_INSTANCE* inst) {
  if (VYR_WILDCARD_MANAGER* manager = manager_of(inst)) manager->on_garbage_collect(inst);
}

void VYR_SYNONYMS_MANAGER::release_wildcards() {
  VYR_ACTION_PT_INSTANCE* inst = facade_instance();
  if (!inst) return;
  // The service deletes the manager itself, so pointers obtained from manager_of are invalid
  // afterwards.
  if (VYR_NAME_SERVICE* service = inst->get_name_service()) service->delete_wildcard_manager();
}

void VYR_SYNONYMS_MANAGER::print_conflict_wildcards() {
  // This return has to precede the assertion below, because facade_instance gives null when the
  // name managers are not initialized.
  if (!VYR_NAME_MGR::is_initialized()) return;
  VYR_ACTION_PT_INSTANCE* inst = facade_instance();
  VYR_ASSERT_TEXT(inst, "ap_inst");
  // The service needs the instance's body.
  if (VYR_WILDCARD_MANAGER* manager = manager_of(inst)) manager->print_conflict_wildcards();
}

// The result is a reference, so there is no way to report a missing table: the static service and
// its manager must both exist. The reference lasts no longer than that manager.
const VYR_WILDCARD_MANAGER::CONFLICTS_TABLE& VYR_SYNONYMS_MANAGER::get_wildcard_conflicts_table() {
  VYR_NAME_SERVICE* service = vyr_attach_to_static_name_service();
  VYR_ASSERT_TEXT(service, "service");
  VYR_WILDCARD_MANAGER* manager = service->get_wildcard_manager();
  VYR_ASSERT_TEXT(manager, "wildcard_manager");
  return manager->get_wildcard_conflicts_table();
}
