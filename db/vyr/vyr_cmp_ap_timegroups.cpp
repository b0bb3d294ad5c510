// Timegroups of a compile instance (group names below the rooted-at name, made from the
// timegroup sections by mark and sweep) and the options of duplicated names.
#include <memory>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "pyr_basics/pyr_basics.h"
#include "pyr_notes/pyr_msgs.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_assert.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_wcard_cache_sys.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;

// USER_ENTERED | COMB | PRE_SYNTHESIS: timegroup names and the names their values create.
constexpr uint32_t kTimegroupNameFlags = FLAG::USER_ENTERED | FLAG::COMB | FLAG::PRE_SYNTHESIS;
// A name with one of these came from the design or a netlist stage.
constexpr uint32_t kDesignNameFlags = FLAG::FROM_SOURCE | FLAG::POST_FITTING |
                                      FLAG::POST_SYNTHESIS | FLAG::PRE_SYNTHESIS;

// Takes ownership. The message is dereferenced before anything else, so it must not be null.
void post_and_delete(MSG_BASE* message) {
  msg_post(*message);
  delete message;
}

// The instance itself, then every subsection of its section collections, then every
// subsection of every source component's collections (with that component).
template <class FN>
void for_each_settings_section(VYR_CMP_ACTION_PT_INSTANCE* inst, FN&& fn) {
  // The instance is itself a section with assignments, so it is visited too. A null component
  // tells the callback that the section belongs to the instance and not to a source component.
  fn(static_cast<VYR_SECTION*>(inst), static_cast<VYR_SOURCE_COMPONENT*>(nullptr));
  auto subsections = [&fn](VYR_SECTION* owner, VYR_SOURCE_COMPONENT* component) {
    for (auto col = owner->begin_sections(); col != owner->end_sections(); ++col) {
      VYR_ASSERT_TEXT(*col != nullptr, "sect_col != 0");
      for (VYR_SECTION* sub : **col) {
        VYR_ASSERT_TEXT(sub != nullptr, "sub_sect != 0");
        fn(sub, component);
      }
    }
  };
  subsections(inst, nullptr);
  VYR_SOURCE_COMPONENT_COL* comps = inst->get_source_components();
  if (!comps) return;
  for (auto it = comps->begin(); it != comps->end(); ++it) {
    VYR_SOURCE_COMPONENT* sc = *it;
    VYR_ASSERT_TEXT(sc != nullptr, "sc != 0");
    // Only the subsections of a component are visited, not the component's own section. The
    // component goes along because names in its sections are relative to an instance of it.
    subsections(sc, sc);
  }
}

// The instance's component collection, else the one of the rooted-at name's service.
VYR_SOURCE_COMPONENT_COL* components_of(VYR_CMP_ACTION_PT_INSTANCE* inst,
                                        VYR_INSTANCE_NAME* rooted) {
  if (VYR_SOURCE_COMPONENT_COL* col = inst->get_source_components()) return col;
  VYR_NAME_SERVICE* service = rooted->get_name_service();
  return service ? service->get_components() : nullptr;
}

