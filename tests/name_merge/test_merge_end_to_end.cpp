// A child stored and read back, merged into a top read back the same way: names, settings,
// files, dependencies and digests; the child then goes, and a second merge creates nothing.
// Once on instances made here, once on instances read from settings files.
#include <algorithm>

#include "ap_inst_world.h"
#include "asgn_test_util.h"
#include "merge_world.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_asgn_reader_sys.h"
#include "vyr_file_deps_sys.h"
#include "vyr_options_sys.h"
#include "vyr_test_helpers_sys.h"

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
  // Both written and read back on a fresh name manager, the read top left open; its name of
  // the id (null when anything failed).
  VYR_INSTANCE_NAME* store_and_open(VYR_CMP_ACTION_PT_INSTANCE* top0,
                                    VYR_CMP_ACTION_PT_INSTANCE* child0, uint32_t part_id,
                                    VYR_CMP_ACTION_PT_INSTANCE** top,
                                    VYR_CMP_ACTION_PT_INSTANCE** child) {
    VYR_NAME_MGR::uninit();
    *top = stored(top0, "top");
    *child = stored(child0, "child");
    VYR_NAME_MGR::init();
    if (!*top || !*child) return nullptr;
    open(*top);
    return VYR_NAME_MGR::get_iname(part_id);
  }
  // The merge into the open top with the debug switches on; the debug lines it wrote.
  std::vector<std::string> traced_merge(VYR_INSTANCE_NAME* part, VYR_CMP_ACTION_PT_INSTANCE* child,
                                        ID_MAP* ids) {
    cfg_set_override("zel_vlt_debug", "on");
    cfg_set_override("zel_vlt_debug_merge_assignments", "on");
    VYR_DEBUG_CAPTURE capture;
    EXPECT_TRUE(mgr()->zel_merge_child_cap(part, child, ids, "|top|p", true, false, false));
    cfg_clear_overrides();
    return capture.lines();
  }
  // Both stored and read back, and the child merged into the open top with tracing on.
  struct MERGED {
    VYR_CMP_ACTION_PT_INSTANCE* top = nullptr;
    VYR_CMP_ACTION_PT_INSTANCE* child = nullptr;
    VYR_INSTANCE_NAME* part = nullptr;  // null when storing or reading failed
    size_t top_names = 0;               // the open top's names before the merge
    ID_MAP ids;
    std::vector<std::string> lines;
  };
  MERGED store_open_and_merge(VYR_CMP_ACTION_PT_INSTANCE* top0, VYR_CMP_ACTION_PT_INSTANCE* child0,
                              uint32_t part_id) {
    MERGED m;
    m.part = store_and_open(top0, child0, part_id, &m.top, &m.child);
    if (!m.part) return m;
    m.top_names = name_count();
    m.lines = traced_merge(m.part, m.child, &m.ids);
    return m;
  }
  // After the merge into the open top: the file a dependent of the name and the post-fit
  // digest "0123abcd" of "p" arrived; a second merge with a fresh map finds every name (the
  // child id's as before) and creates none. Then the top closes and the child, without
  // options now, goes on its own.
  void expect_files_then_merge_again(const MERGED& m, VYR_SOURCE_FILE* file,
                                     VYR_INSTANCE_NAME* dependent, uint32_t child_id) {
    VYR_CMP_ACTION_PT_INSTANCE* top = m.top;
    VYR_SOURCE_FILE_SET deps;
    top->get_file_dependencies()->get_direct_dependents(dependent, deps);
    EXPECT_TRUE(deps.contains(file));
    std::string digest;
    EXPECT_TRUE(top->get_partition_md5(VYR_PARTITION_POST_FIT, "p", &digest));
    EXPECT_EQ("0123abcd", digest);

    ID_MAP again;
    mgr()->zel_merge_child_cap(m.part, m.child, &again, "|top|p", true, false, false);
    EXPECT_EQ(m.top_names + 3, name_count());
    ASSERT_TRUE(m.ids.lookup(child_id) && again.lookup(child_id));
    EXPECT_EQ(*m.ids.lookup(child_id), *again.lookup(child_id));
    close(top);

    for (auto& cap : m_caps)
      if (cap.get() == m.child) cap.reset();
  }
  VYR_TEMP_DIR m_dir;
};

