// Entities and design units of an instance: the component an entity joins, both lookups
// over kinds, letter case and libraries, destruction of entities whose key was taken, the
// renaming of components to their entities' spelling, and the exit calls.
#include <algorithm>
#include <map>
#include <set>

#include "ap_src_fixture.h"
#include "pyr_basics/pyr_basics.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"

namespace {

typedef VYR_DESIGN_UNIT DU;
const auto BOTH = VYR_SOURCE_COMPONENT_COL_BODY::BOTH;
const auto EXACT = VYR_SOURCE_COMPONENT_COL_BODY::CASE_SENSITIVE;

std::set<VYR_ENTITY*> as_set(const VYR_ENTITY_VEC& v) { return {v.begin(), v.end()}; }

}  // namespace

// Top (VHDL), top (Verilog), Top in work (VHDL), MUX in work (Verilog).
class ApSrcEntityMatrix : public ApSrcTest {
 protected:
  void SetUp() override {
    ApSrcTest::SetUp();
    m_tag["Top"] = m_top = entity("Top", DU::VHDL_ENTITY);
    m_tag["top/v"] = m_top_v = entity("top", DU::VERILOG_HDL_ENTITY);
    m_tag["Top@work"] = m_top_work = entity("Top", DU::VHDL_ENTITY, "work");
    m_tag["MUX@work"] = m_mux = entity("MUX", DU::VERILOG_HDL_ENTITY, "work");
    for (VYR_ENTITY* e : {m_top, m_top_v, m_top_work, m_mux}) EXPECT_TRUE(m_inst->insert_entity(e));
  }
  std::set<VYR_ENTITY*> tagged(const std::vector<std::string>& tags) {
    std::set<VYR_ENTITY*> out;
    for (const std::string& t : tags) out.insert(m_tag.at(t));
    return out;
  }
  VYR_ENTITY *m_top, *m_top_v, *m_top_work, *m_mux;
  std::map<std::string, VYR_ENTITY*> m_tag;
};

TEST_F(ApSrcEntityMatrix, ComponentsFollowKindAndSpelling) {
  // The VHDL entities share one component; the Verilog one of another spelling gets its own.
  EXPECT_EQ((std::vector<VYR_ENTITY*>{m_top, m_top_work}), entities_of("Top", EXACT));
  EXPECT_EQ(std::vector<VYR_ENTITY*>{m_top_v}, entities_of("top", EXACT));
  EXPECT_FALSE(m_inst->get_source_components()->find("Top", EXACT)->get_is_case_sensitive());
  EXPECT_TRUE(m_inst->get_source_components()->find("top", EXACT)->get_is_case_sensitive());
  EXPECT_TRUE(m_inst->get_source_components()->find("MUX", EXACT)->get_is_case_sensitive());
  std::vector<VYR_ENTITY*> walked = walked_entities();
  EXPECT_EQ((std::set<VYR_ENTITY*>{m_top, m_top_v, m_top_work, m_mux}),
            std::set<VYR_ENTITY*>(walked.begin(), walked.end()));
  EXPECT_EQ(4u, walked.size());
}

TEST_F(ApSrcEntityMatrix, FindByName) {
  struct ROW {
    const char* name;
    bool case_sensitive;
    const char* expected;  // tag; empty: no entity
  };
  const ROW rows[] = {
      {"Top", true, "Top"},
      {"top", true, "top/v"},
      {"TOP", true, "Top"},  // only ignoring case, and not of a case-sensitive kind
      {"TOP", false, "Top"},
      {"mux", true, ""},  // only ignoring case, of a case-sensitive kind
      {"mux", false, "MUX@work"},
      {"none", false, ""},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(std::string(row.name) + (row.case_sensitive ? " cs" : " ci"));
    VYR_ENTITY* expected = *row.expected ? m_tag.at(row.expected) : nullptr;
    EXPECT_EQ(expected, m_inst->find_entity(row.name, row.case_sensitive));
  }
}

