// Option lookups, synonyms, cliques, entity expansion, case of the children and wildcards of
// names.
#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pyr_basics/pyr_basics.h"
#include "pyr_notes/pyr_msgs.h"
#include "pyr_tmpl/zrk_regexp.h"
#include "vyr_assert.h"
#include "vyr_inst_name_impl.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_msgs_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

// Names met by one own lookup, so that a cycle of synonym lists ends.
typedef std::vector<const VYR_INSTANCE_NAME*> VISITED;

// The name's own options, then its group's, then its synonyms', each by the same steps;
// find answers one place. Names met before answer nothing.
template <typename FIND>
auto own_lookup(const VYR_INSTANCE_NAME* name, FIND find, VISITED* seen) -> decltype(find(name)) {
  // The name's own answer wins over its group and synonyms. On a hit neither of them is asked for,
  // so the common case costs one call of find.
  if (auto found = find(name)) return found;
  const VYR_INSTANCE_NAME* group = name->get_m_group();
  // With no group and no synonyms the search ends with an empty answer of find's type: null for an
  // option pointer, false for find_option.
  if (!group && !name->has_synonyms()) return decltype(find(name))();
  // The starting name is recorded when the walk first leaves it; deeper calls arrive with seen
  // already filled by visit. If A and B are synonyms of each other, A is stored, then B, and when
  // B's lookup offers A again visit answers nothing, so the recursion ends.
  if (seen->empty()) seen->push_back(name);
  auto visit = [&](const VYR_INSTANCE_NAME* next) -> decltype(find(name)) {
    if (std::find(seen->begin(), seen->end(), next) != seen->end()) return decltype(find(name))();
    seen->push_back(next);
    // The recursion is depth first: a group's own group and synonyms are asked before the first
    // synonym of the name that led to it. The same seen goes along, so a name reachable by two
    // routes is searched once.
    return own_lookup(next, find, seen);
  };
  if (group) {
    if (auto found = visit(group)) return found;
  }
  if (name->has_synonyms()) {
    VYR_INAME_VEC synonyms;
    name->get_synonyms(&synonyms);
    for (const VYR_INSTANCE_NAME* synonym : synonyms) {
      if (!synonym) continue;
      if (auto found = visit(synonym)) return found;
    }
  }
  return decltype(find(name))();
}

}  // namespace

VYR_OPTION* VYR_INSTANCE_NAME::find_single_option(MRV_VARIABLE_TYPE_ENUM type,
                                                  const char* name) const {
  VISITED seen;
  return own_lookup(
      this,
      [&](const VYR_INSTANCE_NAME* at) {
        // Naming the base class picks its lookup at this one place. A plain call would start the
        // walk over groups and synonyms again with a fresh seen, and a cycle would no longer be
        // caught.
        return at->VYR_OPTION_TARGET::find_single_option(type, name);
      },
      &seen);
}
VYR_OPTION* VYR_INSTANCE_NAME::find_single_option(MRV_VARIABLE_TYPE_ENUM type,
                                                  const std::string& name) const {
  return find_single_option(type, name.c_str());
}
VYR_OPTION* VYR_INSTANCE_NAME::find_single_option(MRV_VARIABLE_TYPE_ENUM type) const {
  VISITED seen;
  return own_lookup(
      this,
      [&](const VYR_INSTANCE_NAME* at) { return at->VYR_OPTION_TARGET::find_single_option(type); },
      &seen);
}
// The walk stops at the first name whose base lookup returns true, so options is not a union over
// group and synonyms: places after that one add nothing to it.
bool VYR_INSTANCE_NAME::find_option(MRV_VARIABLE_TYPE_ENUM type, VYR_OPTION_LIST* options) const {
  VISITED seen;
  return own_lookup(
      this,
      [&](const VYR_INSTANCE_NAME* at) {
        return at->VYR_OPTION_TARGET::find_option(type, options);
      },
      &seen);
}
VYR_OPTION_INTERFACE* VYR_INSTANCE_NAME::local_resolution() const {
  return const_cast<VYR_INSTANCE_NAME*>(this)->get_schema();
}

