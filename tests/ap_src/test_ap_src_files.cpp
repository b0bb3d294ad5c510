// Source files of an instance on real files: the path form against a base directory, the
// lookup by stored name and by resolved file, list order and reordering, and destruction
// with the file's units, entities and graph entries.
#include <unistd.h>

#include <fstream>
#include <set>

#include "ap_src_fixture.h"
#include "pyr_basics/pyr_basics.h"
#include "pyr_files/pyr_files.h"
#include "vyr_file_deps_sys.h"

namespace {

typedef VYR_DESIGN_UNIT DU;
const VYR_GEN_ENUM_FLAG<VYR_SOURCE_FILE::FLAG_ENUM> kFromSettings(0x201);

std::string cwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

// The base directory is the working directory, with src/a.v and src/b.v in it.
class ApSrcFiles : public ApSrcTest {
 protected:
  void SetUp() override {
    ApSrcTest::SetUp();
    m_base = cwd();
    EXPECT_EQ(0, system(("mkdir -p '" + m_base + "/src'").c_str()));
    for (const char* f : {"src/a.v", "src/b.v"}) std::ofstream(m_base + "/" + f) << "module x;\n";
  }
  void TearDown() override {
    gen_set_project_library_paths("");
    ApSrcTest::TearDown();
  }
  VYR_SOURCE_FILE* add(const std::string& path, const char* library = nullptr) {
    return m_inst->create_source_file(FIO_PATH(path), 0, m_base, library, kFromSettings);
  }
  std::vector<VYR_SOURCE_FILE*> files() {
    return {m_inst->begin_source_file(), m_inst->end_source_file()};
  }

  VYR_TEMP_CWD m_cwd;
  std::string m_base;
};

}  // namespace

TEST_F(ApSrcFiles, PathFormStoresRelativeNamesAndReturnsExistingFiles) {
  struct ROW {
    std::string path;
    const char* library;
    int file;  // index of the file that comes back; a new index is a new file
    const char* stored;
    std::vector<std::string> trace;
  };
  const std::string again = "Warning: File src/a.v is already in the ap_inst.";
  const ROW rows[] = {
      {"src/a.v", nullptr, 0, "src/a.v", {}},
      {"./src/x/../a.v", nullptr, 0, "src/a.v", {again}},
      {m_base + "/src/a.v", nullptr, 0, "src/a.v", {again}},
      {"SRC/A.V", "", 0, "src/a.v", {"Warning: File SRC/A.V is already in the ap_inst."}},
      {"src/a.v", "work", 1, "src/a.v", {}},
      {"src/a.v", "work", 1, "src/a.v", {again, "         Library: work"}},
      {"src/a.v", "lib2", 2, "src/a.v", {}},
      {"src/b.v", nullptr, 3, "src/b.v", {}},
      {"gone/c.v", nullptr, 4, "gone/c.v", {}},
  };
  std::vector<VYR_SOURCE_FILE*> made;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.path + " " + (row.library ? row.library : "(none)"));
    VYR_DEBUG_CAPTURE capture;
    VYR_SOURCE_FILE* file = add(row.path, row.library);
    ASSERT_NE(nullptr, file);
    if (row.file == int(made.size())) made.push_back(file);
    EXPECT_EQ(made.at(row.file), file);
    EXPECT_EQ(row.stored, file->get_unmodified_filename());
    EXPECT_EQ(row.trace, capture.lines());
  }
  EXPECT_EQ(made, files());
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(int32_t(i), made[i]->get_analyze_order());
    EXPECT_EQ(0x201u, made[i]->get_flag().get_flags());
  }
  EXPECT_EQ(nullptr, made[0]->get_library());
  EXPECT_STREQ("work", made[1]->get_library());
  EXPECT_STREQ("lib2", made[2]->get_library());
}

