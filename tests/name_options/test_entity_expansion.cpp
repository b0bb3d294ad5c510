// Entity-level settings expanded onto the names of one instance: created targets, the
// library restriction, repeated runs, point-to-point pairs, cliques and the possible cliques
// of a component.
#include <memory>
#include <string>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "names_fixture.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

// A section of any type with its own record manager.
class TEST_SECTION : public VYR_SECTION {
 public:
  TEST_SECTION(MRV_SECTION_TYPE_ENUM type, const char* name, VYR_ASGN_INFO_MGR* mgr)
      : VYR_SECTION(type, name, nullptr) {
    // The manager is set at construction, so assignments can be created in the section straight
    // away. The section keeps using it, so it must live longer than the section.
    set_asgn_info_mgr(mgr);
  }
};

// Copies the generated options into a vector so that tests can count them and take the first one.
std::vector<VYR_OPTION*> opts(const VYR_ASSIGNMENT* asgn) {
  return std::vector<VYR_OPTION*>(asgn->begin_generated_option(), asgn->end_generated_option());
}

const MRV_VARIABLE_TYPE_ENUM kString = MRV_VARIABLE_TYPE_ENUM(22);
const MRV_VARIABLE_TYPE_ENUM kCluster = MRV_VARIABLE_TYPE_CLIQUE_CLUSTER;

class ENTITY_EXPANSION : public NAME_TEST {
 protected:
  void SetUp() override {
    // The base setup comes first because it supplies the top name that the instance name is hung
    // under.
    NAME_TEST::SetUp();
    MRV_MANAGER::init_mrv_manager();
    m_inst_name = child(m_top, "inst");
  }
  void TearDown() override {
    // Assignments go first, then their sections, and only then the managers they were created
    // with; the base teardown runs last, mirroring setup.
    for (auto& s : m_sections) s->destroy_all_assignments();
    m_sections.clear();
    MRV_MANAGER::uninit_mrv_manager();
    NAME_TEST::TearDown();
  }
  // The fixture owns the section, and all sections made here share one record manager. The
  // returned pointer is valid until teardown.
  TEST_SECTION* section(MRV_SECTION_TYPE_ENUM type = MRV_SECTION_TYPE_COMPILE_INSTANCE,
                        const char* name = "ent") {
    m_sections.emplace_back(new TEST_SECTION(type, name, m_records.get()));
    return m_sections.back().get();
  }
  static VYR_ASSIGNMENT* add(VYR_SECTION* sect, MRV_VARIABLE_TYPE_ENUM type, const char* source,
                             const char* target, const char* value = "v") {
    VYR_ASSIGNMENT* asgn = sect->create_assignment(nullptr, nullptr, source, target, type, nullptr,
                                                   value, nullptr, true);
    // A function that returns a value cannot use ASSERT_NE, so a null assignment is reported with
    // its target path and still returned.
    EXPECT_NE(nullptr, asgn) << target;
    return asgn;
  }
  // Returns the number of assignments that produced something new, not the number of options. The
  // default clique type 0 leaves clique sections out.
  uint32_t expand(std::initializer_list<VYR_SECTION*> list,
                  MRV_VARIABLE_TYPE_ENUM clique_type = MRV_VARIABLE_TYPE_ENUM(0)) {
    VYR_SECTION_PTR_VEC sections(list.begin(), list.end());
    return m_inst_name->expand_entity_assignments(nullptr, clique_type, &sections, nullptr);
  }
  // The options of the assignment, as (source path, target path) relative to the instance.
  std::vector<std::pair<std::string, std::string>> options_of(const VYR_ASSIGNMENT* asgn) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const VYR_OPTION* o : opts(asgn)) {
      // Turns an option end into text: no source gives "", the instance itself gives "|", and a
      // name below it gives its relative path, such as "ent:a". Ends that exist are expected to be
      // instance names.
      auto rel = [&](const VYR_OPTION_TARGET* t) -> std::string {
        if (!t) return "";
        const VYR_INSTANCE_NAME* n = t->dynamic_cast_to_VYR_INSTANCE_NAME();
        return n == m_inst_name ? "|" : n->get_hierarchy_path(m_inst_name, false);
      };
      out.emplace_back(rel(o->get_source()), rel(o->get_target()));
    }
    return out;
  }
  typedef std::vector<std::pair<std::string, std::string>> PAIRS;

  // Declared before the sections so that it is destroyed after them, since they hold a plain
  // pointer to it.
  std::unique_ptr<VYR_ASGN_INFO_MGR> m_records{new VYR_ASGN_INFO_MGR()};
  std::vector<std::unique_ptr<TEST_SECTION>> m_sections;
  VYR_INSTANCE_NAME* m_inst_name = nullptr;
};

