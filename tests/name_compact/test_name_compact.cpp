// Renumbering of the name vector with every link that holds a name id, and the operations
// around a partition merge: the root's source component, filtering the root's children, the
// order in which assignments are collected, and the link check.
#include <algorithm>
#include <string>
#include <vector>

#include "ap_inst_world.h"
#include "name_compact_access.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_impl.h"
#include "vyr_clock_sys.h"
#include "vyr_file_deps_sys.h"
#include "vyr_options_sys.h"
#include "vyr_section_sys.h"
#include "vyr_short_name_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_wildcard_mgr_sys.h"
#include "wildcard_types.h"

namespace {

typedef VYR_NAME_MGR_TEST_ACCESS ACCESS;
typedef VYR_NAME_MGR::ID_MAP ID_MAP;

// Relative resolution: a name without its own option takes its nearest ancestor's.
const MRV_VARIABLE_TYPE_ENUM kRelative = var(11);

std::string value_of(const VYR_OPTION* option) {
  if (!option) return "-";
  std::string text;
  return option->get_assignment()->get_value_str(text);
}

std::string path_of(const VYR_INSTANCE_NAME* name) {
  return name ? name->get_hierarchy_path() : std::string("<none>");
}

std::string files_of(const VYR_SOURCE_FILE_SET& files) {
  std::vector<std::string> names;
  for (VYR_SOURCE_FILE* file : files) names.push_back(file->get_unmodified_filename());
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += name + " ";
  return out;
}

bool contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

struct SETTING {
  SETTING(const char* name, const char* value) : m_name(name) { cfg_set_override(name, value); }
  ~SETTING() { cfg_clear_override(m_name); }
  const char* m_name;
};

class NameCompactTest : public ApInstTest {
 protected:
  void SetUp() override {
    m_inst = create("top");
    open(m_inst);
    m_tree = m_inst->get_action_pt_tree();
    m_section = m_inst->create_subsection(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "s");
  }
  VYR_INSTANCE_NAME* name(VYR_INSTANCE_NAME* parent, const char* unit) {
    return child(m_inst, parent, unit);
  }
  VYR_OPTION* option(VYR_INSTANCE_NAME* on, const char* value) {
    return option_on(m_section, on, kRelative, value);
  }
  VYR_SOURCE_FILE* file(const char* file_name) {
    return m_inst->create_source_file(file_name, VYR_SOURCE_FILE::TYPE(8));
  }
  // The names go the way a collection removes them.
  void collect(std::initializer_list<VYR_INSTANCE_NAME*> names) {
    for (VYR_INSTANCE_NAME* doomed : names) VYR_NAME_MGR::destroy_iname(doomed->get_name_id());
    VYR_NAME_MGR::garbage_collect(m_inst);
  }
  // One line per name in vector order: everything that refers to names, by path.
  std::vector<std::string> describe() {
    std::vector<std::string> lines;
    VYR_FILE_DEPENDENCIES* graph = m_inst->get_file_dependencies();
    for (VYR_INSTANCE_NAME* n : *m_inst->get_name_vector()) {
      if (!n) continue;
      std::string line = path_of(n) + " parent:" + path_of(n->get_parent());
      line += " group:" + path_of(n->get_m_group());
      line += " from:" + path_of(n->get_m_syn_from());
      if (n->is_group()) {
        line += " members:";
        for (uint32_t i = 0; i < n->get_grp_member_size(); ++i)
          line += " " + path_of(n->get_grp_member(i));
        line += " excludes:";
        for (uint32_t i = 0; i < n->get_grp_exclude_size(); ++i)
          line += " " + path_of(n->get_grp_exclude(i));
      }
      line += " children:";
      for (auto it = n->begin_child(); it != n->end_child(); ++it) line += " " + path_of(*it);
      VYR_OPTION_LIST own;
      n->find_option(kRelative, &own);
      line += " own:";
      for (const VYR_OPTION* o : own) line += " " + value_of(o);
      line += " resolved:" + value_of(VYR_OPTION::get_option(n, kRelative));
      std::string library;
      m_inst->get_iname_library(n, &library);
      line += " library:" + library;
      VYR_SOURCE_FILE_SET plain, secure;
      graph->get_direct_dependents(n, plain);
      graph->get_secure_dependents(n, secure);
      line += " files:" + files_of(plain) + "secure:" + files_of(secure);
      VYR_INAME_VEC synonyms;
      m_inst->get_synonyms(n, &synonyms);
      line += " synonyms:";
      for (const VYR_INSTANCE_NAME* s : synonyms) line += " " + path_of(s);
      lines.push_back(line);
    }
    return lines;
  }

  // The lines of the link check that report a fault.
  static std::vector<std::string> link_problems() {
    VYR_DEBUG_CAPTURE capture;
    EXPECT_TRUE(VYR_NAME_MGR::sanity_check());
    EXPECT_TRUE(contains(capture.lines(), "FINAL NAME: "));
    std::vector<std::string> problems;
    for (const std::string& line : capture.lines()) {
      for (const char* fault : {"null child", "link broken", "doesn't recognize", "!=", "missing"})
        if (line.find(fault) != std::string::npos) problems.push_back(line);
    }
    return problems;
  }