// Top and child from their own projects' settings files, through the settings reader.
class MergeFromSettings : public MergeEndToEnd {
 protected:
  void SetUp() override {
    MRV_MANAGER::init_mrv_manager();
    MergeEndToEnd::SetUp();
  }
  void TearDown() override {
    MergeEndToEnd::TearDown();
    MRV_MANAGER::uninit_mrv_manager();
  }
  // The compile instance the revision's settings file gives (owned by the fixture).
  VYR_CMP_ACTION_PT_INSTANCE* read_settings(const std::string& revision, const std::string& body) {
    VYR_TEMP_DIR* project = m_projects.emplace_back(new VYR_TEMP_DIR).get();
    asgn_write_file(project->file(revision + ".vset"), "vyrset 1\n" + body);
    MRV_MANAGER* mrv = MRV_MANAGER::get_mrv_manager();
    EXPECT_EQ(0, mrv->open_project(project->path().c_str(), "proj", revision.c_str(), false, true,
                                   true, false, false))
        << mrv->get_last_error_text();
    VYR_ASGN_READER reader;
    VYR_CMP_ACTION_PT_INSTANCE* cap = reader.read_cap_inst();
    mrv->close_project(false);
    if (cap) m_caps.emplace_back(cap);
    return cap;
  }
  // The assignments of the variable in a component's subsections.
  static std::vector<VYR_ASSIGNMENT*> entity_asgns(VYR_CMP_ACTION_PT_INSTANCE* cap,
                                                   const char* entity,
                                                   MRV_VARIABLE_TYPE_ENUM type) {
    std::vector<VYR_ASSIGNMENT*> out;
    VYR_SOURCE_COMPONENT* comp = cap->get_source_components()->find(entity);
    if (!comp) return out;
    for (auto col = comp->begin_sections(); col != comp->end_sections(); ++col)
      for (VYR_SECTION* section : **col)
        for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it)
          if ((*it)->get_mrv_type() == type) out.push_back(*it);
    return out;
  }
  static std::string value_of(const VYR_ASSIGNMENT* a) {
    std::string v;
    return a->get_value_str(v);
  }

  VYR_TEMP_CWD m_cwd;
  std::vector<std::unique_ptr<VYR_TEMP_DIR>> m_projects;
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

  const MERGED m = store_open_and_merge(top0, child0, part_id);
  ASSERT_NE(nullptr, m.part);
  EXPECT_NE(m.lines.end(), std::find(m.lines.begin(), m.lines.end(),
                                     "Found a conflicting assignment with value = off"));

  // Every child name is mapped; the three below the root are new.
  EXPECT_EQ(child_names, m.ids.size());
  EXPECT_EQ(m.top_names + 3, name_count());
  VYR_INSTANCE_NAME* t_u1 = VYR_NAME_MGR::get_iname(*m.ids.lookup(u1_id));
  VYR_INSTANCE_NAME* t_member = VYR_NAME_MGR::get_iname(*m.ids.lookup(member_id));
  ASSERT_TRUE(t_u1 && t_member);
  EXPECT_EQ(m.part, t_u1->get_parent());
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
  VYR_SECTION* s = m.top->get_source_components()
                       ->find("part_ent")
                       ->find_section(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "");
  ASSERT_NE(nullptr, s);
  VYR_ASGN_LIST both;
  s->find_assignment(kKeepRegister, "", "u1", "", "", &both);
  EXPECT_EQ(2u, both.size());

  // Files, their dependents and the post-fit digest.
  VYR_SOURCE_FILE* t_file = m.top->find_source_file("sub.v", nullptr);
  ASSERT_NE(nullptr, t_file);
  expect_files_then_merge_again(m, t_file, t_u1, u1_id);
}