// ---------------------------------------------------------------------------------------
// Synonyms: kept by the name service per name id

bool VYR_INSTANCE_NAME::add_synonym(VYR_INSTANCE_NAME* other) {
  return get_name_service()->add_synonym(this, other);
}
bool VYR_INSTANCE_NAME::remove_synonym(VYR_INSTANCE_NAME* other) {
  return get_name_service()->remove_synonym(this, other);
}
bool VYR_INSTANCE_NAME::has_synonyms() const { return get_name_service()->has_synonyms(this); }
bool VYR_INSTANCE_NAME::get_synonyms(VYR_INAME_VEC* synonyms) const {
  return get_name_service()->get_synonyms(this, synonyms);
}
bool VYR_INSTANCE_NAME::adopt_synonyms(VYR_INSTANCE_NAME* other) {
  return get_name_service()->adopt_synonyms(this, other);
}
// True says that this kind of vector is known here, not that there is one: *ids is whatever the
// name service answers for this name id. For another kind the result is false and *ids stays as it
// was.
bool VYR_INSTANCE_NAME::get_vec_name_id_data(VYR_INAME_VEC_NAME_ID_DATA_MEMBER which,
                                             VYR_NAME_ID_VEC** ids) const {
  if (which != NAME_ID_VEC_SYNONYMS) return false;
  *ids = get_name_service()->get_internal_synonyms(get_name_id());
  return true;
}
bool VYR_INSTANCE_NAME::set_vec_name_id_data(VYR_INAME_VEC_NAME_ID_DATA_MEMBER which,
                                             VYR_NAME_ID_VEC* ids) {
  if (which != NAME_ID_VEC_SYNONYMS) return false;
  VYR_NAME_SERVICE* service = get_name_service();
  VYR_ASSERT_TEXT(service != nullptr, "service");
  service->set_internal_synonyms(get_name_id(), ids);
  return true;
}

// ---------------------------------------------------------------------------------------
// Cliques

// The sections of the member-of options that hold for the name, with defaults and parents.
uint32_t VYR_INSTANCE_NAME::get_cliques(VYR_SECTION_LIST* results, bool append) const {
  VYR_ASSERT_TEXT(results != nullptr, "results != 0");
  if (!append) results->clear();
  // The result counts what this call adds, not the length of the list: with append, 3 sections
  // held before and 2 found give 2. A section is pushed once per option that leads to it, so
  // repeats are kept.
  size_t before = results->size();
  VYR_PROCESSING_FLAGS flags;
  flags.set_flag(PROCESSING_INCLUDE_DEFAULT);
  flags.set_flag(PROCESSING_INCLUDE_PARENTS);
  VYR_OPTION_LIST found;
  VYR_OPTION::get_multi_options(this, MRV_VARIABLE_TYPE_CLIQUE_MEMBER, &found, flags);
  for (const VYR_OPTION* opt : found) {
    VYR_ASSERT_TEXT(opt != nullptr, "opt != 0");
    VYR_SECTION* sect = opt->get_assignment()->get_section();
    VYR_ASSERT_TEXT(sect != nullptr, "sect != 0");
    results->push_back(sect);
  }
  return uint32_t(results->size() - before);
}
uint32_t VYR_INSTANCE_NAME::get_possible_cliques(VYR_SECTION_LIST* results, bool append) const {
  VYR_ASSERT_TEXT(results != nullptr, "results != 0");
  if (!append) results->clear();
  size_t before = results->size();
  const VYR_INSTANCE_SCHEMA* schema = get_schema();
  const VYR_SOURCE_COMPONENT* comp = schema ? schema->get_source_component() : nullptr;
  // A name without schema or component gives 0. When append is false the list has been cleared by
  // then, so old contents do not survive this return.
  if (!comp) return 0;
  for (auto it = comp->begin_sections(); it != comp->end_sections(); ++it) {
    const VYR_SECTION_COL* cliques = *it;
    VYR_ASSERT_TEXT(cliques != nullptr, "cliques != 0");
    if (cliques->get_type() != MRV_SECTION_TYPE_CLIQUE) continue;
    for (VYR_SECTION* sect : *cliques) {
      VYR_ASSERT_TEXT(sect != nullptr, "sect != 0");
      results->push_back(sect);
    }
    // The first collection of clique type ends the scan; sections in a second such collection
    // would not be reported.
    break;
  }
  return uint32_t(results->size() - before);
}
// ---------------------------------------------------------------------------------------
// Entity expansion