  TEST_CAP* m_inst = nullptr;
  VYR_INSTANCE_NAME* m_tree = nullptr;
  VYR_SECTION* m_section = nullptr;
};

}  // namespace

// A tree with every kind of link, two of its names collected: renumbering closes the gaps in
// the old order and every link, table and answer stays the same.
TEST_F(NameCompactTest, CompactionClosesGapsAndKeepsEveryLink) {
  VYR_INSTANCE_NAME* a = name(m_tree, "a");
  VYR_INSTANCE_NAME* b = name(m_tree, "b");
  VYR_INSTANCE_NAME* c = name(a, "c");
  VYR_INSTANCE_NAME* d = name(b, "d");
  VYR_INSTANCE_NAME* e = name(m_tree, "e");
  VYR_GROUP_INSTANCE_SCHEMA* bus_schema = m_inst->get_name_service()->create_group_instance_schema(
      "bus", 1, m_inst->get_source_components()->find(""), nullptr);
  auto* bus = dynamic_cast<VYR_GROUP_INSTANCE_NAME*>(VYR_INSTANCE_NAME::create_child(
      nullptr, INAME_GROUP, a, bus_schema, VYR_INSTANCE_NAME_FLAG(), 0));
  ASSERT_NE(nullptr, bus);
  VYR_INSTANCE_NAME* member = bus->get_member(1);
  ASSERT_NE(nullptr, member);
  bus->add_member(member);
  bus->add_exclude(e);
  VYR_INSTANCE_NAME* syn = VYR_INSTANCE_NAME::create_synthesized_name(c, "syn", false, true);
  ASSERT_NE(nullptr, syn);
  option(a, "2");
  option(c, "1");
  option(member, "3");
  ASSERT_TRUE(m_inst->set_iname_library(c, "libc"));
  ASSERT_TRUE(m_inst->set_iname_library(d, "libd"));
  VYR_SOURCE_FILE* f1 = file("f1.v");
  VYR_SOURCE_FILE* f2 = file("f2.v");
  VYR_FILE_DEPENDENCIES* graph = m_inst->get_file_dependencies();
  graph->add_dependent(c, f1);
  graph->add_dependent(d, f2);
  graph->add_secure_dependent(e, f2);
  graph->add_secure_dependent(b, f1);
  graph->add_dependent(f1, f2);
  ASSERT_TRUE(m_inst->add_synonym(e, c));
  ASSERT_TRUE(m_inst->add_synonym(c, member));
  ASSERT_TRUE(m_inst->add_synonym(b, e));

  uint32_t b_id = b->get_name_id();
  collect({d, b});
  ASSERT_EQ(nullptr, VYR_NAME_MGR::get_iname(b_id)) << "b was collected";
  VYR_INAME_VEC before_names;
  for (VYR_INSTANCE_NAME* n : *m_inst->get_name_vector())
    if (n) before_names.push_back(n);
  std::vector<uint32_t> before_ids;
  for (VYR_INSTANCE_NAME* n : before_names) before_ids.push_back(n->get_name_id());
  std::vector<std::string> before = describe();
  std::vector<std::string> before_problems = link_problems();
  VYR_INSTANCE_NAME* root = m_inst->get_rooted_at();

  ID_MAP map;
  {
    VYR_DEBUG_CAPTURE capture;
    ASSERT_TRUE(VYR_NAME_MGR::compact_name_vector(&map));
    EXPECT_TRUE(contains(capture.lines(), "Merged " + std::to_string(before_names.size()) +
                                              " and discarded 0 names"));
  }

  // Order kept, gaps closed, the map from every old id to the new one.
  const VYR_INAME_VEC& after_names = *m_inst->get_name_vector();
  ASSERT_EQ(before_names.size() + 1, after_names.size());
  EXPECT_EQ(nullptr, after_names[0]);
  EXPECT_EQ(before_names.size(), map.size());
  for (size_t i = 0; i < before_names.size(); ++i) {
    EXPECT_EQ(before_names[i], after_names[i + 1]);
    EXPECT_EQ(uint32_t(i + 1), before_names[i]->get_name_id());
    ASSERT_NE(nullptr, map.lookup(before_ids[i]));
    EXPECT_EQ(uint32_t(i + 1), *map.lookup(before_ids[i]));
  }
  EXPECT_EQ(before_names.size() + 1, vyr_get_current_name_mgr()->get_next_iname_id());
  EXPECT_EQ(before, describe());
  EXPECT_EQ(m_tree, m_inst->get_action_pt_tree());
  EXPECT_EQ(root, m_inst->get_rooted_at());
  // The deleted name's synonym list went with it.
  EXPECT_EQ(nullptr, m_inst->get_internal_synonyms(uint32_t(after_names.size())));
  ASSERT_NE(nullptr, m_inst->get_internal_synonyms(e->get_name_id()));
  EXPECT_EQ(VYR_NAME_ID_VEC{c->get_name_id()}, *m_inst->get_internal_synonyms(e->get_name_id()));

  // The link check finds nothing broken that was not so before (the action-point name's
  // parent answer is always null).
  EXPECT_EQ(before_problems, link_problems());
  EXPECT_EQ(1u, before_problems.size());
}