TEST_F(MergeFromSettings, ChildReadFromSettingsMergesIntoTopReadFromSettings) {
  const MRV_VARIABLE_TYPE_ENUM kEffort = var(10);
  const MRV_VARIABLE_TYPE_ENUM kFanout = var(11);  // single-valued, no default
  const MRV_VARIABLE_TYPE_ENUM kPad = var(70);
  VYR_CMP_ACTION_PT_INSTANCE* top0 = read_settings("top",
                                                   "top_design_unit = top\n"
                                                   "fanout_cap = 4 to=u1 entity=part_ent\n");
  VYR_CMP_ACTION_PT_INSTANCE* child0 = read_settings("child",
                                                     "top_design_unit = part_ent\n"
                                                     "opt_effort = high\n"
                                                     "pad_standard = lvds to=io_a\n"
                                                     "fanout_cap = 8 to=u1 entity=part_ent\n"
                                                     "hdl_source_verilog = sub.v\n");
  ASSERT_TRUE(top0 && child0);

  // The top: the partition instance, and its read entity setting flagged as a merged copy of
  // the child's would be (5 and 10), so that only the value differs.
  open(top0);
  uint32_t part_id = 0;
  {
    VYR_TEST_HELPERS helpers(top0);
    part_id = helpers.create_component_instance("part_ent", "p", nullptr)->get_name_id();
  }
  std::vector<VYR_ASSIGNMENT*> top_fanout = entity_asgns(top0, "part_ent", kFanout);
  ASSERT_EQ(1u, top_fanout.size());
  top_fanout[0]->set_flag(flag_n(5));
  top_fanout[0]->set_flag(flag_n(10));
  close(top0);

  // The child: names below its root, every assignment made by a compile, the entity setting
  // on u1, a library, a file dependency and a digest.
  open(child0);
  VYR_INSTANCE_NAME* u1 = nullptr;
  VYR_INSTANCE_NAME* reg = nullptr;
  {
    VYR_TEST_HELPERS helpers(child0);
    u1 = helpers.create_component_instance("sub", "u1", nullptr);
    reg = helpers.create_names_from_path("r", u1);
  }
  ASSERT_TRUE(u1 && reg);
  VYR_INSTANCE_NAME* io_a = child0->get_rooted_at()->find_in_descendants("io_a", false);
  ASSERT_NE(nullptr, io_a);
  for (auto it = child0->begin_all_assignments(); it != child0->end_all_assignments(); ++it)
    (*it)->set_flag(flag_n(5));
  std::vector<VYR_ASSIGNMENT*> child_fanout = entity_asgns(child0, "part_ent", kFanout);
  ASSERT_EQ(1u, child_fanout.size());
  child_fanout[0]->create_option(nullptr, u1);
  VYR_NAME_MGR_TEST_ACCESS::set_library(u1, "worklib");
  ASSERT_EQ(1u, child0->size_source_file());
  VYR_SOURCE_FILE* file = *child0->begin_source_file();
  const std::string file_name = file->get_filename();
  child0->get_file_dependencies()->add_dependent(reg, file);
  child0->set_partition_md5(VYR_PARTITION_POST_FIT, "p", "0123abcd");
  const uint32_t u1_id = u1->get_name_id(), reg_id = reg->get_name_id(),
                 io_a_id = io_a->get_name_id();
  const size_t child_names = name_count();
  close(child0);

  const MERGED m = store_open_and_merge(top0, child0, part_id);
  ASSERT_NE(nullptr, m.part);
  for (const char* text : {"Found a conflicting assignment with value = 4",
                           "Ignoring single-valued global assignment"})
    EXPECT_NE(m.lines.end(), std::find(m.lines.begin(), m.lines.end(), text)) << text;

  // Every child name is mapped; u1, r and io_a are new below the partition instance.
  EXPECT_EQ(child_names, m.ids.size());
  EXPECT_EQ(m.top_names + 3, name_count());
  VYR_INSTANCE_NAME* t_u1 = VYR_NAME_MGR::get_iname(*m.ids.lookup(u1_id));
  VYR_INSTANCE_NAME* t_reg = VYR_NAME_MGR::get_iname(*m.ids.lookup(reg_id));
  VYR_INSTANCE_NAME* t_io_a = VYR_NAME_MGR::get_iname(*m.ids.lookup(io_a_id));
  ASSERT_TRUE(t_u1 && t_reg && t_io_a);
  EXPECT_EQ(m.part, t_u1->get_parent());
  EXPECT_EQ(t_u1, t_reg->get_parent());
  EXPECT_EQ(m.part, t_io_a->get_parent());
  EXPECT_EQ("worklib", VYR_NAME_MGR_TEST_ACCESS::library(t_u1));

  // The merged entity setting resolves on the new name and stands beside the top's own.
  VYR_OPTION* option = VYR_OPTION::get_option(t_u1, kFanout);
  ASSERT_NE(nullptr, option);
  EXPECT_EQ("8", value_of(option->get_assignment()));
  EXPECT_TRUE(option->get_assignment()->test_flag(flag_n(10)));
  std::vector<std::string> values;
  for (VYR_ASSIGNMENT* a : entity_asgns(m.top, "part_ent", kFanout)) values.push_back(value_of(a));
  std::sort(values.begin(), values.end());
  EXPECT_EQ((std::vector<std::string>{"4", "8"}), values);
  // The chip setting reaches the top's chip on the merged name; the single-valued global
  // setting does not.
  ASSERT_NE(nullptr, m.top->get_chip());
  VYR_OPTION* pad = VYR_OPTION::get_option_on_target(t_io_a, kPad);
  ASSERT_NE(nullptr, pad);
  EXPECT_EQ("lvds", value_of(pad->get_assignment()));
  VYR_ASGN_LIST all;
  mgr()->collect_all_assignments(m.top, &all);
  for (VYR_ASSIGNMENT* a : all) EXPECT_NE(kEffort, a->get_mrv_type());

  // The settings file's source file, its dependent and the post-fit digest.
  VYR_SOURCE_FILE* t_file = nullptr;
  for (auto it = m.top->begin_source_file(); it != m.top->end_source_file(); ++it)
    if ((*it)->get_filename() == file_name) t_file = *it;
  ASSERT_NE(nullptr, t_file);
  expect_files_then_merge_again(m, t_file, t_reg, reg_id);
}

}  // namespace