TEST_F(ApSrcEntityMatrix, FindByNameAndLibrary) {
  struct ROW {
    const char* name;
    bool case_sensitive;
    const char* library;  // null: scan every library
    std::vector<std::string> expected;
  };
  const ROW rows[] = {
      {"Top", true, nullptr, {"Top", "Top@work"}},
      {"TOP", true, nullptr, {"Top", "Top@work"}},  // the Verilog top is not in the folded map
      {"top", false, nullptr, {"Top", "Top@work"}},
      {"mux", true, nullptr, {}},
      {"Mux", false, nullptr, {"MUX@work"}},
      {"Top", true, "work", {"Top@work"}},
      {"TOP", true, "work", {"Top@work"}},
      {"Top", true, "", {"Top"}},
      {"top", true, "", {"top/v"}},
      {"MUX", true, "WORK", {}},
      {"mux", false, "WORK", {"MUX@work"}},
      {"Top", true, "other", {}},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(std::string(row.name) + (row.case_sensitive ? " cs " : " ci ") +
                 (row.library ? row.library : "(none)"));
    std::set<VYR_ENTITY*> expected = tagged(row.expected);
    VYR_ENTITY_VEC all{m_mux};  // emptied first
    VYR_ENTITY* first = m_inst->find_entity(row.name, row.case_sensitive, row.library, &all);
    if (row.library) {
      EXPECT_TRUE(all.empty());
      EXPECT_EQ(expected.empty() ? nullptr : *expected.begin(), first);
      continue;
    }
    EXPECT_EQ(expected, as_set(all));
    EXPECT_EQ(all.empty() ? nullptr : all.front(), first);
    EXPECT_EQ(first, m_inst->find_entity(row.name, row.case_sensitive, nullptr, nullptr));
  }
}

// A second entity of one (name, library) key is held by no map; destroying it leaves the
// first one in both body maps and in the walk, and the instance deletes it if nobody does.
TEST_F(ApSrcEntityMatrix, EntityOfATakenKeyGoesAloneAndNeverLeaks) {
  VYR_ENTITY* twin = entity("Top", DU::VHDL_ENTITY);
  VYR_ENTITY* kept_twin = entity("Top", DU::VHDL_ENTITY, "work");
  m_inst->insert_entity(twin);
  m_inst->insert_entity(kept_twin);
  EXPECT_EQ(m_top, m_inst->find_entity("Top", true));
  EXPECT_EQ((std::vector<VYR_ENTITY*>{m_top, m_top_work, twin, kept_twin}),
            entities_of("Top", EXACT));

  m_inst->destroy_entity(twin);
  EXPECT_EQ((std::vector<VYR_ENTITY*>{m_top, m_top_work, kept_twin}), entities_of("Top", EXACT));
  EXPECT_EQ(m_top, m_inst->find_entity("Top", true, "", nullptr));
  EXPECT_EQ(m_top, m_inst->find_entity("top", false, "", nullptr));
  // The name map's entry of the name goes whatever it held; the case-folded one stays.
  EXPECT_EQ(m_top, m_inst->find_entity("Top", true));
  std::vector<VYR_ENTITY*> walked = walked_entities();
  EXPECT_EQ(1, std::count(walked.begin(), walked.end(), m_top));
  EXPECT_EQ(4u, walked.size());
  // kept_twin is left to the instance's destructor (LeakSanitizer watches).
}

TEST_F(ApSrcEntityMatrix, DestroyedEntityLeavesEveryMapAndComponent) {
  m_inst->destroy_entity(m_top);
  EXPECT_EQ(std::vector<VYR_ENTITY*>{m_top_work}, entities_of("Top", EXACT));
  EXPECT_EQ(nullptr, m_inst->find_entity("Top", true, "", nullptr));
  EXPECT_EQ(nullptr, m_inst->find_entity("TOP", false));
  EXPECT_EQ(m_top_v, m_inst->find_entity("top", true));
  VYR_ENTITY_VEC all;
  m_inst->find_entity("top", false, nullptr, &all);
  EXPECT_EQ(std::vector<VYR_ENTITY*>{m_top_work}, std::vector<VYR_ENTITY*>(all.begin(), all.end()));
  EXPECT_EQ(3u, walked_entities().size());
  m_inst->destroy_entity(nullptr);
}