TEST_F(ApSrcFiles, FindBySameNameOrBySameResolvedFile) {
  VYR_SOURCE_FILE* a = add("src/a.v");
  VYR_SOURCE_FILE* a_work = add("src/a.v", "work");
  VYR_SOURCE_FILE* gone = add("gone/c.v");
  gen_set_project_library_paths((m_base + "/src").c_str());
  struct ROW {
    std::string name;
    const char* library;
    VYR_SOURCE_FILE* expected;
  };
  const ROW rows[] = {
      {"src/a.v", nullptr, a},
      {"Src/../SRC/a.V", nullptr, a},          // stored name ignoring case
      {m_base + "/src/a.v", nullptr, a},       // same file through the working directory
      {"a.v", nullptr, a},                     // same file through the project paths
      {"a.v", "", a},                          // an empty library is none
      {"a.v", "work", a_work},                 // files of other libraries are skipped
      {m_base + "/src/a.v", "lib2", nullptr},  // no file of that library
      {"other/a.v", nullptr, nullptr},         // same file name, no such file
      {"b.v", nullptr, nullptr},
      {"./gone/c.v", nullptr, gone},  // by name, without the file system
      {"c.v", nullptr, nullptr},      // a stored name that resolves to nothing
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name + " " + (row.library ? row.library : "(none)"));
    EXPECT_EQ(row.expected, m_inst->find_source_file(row.name, row.library));
  }
}

TEST_F(ApSrcFiles, FirstInListOrderWinsAndReorderingMovesIt) {
  VYR_SOURCE_FILE* first = m_inst->create_source_file("dup.v", VYR_SOURCE_FILE::TYPE(8));
  VYR_SOURCE_FILE* other = m_inst->create_source_file("other.v", 0);
  VYR_SOURCE_FILE* second = m_inst->create_source_file("DUP.v", VYR_SOURCE_FILE::TYPE(8));
  EXPECT_EQ(first, m_inst->find_source_file("dup.v", nullptr));
  VYR_SOURCE_FILE_LIST order{second, other, first};
  m_inst->reorder_source_files(&order);
  EXPECT_EQ((std::vector<VYR_SOURCE_FILE*>{second, other, first}), files());
  EXPECT_EQ(second, m_inst->find_source_file("dup.v", nullptr));
  EXPECT_EQ(0, first->get_analyze_order());
  EXPECT_EQ(2, second->get_analyze_order());
  // A new file takes the next order.
  EXPECT_EQ(3, m_inst->create_source_file("new.v", 0)->get_analyze_order());

  // A renamed file is found under its new name at once, and no longer under its old one.
  second->rename("renamed.v");
  EXPECT_EQ(second, m_inst->find_source_file("renamed.v", nullptr));
  EXPECT_EQ(first, m_inst->find_source_file("dup.v", nullptr));
  // So is a file whose name was assigned from another file.
  *other = VYR_SOURCE_FILE("assigned.v", nullptr, FIO_FILE_TYPE(0));
  EXPECT_EQ(other, m_inst->find_source_file("assigned.v", nullptr));
}

TEST_F(ApSrcTest, ReorderChecks) {
  VYR_SOURCE_FILE_LIST none;
  m_inst->reorder_source_files(&none);  // an empty instance: nothing to do
  VYR_SOURCE_FILE* a = m_inst->create_source_file("a.v", 0);
  VYR_SOURCE_FILE* b = m_inst->create_source_file("b.v", 0);
  VYR_SOURCE_FILE foreign("c.v", new VYR_FILE_INFO(), FIO_FILE_TYPE(0));
  struct ROW {
    VYR_SOURCE_FILE_LIST order;
    const char* text;
  };
  const ROW rows[] = {
      {{a}, "m_source_files.size() == reordered_files->size()"},
      {{a, b, b}, "m_source_files.size() == reordered_files->size()"},
      {{a, &foreign}, "found_sf"},
      {{a, a}, "found_sf"},
  };
  for (const ROW& row : rows) {
    EXPECT_INTERNAL_ERROR(m_inst->reorder_source_files(&row.order), row.text);
    // Put the list back for the next row, whatever the failed call left.
    VYR_SOURCE_FILE_LIST back{a, b};
    m_inst->reorder_source_files(&back);
  }
}

