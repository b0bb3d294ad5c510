// Children merged by case survive a write and reread of the whole compile instance: every name
// keeps its path, its own options and what resolution finds for it, and the rebuilt map still
// answers either spelling.
#include <memory>
#include <string>
#include <vector>

#include "ap_inst_world.h"
#include "lodepersist/lodepersist.h"
#include "vyr_options_sys.h"
#include "vyr_root_file_sys.h"
#include "vyr_section_sys.h"
#include "vyr_vlt_sys.h"

namespace {

typedef VYR_CMP_ACTION_PT_INSTANCE CAP;

// Relative resolution: a name without its own option takes its nearest ancestor's.
const MRV_VARIABLE_TYPE_ENUM kRelative = var(11);

std::string value_of(const VYR_OPTION* option) {
  if (!option) return "-";
  std::string text;
  return option->get_assignment()->get_value_str(text);
}

// One line per name reachable from the tree root, in walk order: id, path, own option values
// and the resolved value.
std::vector<std::string> describe(VYR_INSTANCE_NAME* tree) {
  VYR_INAME_VEC all;
  tree->find_descendants_matching_wildcard("*", &all);
  std::vector<std::string> lines;
  for (VYR_INSTANCE_NAME* name : all) {
    std::string line = std::to_string(name->get_name_id()) + " " + name->get_hierarchy_path();
    VYR_OPTION_LIST own;
    name->find_option(kRelative, &own);
    line += " own:";
    for (const VYR_OPTION* option : own) line += " " + value_of(option);
    line += " resolved: " + value_of(VYR_OPTION::get_option(name, kRelative));
    lines.push_back(line);
  }
  return lines;
}

class CaseMergeReload : public ApInstTest {
 protected:
  VYR_OPTION* option(VYR_INSTANCE_NAME* on, const char* value) {
    return option_on(m_section, on, kRelative, value);
  }
  CAP* write_and_read(CAP* inst) { return round_trip_cap_inst(m_dir.file("merged"), inst); }
  VYR_SECTION* m_section = nullptr;
  VYR_TEMP_DIR m_dir;
};

}  // namespace

TEST_F(CaseMergeReload, MergedChildrenKeepPathsAndOptionsThroughTheArchive) {
  TEST_CAP* inst = create("top");
  open(inst);
  m_section = inst->create_subsection(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "s");
  VYR_INSTANCE_NAME* tree = inst->get_action_pt_tree();
  VYR_INSTANCE_NAME* a = child(inst, tree, "a");
  // In the case-sensitive order "X" comes first, so "x" is merged into it.
  VYR_INSTANCE_NAME* upper = child(inst, a, "X");
  VYR_INSTANCE_NAME* lower = child(inst, a, "x");
  VYR_INSTANCE_NAME* upper_k = child(inst, upper, "k");
  VYR_INSTANCE_NAME* lower_k = child(inst, lower, "k");
  child(inst, upper, "f");
  VYR_INSTANCE_NAME* lower_only = child(inst, lower, "s");
  VYR_INSTANCE_NAME* deep = child(inst, lower_k, "deep");
  option(a, "7");
  option(lower, "3");
  option(upper_k, "5");
  option(lower_k, "9");

  a->change_children_case(false);
  ASSERT_EQ(upper, a->find_in_children(std::string_view("x")));
  ASSERT_EQ(upper_k, deep->get_m_parent());
  ASSERT_EQ(upper, lower_only->get_m_parent());
  std::vector<std::string> before = describe(tree);
  // The survivors' own options and the deep name's resolution through the merged "k".
  ASSERT_EQ(upper_k->get_name_id(), a->find_in_descendants("X|k", false)->get_name_id());
  // The survivor's own option comes before the one it adopted.
  EXPECT_EQ("5", value_of(VYR_OPTION::get_option(deep, kRelative)));
  VYR_NAME_MGR::uninit();

  std::unique_ptr<CAP> read(write_and_read(inst));
  ASSERT_NE(nullptr, read);
  VYR_NAME_MGR::init(read.get());
  VYR_INSTANCE_NAME* read_tree = read->get_action_pt_tree();
  ASSERT_NE(nullptr, read_tree);
  EXPECT_EQ(before, describe(read_tree));
  VYR_INAME_VEC& names = *read->get_name_vector();
  VYR_INSTANCE_NAME* read_a = names[a->get_name_id()];
  ASSERT_NE(nullptr, read_a->get_m_children());
  EXPECT_FALSE(read_a->get_m_children()->is_case_sensitive());
  for (const char* spelling : {"X", "x"})
    EXPECT_EQ(names[upper->get_name_id()], read_a->find_in_children(std::string_view(spelling)))
        << spelling;
  for (const char* path : {"a|x|k|deep", "a|X|k|deep"})
    EXPECT_EQ(names[deep->get_name_id()], read_tree->find_in_descendants(path, false)) << path;
  // The merged-away name is still registered but holds nothing any more.
  ASSERT_NE(nullptr, names[lower->get_name_id()]);
  EXPECT_EQ(0u, names[lower->get_name_id()]->option_count());
  EXPECT_EQ(0u, names[lower_k->get_name_id()]->option_count());
  VYR_NAME_MGR::uninit();
}