// What remembers ids outside the names: the resolution cache is emptied and the short-name
// database is built again for the new ids.
TEST_F(NameCompactTest, CompactionClearsTheCacheAndRebuildsShortNames) {
  VYR_INSTANCE_NAME* gone = name(m_tree, "gone");
  VYR_INSTANCE_NAME* a = name(m_tree, "a");
  VYR_INSTANCE_NAME* b = name(a, "b");
  name(b, "leaf");
  collect({gone});
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  mgr->enable_asgn_cache();
  VYR_OPTION* held = option(b, "1");
  mgr->get_asgn_cache()->write_cache(b->get_name_id(), kRelative, held);
  m_inst->get_short_name_db()->initialize(m_inst);

  ID_MAP map;
  ASSERT_TRUE(VYR_NAME_MGR::compact_name_vector(&map));
  bool found = true;
  EXPECT_EQ(nullptr, mgr->get_asgn_cache()->read_cache(b->get_name_id(), kRelative, &found));
  EXPECT_FALSE(found);
  VYR_SHORT_NAME_DB fresh(m_inst);
  fresh.initialize(m_inst);
  for (VYR_INSTANCE_NAME* n : {a, b}) {
    std::string kept, rebuilt;
    m_inst->get_short_name_db()->get_short_name(n, &kept);
    fresh.get_short_name(n, &rebuilt);
    EXPECT_EQ(rebuilt, kept) << path_of(n);
  }
  mgr->disable_asgn_cache();
}

// The instance's two root ids name the same names afterwards.
TEST_F(NameCompactTest, CompactionRemapsTheRootIds) {
  VYR_INSTANCE_NAME* gone = name(m_tree, "gone");
  VYR_INSTANCE_NAME* a = name(m_tree, "a");
  VYR_INSTANCE_NAME* b = name(a, "b");
  collect({gone});
  VYR_INSTANCE_NAME* tree = m_inst->get_action_pt_tree();
  VYR_INSTANCE_NAME* root = m_inst->get_rooted_at();
  m_inst->set_data(VYR_AP_INST_TREE_ID, a->get_name_id());
  m_inst->set_data(VYR_AP_INST_ROOTED_AT_ID, b->get_name_id());
  uint32_t old_b = b->get_name_id();
  ID_MAP map;
  ASSERT_TRUE(VYR_NAME_MGR::compact_name_vector(&map));
  ASSERT_NE(old_b, b->get_name_id());
  EXPECT_EQ(a, m_inst->get_action_pt_tree());
  EXPECT_EQ(b, m_inst->get_rooted_at());
  m_inst->set_data(VYR_AP_INST_TREE_ID, tree->get_name_id());
  m_inst->set_data(VYR_AP_INST_ROOTED_AT_ID, root->get_name_id());
}

// The wildcard manager's tables are built again under the new ids.
TEST_F(NameCompactTest, CompactionReinitialisesTheWildcardManager) {
  MRV_MANAGER::init_mrv_manager();
  MRV_VARIABLE_TYPE_ENUM type = find_type(true, false);
  ASSERT_NE(0, int(type));
  VYR_INSTANCE_NAME* root = m_inst->get_rooted_at();
  VYR_INSTANCE_NAME* gone = name(root, "gone");
  VYR_INSTANCE_NAME* wild = name(root, "w*");
  VYR_INSTANCE_NAME* match = name(root, "w1");
  VYR_OPTION* opt = option_on(m_section, wild, type, "7");
  ASSERT_NE(nullptr, opt);
  collect({gone});
  VYR_NAME_SERVICE* service = m_inst->get_name_service();
  service->initialize_wildcards(MRV_VARIABLE_TRAIT_TYPE_WILDCARDS);
  VYR_WILDCARD_MANAGER* wildcards = service->get_wildcard_manager();
  ASSERT_NE(nullptr, wildcards);
  ASSERT_EQ(1u, wildcards->get_wildcard_set().count(wild->get_name_id()));
  uint32_t old_wild = wild->get_name_id();

  ID_MAP map;
  ASSERT_TRUE(VYR_NAME_MGR::compact_name_vector(&map));
  ASSERT_NE(old_wild, wild->get_name_id());
  EXPECT_EQ(1u, wildcards->get_wildcard_set().count(wild->get_name_id()));
  EXPECT_EQ(0u, wildcards->get_wildcard_set().count(old_wild));
  EXPECT_EQ(static_cast<VYR_OPTION_INTERFACE*>(wild),
            wildcards->wildcard_resolution(match->get_name_id(), type, nullptr));
  EXPECT_EQ(opt, VYR_OPTION::get_option(match, type));
  service->delete_wildcard_manager();
  MRV_MANAGER::uninit_mrv_manager();
}