namespace {

// Takes over the message: the unique_ptr frees it on the way out, also when msg_post throws. A
// null message is passed over without an error.
template <class MSG>
void post_and_delete(MSG* message) {
  std::unique_ptr<MSG> owned(message);
  if (owned) msg_post(*owned);
}

void warn_invalid_node(MRV_VARIABLE_TYPE_ENUM type, const std::string& path) {
  post_and_delete(
      vyr_msg_ignored_asgn_invalid_node_name(mrv_variable_type_to_string(type), path.c_str()));
}

// The options that one call gives a name and the names below it, by path relative to it.
class VYR_ENTITY_ASGN_EXPANDER {
 public:
  // The request and the name's library are prepared once and serve the whole expansion. m_request
  // holds the address of m_cache, so the object must stay where it was built and must not be
  // copied. Without a name service m_library stays empty.
  VYR_ENTITY_ASGN_EXPANDER(VYR_SOURCE_COMPONENT_COL* col, VYR_INSTANCE_NAME* name)
      : m_col(col), m_name(name) {
    m_request.m_col = col;
    m_request.m_cache = &m_cache;
    VYR_NAME_SERVICE* service = name->get_name_service();
    if (service) service->get_iname_library(name, &m_library);
  }

  uint32_t expand(VYR_SECTION* section, const MRV_VARIABLE_TYPE_ENUM* filter);
  uint32_t expand_clique(VYR_SECTION* clique, MRV_VARIABLE_TYPE_ENUM clique_type);

 private:
  // An assignment without a library argument applies to any name; one with the argument applies
  // when it equals the name's library. For a name in library "L", an argument "L" passes and "M"
  // is skipped. m_argument is scratch space that the next call overwrites.
  bool applies(const VYR_ASSIGNMENT* asgn) {
    if (!asgn->get_argument_value(MRV_ARGUMENT_TYPE_LIBRARY, m_argument)) return true;
    return m_argument == m_library;
  }
  // The name of a path relative to the expanded name, created when missing; created names
  // go to the list when one is given.
  bool resolve(const std::string& path, VYR_INSTANCE_NAME** out, VYR_INAME_VEC* listed);
  // Creates A's option from S to T unless T holds one of A from S, or one of another
  // assignment of A's type from S that is attached elsewhere.
  bool create_pt_to_pt(VYR_ASSIGNMENT* asgn, VYR_INSTANCE_NAME* source, VYR_INSTANCE_NAME* target);