// Component abc serves entity ABC; the child below the case-sensitive tree that is keyed by
// its component's name moves to the new spelling. ABC is a VHDL entity, or a Verilog one by
// its effective kind set after it joined abc.
TEST_F(ApSrcTest, ComponentsTakeTheirEntitysSpelling) {
  for (bool verilog : {false, true}) {
    SCOPED_TRACE(verilog ? "effective kind 11" : "kind 4");
    TearDown();
    SetUp();
    VYR_SOURCE_COMPONENT_COL* col = m_inst->get_source_components();
    VYR_SOURCE_COMPONENT* abc = col->create("abc", VYR_SOURCE_COMPONENT::TYPE_IP);
    VYR_NAME_MGR::init(m_inst);
    VYR_INSTANCE_NAME* tree = m_inst->get_action_pt_tree();
    VYR_INSTANCE_SCHEMA* schema =
        m_inst->get_name_service()->create_component_instance_schema("", abc, nullptr, nullptr);
    VYR_INSTANCE_NAME* child =
        VYR_INSTANCE_NAME::create_normal_name(nullptr, tree, schema, VYR_INSTANCE_NAME_FLAG());
    ASSERT_EQ(child, tree->find_in_children("abc"));

    VYR_ENTITY* e = entity("ABC", verilog ? DU::VERILOG_CONFIGURATION : DU::VHDL_ENTITY);
    m_inst->insert_entity(e);
    ASSERT_EQ(std::vector<VYR_ENTITY*>{e}, entities_of("abc", EXACT));
    if (verilog) e->set_effective_type(DU::VERILOG_HDL_ENTITY);
    m_inst->update_source_component_names();
    EXPECT_EQ(abc, col->find("ABC", EXACT));
    EXPECT_EQ(nullptr, col->find("abc", EXACT));
    EXPECT_TRUE(abc->test_flag(VYR_SECTION::FLAG_RENAMED));
    EXPECT_EQ(child, tree->find_in_children("ABC"));
    EXPECT_EQ(nullptr, tree->find_in_children("abc"));

    m_inst->update_source_component_names();
    EXPECT_FALSE(abc->test_flag(VYR_SECTION::FLAG_RENAMED));
    EXPECT_EQ(abc, col->find("ABC", EXACT));
    EXPECT_EQ(child, tree->find_in_children("ABC"));
  }
}

// A tree id that names no name: the components are renamed, no tree is walked.
TEST_F(ApSrcTest, ComponentRenamingWithoutATree) {
  VYR_SOURCE_COMPONENT* abc =
      m_inst->get_source_components()->create("abc", VYR_SOURCE_COMPONENT::TYPE_IP);
  m_inst->insert_entity(entity("ABC", DU::VHDL_ENTITY));
  m_inst->set_data(VYR_AP_INST_TREE_ID, 9999);
  m_inst->update_source_component_names();
  EXPECT_EQ(abc, m_inst->get_source_components()->find("ABC", EXACT));
}

TEST_F(ApSrcTest, DesignUnitsByNameAndLibrary) {
  VYR_SOURCE_FILE* file = m_inst->create_source_file("pkg.vhd", VYR_SOURCE_FILE::TYPE(5));
  VYR_DESIGN_UNIT* plain = new VYR_VHDL_PACKAGE(file, nullptr, "pkg");
  VYR_DESIGN_UNIT* work = new VYR_VHDL_PACKAGE(file, nullptr, "pkg", "work");
  VYR_DESIGN_UNIT* body = new VYR_VHDL_PACKAGE_BODY(file, nullptr, "pkg", "work");
  EXPECT_EQ(nullptr, m_inst->find_design_unit("pkg", "work"));
  for (VYR_DESIGN_UNIT* u : {plain, work, body}) EXPECT_TRUE(m_inst->insert_design_unit(u));
  EXPECT_EQ(3u, m_inst->size_design_unit());
  EXPECT_EQ(plain, m_inst->find_design_unit("pkg"));
  EXPECT_EQ(nullptr, m_inst->find_design_unit("PKG"));
  EXPECT_EQ(plain, m_inst->find_design_unit("pkg", ""));
  EXPECT_EQ(work, m_inst->find_design_unit("pkg", "work"));
  EXPECT_EQ(nullptr, m_inst->find_design_unit("pkg", "WORK"));
  m_inst->destroy_design_unit(work);
  EXPECT_EQ(body, m_inst->find_design_unit("pkg", "work"));
  m_inst->destroy_design_unit(nullptr);
  EXPECT_TRUE(m_inst->clear_design_units());
  EXPECT_EQ(0u, m_inst->size_design_unit());
  // Entities do not go to the unit list.
  m_inst->insert_entity(entity("top", DU::VHDL_ENTITY, "", file));
  EXPECT_EQ(0u, m_inst->size_design_unit());
}

