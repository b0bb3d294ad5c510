// A child stored and read back, merged into a top read back the same way: names, settings,
// files, dependencies and digests; the child then goes, and a second merge creates nothing.
#include "ap_inst_world.h"
#include "merge_world.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_file_deps_sys.h"
#include "vyr_options_sys.h"

namespace {

typedef VYR_NAME_MGR::ID_MAP ID_MAP;
const MRV_VARIABLE_TYPE_ENUM kKeepRegister = var(21);

class MergeEndToEnd : public MergeWorld {
 protected:
  VYR_CMP_ACTION_PT_INSTANCE* stored(VYR_CMP_ACTION_PT_INSTANCE* inst, const char* file) {
    VYR_CMP_ACTION_PT_INSTANCE* read = round_trip_cap_inst(m_dir.file(file), inst);
    if (read) m_caps.emplace_back(read);
    return read;
  }
  VYR_TEMP_DIR m_dir;
};

TEST_F(MergeEndToEnd, StoredChildMergesIntoStoredTop) {
  VYR_CMP_ACTION_PT_INSTANCE* top0 = make_cap("top", "top");
  open(top0);
  const uint32_t part_id = add(top0->get_rooted_at(), "part_ent", "p")->get_name_id();
  VYR_SECTION* top_s = entity_section("part_ent", MRV_SECTION_TYPE_INSTANCE_OPTIONS, "");
  VYR_ASSIGNMENT* off = asgn(top_s, kKeepRegister, "off", "u1");
  close(top0);

  VYR_CMP_ACTION_PT_INSTANCE* child0 = make_cap("child", "part_ent");
  open(child0);
  VYR_INSTANCE_NAME* u1 = add(child0->get_rooted_at(), "sub", "u1", VYR_INSTANCE_NAME_FLAG::COMB);
  VYR_INSTANCE_NAME* grp = add(u1, "", "g", 0, INAME_GROUP);
  VYR_INSTANCE_NAME* member = add(u1, "", "g[0]", 0, INAME_MEMBER);
  member->set_m_group(grp);
  VYR_NAME_MGR_TEST_ACCESS::set_library(u1, "worklib");
  VYR_ASSIGNMENT* on =
      entity_section("part_ent", MRV_SECTION_TYPE_INSTANCE_OPTIONS, "")
          ->create_assignment(nullptr, nullptr, "", "u1", kKeepRegister, nullptr, "on", nullptr);
  on->set_flag(flag_n(5));
  on->create_option(nullptr, u1);
  VYR_SOURCE_FILE* file = child0->create_source_file("sub.v", VYR_SOURCE_FILE::TYPE(8));
  child0->get_file_dependencies()->add_dependent(u1, file);
  child0->set_partition_md5(VYR_PARTITION_POST_FIT, "p", "0123abcd");
  const uint32_t u1_id = u1->get_name_id(), member_id = member->get_name_id();
  const size_t child_names = name_count();
  close(child0);
  // The top's single-valued setting differs only in its value.
  open(top0);
  off->clone_flags(on);
  off->set_flag(flag_n(10));
  close(top0);

  VYR_NAME_MGR::uninit();
  VYR_CMP_ACTION_PT_INSTANCE* top = stored(top0, "top");
  VYR_CMP_ACTION_PT_INSTANCE* child = stored(child0, "child");
  ASSERT_TRUE(top && child);
  VYR_NAME_MGR::init();

  open(top);
  VYR_INSTANCE_NAME* part = VYR_NAME_MGR::get_iname(part_id);
  ASSERT_NE(nullptr, part);
  const size_t top_names = name_count();
  cfg_set_override("zel_vlt_debug", "on");
  cfg_set_override("zel_vlt_debug_merge_assignments", "on");
  ID_MAP ids;
  {
    VYR_DEBUG_CAPTURE capture;
    ASSERT_TRUE(mgr()->zel_merge_child_cap(part, child, &ids, "|top|p", true, false, false));
    bool conflict = false;
    for (const std::string& line : capture.lines())
      conflict |= line == "Found a conflicting assignment with value = off";
    EXPECT_TRUE(conflict);
  }
  cfg_clear_overrides();

  // Every child name is mapped; the three below the root are new.
  EXPECT_EQ(child_names, ids.size());
  EXPECT_EQ(top_names + 3, name_count());
  VYR_INSTANCE_NAME* t_u1 = VYR_NAME_MGR::get_iname(*ids.lookup(u1_id));
  VYR_INSTANCE_NAME* t_member = VYR_NAME_MGR::get_iname(*ids.lookup(member_id));
  ASSERT_TRUE(t_u1 && t_member);
  EXPECT_EQ(part, t_u1->get_parent());
  EXPECT_EQ(t_u1, t_member->get_m_group()->get_parent());
  EXPECT_TRUE(t_u1->get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::COMB));
  EXPECT_EQ("worklib", VYR_NAME_MGR_TEST_ACCESS::library(t_u1));

  // The merged setting resolves on the new name, beside the top's conflicting one.
  VYR_OPTION* option = VYR_OPTION::get_option(t_u1, kKeepRegister);
  ASSERT_NE(nullptr, option);
  std::string value;
  option->get_assignment()->get_value_str(value);
  EXPECT_EQ("on", value);
  EXPECT_TRUE(option->get_assignment()->test_flag(flag_n(10)));
  VYR_SECTION* s = top->get_source_components()
                       ->find("part_ent")
                       ->find_section(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "");
  ASSERT_NE(nullptr, s);
  VYR_ASGN_LIST both;
  s->find_assignment(kKeepRegister, "", "u1", "", "", &both);
  EXPECT_EQ(2u, both.size());

  // Files, their dependents and the post-fit digest.
  VYR_SOURCE_FILE* t_file = top->find_source_file("sub.v", nullptr);
  ASSERT_NE(nullptr, t_file);
  VYR_SOURCE_FILE_SET deps;
  top->get_file_dependencies()->get_direct_dependents(t_u1, deps);
  EXPECT_TRUE(deps.contains(t_file));
  std::string digest;
  EXPECT_TRUE(top->get_partition_md5(VYR_PARTITION_POST_FIT, "p", &digest));
  EXPECT_EQ("0123abcd", digest);

  // Again with a fresh map: every name found, none created.
  ID_MAP again;
  mgr()->zel_merge_child_cap(part, child, &again, "|top|p", true, false, false);
  EXPECT_EQ(top_names + 3, name_count());
  EXPECT_EQ(*ids.lookup(u1_id), *again.lookup(u1_id));
  close(top);

  // The child, without options now, goes on its own.
  for (auto& cap : m_caps)
    if (cap.get() == child) cap.reset();
}

}  // namespace