TEST_F(ENTITY_EXPANSION, TargetsAreFoundOrCreatedAndASecondRunAddsNothing) {
  VYR_INSTANCE_NAME* existing = child(m_inst_name, "a");
  VYR_SECTION* sect = section();
  VYR_ASSIGNMENT* on_self = add(sect, kString, "", "", "self");
  VYR_ASSIGNMENT* on_existing = add(sect, kString, "", "ent:a", "a");
  VYR_ASSIGNMENT* on_new = add(sect, kString, "", "ent:b|ent:c", "bc");
  MSG_POST_CAPTURE posted;
  // One per assignment: "ent:b|ent:c" needs two new names but still adds just 1 to the count.
  EXPECT_EQ(3u, expand({sect}));
  EXPECT_TRUE(posted.posted().empty());
  EXPECT_EQ((PAIRS{{"", "|"}}), options_of(on_self));
  EXPECT_EQ((PAIRS{{"", "ent:a"}}), options_of(on_existing));
  // Comparing pointers shows that "ent:a" resolved to the child made above and that no second name
  // was created beside it.
  EXPECT_EQ(existing, opts(on_existing).front()->get_target());
  VYR_INSTANCE_NAME* created = m_inst_name->find_in_descendants("ent:b|ent:c", false);
  ASSERT_NE(nullptr, created);
  EXPECT_TRUE(created->check_flag(VYR_INSTANCE_NAME_FLAG::USER_ENTERED));
  // The intermediate level "ent:b" was created along the way and must carry the same mark as the
  // final name.
  EXPECT_TRUE(created->get_m_parent()->check_flag(VYR_INSTANCE_NAME_FLAG::USER_ENTERED));
  EXPECT_EQ(created, opts(on_new).front()->get_target());
  // Everything is there already: the sections count 0 and no option is doubled.
  EXPECT_EQ(0u, expand({sect}));
  EXPECT_EQ(1u, opts(on_self).size());
  EXPECT_EQ(1u, opts(on_existing).size());
  EXPECT_EQ(1u, opts(on_new).size());
}

// A level below a synthesized mark cannot be created.
TEST_F(ENTITY_EXPANSION, AnInvalidPathIsWarnedAboutAndSkipped) {
  VYR_SECTION* sect = section();
  VYR_ASSIGNMENT* bad = add(sect, kString, "", "a~1|b", "x");
  VYR_ASSIGNMENT* good = add(sect, kString, "", "ent:g", "g");
  MSG_POST_CAPTURE posted;
  // The bad path is neither counted nor allowed to stop the run: the assignment after it still
  // gets its option.
  EXPECT_EQ(1u, expand({sect}));
  EXPECT_TRUE(opts(bad).empty());
  EXPECT_EQ(1u, opts(good).size());
  ASSERT_FALSE(posted.posted().empty());
  // Only the last message is compared, so messages posted before the warning do not matter.
  const MSG_POSTED& last = posted.posted().back();
  EXPECT_EQ(136021, last.id);
  EXPECT_EQ(std::string("Ignored assignment ") + mrv_variable_type_to_string(kString) +
                " which contains an invalid node name \"a~1|b\"",
            last.text);
}