// The component with the empty name, kept in the collection body.
VYR_SOURCE_COMPONENT* undefined_primitive(VYR_SOURCE_COMPONENT_COL* col) {
  VYR_ASSERT_TEXT(col != nullptr && col->get_body() != nullptr, "sc != 0");
  VYR_SOURCE_COMPONENT_COL_BODY* body = col->get_body();
  // The result is remembered in the body, so the search and the possible creation happen once per
  // body and later groups share the same component.
  if (!body->m_undefined_primitive) {
    VYR_SOURCE_COMPONENT* comp =
        body->find("", "", VYR_SOURCE_COMPONENT_COL_BODY::CASE_INSENSITIVE);
    if (!comp) comp = body->create("", VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE, false);
    body->m_undefined_primitive = comp;
  }
  VYR_ASSERT_TEXT(body->m_undefined_primitive != nullptr, "sc != 0");
  return body->m_undefined_primitive;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Timegroups

bool VYR_CMP_ACTION_PT_INSTANCE::process_timegroups() {
  std::vector<uint32_t> groups_before;
  // This must come before phase 1. It records the groups that exist now and clears their VISITED
  // flag; those still unmarked after phase 1 have no section any more. Groups created later are
  // not in the list and so cannot be swept.
  clear_timegroup_visited_flag(&groups_before);

  VYR_SECTION_COL* tgc = nullptr;
  for (auto col = begin_sections(); col != end_sections(); ++col) {
    VYR_ASSERT_TEXT(*col != nullptr, "tgc != 0");
    if ((*col)->get_type() == MRV_SECTION_TYPE_TIMEGROUP) {
      // Only the first timegroup collection is processed.
      tgc = *col;
      break;
    }
  }
  // Without a timegroup collection nothing gets marked, and the sweep below then removes the
  // groups that existed before.
  if (tgc) {
    // Two passes are needed because a member value may name another timegroup. If members were
    // resolved while groups were still being made, such a value could miss a group that comes
    // later in the list and create an ordinary name in its place. Refused sections are not
    // recorded here, so the second pass leaves them out.
    std::vector<std::pair<VYR_SECTION*, VYR_GROUP_INSTANCE_NAME*>> marked;
    for (VYR_SECTION* section : *tgc) {
      VYR_ASSERT_TEXT(section != nullptr, "sub_sect != 0");
      vyr_debug_msg("Phase 1 processing timegroup: %s", section->get_name().c_str());
      VYR_GROUP_INSTANCE_NAME* group = nullptr;
      if (create_timegroup_iname(section, &group))
        marked.emplace_back(section, group);
      else
        post_and_delete(vyr_msg_illegal_group_name(section->get_name().c_str()));
    }
    for (const auto& entry : marked) {
      VYR_SECTION* section = entry.first;
      vyr_debug_msg("Phase 2 processing timegroup: %s", section->get_name().c_str());
      for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it)
        process_timegroup_asgn(entry.second, section, *it, kTimegroupNameFlags);
    }
  }
  bool removed = sweep_timegroups(groups_before);
  // This follows the sweep so that a group just taken out of the rooted-at name's children is no
  // longer found and given options.
  mv_options_to_timegroups();
  // The sweep only marks names for collection; the collection itself runs here, and only if
  // something was marked.
  if (removed) VYR_NAME_MGR::garbage_collect(this);
  return true;
}

// Ids are kept instead of pointers, so that sweep_timegroups() can look each name up again and
// pass over one that no longer exists. Only direct children of the rooted-at name are examined,
// which is also where create_timegroup_iname() puts groups.
void VYR_CMP_ACTION_PT_INSTANCE::clear_timegroup_visited_flag(std::vector<uint32_t>* ids) {
  ids->clear();
  VYR_INSTANCE_NAME* rooted = get_rooted_at();
  VYR_ASSERT_TEXT(rooted != nullptr, "m_name_service");
  for (auto it = rooted->begin_child(); it != rooted->end_child(); ++it) {
    VYR_INSTANCE_NAME* child = *it;
    if (!child || !child->is_group()) continue;
    child->get_flag().clear_flag(FLAG::VISITED);
    ids->push_back(child->get_name_id());
  }
}

// Makes sure that a group with the section's name stands below the rooted-at name. A free name is
// created, an existing group is reused, and a name of another kind is turned into a group only if
// it stems from settings alone. On false *group is not written, and the caller reports the
// section.
bool VYR_CMP_ACTION_PT_INSTANCE::create_timegroup_iname(VYR_SECTION* section,
                                                        VYR_GROUP_INSTANCE_NAME** group) {
  VYR_INSTANCE_NAME* rooted = get_rooted_at();
  VYR_ASSERT_TEXT(rooted != nullptr, "m_name_service");
  const std::string& name = section->get_name();
  VYR_INSTANCE_NAME* child = rooted->find_in_children(std::string_view(name));
  VYR_SOURCE_COMPONENT* primitive = undefined_primitive(components_of(this, rooted));
  VYR_GROUP_INSTANCE_NAME* result = nullptr;
  if (!child) {
    VYR_COMP_INSTANCE_SCHEMA* schema =
        VYR_NAME_MGR::create_comp_inst_schema(name, nullptr, primitive, nullptr);
    result = static_cast<VYR_GROUP_INSTANCE_NAME*>(
        VYR_NAME_MGR::create_group_iname(nullptr, rooted, schema, kTimegroupNameFlags));
  } else if (child->is_group()) {
    result = static_cast<VYR_GROUP_INSTANCE_NAME*>(child);
  } else {
    FLAG flags = child->get_flag();
    // USER_ENTERED must be set and all the design flags clear. USER_ENTERED with COMB passes;
    // USER_ENTERED with FROM_SOURCE does not, since turning a name of the design into a group
    // would take that name away from the design.
    bool settings_only = (flags.m_flag & FLAG::USER_ENTERED) != 0 &&
                         (flags.m_flag & kDesignNameFlags) == 0;
    if (settings_only &&
        VYR_NAME_MGR::recreate_as_group_iname(nullptr, child, kTimegroupNameFlags, &result)) {
      vyr_debug_msg("Recreated timegroup %s", name.c_str());
    } else {
      vyr_debug_msg("Encounter name collision. Timegroup is ignored %s", name.c_str());
      return false;
    }
  }
  VYR_ASSERT_TEXT(result != nullptr, "group != 0");
  // This mark is what saves a reused group from sweep_timegroups().
  result->get_flag().set_flag(FLAG::VISITED);
  // Membership is rebuilt from the assignments on each run, so a member deleted from the section
  // does not linger. Clearing belongs to phase 1: if two sections share a name, both clear before
  // either adds, and the group ends up with the members of both.
  result->clear_members();
  result->clear_excludes();
  *group = result;
  return true;
}