TEST_F(NameCompactTest, CompactionWithoutGapsIsTheIdentity) {
  VYR_INSTANCE_NAME* a = name(m_tree, "a");
  name(a, "b");
  std::vector<std::string> before = describe();
  ID_MAP map;
  ASSERT_TRUE(VYR_NAME_MGR::compact_name_vector(&map));
  const VYR_INAME_VEC& names = *m_inst->get_name_vector();
  EXPECT_EQ(names.size() - 1, map.size());
  for (uint32_t id = 1; id < names.size(); ++id) {
    ASSERT_NE(nullptr, map.lookup(id));
    EXPECT_EQ(id, *map.lookup(id));
    EXPECT_EQ(id, names[id]->get_name_id());
  }
  EXPECT_EQ(before, describe());
}

TEST_F(NameCompactTest, CompactionPreconditions) {
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::compact_name_vector(nullptr), "id_map");
  VYR_NAME_MGR::uninit();
  ID_MAP map;
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::compact_name_vector(&map), "name_mgr");
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::sanity_check(), "name_mgr");
}

// The debug switch traces each mapping and runs the link check afterwards.
TEST_F(NameCompactTest, DebugSwitchTracesMappings) {
  VYR_INSTANCE_NAME* gone = name(m_tree, "gone");
  VYR_INSTANCE_NAME* a = name(m_tree, "a");
  collect({gone});
  uint32_t old_id = a->get_name_id();
  SETTING debug("zel_vlt_debug", "on");
  VYR_DEBUG_CAPTURE capture;
  ID_MAP map;
  ASSERT_TRUE(VYR_NAME_MGR::compact_name_vector(&map));
  std::string mapping = "Add mapping for " + std::to_string(old_id) + " to " +
                        std::to_string(a->get_name_id()) + ": ";
  EXPECT_TRUE(contains(capture.lines(), mapping)) << mapping;
  EXPECT_TRUE(contains(capture.lines(), "SANITY CHECK: "));
}

// Given a map, names whose ids it holds are left out and counted as discarded.
TEST_F(NameCompactTest, UpdateChildrenSkipsMappedNames) {
  VYR_INSTANCE_NAME* a = name(m_tree, "a");
  VYR_INSTANCE_NAME* b = name(a, "b");
  VYR_INSTANCE_NAME* c = name(a, "c");
  VYR_INAME_VEC* names = m_inst->get_name_vector();
  uint32_t count = 0;
  for (VYR_INSTANCE_NAME* n : *names) count += n ? 1 : 0;
  ID_MAP map;
  map.set(b->get_name_id(), b->get_name_id());
  ID_MAP identity;
  for (uint32_t id = 1; id < names->size(); ++id) identity.set(id, id);
  ASSERT_TRUE(ACCESS::remap_names(names, &identity));
  VYR_DEBUG_CAPTURE capture;
  ASSERT_TRUE(ACCESS::update_children(names, &map));
  EXPECT_TRUE(
      contains(capture.lines(), "Merged " + std::to_string(count - 1) + " and discarded 1 names"));
  EXPECT_EQ(a, c->get_parent());
  EXPECT_EQ(c, a->find_in_children(std::string_view("c")));
  EXPECT_EQ(nullptr, a->find_in_children(std::string_view("b")));
  EXPECT_INTERNAL_ERROR(ACCESS::update_children(nullptr, nullptr), "child_names");
  EXPECT_INTERNAL_ERROR(ACCESS::remap_names(names, nullptr), "id_map");
}

// Rebuilt children sets: of two names of one key whose parent links name one parent, the
// later in the vector stays in the set.
TEST_F(NameCompactTest, UpdateChildrenKeepsTheLaterOfTwoNamesOfOneKey) {
  VYR_INSTANCE_NAME* a = name(m_tree, "a");
  VYR_INSTANCE_NAME* first = name(a, "b");
  VYR_INSTANCE_NAME* second = name(m_tree, "b");
  ASSERT_TRUE(first && second && first != second);
  ASSERT_LT(first->get_name_id(), second->get_name_id());
  second->set_m_parent(a);
  VYR_INAME_VEC* names = m_inst->get_name_vector();
  ID_MAP identity;
  for (uint32_t id = 1; id < names->size(); ++id) identity.set(id, id);
  ASSERT_TRUE(ACCESS::remap_names(names, &identity));
  ASSERT_TRUE(ACCESS::update_children(names, nullptr));
  EXPECT_EQ(second, a->find_in_children(std::string_view("b")));
  EXPECT_EQ(a, second->get_parent());
  size_t children = 0;
  for (auto it = a->begin_child(); it != a->end_child(); ++it) ++children;
  EXPECT_EQ(1u, children);
}

