// A child compile instance's source files, file graph and partition digests brought into the
// open top instance.
#include <string>
#include <vector>

#include "ap_inst_world.h"
#include "name_compact_access.h"
#include "vyr_file_deps_sys.h"
#include "vyr_source_file_sys.h"

namespace {

// Runs the file, file-graph and digest merges one at a time on two instances, a child that is
// passed in and a top that is open and receives the result. The file merge comes first and fills a
// map from child file to top file. The dependency merge then reads that map together with a map of
// name ids, and raises an internal error when an entry it needs is absent. Digests need neither
// map. The fixture holds the two instances, and the tests read results back from the top.
typedef VYR_NAME_MGR_TEST_ACCESS ACCESS;
typedef VYR_NAME_MGR::ID_MAP ID_MAP;
typedef VYR_NAME_MGR::SOURCE_FILE_MAP FILE_MAP;

// The enum value is a bit position, not a mask: the flag word is compared further down with 1u <<
// 11 cleared.
const VYR_SOURCE_FILE::FLAG_ENUM kBit8 = VYR_SOURCE_FILE::FLAG_ENUM(8);
const VYR_SOURCE_FILE::FLAG_ENUM kBit11 = VYR_SOURCE_FILE::FLAG_ENUM(11);
// These are file types. That 8 and 11 also occur as flag bits above has no meaning.
const VYR_SOURCE_FILE::TYPE kVerilog = VYR_SOURCE_FILE::TYPE(8);
const VYR_SOURCE_FILE::TYPE kHex = VYR_SOURCE_FILE::TYPE(11);
const VYR_SOURCE_FILE::TYPE kMif = VYR_SOURCE_FILE::TYPE(12);

// Clears as well as sets, so a case does not depend on the flags a new file starts with.
void set_bit(VYR_SOURCE_FILE* file, VYR_SOURCE_FILE::FLAG_ENUM bit, bool on) {
  if (on)
    file->set_flag(bit);
  else
    file->clear_flag(bit);
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

class ChildFilesTest : public ApInstTest {
 protected:
  void SetUp() override {
    m_child = create("top");
    m_top = create("top");
    // The merges take only the child as an argument and write to the open instance, so the top has
    // to be the one opened.
    open(m_top);
  }
  // Leaves the library unset; a test that needs one sets it before merging, because the library is
  // part of the match.
  VYR_SOURCE_FILE* child_file(const char* name, VYR_SOURCE_FILE::TYPE type, bool bit8 = false,
                              bool bit11 = false) {
    VYR_SOURCE_FILE* file = m_child->create_source_file(name, type);
    set_bit(file, kBit8, bit8);
    set_bit(file, kBit11, bit11);
    return file;
  }

  TEST_CAP* m_child = nullptr;
  TEST_CAP* m_top = nullptr;
};

}  // namespace

// A file the top has (same name and library) is reused; bit 8 is set when either has it and
// bit 11 stays only when both have it.
TEST_F(ChildFilesTest, ExistingFileMergesTheTwoBits) {
  struct CASE {
    bool top8, top11, child8, child11;
    bool want8, want11;
  } const cases[] = {
      {false, false, true, false, true, false},  {true, false, false, false, true, false},
      {false, true, false, false, false, false}, {false, true, false, true, false, true},
      {true, true, true, true, true, true},      {false, false, false, true, false, false},
  };
  int row = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(row);
    // Each row has its own name, since the top keeps the files of earlier rows and a repeated name
    // would meet one of them.
    std::string name = "shared" + std::to_string(row++) + ".v";
    VYR_SOURCE_FILE* top = m_top->create_source_file(name, kVerilog);
    top->set_library("work");
    set_bit(top, kBit8, c.top8);
    set_bit(top, kBit11, c.top11);
    VYR_SOURCE_FILE* child = child_file(name.c_str(), kVerilog, c.child8, c.child11);
    child->set_library("work");
    // Taken after the top's file exists, so an equal count afterwards proves reuse and not a
    // second file.
    size_t count = m_top->size_source_file();
    FILE_MAP map;
    ASSERT_TRUE(ACCESS::merge_files(m_child, &map, false));
    EXPECT_EQ(count, m_top->size_source_file());
    ASSERT_NE(nullptr, map.lookup(child));
    EXPECT_EQ(top, *map.lookup(child));
    EXPECT_EQ(c.want8, top->test_flag(kBit8));
    EXPECT_EQ(c.want11, top->test_flag(kBit11));
    // The merge covers the child's files as a whole, so a file left here would be merged again in
    // the next row.
    m_child->destroy_source_file(child);
  }
}