namespace {

struct PROBE_UNIT : VYR_DESIGN_UNIT {
  PROBE_UNIT(bool answer, int* calls)
      : VYR_DESIGN_UNIT(nullptr, nullptr, "u"), m_answer(answer), m_calls(calls) {}
  bool on_dbb_exit() override {
    ++*m_calls;
    return m_answer;
  }
  bool m_answer;
  int* m_calls;
};

struct PROBE_ENTITY : VYR_ENTITY {
  PROBE_ENTITY(const char* name, bool answer, int* calls)
      : VYR_ENTITY(nullptr, nullptr, name, nullptr, VHDL_ENTITY),
        m_answer(answer),
        m_calls(calls) {}
  bool on_dbb_exit() override {
    ++*m_calls;
    return m_answer;
  }
  bool m_answer;
  int* m_calls;
};

}  // namespace

TEST_F(ApSrcTest, ExitAsksEveryUnitAndEntity) {
  struct ROW {
    bool units[2];
    bool entities[2];
    bool expected;
  };
  const ROW rows[] = {
      {{true, true}, {true, true}, true},
      {{false, true}, {true, true}, false},
      {{true, true}, {true, false}, false},
  };
  for (const ROW& row : rows) {
    TearDown();
    SetUp();
    int calls = 0;
    for (bool a : row.units) m_inst->insert_design_unit(new PROBE_UNIT(a, &calls));
    m_inst->insert_entity(new PROBE_ENTITY("e0", row.entities[0], &calls));
    m_inst->insert_entity(new PROBE_ENTITY("e1", row.entities[1], &calls));
    EXPECT_EQ(row.expected, m_inst->on_dbb_exit());
    EXPECT_EQ(4, calls);
  }
}

// Options of the instance's own assignments, of its subsections and of the subsections of
// its components, primitives left out, appended to what the list held.
TEST_F(ApSrcTest, GeneratedOptionsOfTheInstanceAndItsComponents) {
  const MRV_SECTION_TYPE_ENUM own = m_inst->get_section_type();
  MRV_VARIABLE_TYPE_ENUM type = MRV_VARIABLE_TYPE_NONE;
  MRV_SECTION_TYPE_ENUM other = MRV_SECTION_TYPE_NONE;
  for (int v = 1; v < 4000 && type == MRV_VARIABLE_TYPE_NONE; ++v) {
    const std::vector<MRV_SECTION_TYPE_ENUM>& sections = mrv_get_variable_section_types(var(v));
    if (std::find(sections.begin(), sections.end(), own) == sections.end()) continue;
    for (MRV_SECTION_TYPE_ENUM t : sections) {
      if (t != own) {
        type = var(v);
        other = t;
        break;
      }
    }
  }
  ASSERT_NE(MRV_VARIABLE_TYPE_NONE, type) << "no variable of the instance's section and another";
  VYR_NAME_MGR::init(m_inst);
  VYR_INSTANCE_NAME* target = m_inst->get_action_pt_tree();
  auto option_in = [&](VYR_SECTION* section) {
    VYR_ASSIGNMENT* asgn = section->create_assignment(nullptr, nullptr, "", "t", type, nullptr, "v",
                                                      nullptr, true, false);
    return asgn->create_option(target);
  };
  VYR_SOURCE_COMPONENT_COL* col = m_inst->get_source_components();
  VYR_SOURCE_COMPONENT* comp = col->create("ip", VYR_SOURCE_COMPONENT::TYPE_IP);
  VYR_SOURCE_COMPONENT* prim = col->find("", VYR_SOURCE_COMPONENT_COL_BODY::CASE_SENSITIVE);
  ASSERT_TRUE(prim && prim->is_primitive());
  VYR_OPTION* from_inst = option_in(m_inst);
  VYR_OPTION* from_sub = option_in(m_inst->create_subsection(other, "sub"));
  VYR_OPTION* from_comp = option_in(comp->create_subsection(other, "csub"));
  option_in(prim->create_subsection(other, "psub"));

  VYR_ASGN_OPTION_LIST results{nullptr};
  EXPECT_EQ(4u, m_inst->get_all_generated_options(type, &results, false));
  // The instance's own and its subsection's come in the order of the variable's sections.
  const std::vector<MRV_SECTION_TYPE_ENUM>& sections = mrv_get_variable_section_types(type);
  bool own_first = std::find(sections.begin(), sections.end(), own) <
                   std::find(sections.begin(), sections.end(), other);
  VYR_ASGN_OPTION_LIST expected{nullptr, from_inst, from_sub, from_comp};
  if (!own_first) std::swap(expected[1], expected[2]);
  EXPECT_EQ(expected, results);
}

