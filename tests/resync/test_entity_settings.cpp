// Entity settings: the assignments of one entity read into its source component, matched
// against what the component holds, created when new and swept when gone.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "asgn_test_util.h"
#include "pyr_notes/pyr_msgs.h"
#include "resync_fixture.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_reader_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

const VYR_ASSIGNMENT::FLAG_ENUM kVisited = vyr_asgn_flag(1);
const VYR_ASSIGNMENT::FLAG_ENUM kFromSettings = vyr_asgn_flag(6);

// A compile instance with its components, and the settings of project "proj", revision "rev".
class EntitySettingsTest : public CAP_INSTANCE_TEST {
 protected:
  void SetUp() override {
    CAP_INSTANCE_TEST::SetUp();
    m_inst->init_source_component_col();
    m_mgr = MRV_MANAGER::init_mrv_manager();
  }
  void TearDown() override {
    MRV_MANAGER::uninit_mrv_manager();
    CAP_INSTANCE_TEST::TearDown();
  }
  void open(const std::string& body) {
    asgn_write_file(m_dir.file("rev.vset"), "vyrset 1\n" + body);
    ASSERT_EQ(0, m_mgr->open_project(m_dir.path().c_str(), "proj", "rev", false, true, true, false,
                                     false));
  }
  VYR_SOURCE_COMPONENT_COL* comps() { return m_inst->get_source_components(); }
  // An assignment made in the component as a read of that line would make it.
  VYR_ASSIGNMENT* stored(VYR_SOURCE_COMPONENT* comp, int type, const char* value,
                         const char* target = "") {
    MRV_ASSIGNMENT line(var(type), mrv_variable_type_to_string(var(type)), value, "", target,
                        comp->get_component_name().c_str());
    return comp->create_assignment_base(comps(), &line, "", target, true);
  }
  // "name=value" of every assignment in the component's subsections.
  static std::vector<std::string> settings(VYR_SOURCE_COMPONENT* comp) {
    std::vector<std::string> out;
    for (auto c = comp->begin_sections(); c != comp->end_sections(); ++c)
      for (VYR_SECTION* s : **c)
        for (auto it = s->begin_assignment(); it != s->end_assignment(); ++it) {
          std::string v;
          out.push_back((*it)->get_name() + "=" + (*it)->get_value_str(v));
        }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> component_names() {
    std::vector<std::string> out;
    for (auto it = comps()->begin(); it != comps()->end(); ++it)
      out.push_back((*it)->get_component_name().c_str());
    return out;
  }

  VYR_TEMP_DIR m_dir;
  MRV_MANAGER* m_mgr = nullptr;
};

}  // namespace

// A changed value is updated in place, an unchanged one kept, and the one the settings no
// longer hold is swept from the component.
TEST_F(EntitySettingsTest, ExistingComponentIsUpdatedAndSwept) {
  open("fanout_cap = 2 entity=alu\nsynth_seed = 5 entity=ALU\nfanout_cap = 9 entity=fpu\n");
  VYR_SOURCE_COMPONENT* alu = comps()->create("alu", VYR_SOURCE_COMPONENT::TYPE_IP);
  VYR_ASSIGNMENT* cap = stored(alu, 11, "1");
  VYR_ASSIGNMENT* seed = stored(alu, 329, "5");
  stored(alu, 21, "on");
  ASSERT_EQ(3u, settings(alu).size());

  VYR_ENTITY_SETTINGS_RECORD record("alu", comps());
  EXPECT_EQ(alu, vyr_read_entity_settings(&record));
  EXPECT_FALSE(record.m_created);
  EXPECT_EQ((std::vector<std::string>{"fanout_cap=2", "synth_seed=5"}), settings(alu));
  std::string v;
  EXPECT_EQ("2", cap->get_value_str(v));
  EXPECT_TRUE(cap->test_flag(kVisited));
  EXPECT_TRUE(seed->test_flag(kVisited));
  EXPECT_FALSE(m_mgr->is_write_locked());

  // An unchanged file changes nothing.
  EXPECT_EQ(alu, vyr_read_entity_settings(&record));
  EXPECT_EQ((std::vector<std::string>{"fanout_cap=2", "synth_seed=5"}), settings(alu));

  // Assignments the caller selected stand for the file's.
  MRV_ASSIGNMENT only(var(11), "fanout_cap", "3", "", "", "alu");
  std::vector<MRV_ASSIGNMENT*> selected{&only};
  EXPECT_EQ(alu, vyr_read_entity_settings(&record, &selected));
  EXPECT_EQ((std::vector<std::string>{"fanout_cap=3"}), settings(alu));
  EXPECT_EQ("3", cap->get_value_str(v));
}