TEST_F(ENTITY_EXPANSION, TheLibraryArgumentRestrictsAssignments) {
  ASSERT_TRUE(m_service->set_iname_library(m_inst_name, "lib1"));
  VYR_SECTION* sect = section();
  VYR_ASSIGNMENT* same = add(sect, kString, "", "ent:same", "s");
  same->add_argument(MRV_ARGUMENT_TYPE_LIBRARY, "lib1");
  VYR_ASSIGNMENT* other = add(sect, kString, "", "ent:other", "o");
  // The comparison is case-sensitive, so "LIB1" does not match the instance's "lib1".
  other->add_argument(MRV_ARGUMENT_TYPE_LIBRARY, "LIB1");
  VYR_ASSIGNMENT* any = add(sect, kString, "", "ent:any", "a");
  // The matching assignment and the one without a library argument count, giving 2.
  EXPECT_EQ(2u, expand({sect}));
  EXPECT_EQ(1u, opts(same).size());
  EXPECT_TRUE(opts(other).empty());
  // The restriction is applied before targets are created, so a skipped assignment leaves no name
  // behind.
  EXPECT_EQ(nullptr, m_inst_name->find_in_descendants("ent:other", false));
  EXPECT_EQ(1u, opts(any).size());
}

TEST_F(ENTITY_EXPANSION, EverySourceTargetPairGetsAPointToPointOption) {
  child(m_inst_name, "s1");
  child(m_inst_name, "s2");
  VYR_SECTION* sect = section();
  VYR_ASSIGNMENT* first = add(sect, kString, "ent:s1", "ent:t", "p1");
  // Both assignments share type and target and differ in source, so the check for an existing
  // option has to compare the source too. Otherwise the second would be taken for a duplicate of
  // the first.
  VYR_ASSIGNMENT* second = add(sect, kString, "ent:s2", "ent:t", "p2");
  EXPECT_EQ(2u, expand({sect}));
  EXPECT_EQ((PAIRS{{"ent:s1", "ent:t"}}), options_of(first));
  EXPECT_EQ((PAIRS{{"ent:s2", "ent:t"}}), options_of(second));
  EXPECT_EQ(0u, expand({sect}));
  EXPECT_EQ(1u, opts(first).size());
  EXPECT_EQ(1u, opts(second).size());
}

// A bus range as source lists one name per member: each pair is made, not just the first.
TEST_F(ENTITY_EXPANSION, OneAssignmentWithSeveralSourcesGivesEachItsOption) {
  VYR_SECTION* sect = section();
  VYR_ASSIGNMENT* asgn = add(sect, kString, "ent:b[1:0]", "ent:t", "pair");
  // The range [1:0] yields the sources b[1] and b[0], in that order. That makes two options, yet
  // the result is 1 because one assignment was expanded.
  EXPECT_EQ(1u, expand({sect}));
  EXPECT_EQ((PAIRS{{"ent:b[1]", "ent:t"}, {"ent:b[0]", "ent:t"}}), options_of(asgn));
  EXPECT_EQ(0u, expand({sect}));
  // The rerun must recognize both pairs; finding only the first would add the second again.
  EXPECT_EQ(2u, opts(asgn).size());
}