  VYR_SOURCE_COMPONENT_COL* m_col;
  VYR_INSTANCE_NAME* m_name;
  VYR_HASH_MAP_OF_INAME m_cache;
  VYR_CREATE_NAME_INFO m_request;
  std::string m_library;
  std::string m_argument;
};

bool VYR_ENTITY_ASGN_EXPANDER::resolve(const std::string& path, VYR_INSTANCE_NAME** out,
                                       VYR_INAME_VEC* listed) {
  if (listed) listed->clear();
  *out = nullptr;
  bool ok = true;
  // A path of just "|" stands for the expanded name itself. find_in_descendants would split it
  // into no levels and return null, and the code would go on to create a name.
  if (path == "|") {
    *out = m_name;
  } else {
    *out = m_name->find_in_descendants(path, nullptr, nullptr, false, nullptr);
    if (!*out) {
      m_request.init(m_col, m_name, &path, VYR_INSTANCE_NAME_FLAG::USER_ENTERED, 0, true);
      // Set again after init, so that the request carries this cache whatever init does to its
      // fields.
      m_request.m_cache = &m_cache;
      ok = VYR_INSTANCE_NAME::create_name(&m_request, out, listed);
    }
  }
  // Names that were found are marked as well as created ones: being referred to by an assignment
  // is enough to count as user entered.
  if (*out) (*out)->get_flag().set_flag(VYR_INSTANCE_NAME_FLAG::USER_ENTERED);
  if (listed)
    for (VYR_INSTANCE_NAME* name : *listed)
      if (name) name->get_flag().set_flag(VYR_INSTANCE_NAME_FLAG::USER_ENTERED);
  // Success needs a creation that did not fail and at least one name, in out or in listed. A
  // caller that passes no list therefore gets false when no single name comes back.
  return ok && (*out || (listed && !listed->empty()));
}

bool VYR_ENTITY_ASGN_EXPANDER::create_pt_to_pt(VYR_ASSIGNMENT* asgn, VYR_INSTANCE_NAME* source,
                                               VYR_INSTANCE_NAME* target) {
  for (auto it = target->begin_option(); it != target->end_option(); ++it) {
    const VYR_OPTION* cur_o = *it;
    VYR_ASSERT_TEXT(cur_o != nullptr, "cur_o != 0");
    if (cur_o->get_source() != source) continue;
    // Suppose T holds an option from S made by assignment X. X itself is refused as a repeat.
    // Another assignment of X's type is refused if it is attached at a different point, and
    // accepted if it shares X's attachment point.
    const VYR_ASSIGNMENT* other = cur_o->get_assignment();
    if (other == asgn) return false;
    if (other && other->get_attachment_pt() != asgn->get_attachment_pt() &&
        other->get_mrv_type() == asgn->get_mrv_type())
      return false;
  }
  return asgn->create_option(source, target) != nullptr;
}

// Returns how many assignments made at least one option. Those stopped by the filter, the library,
// an unresolved path or an option that exists already go to skipped: 5 assignments, one filtered
// out and one already applied, give 3.
uint32_t VYR_ENTITY_ASGN_EXPANDER::expand(VYR_SECTION* section,
                                          const MRV_VARIABLE_TYPE_ENUM* filter) {
  VYR_ASSERT_TEXT(section != nullptr, "section != 0");
  uint32_t total = 0;
  uint32_t skipped = 0;
  std::string target_text;
  std::string source_text;
  VYR_INAME_VEC targets;
  VYR_INAME_VEC sources;
  for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it) {
    VYR_ASSIGNMENT* asgn = *it;
    VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
    ++total;
    if ((filter && asgn->get_mrv_type() != *filter) || !applies(asgn)) {
      ++skipped;
      continue;
    }
    asgn->get_target_str(target_text);
    asgn->get_source_str(source_text);
    if (target_text.empty()) {
      // Without a target the option goes on the expanded name, and the source text is not used.
      // The is_target_of test keeps a second expansion of the same section from adding the option
      // again.
      if (m_name->is_target_of(asgn) || !asgn->create_option(nullptr, m_name)) ++skipped;
      continue;
    }
    VYR_INSTANCE_NAME* target = nullptr;
    bool target_ok = resolve(target_text, &target, &targets);
    if (!target_ok) warn_invalid_node(asgn->get_mrv_type(), target_text);
    if (target) targets.insert(targets.begin(), target);
    bool created = false;
    if (source_text.empty()) {
      if (target_ok) {
        for (VYR_INSTANCE_NAME* name : targets)
          if (!name->is_target_of(asgn) && asgn->create_option(nullptr, name)) created = true;
      }
    } else {
      VYR_INSTANCE_NAME* source = nullptr;
      bool source_ok = resolve(source_text, &source, &sources);
      if (!source_ok) warn_invalid_node(asgn->get_mrv_type(), source_text);
      // For an assignment with a source, a single resolved name replaces the list, so listed names
      // form pairs only where resolve gave no single one. Two listed sources and three listed
      // targets make up to six options, yet the assignment counts once.
      if (source) sources.assign(1, source);
      if (target) targets.assign(1, target);
      if (target_ok && source_ok) {
        for (VYR_INSTANCE_NAME* from : sources)
          for (VYR_INSTANCE_NAME* to : targets)
            if (create_pt_to_pt(asgn, from, to)) created = true;
      }
    }
    if (!created) ++skipped;
  }
  return total - skipped;
}