TEST_F(ApSrcTest, DestroyingAFileTakesItsUnitsEntitiesAndGraphEntriesAlong) {
  VYR_SOURCE_FILE* doomed = m_inst->create_source_file("doomed.vhd", VYR_SOURCE_FILE::TYPE(5));
  VYR_SOURCE_FILE* kept = m_inst->create_source_file("kept.vhd", VYR_SOURCE_FILE::TYPE(5));
  VYR_DESIGN_UNIT* pkg = new VYR_VHDL_PACKAGE(doomed, nullptr, "pkg");
  VYR_DESIGN_UNIT* arch = new VYR_VHDL_ARCHITECTURE(kept, nullptr, "rtl", "top");
  m_inst->insert_design_unit(pkg);
  m_inst->insert_design_unit(arch);
  VYR_ENTITY* gone = entity("top", DU::VHDL_ENTITY, "", doomed);
  VYR_ENTITY* twin = entity("top", DU::VHDL_ENTITY, "", doomed);  // key taken: no map holds it
  VYR_ENTITY* stays = entity("top", DU::VHDL_ENTITY, "work", kept);
  for (VYR_ENTITY* e : {gone, twin, stays}) m_inst->insert_entity(e);
  VYR_FILE_DEPENDENCIES* graph = m_inst->get_file_dependencies();
  graph->add_dependent(kept, doomed);
  graph->add_dependent(doomed, kept);
  VYR_INSTANCE_NAME* tree = m_inst->get_action_pt_tree();
  graph->add_dependent(tree->get_name_id(), doomed);
  graph->add_dependent(tree->get_name_id(), kept);

  m_inst->destroy_source_file(doomed);
  EXPECT_EQ(std::vector<VYR_SOURCE_FILE*>{kept},
            std::vector<VYR_SOURCE_FILE*>(m_inst->begin_source_file(), m_inst->end_source_file()));
  EXPECT_EQ(std::vector<VYR_DESIGN_UNIT*>{arch},
            std::vector<VYR_DESIGN_UNIT*>(m_inst->begin_design_unit(), m_inst->end_design_unit()));
  EXPECT_EQ(std::vector<VYR_ENTITY*>{stays}, walked_entities());
  EXPECT_EQ(std::vector<VYR_ENTITY*>{stays},
            entities_of("top", VYR_SOURCE_COMPONENT_COL_BODY::CASE_SENSITIVE));
  VYR_SOURCE_FILE_SET forward, reverse, below_tree;
  graph->get_direct_dependents(kept, forward);
  graph->get_reverse_dependents(kept, reverse);
  graph->get_direct_dependents(tree, below_tree);
  EXPECT_EQ(0u, forward.size());
  EXPECT_EQ(0u, reverse.size());
  EXPECT_EQ(1u, below_tree.size());
  EXPECT_TRUE(below_tree.contains(kept));
  EXPECT_EQ(nullptr, m_inst->find_source_file("doomed.vhd", nullptr));
  m_inst->destroy_source_file(static_cast<VYR_SOURCE_FILE*>(nullptr));

  // The iterator form gives the next entry.
  VYR_SOURCE_FILE* last = m_inst->create_source_file("last.vhd", VYR_SOURCE_FILE::TYPE(5));
  auto next = m_inst->destroy_source_file(m_inst->begin_source_file());
  ASSERT_NE(m_inst->end_source_file(), next);
  EXPECT_EQ(last, *next);
  EXPECT_EQ(1u, m_inst->size_source_file());
  EXPECT_EQ(nullptr, m_inst->find_entity("top", false));
}