TEST_F(ApSrcTest, GeneratedOptionsCountWhatTheListHeld) {
  VYR_ASGN_OPTION_LIST results(2, nullptr);
  EXPECT_EQ(2u, m_inst->get_all_generated_options(var(156), &results, false));
  EXPECT_INTERNAL_ERROR(m_inst->get_all_generated_options(var(156), nullptr, false),
                        "results != 0");
}

TEST_F(ApSrcTest, ComponentCollectionIsMadeOnlyWhenMissing) {
  VYR_SOURCE_COMPONENT_COL* col = m_inst->get_source_components();
  m_inst->init_source_component_col();
  EXPECT_EQ(col, m_inst->get_source_components());
}

// An instance made for reading has no body until it is read.
TEST(ApSrcUnread, EntityOperationsNeedTheBody) {
  VYR_CMP_ACTION_PT_INSTANCE inst;
  EXPECT_INTERNAL_ERROR(inst.end_entity(), "entities_cs != 0");
  EXPECT_INTERNAL_ERROR(inst.on_dbb_exit(), "entities_cs != 0");
  inst.update_source_component_names();  // no collection: nothing to do
  EXPECT_EQ(nullptr, inst.find_source_file("a.v", nullptr));
}

// The partition test of a name: one entity decides alone; of two, the one in the library the
// instance records for the name.
TEST_F(ApSrcTest, PartitionTestOfANameFollowsItsComponentsEntities) {
  VYR_SOURCE_COMPONENT_COL* col = m_inst->get_source_components();
  VYR_SOURCE_COMPONENT* one = col->create("one", VYR_SOURCE_COMPONENT::TYPE_IP);
  VYR_SOURCE_COMPONENT* two = col->create("two", VYR_SOURCE_COMPONENT::TYPE_IP);
  VYR_SOURCE_COMPONENT* none = col->create("none", VYR_SOURCE_COMPONENT::TYPE_IP);
  VYR_NAME_MGR::init(m_inst);
  VYR_INSTANCE_NAME* tree = m_inst->get_action_pt_tree();
  auto name_of = [&](VYR_SOURCE_COMPONENT* component, VYR_INSTANCE_NAME* parent) {
    VYR_INSTANCE_SCHEMA* schema = m_inst->get_name_service()->create_component_instance_schema(
        "", component, nullptr, nullptr);
    return VYR_INSTANCE_NAME::create_normal_name(nullptr, parent, schema, VYR_INSTANCE_NAME_FLAG());
  };
  VYR_INSTANCE_NAME* n_none = name_of(none, tree);
  m_inst->insert_entity(entity("one", DU::YUB_ENTITY, "a"));
  m_inst->insert_entity(entity("two", DU::YUB_ENTITY, "a"));
  m_inst->insert_entity(entity("two", DU::VHDL_ENTITY, "b"));
  ASSERT_EQ(2u, entities_of("two", EXACT).size());

  EXPECT_FALSE(vyr_is_yub_instance(nullptr));
  EXPECT_FALSE(vyr_is_yub_instance(tree));  // no component
  EXPECT_FALSE(vyr_is_yub_instance(n_none));
  struct {
    const char* library;
    bool yub;
  } const rows[] = {{"a", true}, {"b", false}, {"", false}, {"c", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.library);
    // A name's library is recorded once: each row takes names of its own.
    VYR_SOURCE_COMPONENT* holder =
        col->create((std::string("holder_") + row.library).c_str(), VYR_SOURCE_COMPONENT::TYPE_IP);
    VYR_INSTANCE_NAME* parent = name_of(holder, tree);
    VYR_INSTANCE_NAME* n_two = name_of(two, parent);
    VYR_INSTANCE_NAME* n_one = name_of(one, parent);
    ASSERT_TRUE(n_two && n_one);
    if (*row.library) {
      ASSERT_TRUE(VYR_NAME_MGR::set_iname_library(n_two, row.library));
      ASSERT_TRUE(VYR_NAME_MGR::set_iname_library(n_one, row.library));
    }
    EXPECT_EQ(row.yub, vyr_is_yub_instance(n_two));
    EXPECT_TRUE(vyr_is_yub_instance(n_one));  // a single entity decides whatever the library
  }
}