TEST_F(ENTITY_EXPANSION, ACliqueBecomesAnOptionWithItsMembersAndSubcliques) {
  // The section's name is the path of the clique's root name, relative to the instance.
  VYR_SECTION* clique = section(MRV_SECTION_TYPE_CLIQUE, "ent:r");
  add(clique, kCluster, "", "", "on");
  add(clique, MRV_VARIABLE_TYPE_CLIQUE_MEMBER, "", "ent:r|ent:m1", "");
  add(clique, MRV_VARIABLE_TYPE_CLIQUE_MEMBER, "", "ent:r|ent:m2", "");
  // A subclique is named by the value, unlike a member, which is named by the target.
  add(clique, MRV_VARIABLE_TYPE_CLIQUE_CHILD, "", "", "ent:sub");
  // Without a clique type the section is left alone.
  EXPECT_EQ(0u, expand({clique}));
  EXPECT_EQ(nullptr, m_inst_name->find_in_descendants("ent:r", false));
  // The kind, the two members and the subclique count 1 each, giving 4. The root name is created
  // by this run, as the check before it shows.
  EXPECT_EQ(4u, expand({clique}, kCluster));
  VYR_INSTANCE_NAME* root = m_inst_name->find_in_descendants("ent:r", false);
  ASSERT_NE(nullptr, root);
  VYR_CLIQUE_TYPE_OPTION* option =
      dynamic_cast<VYR_CLIQUE_TYPE_OPTION*>(root->find_single_option(kCluster));
  ASSERT_NE(nullptr, option);
  std::vector<std::string> members;
  for (auto it = option->begin_member(); it != option->end_member(); ++it)
    members.push_back((*it)->get_member_name()->get_hierarchy_path(m_inst_name, false));
  EXPECT_EQ((std::vector<std::string>{"ent:r|ent:m1", "ent:r|ent:m2"}), members);
  // The members, and names below them, find the clique section.
  VYR_INSTANCE_NAME* m1 = m_inst_name->find_in_descendants("ent:r|ent:m1", false);
  ASSERT_NE(nullptr, m1);
  // This name is added after the expansion and has no clique record of its own; it can only find
  // the section through its parent.
  VYR_INSTANCE_NAME* below = child(m1, "deep");
  for (VYR_INSTANCE_NAME* name : {m1, below}) {
    // The null entry is a marker. With true the results are appended after it; with false the list
    // is cleared first, so the marker must be gone.
    VYR_SECTION_LIST found{nullptr};
    EXPECT_EQ(1u, name->get_cliques(&found, true));
    EXPECT_EQ((VYR_SECTION_LIST{nullptr, clique}), found);
    EXPECT_EQ(1u, name->get_cliques(&found, false));
    EXPECT_EQ((VYR_SECTION_LIST{clique}), found);
  }
  VYR_SECTION_LIST none{clique};
  // The root is not a member of its own clique, so it finds 0, and the old entry is still cleared.
  EXPECT_EQ(0u, root->get_cliques(&none, false));
  EXPECT_TRUE(none.empty());
  EXPECT_INTERNAL_ERROR(root->get_cliques(nullptr, false), "results != 0");
  ASSERT_EQ(1, std::distance(option->begin_subclique(), option->end_subclique()));
  EXPECT_EQ(m_inst_name->find_in_descendants("ent:sub", false),
            (*option->begin_subclique())->get_this_clique_name());
}

TEST_F(ENTITY_EXPANSION, ACliqueWithoutItsKindCountsNothing) {
  // The name "|" makes the instance itself the root of the clique.
  VYR_SECTION* clique = section(MRV_SECTION_TYPE_CLIQUE, "|");
  add(clique, MRV_VARIABLE_TYPE_CLIQUE_MEMBER, "", "ent:m", "");
  VYR_DEBUG_CAPTURE debug;
  EXPECT_EQ(0u, expand({clique}, kCluster));
  bool seen = false;
  for (const std::string& line : debug.lines())
    seen = seen || line.find("Clique | has undefined clique type.") != std::string::npos;
  EXPECT_TRUE(seen);
  // Without a kind the section is dropped before its members are handled, so the member's name is
  // never created.
  EXPECT_EQ(nullptr, m_inst_name->find_in_descendants("ent:m", false));
}