// Resolves one assignment's value to names and adds them to the group as members or excludes. A
// value that cannot be used is reported and skipped, and the result is still true, so one bad
// assignment does not stop the others.
bool VYR_CMP_ACTION_PT_INSTANCE::process_timegroup_asgn(VYR_GROUP_INSTANCE_NAME* group,
                                                        VYR_SECTION* section, VYR_ASSIGNMENT* asgn,
                                                        VYR_INSTANCE_NAME_FLAG flags) {
  VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
  MRV_VARIABLE_TYPE_ENUM type = asgn->get_mrv_type();
  if (type != MRV_VARIABLE_TYPE_TGROUP_MEMBER && type != MRV_VARIABLE_TYPE_TGROUP_EXCLUDE)
    VYR_INTERNAL_ERROR("Unexpected asgn type found in timegroup.");
  std::string value;
  asgn->get_value_str(value);
  const char* group_name = section->get_name().c_str();
  auto refuse = [&]() {
    post_and_delete(
        vyr_msg_ignored_asgn_invalid_node_name(mrv_variable_type_to_string(type), value.c_str()));
    vyr_debug_msg("group %s has illegal member %s", group_name, value.c_str());
  };

  VYR_INSTANCE_NAME* rooted = get_rooted_at();
  VYR_ASSERT_TEXT(rooted != nullptr, "m_name_service");
  VYR_INAME_VEC names;
  // An existing name is preferred to a new one. An empty value is neither looked up nor created;
  // it goes straight to the refusal.
  VYR_INSTANCE_NAME* leaf = value.empty() ? nullptr : rooted->find_in_descendants(value, false);
  bool ok = leaf != nullptr;
  if (!ok && !value.empty()) {
    // One value can create several names. They come back in names, while a single name comes back
    // in leaf.
    VYR_CREATE_NAME_INFO info;
    info.init(components_of(this, rooted), rooted, &value, flags, 0, true);
    ok = VYR_INSTANCE_NAME::create_name(&info, &leaf, &names);
  }
  if (!ok) {
    refuse();
    return true;
  }
  // The single name joins the list, so that the loop below treats found, created and multiple
  // names alike.
  if (leaf) {
    leaf->get_flag().set_flag(FLAG::USER_ENTERED);
    names.push_back(leaf);
  }
  for (VYR_INSTANCE_NAME* member : names) {
    // A group may not contain or exclude itself. Only this name is refused; the other names from
    // the same value are still added.
    if (member == group) {
      refuse();
      continue;
    }
    // A name that was found rather than created may come from the design and lack this flag.
    // Setting it records that a setting refers to the name.
    member->get_flag().set_flag(FLAG::USER_ENTERED);
    if (type == MRV_VARIABLE_TYPE_TGROUP_MEMBER) {
      vyr_debug_msg("group %s adds member %s", group_name, value.c_str());
      group->add_member(member);
    } else {
      group->add_exclude(member);
      vyr_debug_msg("group %s adds exclude %s", group_name, value.c_str());
    }
  }
  return true;
}

// Removes the groups that were listed before phase 1 and not marked during it. The result tells
// process_timegroups() whether a garbage collection is due.
bool VYR_CMP_ACTION_PT_INSTANCE::sweep_timegroups(const std::vector<uint32_t>& ids) {
  VYR_NAME_SERVICE* service = get_name_service();
  VYR_ASSERT_TEXT(service != nullptr, "m_name_service");
  bool removed = false;
  for (uint32_t id : ids) {
    VYR_INSTANCE_NAME* name = service->get_instance_name(id);
    if (!name || name->get_flag().test_flag(FLAG::VISITED)) continue;
    // The group is detached at once, so searches among the parent's children stop finding it
    // although the name itself lives on until the collection.
    if (VYR_INSTANCE_NAME* parent = name->get_parent()) parent->remove_child(name);
    service->mark_for_garbage_collection(id);
    removed = true;
  }
  return removed;
}

void VYR_CMP_ACTION_PT_INSTANCE::mv_options_to_timegroups() {
  // The component is ignored because a group is always looked up directly below the rooted-at
  // name, whichever section the assignment is in.
  for_each_settings_section(this, [this](VYR_SECTION* section, VYR_SOURCE_COMPONENT*) {
    mv_options_to_timegroups_helper(section);
  });
}