uint32_t VYR_ENTITY_ASGN_EXPANDER::expand_clique(VYR_SECTION* clique,
                                                 MRV_VARIABLE_TYPE_ENUM clique_type) {
  VYR_ASSERT_TEXT(clique != nullptr, "clique != 0");
  // The first pass looks for the assignment that states the clique's type, because its option must
  // exist before members can be added to it. Type and members may therefore stand in any order in
  // the section. The pass also counts the assignments for the result.
  VYR_ASSIGNMENT* kind = nullptr;
  uint32_t count = 0;
  for (auto it = clique->begin_assignment(); it != clique->end_assignment(); ++it) {
    VYR_ASSIGNMENT* asgn = *it;
    VYR_ASSERT_TEXT(asgn != nullptr, "asgn != 0");
    ++count;
    if (!kind && asgn->get_mrv_type() == clique_type && applies(asgn)) kind = asgn;
  }
  if (!kind) {
    vyr_debug_msg("Clique %s has undefined clique type.", clique->get_name().c_str());
    return 0;
  }
  // The clique's name is read as a path relative to the expanded name, so the clique has a name of
  // its own in the tree that carries the type option.
  const std::string clique_name = clique->get_name();
  VYR_INSTANCE_NAME* root = nullptr;
  if (!resolve(clique_name, &root, nullptr)) {
    warn_invalid_node(clique_type, clique_name);
    return 0;
  }
  VYR_CLIQUE_TYPE_OPTION* option =
      dynamic_cast<VYR_CLIQUE_TYPE_OPTION*>(kind->create_option(nullptr, root));
  VYR_ASSERT_TEXT(option != nullptr, "option != 0");
  std::string text;
  VYR_INAME_VEC listed;
  for (auto it = clique->begin_assignment(); it != clique->end_assignment(); ++it) {
    VYR_ASSIGNMENT* asgn = *it;
    MRV_VARIABLE_TYPE_ENUM type = asgn->get_mrv_type();
    // Further assignments of the clique type are passed over too: kind, the first one that
    // applies, has already made its option.
    if (type == clique_type || !applies(asgn)) continue;
    if (type == MRV_VARIABLE_TYPE_CLIQUE_MEMBER) {
      asgn->get_target_str(text);
      VYR_INSTANCE_NAME* member = nullptr;
      if (!resolve(text, &member, &listed)) {
        warn_invalid_node(type, text);
        continue;
      }
      if (member) listed.insert(listed.begin(), member);
      for (VYR_INSTANCE_NAME* name : listed) {
        VYR_MEMBER_OF_OPTION* of =
            dynamic_cast<VYR_MEMBER_OF_OPTION*>(asgn->create_option(nullptr, name));
        VYR_ASSERT_TEXT(of != nullptr, "option != 0");
        option->add_member(of);
      }
    } else if (type == MRV_VARIABLE_TYPE_CLIQUE_CHILD) {
      // A subclique is given by the value of its assignment, where a member is given by the
      // target. It must resolve to one name, since no list is passed.
      asgn->get_value_str(text);
      VYR_INSTANCE_NAME* sub = nullptr;
      if (!resolve(text, &sub, nullptr)) {
        warn_invalid_node(type, text);
        continue;
      }
      VYR_SUBCLIQUE_OF_OPTION* of =
          dynamic_cast<VYR_SUBCLIQUE_OF_OPTION*>(asgn->create_option(nullptr, sub));
      VYR_ASSERT_TEXT(of != nullptr, "option != 0");
      option->add_subclique(of);
    } else if (!VYR_CLIQUE_TYPE_OPTION::is_clique_assignment(type)) {
      // Reached by a type that is neither the clique type, member nor child and that
      // is_clique_assignment rejects. Types it accepts make no option here and pass silently.
      VYR_INTERNAL_ERROR("Unknown assignment found inside of a clique definition.");
    }
  }
  // Counts the assignments of the section, including those skipped or left without a valid path,
  // where expand counts just the ones that made an option.
  return count;
}