// Without a list, the sections come from the name's component; the filter keeps one type.
TEST_F(ENTITY_EXPANSION, TheComponentsSectionsAreExpandedThroughTheFilter) {
  // Sections made on this component are what the expansion falls back to when it gets a null list.
  VYR_SOURCE_COMPONENT* comp = component();
  ASSERT_TRUE(comp->is_ip());
  auto make_section = [&](MRV_SECTION_TYPE_ENUM type, const std::string& name) {
    VYR_CREATE_ASGN_INFO info;
    info.m_section_type = type;
    // Only a pointer to the name is stored, so the string has to last until create_section
    // returns; the caller's argument does.
    info.m_section_name = &name;
    return comp->create_section(&info);
  };
  VYR_SECTION* sect = make_section(MRV_SECTION_TYPE_COMPILE_INSTANCE, "s");
  ASSERT_NE(nullptr, sect);
  VYR_ASSIGNMENT* kept = add(sect, kString, "", "ent:k", "k");
  VYR_ASSIGNMENT* other = add(sect, MRV_VARIABLE_TYPE_ENUM(21), "", "ent:o", "on");
  VYR_SECTION* clique = make_section(MRV_SECTION_TYPE_CLIQUE, "|");
  ASSERT_NE(nullptr, clique);
  add(clique, kCluster, "", "", "on");
  // Of the three assignments only the one of the filter's type is expanded, so the count is 1 even
  // though a clique type is given.
  EXPECT_EQ(1u, m_inst_name->expand_entity_assignments(nullptr, kCluster, nullptr, &kString));
  EXPECT_EQ(1u, opts(kept).size());
  EXPECT_TRUE(opts(other).empty());
  // A filter leaves clique sections alone; without one, they are expanded too.
  EXPECT_EQ(nullptr, m_inst_name->find_single_option(kCluster));
  // The assignment kept earlier already has its option and adds 0; the other one and the clique's
  // kind add 1 each, giving 2.
  EXPECT_EQ(2u, m_inst_name->expand_entity_assignments(nullptr, kCluster, nullptr, nullptr));
  EXPECT_EQ(1u, opts(other).size());
  EXPECT_NE(nullptr, m_inst_name->find_single_option(kCluster));
}

TEST_F(ENTITY_EXPANSION, NullEntriesAreInternalErrors) {
  // One null element, not an empty list: the expansion has to stop on the entry itself.
  VYR_SECTION_PTR_VEC sections{nullptr};
  EXPECT_INTERNAL_ERROR(
      m_inst_name->expand_entity_assignments(nullptr, kCluster, &sections, nullptr), "sect != 0");
  EXPECT_INTERNAL_ERROR(m_inst_name->get_possible_cliques(nullptr, false), "results != 0");
}

TEST_F(ENTITY_EXPANSION, PossibleCliquesAreTheCliqueSectionsOfTheComponent) {
  VYR_SOURCE_COMPONENT* comp = component();
  ASSERT_NE(nullptr, comp);
  ASSERT_EQ(comp, m_inst_name->get_source_component());
  VYR_SECTION_LIST found;
  found.push_back(nullptr);
  // The component has no clique section yet. The result is 0, and the marker is removed all the
  // same because false clears the list.
  EXPECT_EQ(0u, m_inst_name->get_possible_cliques(&found, false));
  EXPECT_TRUE(found.empty());
  VYR_SECTION_COL* cliques = comp->create_sections(MRV_SECTION_TYPE_CLIQUE);
  ASSERT_NE(nullptr, cliques);
  VYR_SECTION* c1 = cliques->create_section("ent:a", nullptr);
  VYR_SECTION* c2 = cliques->create_section("ent:b", nullptr);
  found.push_back(nullptr);
  // The return value counts only the sections added: 2, while the list holds 3 entries with the
  // marker in front. The sections follow in the order they were created.
  EXPECT_EQ(2u, m_inst_name->get_possible_cliques(&found, true));
  EXPECT_EQ((VYR_SECTION_LIST{nullptr, c1, c2}), found);
  EXPECT_EQ(2u, m_inst_name->get_possible_cliques(&found, false));
  EXPECT_EQ((VYR_SECTION_LIST{c1, c2}), found);
}

}  // namespace