TEST_F(ChildFilesTest, NewFileTakesTheChildsFields) {
  VYR_SOURCE_FILE* child = child_file("fresh.v", kVerilog, true, true);
  child->set_library("lib1");
  child->set_analyze_date(1234);
  child->set_md5_digest("d41d8c");
  child->set_trellin_core_id(17);
  child->set_trellin_source_core_ids({4, 5});
  child->set_flag(VYR_SOURCE_FILE::FLAG_ENUM(3));
  FILE_MAP map;
  VYR_DEBUG_CAPTURE capture;
  ASSERT_TRUE(ACCESS::merge_files(m_child, &map, false));
  EXPECT_TRUE(has_line(capture.lines(), "Adding source file fresh.v"));
  VYR_SOURCE_FILE* top = m_top->find_source_file("fresh.v", "lib1");
  ASSERT_NE(nullptr, top);
  EXPECT_NE(child, top);
  EXPECT_EQ(top, *map.lookup(child));
  EXPECT_STREQ("lib1", top->get_library());
  EXPECT_EQ(child->get_fio_type(), top->get_fio_type());
  // Bits 3, 8 and 11 were set in the child; 3 and 8 arrive and 11 does not, in line with the rule
  // that bit 11 needs both sides.
  EXPECT_EQ(child->get_flag().get_flags() & ~(1u << 11), top->get_flag().get_flags());
  EXPECT_EQ(1234, top->get_analyze_date());
  // The test sets no analyze order on the child; the new file is expected to hold the largest
  // signed 32-bit value.
  EXPECT_EQ(2147483647, top->get_analyze_order());
  std::string digest;
  top->get_md5_digest(&digest);
  EXPECT_EQ("d41d8c", digest);
  EXPECT_EQ(17u, top->get_trellin_core_id());
  EXPECT_EQ(child->get_trellin_source_core_ids(), top->get_trellin_source_core_ids());
  // Without library in the child, the top's file has none either.
  child_file("bare.v", kVerilog);
  // The child still holds fresh.v, so this merge meets a file that the top and the map already
  // have, and must succeed all the same.
  ASSERT_TRUE(ACCESS::merge_files(m_child, &map, false));
  VYR_SOURCE_FILE* bare = m_top->find_source_file("bare.v", nullptr);
  ASSERT_NE(nullptr, bare);
  EXPECT_EQ(nullptr, bare->get_library());
}

// A lower-level import brings only hex and mif files and files with bit 8.
TEST_F(ChildFilesTest, LowerLevelFilter) {
  // The first two rows differ only in name and bit 8, so the bit alone decides between them.
  struct CASE {
    const char* name;
    VYR_SOURCE_FILE::TYPE type;
    bool bit8;
    bool merged;
  } const cases[] = {
      {"plain.v", kVerilog, false, false},
      {"marked.v", kVerilog, true, true},
      {"table.hex", kHex, false, true},
      {"init.mif", kMif, false, true},
  };
  std::vector<VYR_SOURCE_FILE*> files;
  for (const CASE& c : cases) files.push_back(child_file(c.name, c.type, c.bit8));
  FILE_MAP map;
  ASSERT_TRUE(ACCESS::merge_files(m_child, &map, true));
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // A file left out gets no map entry at all, so a later lookup for it returns null.
    EXPECT_EQ(cases[i].merged, map.lookup(files[i]) != nullptr);
    EXPECT_EQ(cases[i].merged, m_top->find_source_file(cases[i].name, nullptr) != nullptr);
  }
}

// Dependencies arrive under the mapped name ids and top files; a lower-level import brings
// only the secure ones.
TEST_F(ChildFilesTest, FileGraphMerge) {
  for (bool lower : {false, true}) {
    SCOPED_TRACE(lower ? "lower-level import" : "plain");
    VYR_FILE_DEPENDENCIES* child_graph = m_child->get_file_dependencies();
    VYR_FILE_DEPENDENCIES* top_graph = m_top->get_file_dependencies();
    // Both passes share the two instances, so edges of the plain pass would otherwise be counted
    // in the second.
    child_graph->remove_all_dependents();
    top_graph->remove_all_dependents();
    std::string suffix = lower ? "l" : "p";
    // Bit 8 lets f through the lower-level filter and g passes by its type, so both have map
    // entries to dereference below in either pass.
    VYR_SOURCE_FILE* f = child_file(("f" + suffix + ".v").c_str(), kVerilog, true);
    VYR_SOURCE_FILE* g = child_file(("g" + suffix + ".mif").c_str(), kMif);
    // The graph accepts a bare id, so no child name is needed; the id map turns 5 into the id of
    // the top's tree name.
    const uint32_t child_id = 5;
    child_graph->add_dependent(child_id, f);
    child_graph->add_secure_dependent(child_id, g);
    child_graph->add_dependent(f, g);
    VYR_INSTANCE_NAME* top_name = m_top->get_action_pt_tree();
    ID_MAP ids;
    ids.set(child_id, top_name->get_name_id());
    FILE_MAP files;
    ASSERT_TRUE(ACCESS::merge_files(m_child, &files, lower));
    ASSERT_TRUE(ACCESS::merge_dependencies(m_child, &ids, &files, lower));
    VYR_SOURCE_FILE* top_f = *files.lookup(f);
    VYR_SOURCE_FILE* top_g = *files.lookup(g);
    VYR_SOURCE_FILE_SET plain, secure, fwd, rev;
    top_graph->get_direct_dependents(top_name, plain);
    top_graph->get_secure_dependents(top_name, secure);
    top_graph->get_direct_dependents(top_f, fwd);
    top_graph->get_reverse_dependents(top_g, rev);
    // The plain pass brings one edge of each kind. The lower-level pass drops name 5 to f and f to
    // g, leaving only the secure edge from name 5 to g.
    EXPECT_EQ(lower ? 0u : 1u, plain.size());
    EXPECT_EQ(lower ? 0u : 1u, fwd.size());
    EXPECT_EQ(lower ? 0u : 1u, rev.size());
    ASSERT_EQ(1u, secure.size());
    EXPECT_EQ(top_g, *secure.begin());
    if (!lower) {
      EXPECT_EQ(top_f, *plain.begin());
      EXPECT_EQ(top_g, *fwd.begin());
      EXPECT_EQ(top_f, *rev.begin());
    }
  }
}