// The option leaves its old source's list for the group's: changing only the source pointer
// would leave the old source holding it and the group unaware of it.
void VYR_CMP_ACTION_PT_INSTANCE::mv_options_to_timegroups_helper(VYR_SECTION* section) {
  VYR_INSTANCE_NAME* rooted = get_rooted_at();
  VYR_ASSERT_TEXT(rooted != nullptr, "m_name_service");
  std::string source;
  VYR_OPTION_LIST options;
  for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it) {
    VYR_ASSIGNMENT* asgn = *it;
    VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
    asgn->get_source_str(source);
    // An assignment without a source cannot refer to a group as its source.
    if (source.empty()) continue;
    VYR_INSTANCE_NAME* group = rooted->find_in_children(std::string_view(source));
    if (!group || !group->is_group()) continue;
    // The walk is over a copy of the list, so it does not depend on what adoption does to the
    // lists that hold the option.
    options.assign(asgn->begin_generated_option(), asgn->end_generated_option());
    for (VYR_OPTION* option : options) {
      VYR_ASSERT_TEXT(option != nullptr, "opt != 0");
      // Options that already have the group as their source are left alone, so repeated runs
      // change nothing further.
      if (option->get_source() != group) group->adopt_source_option(option);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Options of duplicated names

// One primary of the duplicate map: its entries, and for the primary and each ancestor the
// source component of its schema with the nearest such name (the anchors of the component's
// sections).
struct VYR_CMP_ACTION_PT_INSTANCE::DUPLICATE_PRIMARY {
  VYR_OPTION_TARGET* primary = nullptr;
  VYR_INSTANCE_NAME* name = nullptr;
  DUPLICATE_TARGET_MAP::const_iterator first;
  DUPLICATE_TARGET_MAP::const_iterator last;
  std::vector<std::pair<VYR_SOURCE_COMPONENT*, VYR_INSTANCE_NAME*>> ancestors;

  // The list runs from the primary upwards, so the first match is the nearest one. Null means that
  // the primary is not inside an instance of the component, and the component's sections then do
  // not apply to it.
  VYR_INSTANCE_NAME* anchor(const VYR_SOURCE_COMPONENT* component) const {
    for (const auto& entry : ancestors)
      if (entry.first == component) return entry.second;
    return nullptr;
  }
};

namespace {

typedef VYR_CMP_ACTION_PT_INSTANCE::DUPLICATE_TARGET_MAP DUP_MAP;
typedef std::pair<const VYR_OPTION_TARGET*, const VYR_OPTION_TARGET*> TARGET_SOURCE;

// One pointer is multiplied before the two are combined. A plain XOR would be symmetric, giving
// (a, b) and (b, a) the same hash and any pair of equal pointers zero.
struct TARGET_SOURCE_HASH {
  size_t operator()(const TARGET_SOURCE& key) const {
    return std::hash<const void*>()(key.first) * 0x9e3779b97f4a7c15ull ^
           std::hash<const void*>()(key.second);
  }
};

// The (target, source) pairs of an assignment's options and their targets: the answers of
// "t already holds an option of a with source y" and "t is a target of a" without scanning
// t's options, which grow with every option made on t.
class OPTION_PAIRS {
 public:
  // The index is a snapshot of the options at this moment. Whoever creates an option on the
  // assignment afterwards must pass it to add(), or the same pair could be made twice.
  explicit OPTION_PAIRS(const VYR_ASSIGNMENT* asgn) {
    for (auto it = asgn->begin_generated_option(); it != asgn->end_generated_option(); ++it)
      add(*it);
  }
  bool holds(const VYR_OPTION_TARGET* target, const VYR_OPTION_TARGET* source) const {
    return m_pairs.count(TARGET_SOURCE(target, source)) != 0;
  }
  bool is_target(const VYR_OPTION_TARGET* target) const { return m_targets.count(target) != 0; }
  void add(const VYR_OPTION* option) {
    VYR_ASSERT_TEXT(option != nullptr, "opt != 0");
    m_pairs.emplace(option->get_target(), option->get_source());
    m_targets.insert(option->get_target());
  }

 private:
  std::unordered_set<TARGET_SOURCE, TARGET_SOURCE_HASH> m_pairs;
  std::unordered_set<const VYR_OPTION_TARGET*> m_targets;
};

// One option of the assignment from source to target unless it holds one already.
void make_option(VYR_ASSIGNMENT* asgn, OPTION_PAIRS* pairs, VYR_OPTION_TARGET* source,
                 VYR_OPTION_TARGET* target, VYR_OPTION_LIST* created) {
  // Duplicates of different options can lead to the same pair; the second request ends here.
  // created may be null when the caller does not collect new options.
  if (pairs->holds(target, source)) return;
  VYR_OPTION* option = asgn->create_option(source, target);
  pairs->add(option);
  if (created) created->push_back(option);
}

// Copies the options of an assignment onto the duplicates of their targets and sources. The
// options made are appended to the assignment's list while it is walked: walk a copy.
void copy_options_to_duplicates(VYR_ASSIGNMENT* asgn, const DUP_MAP& dups,
                                VYR_OPTION_LIST* created) {
  VYR_OPTION_LIST options(asgn->begin_generated_option(), asgn->end_generated_option());
  std::unique_ptr<OPTION_PAIRS> pairs;
  // The index is built only when the first duplicate is met, so an assignment whose names have no
  // duplicates costs no more than the map lookups.
  auto made = [&]() -> OPTION_PAIRS* {
    if (!pairs) pairs.reset(new OPTION_PAIRS(asgn));
    return pairs.get();
  };
  for (VYR_OPTION* option : options) {
    VYR_ASSERT_TEXT(option != nullptr, "opt != 0");
    VYR_OPTION_TARGET* target = option->get_target();
    VYR_OPTION_TARGET* source = option->get_source();
    if (!target) continue;
    auto target_dups = dups.equal_range(target);
    // A null source gets an empty range, so it counts as having no duplicates without being looked
    // up.
    auto source_dups = source ? dups.equal_range(source) : std::make_pair(dups.end(), dups.end());
    bool source_has_dups = source_dups.first != source_dups.second;
    // When both ends have duplicates, the duplicates are combined with each other and not with the
    // originals. For S to T with duplicates S1, S2 and T1, T2 the new options are S1 and S2 to T1
    // and to T2, four in all. An end without duplicates is kept as it is: S to T1 and T2, or S1
    // and S2 to T.
    if (target_dups.first != target_dups.second) {
      for (auto d = target_dups.first; d != target_dups.second; ++d) {
        VYR_OPTION_TARGET* dup_dst = d->second;
        VYR_ASSERT_TEXT(dup_dst != nullptr, "opt_dup_dst != 0");
        if (!source) {
          // Without a source the question is wider than in make_option(): the duplicate is passed
          // over if it is already a target of this assignment, even of an option that has a
          // source.
          if (made()->is_target(dup_dst)) continue;
          VYR_OPTION* copy = asgn->create_option(nullptr, dup_dst);
          // pairs is set by now, because the test at the top of this branch has called made().
          pairs->add(copy);
          if (created) created->push_back(copy);
        } else if (source_has_dups) {
          for (auto e = source_dups.first; e != source_dups.second; ++e) {
            VYR_ASSERT_TEXT(e->second != nullptr, "opt_dup_src != 0");
            make_option(asgn, made(), e->second, dup_dst, created);
          }
        } else {
          make_option(asgn, made(), source, dup_dst, created);
        }
      }
    } else if (source_has_dups) {
      for (auto e = source_dups.first; e != source_dups.second; ++e) {
        VYR_ASSERT_TEXT(e->second != nullptr, "opt_dup_src != 0");
        make_option(asgn, made(), e->second, target, created);
      }
    }
  }
}

// Null, and a target that is not an instance name, both count as not a wildcard.
bool is_wildcard_name(const VYR_OPTION_TARGET* target) {
  const VYR_INSTANCE_NAME* name = target ? target->dynamic_cast_to_VYR_INSTANCE_NAME() : nullptr;
  return name && name->is_wildcard();
}

// An assignment's options by source and by target, in option order, with the options whose
// source (target) is a wildcard name apart: the other ends of the options that leave (reach)
// one name, without a scan of all options per name.
class OPTION_ENDS {
 public:
  // The targets of the options whose source is the name or a wildcard name (sources: the
  // sources of those whose target is), in option order.
  typedef std::vector<VYR_OPTION_TARGET*> TARGETS;
  // The returned list is a buffer that the next call to either lookup overwrites. Callers that
  // need it longer take a copy.
  const TARGETS& targets_from(const VYR_ASSIGNMENT* asgn, const VYR_OPTION_TARGET* name) {
    build(asgn);
    return ends(m_by_source, m_wild_source, name, false);
  }
  const TARGETS& sources_to(const VYR_ASSIGNMENT* asgn, const VYR_OPTION_TARGET* name) {
    build(asgn);
    return ends(m_by_target, m_wild_target, name, true);
  }

 private:
  typedef std::vector<uint32_t> POSITIONS;
  typedef std::unordered_map<const VYR_OPTION_TARGET*, POSITIONS> INDEX;

  void build(const VYR_ASSIGNMENT* asgn) {
    // The index serves one assignment at a time and is kept while the assignment and its option
    // count are unchanged. The callers' lists are grouped by assignment, so many primaries of one
    // assignment share one build.
    if (asgn == m_asgn && asgn->generated_option_count() == m_options.size()) return;
    m_asgn = asgn;
    m_options.assign(asgn->begin_generated_option(), asgn->end_generated_option());
    m_by_source.clear();
    m_by_target.clear();
    m_wild_source.clear();
    m_wild_target.clear();
    // Positions are appended in rising order, so each of the lists is sorted. The merge in ends()
    // relies on that.
    for (uint32_t i = 0; i < m_options.size(); ++i) {
      const VYR_OPTION* option = m_options[i];
      VYR_ASSERT_TEXT(option != nullptr, "opt != 0");
      m_by_source[option->get_source()].push_back(i);
      m_by_target[option->get_target()].push_back(i);
      if (is_wildcard_name(option->get_source())) m_wild_source.push_back(i);
      if (is_wildcard_name(option->get_target())) m_wild_target.push_back(i);
    }
  }
  const TARGETS& ends(const INDEX& index, const POSITIONS& wild, const VYR_OPTION_TARGET* name,
                      bool sources) {
    m_result.clear();
    static const POSITIONS none;
    auto found = index.find(name);
    const POSITIONS& own = found == index.end() ? none : found->second;
    size_t i = 0, j = 0;
    // Merges two sorted position lists. With own {0, 3, 5} and wild {2, 3} the order taken is 0,
    // 2, 3, 5.
    while (i < own.size() || j < wild.size()) {
      uint32_t next;
      if (j == wild.size() || (i < own.size() && own[i] < wild[j])) {
        next = own[i++];
      } else {
        next = wild[j++];
        // An option sits in both lists when the name asked for is itself a wildcard. Stepping over
        // the equal position keeps it from being returned twice.
        if (i < own.size() && own[i] == next) ++i;
      }
      const VYR_OPTION* option = m_options[next];
      m_result.push_back(sources ? option->get_source() : option->get_target());
    }
    return m_result;
  }

  const VYR_ASSIGNMENT* m_asgn = nullptr;
  std::vector<VYR_OPTION*> m_options;
  INDEX m_by_source;
  INDEX m_by_target;
  POSITIONS m_wild_source;
  POSITIONS m_wild_target;
  TARGETS m_result;
};

// A found (target, source, assignment) of the wildcard collection.
struct DUP_REACH {
  VYR_ASSIGNMENT* asgn;
  // The name to which the assignment's source and target texts are relative; the paths of
  // duplicates are written from here.
  VYR_INSTANCE_NAME* anchor;
  // The primary and its entries.
  VYR_OPTION_TARGET* primary;
  DUP_MAP::const_iterator first;
  DUP_MAP::const_iterator last;
};

const VYR_ASSIGNMENT::FLAG_ENUM kWildTargetFlag = vyr_asgn_flag(3);
const VYR_ASSIGNMENT::FLAG_ENUM kWildSourceFlag = vyr_asgn_flag(4);
const VYR_ASSIGNMENT::FLAG_ENUM kMadeForDuplicateFlag = vyr_asgn_flag(8);

VYR_SOURCE_COMPONENT* component_of(VYR_INSTANCE_NAME* name) {
  VYR_INSTANCE_SCHEMA* schema = name->get_schema();
  return schema ? schema->get_source_component() : nullptr;
}

}  // namespace

// The set of variable types is built on the first call and kept in the instance for later ones.
// The list of created options may be null.
void VYR_CMP_ACTION_PT_INSTANCE::mk_options_for_duplicated_names(const DUPLICATE_TARGET_MAP& dups,
                                                                 VYR_OPTION_LIST* created) {
  if (!m_mrv_variable_types_to_copy_to_duplicates) {
    // The non-throwing new returns null on failure, so running out of memory reaches the assertion
    // below instead of raising an exception.
    m_mrv_variable_types_to_copy_to_duplicates.reset(new (std::nothrow) MRV_VARIABLE_TYPE_SET);
    VYR_ASSERT_TEXT(m_mrv_variable_types_to_copy_to_duplicates != nullptr,
                    "m_mrv_variable_types_to_copy_to_duplicates");
    for (auto it = mrv_begin_const_iter_for_mrv_variable_type_enum();
         it != mrv_end_const_iter_for_mrv_variable_type_enum(); ++it) {
      if (mrv_test_variable_trait_of(*it, 19))
        m_mrv_variable_types_to_copy_to_duplicates->insert(*it);
    }
    vyr_debug_msg(" %d MRV variable types are marked as copy to duplicates",
                  int(m_mrv_variable_types_to_copy_to_duplicates->size()));
  }
  mk_options_for_duplicated_names_and_mrv_types(*m_mrv_variable_types_to_copy_to_duplicates, dups,
                                                created);
}

void VYR_CMP_ACTION_PT_INSTANCE::mk_options_for_duplicated_names_and_mrv_types(
    const MRV_VARIABLE_TYPE_SET& types, const DUPLICATE_TARGET_MAP& dups,
    VYR_OPTION_LIST* created) {
  DUPLICATE_PRIMARY_VEC primaries;
  // Makes one entry per distinct primary by jumping from its first map entry past its last. A map
  // of A to 1, A to 2 and B to 3 gives two entries, with ranges of two and one. The entries hold
  // iterators into dups, so the map must not change while they are in use.
  for (auto it = dups.begin(); it != dups.end();) {
    primaries.emplace_back();
    DUPLICATE_PRIMARY& entry = primaries.back();
    entry.primary = it->first;
    entry.first = it;
    it = dups.upper_bound(it->first);
    entry.last = it;
    // A primary that is not an instance name gets a null name and no ancestors. It still takes
    // part in the direct copying, which uses the map, but not in the wildcard matching.
    entry.name = entry.primary ? entry.primary->dynamic_cast_to_VYR_INSTANCE_NAME() : nullptr;
    for (VYR_INSTANCE_NAME* name = entry.name; name; name = name->get_parent()) {
      VYR_SOURCE_COMPONENT* component = component_of(name);
      bool known = false;
      // The walk goes upwards, so the first name stored for a component is the nearest; a higher
      // instance of the same component is dropped.
      for (const auto& seen : entry.ancestors) known |= seen.first == component;
      if (!known) entry.ancestors.emplace_back(component, name);
    }
  }
  wcard_cache();
  // A first filter: sections whose type cannot hold any of the wanted variables are not opened.
  // The helper still checks the type of each assignment.
  std::set<MRV_SECTION_TYPE_ENUM> allowed;
  for (MRV_VARIABLE_TYPE_ENUM type : types)
    for (MRV_SECTION_TYPE_ENUM section_type : mrv_get_variable_section_types(type))
      allowed.insert(section_type);
  for_each_settings_section(this, [&](VYR_SECTION* section, VYR_SOURCE_COMPONENT* component) {
    if (allowed.count(section->get_section_type()) != 0)
      mk_options_for_duplicated_names_and_mrv_types_helper(types, primaries, component, section,
                                                           dups, created);
  });
}

void VYR_CMP_ACTION_PT_INSTANCE::mk_options_for_duplicated_names_and_mrv_types_helper(
    const MRV_VARIABLE_TYPE_SET& types, const DUPLICATE_PRIMARY_VEC& primaries,
    VYR_SOURCE_COMPONENT* component, VYR_SECTION* section, const DUPLICATE_TARGET_MAP& dups,
    VYR_OPTION_LIST* created) {
  static const bool verify = cfg_is_on("vyr_verify_mk_options", false);
  VYR_WCARD_CACHE* cache = wcard_cache();
  // Matches are gathered first and new assignments created only after the walk. Creating them
  // during the walk would change the section's assignments under the iterator and could feed the
  // new ones back into the matching.
  std::vector<DUP_REACH> target_list;
  std::vector<DUP_REACH> source_list;
  std::string text;
  for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it) {
    VYR_ASSIGNMENT* asgn = *it;
    VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
    if (types.count(asgn->get_mrv_type()) == 0) continue;
    // Options that exist are copied directly, whether or not the assignment has wildcards. What
    // follows adds assignments for those whose texts matched the primary.
    copy_options_to_duplicates(asgn, dups, created);
    if (!asgn->test_flag(kWildTargetFlag) && !asgn->test_flag(kWildSourceFlag)) continue;
    // Without a source text there is no source to reach: the empty text would equal the
    // relative path of a primary that is its own anchor.
    bool has_source = !asgn->get_source_str(text).empty();
    for (const DUPLICATE_PRIMARY& primary : primaries) {
      if (!primary.name) continue;
      // Names in the instance's own sections are relative to the rooted-at name, those in a
      // component's sections to the nearest instance of that component around the primary.
      VYR_INSTANCE_NAME* anchor = component ? primary.anchor(component) : get_rooted_at();
      if (!anchor) continue;
      // With the setting on, the anchor is worked out again by walking up from the primary, to
      // confirm the stored ancestor list.
      if (verify && component) {
        VYR_INSTANCE_NAME* vanchor = primary.name;
        while (vanchor && component_of(vanchor) != component) vanchor = vanchor->get_parent();
        VYR_ASSERT_TEXT(anchor == vanchor, "anchor_iname == vanchor_iname");
      }
      if (wcard_target_test(anchor, primary.name, asgn))
        target_list.push_back({asgn, anchor, primary.primary, primary.first, primary.last});
      if (has_source && wcard_source_test(anchor, primary.name, asgn))
        source_list.push_back({asgn, anchor, primary.primary, primary.first, primary.last});
    }
  }

  static const bool hide_entity = cfg_is_on("vyr_hide_entity_name", false);
  const bool show_entity = !hide_entity && vyr_get_show_entity_in_hpath();
  // Shared by both loops below, so the index carries over from one entry to the next as long as
  // the assignment stays the same.
  OPTION_ENDS ends;
  std::string path, source_text, target_text, value;
  // A new assignment of the section beside asgn, with its flags and flag 8.
  auto new_assignment = [&](VYR_ASSIGNMENT* asgn, const std::string& source,
                            const std::string& target) {
    asgn->get_value_str(value);
    VYR_ASSIGNMENT* made = section->create_assignment(asgn->get_attachment_pt(),
                                                      asgn->get_application_pt(), source.c_str(),
                                                      target.c_str(), asgn->get_mrv_type(), "",
                                                      value.c_str(), nullptr, false);
    VYR_ASSERT_TEXT(made != nullptr, "asgn != 0");
    // Flags are cloned first so that the copy cannot overwrite the mark set next.
    made->clone_flags(asgn);
    made->set_flag(kMadeForDuplicateFlag);
    return made;
  };

  // For each duplicate of a matched source, makes an assignment whose source is the duplicate's
  // path from the anchor and whose target text is unchanged, then links the duplicate to the
  // targets that the primary reaches.
  for (const DUP_REACH& reach : source_list) {
    VYR_ASSIGNMENT* asgn = reach.asgn;
    const VYR_ASSIGNMENT_INFO* info = asgn->read_info();
    // The flag alone is not enough: the source text must also contain wildcard characters before
    // the duplicate is tested against it.
    bool pattern = info->test_flag(kWildSourceFlag) && gen_has_wildcard_chars(info->source_c_str());
    asgn->get_target_str(target_text);
    OPTION_ENDS::TARGETS targets = ends.targets_from(asgn, reach.primary);
    for (auto d = reach.first; d != reach.last; ++d) {
      VYR_ASSERT_TEXT(d->second != nullptr, "opt_dup_dst != 0");
      VYR_INSTANCE_NAME* dup = d->second->dynamic_cast_to_VYR_INSTANCE_NAME();
      if (!dup) continue;
      // If the pattern already matches the duplicate, the existing assignment covers it and a
      // second one would repeat the setting.
      if (pattern && cache->match_source_wildcard(reach.anchor, dup, asgn)) continue;
      path.clear();
      dup->get_hierarchy_path_recurse(reach.anchor, &path, false, show_entity, '|');
      VYR_ASSIGNMENT* made = new_assignment(asgn, path, target_text);
      OPTION_PAIRS pairs(made);
      for (VYR_OPTION_TARGET* target : targets) {
        VYR_ASSERT_TEXT(target != nullptr, "opt_dst != 0");
        // The list can name a target twice, for instance when both the primary and a wildcard name
        // have an option to it; pairs reduces this to one option. Options made here are not added
        // to created, which receives only the direct copies.
        make_option(made, &pairs, dup, target, nullptr);
      }
    }
  }

  // The mirror of the loop above: the source text is kept and the target becomes the duplicate's
  // path from the anchor.
  for (const DUP_REACH& reach : target_list) {
    VYR_ASSIGNMENT* asgn = reach.asgn;
    asgn->get_target_str(target_text);
    bool pattern = asgn->test_flag(kWildTargetFlag) && gen_has_wildcard_chars(target_text.c_str());
    asgn->get_source_str(source_text);
    OPTION_ENDS::TARGETS sources = ends.sources_to(asgn, reach.primary);
    for (auto d = reach.first; d != reach.last; ++d) {
      VYR_ASSERT_TEXT(d->second != nullptr, "opt_dup_dst != 0");
      VYR_INSTANCE_NAME* dup = d->second->dynamic_cast_to_VYR_INSTANCE_NAME();
      if (!dup) continue;
      if (pattern && cache->match_target_wildcard(reach.anchor, dup, asgn)) continue;
      dup->get_hierarchy_path(reach.anchor, &path, false, VYR_HPATH_FORMAT_DEFAULT);
      VYR_ASSIGNMENT* made = new_assignment(asgn, source_text, path);
      OPTION_PAIRS pairs(made);
      // A source may be null here, for an option that has only a target, so unlike the targets
      // above it is not asserted.
      for (VYR_OPTION_TARGET* source : sources) make_option(made, &pairs, source, dup, nullptr);
    }
  }
}