bool is_clique_section(const VYR_SECTION* section) {
  return section->get_section_type() == MRV_SECTION_TYPE_CLIQUE;
}

}  // namespace

uint32_t VYR_INSTANCE_NAME::expand_entity_assignments(VYR_SOURCE_COMPONENT_COL* col,
                                                      MRV_VARIABLE_TYPE_ENUM clique_type,
                                                      const VYR_SECTION_PTR_VEC* sections,
                                                      const MRV_VARIABLE_TYPE_ENUM* filter) {
  VYR_ENTITY_ASGN_EXPANDER expander(col, this);
  uint32_t result = 0;
  if (sections) {
    // Sections handed in are expanded whole: filter plays no part here. A clique_type of 0 leaves
    // the clique sections out.
    for (VYR_SECTION* sect : *sections) {
      VYR_ASSERT_TEXT(sect != nullptr, "sect != 0");
      if (is_clique_section(sect))
        result += clique_type != 0 ? expander.expand_clique(sect, clique_type) : 0;
      else
        result += expander.expand(sect, nullptr);
    }
    return result;
  }
  VYR_INSTANCE_SCHEMA* schema = get_schema();
  VYR_SOURCE_COMPONENT* comp = schema ? schema->get_source_component() : nullptr;
  // Without a list the name's own component supplies the sections, provided is_ip holds for it. In
  // this walk a filter also leaves out the clique sections.
  if (!comp || !comp->is_ip()) return 0;
  for (auto it = comp->begin_sections(); it != comp->end_sections(); ++it) {
    VYR_SECTION_COL* collection = *it;
    VYR_ASSERT_TEXT(collection != nullptr, "sections != 0");
    for (VYR_SECTION* sect : *collection) {
      VYR_ASSERT_TEXT(sect != nullptr, "sect != 0");
      if (is_clique_section(sect))
        result += clique_type != 0 && !filter ? expander.expand_clique(sect, clique_type) : 0;
      else
        result += expander.expand(sect, filter);
    }
  }
  return result;
}

// ---------------------------------------------------------------------------------------
// Case of the children

namespace {

VYR_MAP_OF_INSTANCE_NAME* new_children_map(bool case_sensitive, VYR_NAME_SERVICE* service) {
  VYR_MAP_OF_INSTANCE_NAME* map;
  if (case_sensitive)
    map = new VYR_MAP_OF_INSTANCE_NAME_CS();
  else
    map = new VYR_MAP_OF_INSTANCE_NAME_CI();
  map->set_name_service(service);
  // This holder belongs to whoever receives the map; it is given back through
  // vyr_iname_release_map when the map cannot be set.
  map->add_holder();
  return map;
}

// Declared ahead because insert_children and merge_into call each other: merging two names can
// make their children collide, and so on down the tree.
void merge_into(VYR_INSTANCE_NAME* from, VYR_INSTANCE_NAME* into, const VYR_INAME_VEC& siblings,
                size_t from_index);

// Inserts each child into the parent's map; a child whose key the map already holds is merged
// into the holder, so that no name is left re-parented but outside its parent's map.
void insert_children(VYR_INSTANCE_NAME* parent, const VYR_INAME_VEC& children) {
  for (size_t i = 0; i < children.size(); ++i) {
    VYR_INSTANCE_NAME* child = children[i];
    if (parent->insert_child(child)) continue;
    // A refused child is looked up to find the name that holds its key. The test against child
    // keeps a name that is in the map already from being merged into itself.
    VYR_INSTANCE_NAME* holder = parent->find_in_children(child);
    if (holder && holder != child) merge_into(child, holder, children, i);
  }
}

// The child from (at from_index among its siblings, in their old order) gives into its
// options, children, group members and synthesized names.
void merge_into(VYR_INSTANCE_NAME* from, VYR_INSTANCE_NAME* into, const VYR_INAME_VEC& siblings,
                size_t from_index) {
  into->adopt_option(from);
  VYR_INAME_VEC children;
  // Group names hold no children (their members are their siblings).
  VYR_MAP_OF_INSTANCE_NAME* map = from->get_iname_type() == INAME_GROUP ? nullptr
                                                                        : from->get_m_children();
  if (map) {
    // The children are copied out before insert_children gives them a new parent, so that the walk
    // does not run over a map that is changing.
    for (VYR_NAME_ITERATOR it = map->begin(); it != map->end(); ++it)
      if (*it) children.push_back(*it);
  }
  insert_children(into, children);
  VYR_INAME_VEC members;
  VYR_INSTANCE_SCHEMA* into_schema = into->get_schema();
  if (from->get_members(&members) && into_schema &&
      (into_schema->get_flag() & VYR_INSTANCE_SCHEMA::GROUP_TYPE)) {
    VYR_GROUP_INSTANCE_SCHEMA* group = into_schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
    VYR_ASSERT_TEXT(group != nullptr, "group != 0");
    VYR_INSTANCE_SCHEMA* from_schema = from->get_schema();
    VYR_GROUP_INSTANCE_SCHEMA* src_group =
        from_schema ? from_schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA() : nullptr;
    VYR_ASSERT_TEXT(src_group != nullptr, "src_group != 0");
    group->change_case_sensitivity(into, src_group, &members);
  }
  if (from->get_iname_type() == INAME_SYNTHESIZED) return;
  std::string own;
  from->get_identifier(&own);
  std::string text;
  // The search for synthesized names starts right after from and relies on the old order. With
  // siblings ab, ab1 and then a synthesized name, ab1 is passed because it begins with ab, and the
  // loop stops at the synthesized one. A plain sibling such as ac ends the search.
  size_t i = from_index + 1;
  for (; i < siblings.size(); ++i) {
    VYR_INSTANCE_NAME* next = siblings[i];
    if (next->get_iname_type() == INAME_SYNTHESIZED) break;
    if (next->get_identifier(&text).compare(0, own.size(), own) != 0) return;
  }
  for (; i < siblings.size(); ++i) {
    VYR_INSTANCE_NAME* next = siblings[i];
    if (next->get_iname_type() != INAME_SYNTHESIZED || next->get_synthesized_from() != from) break;
    next->set_synthesized_from(into, false);
  }
}

}  // namespace