// Renumbering keeps the children sets' nodes: it must still leave every set as placing each
// name by its parent link would. Of two names of one key below one parent the later stays,
// whichever of them the set held; a set shared by a name and its clone is renumbered once;
// a second renumbering after another collection finds every set again.
TEST_F(NameCompactTest, CompactionLeavesChildrenSetsAsTheParentLinksPlaceThem) {
  VYR_INSTANCE_NAME* gap = name(m_tree, "gap");
  VYR_INSTANCE_NAME* gap2 = name(m_tree, "gap2");
  // The earlier of one key is held; the later names the parent only by its link.
  VYR_INSTANCE_NAME* p1 = name(m_tree, "p1");
  VYR_INSTANCE_NAME* a1 = name(m_tree, "a1");
  VYR_INSTANCE_NAME* held1 = name(a1, "b");
  VYR_INSTANCE_NAME* linked1 = name(p1, "b");
  linked1->set_m_parent(a1);
  // The later is held; the earlier names the parent only by its link.
  VYR_INSTANCE_NAME* p2 = name(m_tree, "p2");
  VYR_INSTANCE_NAME* a2 = name(m_tree, "a2");
  VYR_INSTANCE_NAME* linked2 = name(p2, "b");
  VYR_INSTANCE_NAME* held2 = name(a2, "b");
  linked2->set_m_parent(a2);
  // A clone shares its original's children set and takes its key's place in the parent.
  VYR_INSTANCE_NAME* a3 = name(m_tree, "a3");
  VYR_INSTANCE_NAME* c3 = name(a3, "c");
  VYR_INSTANCE_NAME* d3 = name(a3, "d");
  VYR_INSTANCE_NAME* twin = a3->clone(nullptr);
  ASSERT_NE(nullptr, twin);
  ASSERT_EQ(a3->get_m_children(), twin->get_m_children());
  VYR_INSTANCE_NAME* late = name(m_tree, "late");

  auto children = [](const VYR_INSTANCE_NAME* n) {
    std::vector<const VYR_INSTANCE_NAME*> out;
    for (auto it = n->begin_child(); it != n->end_child(); ++it) out.push_back(*it);
    return out;
  };
  typedef std::vector<const VYR_INSTANCE_NAME*> NAMES;
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(NAMES{linked1}, children(a1));
    EXPECT_EQ(NAMES{}, children(p1));
    EXPECT_EQ(a1, held1->get_parent());
    EXPECT_EQ(a1, linked1->get_parent());
    EXPECT_EQ(NAMES{held2}, children(a2));
    EXPECT_EQ(NAMES{}, children(p2));
    EXPECT_EQ(a2, linked2->get_parent());
    EXPECT_EQ((NAMES{c3, d3}), children(a3));
    EXPECT_EQ((NAMES{c3, d3}), children(twin));
    EXPECT_EQ(twin, m_tree->find_in_children(std::string_view("a3")));
    EXPECT_EQ(a3, c3->get_parent());
    EXPECT_EQ(late, m_tree->find_in_children(std::string_view("late")));
  };
  collect({gap});
  ID_MAP first;
  ASSERT_TRUE(VYR_NAME_MGR::compact_name_vector(&first));
  check("first renumbering");
  collect({gap2});
  ID_MAP second;
  ASSERT_TRUE(VYR_NAME_MGR::compact_name_vector(&second));
  check("second renumbering");
  EXPECT_EQ(uint32_t(second.size() + 1), uint32_t(m_inst->get_name_vector()->size()));
}