// After the null arguments, each call supplies the mapping that stopped the one before, so the
// next lookup is the one that fails.
TEST_F(ChildFilesTest, FileGraphMergeStopsOnMissingMappings) {
  VYR_SOURCE_FILE* f = child_file("f.v", kVerilog);
  VYR_SOURCE_FILE* g = child_file("g.v", kVerilog);
  FILE_MAP files;
  ID_MAP ids;
  EXPECT_INTERNAL_ERROR(ACCESS::merge_files(nullptr, &files, false), "child_cap");
  EXPECT_INTERNAL_ERROR(ACCESS::merge_files(m_child, nullptr, false), "sf_map");
  EXPECT_INTERNAL_ERROR(ACCESS::merge_dependencies(m_child, nullptr, &files, false), "id_map");
  EXPECT_INTERNAL_ERROR(ACCESS::merge_dependencies(m_child, &ids, nullptr, false), "sf_map");
  VYR_FILE_DEPENDENCIES* graph = m_child->get_file_dependencies();
  // The edge is secure because a lower-level import passes over the others and would never look up
  // id 9.
  graph->add_secure_dependent(9, f);
  EXPECT_INTERNAL_ERROR(ACCESS::merge_dependencies(m_child, &ids, &files, true),
                        "id_iter != id_map->end()");
  ids.set(9, m_top->get_action_pt_tree()->get_name_id());
  // Id 9 now resolves, and the still empty file map stops the merge at f.
  EXPECT_INTERNAL_ERROR(ACCESS::merge_dependencies(m_child, &ids, &files, true),
                        "sf_iter != end_sf_map");
  graph->remove_all_dependents();
  graph->add_dependent(f, g);
  // With f mapped and g not, the error comes from the dependent end of the edge.
  files.set(f, m_top->create_source_file("f.v", kVerilog));
  EXPECT_INTERNAL_ERROR(ACCESS::merge_dependencies(m_child, &ids, &files, false),
                        "sf_iter != end_sf_map");
}

TEST_F(ChildFilesTest, PartitionDigestsArriveForBothStages) {
  m_child->set_partition_md5(VYR_PARTITION_POST_MAP, "p1", "map-digest");
  m_child->set_partition_md5(VYR_PARTITION_POST_FIT, "p2", "fit-digest");
  // Shares its stage and digest text with p2, which the top already has, so its arrival shows that
  // an existing entry holds back only its own partition.
  m_child->set_partition_md5(VYR_PARTITION_POST_FIT, "p3", "fit-digest");
  m_top->set_partition_md5(VYR_PARTITION_POST_FIT, "p2", "old");
  ASSERT_TRUE(ACCESS::merge_digests(m_child));
  std::string digest;
  EXPECT_TRUE(m_top->get_partition_md5(VYR_PARTITION_POST_MAP, "p1", &digest));
  EXPECT_EQ("map-digest", digest);
  EXPECT_TRUE(m_top->get_partition_md5(VYR_PARTITION_POST_FIT, "p2", &digest));
  // A partition the top already has keeps its digest.
  EXPECT_EQ("old", digest);
  EXPECT_TRUE(m_top->get_partition_md5(VYR_PARTITION_POST_FIT, "p3", &digest));
  EXPECT_EQ("fit-digest", digest);
  // The child has p1 only under the post-map stage, and the merge must not carry it over to the
  // other.
  EXPECT_FALSE(m_top->get_partition_md5(VYR_PARTITION_POST_FIT, "p1", &digest));
}