void VYR_INSTANCE_NAME::change_children_case(bool case_sensitive) {
  VYR_MAP_OF_INSTANCE_NAME* old_map = get_m_children();
  if (!old_map) {
    VYR_MAP_OF_INSTANCE_NAME* map = new_children_map(case_sensitive, get_name_service());
    // Kinds without children stop here with their own internal error.
    try {
      set_m_children(map);
    } catch (...) {
      // When set_m_children throws, nobody else holds the new map, so it is released before the
      // error goes on.
      vyr_iname_release_map(map);
      throw;
    }
    return;
  }
  if (old_map->is_case_sensitive() == case_sensitive) return;
  VYR_INAME_VEC children;
  for (VYR_NAME_ITERATOR it = old_map->begin(); it != old_map->end(); ++it) {
    if (*it)
      children.push_back(*it);
    else
      vyr_debug_msg("Found NULL iname in children map.");
  }
  VYR_MAP_OF_INSTANCE_NAME* map = new_children_map(case_sensitive, get_name_service());
  for (size_t i = 0; i < children.size(); ++i) {
    VYR_INSTANCE_NAME* child = children[i];
    std::pair<VYR_NAME_ITERATOR, bool> inserted = map->insert(child->get_name_id());
    // Towards case sensitivity, names that differed without regard to case still differ, so the
    // insert result needs no check. The other way, ab and AB collide: if ab comes first, AB is
    // refused, inserted.first points at ab, and AB is merged into it.
    if (case_sensitive || inserted.second) continue;
    VYR_INSTANCE_NAME* dup = *inserted.first;
    VYR_ASSERT_TEXT(dup != nullptr, "dup_iname != 0");
    merge_into(child, dup, children, i);
  }
  // Member names release the map they replace themselves.
  bool releases_old = get_iname_type() == INAME_MEMBER;
  // The new map is in place before the old one is released, so the name does not refer to a
  // released map in between.
  set_m_children(map);
  if (!releases_old) vyr_iname_release_map(old_map);
}