// Renumbering walks several children sets side by side and fetches names ahead of its pass:
// a tree wider than either reach, with sets of every size from none to a dozen, collected
// children among them, and a name moved below a parent made after it, comes out with every
// set, parent and answer as before.
TEST_F(NameCompactTest, CompactionOfAWideTreeKeepsEveryChildrenSet) {
  std::vector<VYR_INSTANCE_NAME*> doomed;
  VYR_INSTANCE_NAME* first = nullptr;
  VYR_INSTANCE_NAME* moved = nullptr;
  for (int p = 0; p < 30; ++p) {
    VYR_INSTANCE_NAME* parent = name(m_tree, ("p" + std::to_string(p)).c_str());
    if (!first) {
      first = parent;
      moved = name(parent, "moved");
    }
    for (int c = 0; c < p % 13; ++c) {
      VYR_INSTANCE_NAME* kid = name(parent, ("c" + std::to_string(c)).c_str());
      if ((p + c) % 4 == 0) doomed.push_back(kid);
      if (c == 2) option(kid, std::to_string(p).c_str());
    }
    if (p % 5 == 0) option(parent, "7");
  }
  VYR_INSTANCE_NAME* late = name(m_tree, "late");
  ASSERT_TRUE(first->remove_child(moved));
  moved->set_m_parent(late);
  ASSERT_TRUE(late->insert_child(moved));
  ASSERT_LT(moved->get_name_id(), late->get_name_id());
  std::vector<uint32_t> doomed_ids;
  for (VYR_INSTANCE_NAME* kid : doomed) doomed_ids.push_back(kid->get_name_id());
  for (uint32_t id : doomed_ids) VYR_NAME_MGR::destroy_iname(id);
  VYR_NAME_MGR::garbage_collect(m_inst);
  std::vector<std::pair<VYR_INSTANCE_NAME*, uint32_t>> kept;
  for (VYR_INSTANCE_NAME* n : *m_inst->get_name_vector())
    if (n) kept.emplace_back(n, n->get_name_id());
  ASSERT_GT(kept.back().second, 128u) << "the gaps span several words of kept-slot bits";
  std::vector<std::string> before = describe();
  std::vector<std::string> before_problems = link_problems();

  ID_MAP map;
  ASSERT_TRUE(VYR_NAME_MGR::compact_name_vector(&map));
  // Every kept old id maps to its name's new id; collected ids are absent.
  EXPECT_EQ(kept.size(), map.size());
  for (const auto& [n, old_id] : kept) {
    ASSERT_NE(nullptr, map.lookup(old_id)) << old_id;
    EXPECT_EQ(n->get_name_id(), *map.lookup(old_id)) << old_id;
  }
  for (uint32_t id : doomed_ids) EXPECT_EQ(nullptr, map.lookup(id)) << id;
  EXPECT_EQ(before, describe());
  EXPECT_EQ(before_problems, link_problems());
  EXPECT_EQ(late, moved->get_parent());
  EXPECT_EQ(moved, late->find_in_children(std::string_view("moved")));
  EXPECT_EQ(nullptr, first->find_in_children(std::string_view("moved")));
}

// A children set far wider than the renumbering's window of fetched nodes, whose walk runs
// beside smaller ones, keeps its order; the entries whose names link another parent leave it
// for that parent's set.
TEST_F(NameCompactTest, CompactionOfASetWiderThanTheWalkMovesRelinkedEntries) {
  typedef std::vector<const VYR_INSTANCE_NAME*> NAMES;
  auto children = [](const VYR_INSTANCE_NAME* n) {
    NAMES out;
    for (auto it = n->begin_child(); it != n->end_child(); ++it) out.push_back(*it);
    return out;
  };
  VYR_INSTANCE_NAME* gap = name(m_tree, "gap");
  VYR_INSTANCE_NAME* small = name(m_tree, "small");
  VYR_INSTANCE_NAME* small_kid = name(small, "k");
  VYR_INSTANCE_NAME* wide = name(m_tree, "wide");
  VYR_INSTANCE_NAME* other = name(m_tree, "other");
  NAMES stay, moved;
  for (int c = 0; c < 300; ++c) {
    VYR_INSTANCE_NAME* kid = name(wide, ("c" + std::to_string(1000 + c)).c_str());
    if (c % 7 == 3) {
      kid->set_m_parent(other);
      moved.push_back(kid);
    } else {
      stay.push_back(kid);
    }
  }
  collect({gap});
  ID_MAP map;
  ASSERT_TRUE(VYR_NAME_MGR::compact_name_vector(&map));
  EXPECT_EQ(stay, children(wide));
  EXPECT_EQ(moved, children(other));
  EXPECT_EQ(NAMES{small_kid}, children(small));
  for (const VYR_INSTANCE_NAME* kid : moved) EXPECT_EQ(other, kid->get_parent());
  EXPECT_EQ(wide, stay.front()->get_parent());
}

// The renumbering's id map is sized once for its count: as large as growing to the count
// makes it, with no re-bucketing while those entries go in; its nodes, taken as one block,
// serve past the count, after erasing and after a reserve of an emptied table.
TEST(IdMapReserve, ReservedTableIsTheGrownOneAndItsNodesServeLikeAnyOthers) {
  for (uint32_t count : {0u, 10u, 48u, 49u, 300u, 5000u}) {
    SCOPED_TRACE(count);
    ID_MAP grown, reserved;
    for (uint32_t k = 0; k < count; ++k) grown.set(k * 7, k);
    reserved.reserve(count);
    EXPECT_EQ(grown.bucket_count(), reserved.bucket_count());
    for (uint32_t k = 0; k < count; ++k) reserved.set(k * 7, k);
    EXPECT_EQ(grown.bucket_count(), reserved.bucket_count());
    EXPECT_EQ(count, reserved.size());
  }
  ID_MAP map;
  map.reserve(1000);
  for (uint32_t k = 0; k < 1500; ++k) ASSERT_TRUE(map.set(k, k + 1));
  for (uint32_t k = 0; k < 1500; k += 2) ASSERT_TRUE(map.erase(k));
  for (uint32_t k = 0; k < 1500; k += 2) ASSERT_TRUE(map.set(k, k + 2));
  for (uint32_t k = 0; k < 1500; ++k) {
    ASSERT_NE(nullptr, map.lookup(k));
    EXPECT_EQ(k % 2 ? k + 1 : k + 2, *map.lookup(k));
  }
  for (uint32_t k = 0; k < 1500; ++k) ASSERT_TRUE(map.erase(k));
  map.reserve(3000);
  for (uint32_t k = 0; k < 3000; ++k) ASSERT_TRUE(map.set(k * 3, k));
  EXPECT_EQ(3000u, map.size());
  for (uint32_t k = 0; k < 3000; ++k) EXPECT_EQ(k, *map.lookup(k * 3));
  // A table with entries keeps them.
  ID_MAP full;
  for (uint32_t k = 0; k < 100; ++k) full.set(k, k);
  full.reserve(10000);
  EXPECT_EQ(100u, full.size());
  for (uint32_t k = 0; k < 100; ++k) EXPECT_EQ(k, *full.lookup(k));
}