// Duplicates with equal arguments keep the later one and report the earlier; different
// arguments or an always-new variable keep both.
TEST_F(EntitySettingsTest, IndexingReportsDuplicates) {
  open("");
  struct ROW {
    const char* what;
    int type;
    const char* first_arg;
    const char* second_arg;
    size_t kept;
    size_t posted;
  };
  const ROW rows[] = {
      {"equal arguments", 11, nullptr, nullptr, 1, 1},
      {"equal argument texts", 11, "x", "x", 1, 1},
      {"different argument texts", 11, "x", "y", 2, 0},
      {"always new", 60, nullptr, nullptr, 2, 0},
  };
  for (const ROW& row : rows) {
    MRV_ASSIGNMENT first(var(row.type), "n", "1", "", "top|a", "alu");
    MRV_ASSIGNMENT second(var(row.type), "n", "2", "", "top|a", "alu");
    if (row.first_arg) first.set_argument(arg(1), row.first_arg);
    if (row.second_arg) second.set_argument(arg(1), row.second_arg);
    std::vector<MRV_ASSIGNMENT*> list{&first, &second};
    VYR_MRV_ASGN_MMAP index;
    MSG_POST_CAPTURE posts;
    vyr_index_entity_assignments(&list, &index);
    EXPECT_EQ(row.kept, index.size()) << row.what;
    ASSERT_EQ(row.posted, posts.posted().size()) << row.what;
    if (row.posted) {
      EXPECT_EQ(136002, posts.posted()[0].id);
      EXPECT_EQ("Ignored duplicate of assignment fanout_cap for node \"top|a\"",
                posts.posted()[0].text);
      EXPECT_EQ(&second, index.begin()->second);
    } else {
      // Equal keys keep file order.
      EXPECT_EQ(&first, index.begin()->second) << row.what;
    }
  }
  EXPECT_INTERNAL_ERROR(vyr_index_entity_assignments(nullptr, nullptr), "list != 0");
}

// A refused write lock drops the component made for nothing: it leaves lookups and
// iteration (and is freed with the collection).
TEST_F(EntitySettingsTest, RefusedLockDropsTheNewComponent) {
  open("fanout_cap = 2 entity=newent\n");
  VYR_ENTITY_SETTINGS_RECORD record("newent", comps());
  vyr_create_entity_component(&record);
  ASSERT_TRUE(record.m_created);
  ASSERT_NE(nullptr, comps()->find("NEWENT"));
  ASSERT_TRUE(m_mgr->read_lock());
  VYR_SOURCE_COMPONENT* result = reinterpret_cast<VYR_SOURCE_COMPONENT*>(1);
  std::thread other([&] { result = vyr_read_entity_settings(&record); });
  other.join();
  m_mgr->read_unlock();
  EXPECT_EQ(nullptr, result);
  EXPECT_EQ(nullptr, record.m_component);
  EXPECT_EQ(nullptr, comps()->find("newent"));
  for (const std::string& name : component_names()) EXPECT_NE("newent", name);
}

// Over the whole collection: every component clears its marks, and every component sweeps.
TEST_F(EntitySettingsTest, CollectionWideResetAndSweep) {
  open("");
  VYR_SOURCE_COMPONENT* a = comps()->create("a", VYR_SOURCE_COMPONENT::TYPE_IP);
  VYR_SOURCE_COMPONENT* b = comps()->create("b", VYR_SOURCE_COMPONENT::TYPE_IP);
  VYR_ASSIGNMENT* keep = stored(a, 11, "1");
  stored(b, 11, "2");
  VYR_ENTITY_SETTINGS_RECORD all("", comps());
  vyr_reset_entity_visited_flags(&all);
  EXPECT_FALSE(keep->test_flag(kVisited));
  keep->set_flag(kVisited);
  keep->get_section()->set_flag(VYR_SECTION::FLAG_VISITED);
  vyr_sweep_entity_assignments(&all);
  EXPECT_EQ((std::vector<std::string>{"fanout_cap=1"}), settings(a));
  EXPECT_TRUE(settings(b).empty());
}

// An entity without component gets one; its settings are created, marked visited and as
// read from the settings.
TEST_F(EntitySettingsTest, NewEntityGetsAComponentWithItsSettings) {
  open("fanout_cap = 2 entity=fpu\nfanout_cap = 3 to=top|u1 entity=fpu\n");
  VYR_ENTITY_SETTINGS_RECORD record("fpu", comps());
  VYR_SOURCE_COMPONENT* fpu = vyr_read_entity_settings(&record);
  ASSERT_NE(nullptr, fpu);
  EXPECT_TRUE(record.m_created);
  EXPECT_EQ(fpu, comps()->find("FPU"));
  EXPECT_EQ((std::vector<std::string>{"fanout_cap=2", "fanout_cap=3"}), settings(fpu));
  for (auto c = fpu->begin_sections(); c != fpu->end_sections(); ++c)
    for (VYR_SECTION* s : **c) {
      EXPECT_TRUE(s->test_flag(VYR_SECTION::FLAG_VISITED));
      for (auto it = s->begin_assignment(); it != s->end_assignment(); ++it) {
        EXPECT_TRUE((*it)->test_flag(kVisited));
        EXPECT_TRUE((*it)->test_flag(kFromSettings));
      }
    }
}