// The converted pattern must match the whole short path from its first byte.
bool VYR_INSTANCE_NAME::is_member_of_wildcard(const std::string& pattern) const {
  std::string expression(pattern);
  gen_wildcard_to_reg_expr(expression, false);
  // The expression is compiled on each call. To test many names, is_member_of_reg_expr takes a
  // compiled one, and find_descendants_matching_wildcard compiles once for a whole subtree.
  ZRK_REGEXP regexp(expression.c_str(), true);
  std::string path;
  get_short_hpath(&path, VYR_HPATH_FORMAT_DEFAULT);
  return regexp.matches_whole(path);
}
bool VYR_INSTANCE_NAME::is_member_of_reg_expr(ZRK_REGEXP* expression, std::string* buffer) const {
  VYR_ASSERT_TEXT(expression != nullptr, "hpath_comparator != 0");
  VYR_ASSERT_TEXT(buffer != nullptr, "buffer != 0");
  get_short_hpath(buffer, VYR_HPATH_FORMAT_DEFAULT);
  return expression->matches_whole(*buffer);
}
bool VYR_INSTANCE_NAME::is_relative_hpath_member_of_reg_expr(const VYR_INSTANCE_NAME* ancestor,
                                                             ZRK_REGEXP* expression,
                                                             std::string* buffer) const {
  VYR_ASSERT_TEXT(expression != nullptr, "hpath_comparator != 0");
  VYR_ASSERT_TEXT(buffer != nullptr, "buffer != 0");
  // The ancestor is left out of the text: for ancestor A and a name c under its child b, the
  // expression is matched against "b|c".
  get_hierarchy_path(ancestor, buffer, false, VYR_HPATH_FORMAT_DEFAULT);
  return expression->matches_whole(*buffer);
}
// Breadth-first from this name, which is included: the order of begin_descendant. A parent
// waits in the queue with its short path, so that each child's path is the parent's plus
// its own level instead of a walk to the top per name.
void VYR_INSTANCE_NAME::find_descendants_matching_wildcard(const std::string& pattern,
                                                           VYR_INAME_VEC* result) const {
  VYR_ASSERT_TEXT(result != nullptr, "result != 0");
  std::string expression(pattern);
  gen_wildcard_to_reg_expr(expression, false);
  ZRK_REGEXP regexp(expression.c_str(), true);
  struct PENDING {
    const VYR_INSTANCE_NAME* name;
    const VYR_INSTANCE_NAME* top;
    std::string path;
  };
  std::deque<PENDING, VYR_STL_ALLOCATOR<PENDING>> queue;
  std::string path;
  get_short_hpath(&path, VYR_HPATH_FORMAT_DEFAULT);
  // Matches are appended; what result held before the call stays in it.
  if (regexp.matches_whole(path)) result->push_back(const_cast<VYR_INSTANCE_NAME*>(this));
  if (VYR_DESCENDANT_ITERATOR::enters(this)) queue.push_back({this, get_short_hpath_top(), path});
  while (!queue.empty()) {
    // The reference stays valid while children are pushed, because push_back on a deque does not
    // move its elements. The parent is popped after its last child for the same reason: its name,
    // top and path are read until then.
    const PENDING& parent = queue.front();
    for (VYR_CONST_NAME_ITERATOR it = parent.name->begin_child(), end = parent.name->end_child();
         it != end; ++it) {
      VYR_INSTANCE_NAME* name = const_cast<VYR_INSTANCE_NAME*>(*it);
      VYR_ASSERT_TEXT(name != nullptr, "iname != 0");
      const VYR_INSTANCE_NAME* top = nullptr;
      name->get_short_hpath_below(parent.name, parent.path, parent.top, &path, &top,
                                  VYR_HPATH_FORMAT_DEFAULT);
      if (regexp.matches_whole(path)) result->push_back(name);
      // Matching and descending are separate: a name that does not match is still entered, and one
      // that enters refuses has still been tested. The path is stored by copy, since the next
      // child overwrites it.
      if (VYR_DESCENDANT_ITERATOR::enters(name)) queue.push_back({name, top, path});
    }
    queue.pop_front();
  }
}