// The file graph's name tables follow an id map; overlapping old and new ids lose nothing.
TEST_F(NameCompactTest, FileDependencyRemap) {
  struct CASE {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> map;
    std::vector<std::pair<uint32_t, std::string>> plain, secure;  // after
  } const cases[] = {
      {"identity",
       {{60, 60}, {61, 61}},
       {{60, "p60 "}, {61, "p61 "}},
       {{60, "s60 "}, {61, "s61 "}}},
      {"down by one",
       {{60, 59}, {61, 60}},
       {{59, "p60 "}, {60, "p61 "}},
       {{59, "s60 "}, {60, "s61 "}}},
      {"swap", {{60, 61}, {61, 60}}, {{60, "p61 "}, {61, "p60 "}}, {{60, "s61 "}, {61, "s60 "}}},
      {"unmapped key stays",
       {{60, 59}},
       {{59, "p60 "}, {61, "p61 "}},
       {{59, "s60 "}, {61, "s61 "}}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    VYR_FILE_DEPENDENCIES* graph = m_inst->get_file_dependencies();
    graph->remove_all_dependents();
    for (uint32_t id : {60u, 61u}) {
      graph->add_dependent(id, file(("p" + std::to_string(id)).c_str()));
      graph->add_secure_dependent(id, file(("s" + std::to_string(id)).c_str()));
    }
    ID_MAP map;
    for (auto& entry : c.map) map.set(entry.first, entry.second);
    ASSERT_TRUE(ACCESS::remap_file_dependencies(&map));
    std::vector<std::pair<uint32_t, std::string>> plain, secure;
    for (auto it = graph->get_hier_dependents_begin_iter();
         it != graph->get_hier_dependents_end_iter(); ++it)
      plain.emplace_back(it->m_key, files_of(it->m_value));
    for (auto it = graph->get_secure_dependents_begin_iter();
         it != graph->get_secure_dependents_end_iter(); ++it)
      secure.emplace_back(it->m_key, files_of(it->m_value));
    std::sort(plain.begin(), plain.end());
    std::sort(secure.begin(), secure.end());
    EXPECT_EQ(c.plain, plain);
    EXPECT_EQ(c.secure, secure);
  }
}

TEST_F(NameCompactTest, FilterNamesMovesTheNewRootsChildren) {
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_INSTANCE_NAME* root = m_inst->get_rooted_at();
  ASSERT_NE(nullptr, root);
  EXPECT_INTERNAL_ERROR(mgr->zel_filter_names(nullptr), "new_root");
  EXPECT_INTERNAL_ERROR(mgr->zel_filter_names(root), "root != new_root");

  VYR_INSTANCE_NAME* old1 = name(root, "old1");
  VYR_INSTANCE_NAME* other = name(root, "other");
  VYR_INSTANCE_NAME* x = name(other, "x");
  VYR_INSTANCE_NAME* y = name(other, "y");
  VYR_INSTANCE_NAME* deep = name(x, "deep");
  ASSERT_TRUE(mgr->zel_filter_names(other));
  std::vector<VYR_INSTANCE_NAME*> children;
  for (auto it = root->begin_child(); it != root->end_child(); ++it) children.push_back(*it);
  EXPECT_EQ((std::vector<VYR_INSTANCE_NAME*>{x, y}), children);
  EXPECT_EQ(root, x->get_parent());
  EXPECT_EQ(x, deep->get_parent());
  EXPECT_EQ(other->begin_child(), other->end_child());
  // The detached names stay in the vector, without a parent.
  for (VYR_INSTANCE_NAME* detached : {old1, other}) {
    EXPECT_EQ(nullptr, detached->get_parent());
    EXPECT_EQ(detached, VYR_NAME_MGR::get_iname(detached->get_name_id()));
  }
}

TEST_F(NameCompactTest, RootSourceComponentExchangeAndRestore) {
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  VYR_SOURCE_COMPONENT_COL* comps = m_inst->get_source_components();
  VYR_SOURCE_COMPONENT* first = comps->create("first", VYR_SOURCE_COMPONENT::TYPE(0));
  VYR_SOURCE_COMPONENT* second = comps->create("second", VYR_SOURCE_COMPONENT::TYPE(0));
  auto named = [&](const char* unit, VYR_SOURCE_COMPONENT* comp) {
    VYR_INSTANCE_SCHEMA* schema =
        m_inst->get_name_service()->create_component_instance_schema(unit, comp, nullptr, nullptr);
    return VYR_INSTANCE_NAME::create_normal_name(nullptr, m_tree, schema, VYR_INSTANCE_NAME_FLAG());
  };
  VYR_INSTANCE_NAME* a = named("a", first);
  VYR_INSTANCE_NAME* b = named("b", second);
  VYR_INSTANCE_NAME* none = VYR_INSTANCE_NAME::create_child(
      nullptr, INAME_GROUP, m_tree,
      m_inst->get_name_service()->create_group_instance_schema("none", 1, nullptr, nullptr),
      VYR_INSTANCE_NAME_FLAG(), 0);
  ASSERT_NE(nullptr, none);
  EXPECT_INTERNAL_ERROR(mgr->zel_set_root_source_component(nullptr), "new_root");
  EXPECT_INTERNAL_ERROR(mgr->zel_set_root_source_component(none), "nid > 0");
  EXPECT_INTERNAL_ERROR(mgr->zel_restore_root_source_component(0), "id > 0");

  uint32_t original = mgr->zel_set_root_source_component(a);
  EXPECT_NE(0u, original);
  uint32_t of_a = mgr->zel_set_root_source_component(b);
  EXPECT_EQ(VYR_NAME_MGR::get_source_component_id(first), of_a);
  EXPECT_EQ(VYR_NAME_MGR::get_source_component_id(second), mgr->zel_set_root_source_component(a));
  EXPECT_TRUE(mgr->zel_restore_root_source_component(original));
  EXPECT_EQ(original, mgr->zel_set_root_source_component(a));
  EXPECT_TRUE(mgr->zel_restore_root_source_component(original));
}

// Clocks, the first chip, the instance with its subsections one level deep, then each source
// component the same way; the vector is appended to.
TEST_F(NameCompactTest, CollectionOrder) {
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  auto asgn = [](VYR_SECTION* section, const char* value) {
    VYR_ASSIGNMENT* made =
        section->create_assignment(nullptr, nullptr, "", "", kRelative, nullptr, value, nullptr);
    EXPECT_NE(nullptr, made) << value;
    return made;
  };
  VYR_ASGN_LIST expected;
  VYR_ASGN_LIST got;
  got.push_back(nullptr);
  expected.push_back(nullptr);
  // Without a chip the chip's step is skipped.
  mgr->collect_all_assignments(nullptr, &got);
  got.resize(1);

  VYR_SECTION* clock = m_inst->get_clocks()->create_clock("clk", m_inst);
  VYR_CHIP* chip = m_inst->create_chip("chip", VYR_CHIP_USER_CREATED);
  VYR_SECTION* deeper = m_section->create_subsection(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "deep");
  VYR_SOURCE_COMPONENT* comp =
      m_inst->get_source_components()->create("ent", VYR_SOURCE_COMPONENT::TYPE(0));
  VYR_SECTION* comp_sub = comp->create_subsection(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "cs");
  asgn(deeper, "not collected");
  expected.push_back(asgn(clock, "clock"));
  expected.push_back(asgn(chip, "chip"));
  expected.push_back(asgn(m_inst, "inst"));
  expected.push_back(asgn(m_section, "sub"));
  expected.push_back(asgn(comp, "comp"));
  expected.push_back(asgn(comp_sub, "comp sub"));
  mgr->collect_all_assignments(nullptr, &got);
  EXPECT_EQ(expected, got);
  VYR_ASGN_LIST given;
  mgr->collect_all_assignments(m_inst, &given);
  EXPECT_EQ(VYR_ASGN_LIST(expected.begin() + 1, expected.end()), given);

  EXPECT_INTERNAL_ERROR(mgr->collect_all_assignments(nullptr, nullptr), "asgn_vec");
  EXPECT_INTERNAL_ERROR(mgr->collect_assignments_from_section(nullptr, &got), "s");
  EXPECT_INTERNAL_ERROR(mgr->collect_assignments_from_top_section(m_inst, nullptr), "asgn_vec");
}

// The link check reports what it finds broken as trace lines and goes on.
TEST_F(NameCompactTest, SanityCheckReportsBrokenLinks) {
  VYR_INSTANCE_NAME* a = name(m_tree, "a");
  VYR_INSTANCE_NAME* b = name(a, "b");
  option(b, "1");
  // b forgets its parent while the parent still lists it.
  b->set_uint_data(INT_PARENT_ID, 0);
  VYR_DEBUG_CAPTURE capture;
  EXPECT_TRUE(VYR_NAME_MGR::sanity_check());
  std::string broken = "Child parent link broken: " + std::to_string(b->get_name_id());
  EXPECT_TRUE(contains(capture.lines(), broken)) << broken;
  EXPECT_TRUE(contains(capture.lines(), "  ASGN_OPT 1: "));
  b->set_uint_data(INT_PARENT_ID, a->get_name_id());
}
