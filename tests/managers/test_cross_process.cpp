// Stage databases between processes: a child process builds and writes a compile instance,
// the test reads it through the compile manager and compares it field for field; another
// process rewriting a cached database within the same second is seen by the cache.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lodemgr/lodemgr.h"
#include "pyr_files/pyr_files.h"
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_clock_sys.h"
#include "vyr_design_unit_sys.h"
#include "vyr_file_deps_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_location_sys.h"
#include "vyr_managers_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_options_sys.h"
#include "vyr_section_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_stage_db_sys.h"
#include "vyr_test_support.h"

namespace {

typedef VYR_CMP_ACTION_PT_INSTANCE CAP;
typedef VYR_ACTION_PT_INSTANCE AP;

const char* const kPaths[] = {"top|cpu",      "top|cpu|alu", "top|cpu|alu|add0",
                              "top|cpu|regs", "top|io",      "top|io|uart"};

// Runs `body` in a child process; true when it exited with 0. The child never returns into
// the test framework.
bool in_child_process(const std::function<bool()>& body) {
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) _exit(body() ? 0 : 1);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string option_value(const VYR_INSTANCE_NAME* name, int type) {
  VYR_OPTION* option = name ? name->find_single_option(var(type)) : nullptr;
  std::string value;
  return option ? option->get_value_str(value) : std::string("<none>");
}

std::string file_name(const VYR_SOURCE_FILE* file) {
  return file ? file->get_unmodified_filename() : std::string("<null>");
}

// The instance as text, with the instance open on the name manager: its own fields, every
// name by id with its path and options, chips with devices, source files, entities and file
// dependencies (sorted: the tables are hashed by address), then its debug dump with
// addresses masked.
std::string describe(CAP* inst) {
  std::ostringstream out;
  out << "name " << inst->get_name() << " user " << inst->get_user_name() << " variation "
      << inst->get_variation_name() << " complete " << inst->complete_successfully() << " status9 "
      << inst->test_compile_status(CMP_STATUS_ENUM(9)) << "\n";
  VYR_INAME_VEC* names = inst->get_name_vector();
  for (size_t id = 0; id < names->size(); ++id) {
    const VYR_INSTANCE_NAME* name = (*names)[id];
    if (!name) continue;
    out << "iname " << id << " " << name->get_hierarchy_path() << " opt10 "
        << option_value(name, 10) << " opt156 " << option_value(name, 156) << "\n";
  }
  for (auto it = inst->begin_chip(); it != inst->end_chip(); ++it) {
    VYR_CHIP* chip = *it;
    out << "chip " << chip->get_name() << " type " << int(chip->get_type()) << " device "
        << (chip->get_device() ? chip->get_device()->get_name() : std::string("<none>")) << "\n";
  }
  for (auto it = inst->begin_source_file(); it != inst->end_source_file(); ++it)
    out << "file " << file_name(*it) << "\n";
  for (const char* entity : {"cnt", "Cnt", "uart_rx"}) {
    VYR_ENTITY* found = inst->find_entity(entity, true);
    out << "entity " << entity << " in " << (found ? file_name(found->get_file()) : "<none>")
        << "\n";
  }
  std::set<std::string> deps;
  VYR_FILE_DEPENDENCIES* fdeps = inst->get_file_dependencies();
  for (auto it = fdeps->get_fwd_dependents_begin_iter(); it != fdeps->get_fwd_dependents_end_iter();
       ++it)
    for (VYR_SOURCE_FILE* to : it->m_value)
      deps.insert("fwd " + file_name(it->m_key) + " -> " + file_name(to));
  for (auto it = fdeps->get_hier_dependents_begin_iter();
       it != fdeps->get_hier_dependents_end_iter(); ++it)
    for (VYR_SOURCE_FILE* to : it->m_value)
      deps.insert("hier " + std::to_string(it->m_key) + " -> " + file_name(to));
  for (auto it = fdeps->get_secure_dependents_begin_iter();
       it != fdeps->get_secure_dependents_end_iter(); ++it)
    for (VYR_SOURCE_FILE* to : it->m_value)
      deps.insert("secure " + std::to_string(it->m_key) + " -> " + file_name(to));
  for (const std::string& dep : deps) out << dep << "\n";
  std::ostringstream dump;
  inst->debug_dump(dump);
  // Addresses also appear without "0x".
  static const std::regex bare_address("\\b[0-9a-f]{8,16}\\b");
  out << std::regex_replace(vyr_mask_addresses(dump.str()), bare_address, "<addr>");
  return out.str();
}

// Builds the instance "e2e": a name tree from path texts, a section with an option on a
// name, a clock, a chip with its device and a location on a name, source files, entities
// and file dependencies.
CAP* build_instance() {
  CAP* cap = CAP::create("e2e", "top", "user", "var");
  VYR_NAME_MGR::init(cap);
  VYR_INSTANCE_NAME* root = cap->get_rooted_at()->get_m_parent();
  std::vector<VYR_INSTANCE_NAME*> made;
  for (const char* path : kPaths)
    made.push_back(
        VYR_INSTANCE_NAME::create_name(root, path, 0, 0, cap->get_source_components(), true));
  VYR_SECTION* section = cap->create_subsection(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "opts");
  VYR_ASSIGNMENT* low =
      section->create_assignment(nullptr, nullptr, "", kPaths[1], var(10), nullptr, "low", nullptr);
  if (low) low->create_option(made[1]);
  cap->get_clocks()->create_clock("clk", cap);
  VYR_CHIP* chip = cap->create_chip("chip0", VYR_CHIP_USER_CREATED);
  chip->set_device("DEV_X");
  chip->create_assignment(made[2], "pin_site", "PIN_A1", nullptr);
  VYR_SOURCE_FILE* top_v = cap->create_source_file("top.v", VYR_SOURCE_FILE::TYPE(3));
  VYR_SOURCE_FILE* pkg = cap->create_source_file("pkg.vhd", VYR_SOURCE_FILE::TYPE(5));
  VYR_SOURCE_FILE* uart = cap->create_source_file("uart.vhd", VYR_SOURCE_FILE::TYPE(5));
  cap->insert_entity(
      new VYR_ENTITY(top_v, nullptr, "Cnt", nullptr, VYR_DESIGN_UNIT::VHDL_ENTITY, "work"));
  cap->insert_entity(
      new VYR_ENTITY(uart, nullptr, "uart_rx", nullptr, VYR_DESIGN_UNIT::VHDL_ENTITY));
  VYR_FILE_DEPENDENCIES* deps = cap->get_file_dependencies();
  deps->add_dependent(top_v, pkg);
  deps->add_dependent(uart, pkg);
  deps->add_dependent(made[5], uart);
  deps->add_secure_dependent(made[0], top_v);
  cap->set_compile_status(CMP_STATUS_ENUM(9));
  cap->set_completion(true);
  VYR_NAME_MGR::uninit();
  return cap;
}

class CrossProcess : public ::testing::Test {
 protected:
  void TearDown() override {
    cmp->close_all_cap_inst();
    if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
  }
  VYR_TEMP_CWD m_cwd;
  VYR_CMP_MANAGER* cmp = vyr_get_cmp_manager();
};

}  // namespace

// This test keeps an instance open on the name manager while the same thread calls the
// cache, a nesting the lock order allows only while no other thread uses the cache, as here.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
  return "deadlock:CrossProcess_ARewriteByAnotherProcessWithinTheSecondReplacesTheCachedInstance_Test\n";
}
#endif

TEST_F(CrossProcess, AnInstanceWrittenByAnotherProcessReadsBackFieldForField) {
  // The child builds and writes stage 15 and leaves its description beside it.
  ASSERT_TRUE(in_child_process([] {
    CAP* cap = build_instance();
    bool ok = cap->write_vlt(FIO_PATH(), AP::VLT_CMP);
    VYR_NAME_MGR::init(cap);
    std::ofstream("expected.txt") << describe(cap);
    VYR_NAME_MGR::uninit();
    delete cap;
    return ok;
  }));
  std::ifstream in("expected.txt");
  std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(expected.empty());

  EXPECT_TRUE(cmp->vlt_exists("", "e2e", AP::VLT_LAST_SUCCESSFUL));
  bool replaced = true;
  CAP* read = cmp->read_vlt("", "e2e", AP::VLT_CMP, &replaced);
  ASSERT_NE(nullptr, read);
  EXPECT_FALSE(replaced);
  VYR_NAME_MGR::init(read);
  // A name found by its path carries its option and its location on the read chip.
  VYR_INSTANCE_NAME* alu = read->get_instance_name(kPaths[1]);
  ASSERT_NE(nullptr, alu);
  EXPECT_EQ(std::string("|") + kPaths[1], alu->get_hierarchy_path());
  EXPECT_EQ("low", option_value(alu, 10));
  VYR_INSTANCE_NAME* add0 = read->get_instance_name(kPaths[2]);
  ASSERT_NE(nullptr, add0);
  auto* location = dynamic_cast<VYR_LOCATION_OPTION*>(add0->find_single_option(var(156)));
  ASSERT_NE(nullptr, location);
  EXPECT_EQ(read->get_chip(), location->get_chip());
  EXPECT_EQ(expected, describe(read));
  VYR_NAME_MGR::uninit();
  EXPECT_TRUE(cmp->close_vlt(&read, AP::VLT_CMP));
  EXPECT_EQ(1u, vyr_cap_cache_size());
}

TEST_F(CrossProcess, ARewriteByAnotherProcessWithinTheSecondReplacesTheCachedInstance) {
  CAP* made = CAP::create("e2e", "top", "user", "var");
  made->set_compile_status(CMP_STATUS_ENUM(5));
  ASSERT_TRUE(made->write_vlt(FIO_PATH(), AP::VLT_CMP));
  delete made;
  std::string file = vyr_vlt_file_name("e2e", ZHN_TYPE_CMP);
  struct stat before;
  ASSERT_EQ(0, stat(file.c_str(), &before));
  CAP* first = cmp->read_vlt("", "e2e", AP::VLT_CMP, nullptr);
  ASSERT_NE(nullptr, first);

  // The other writer's file carries the same whole second (and the same size).
  auto rewrite = [&] {
    CAP* cap = CAP::create("e2e", "top", "user", "var");
    cap->set_compile_status(CMP_STATUS_ENUM(9));
    bool ok = cap->write_vlt(FIO_PATH(), AP::VLT_CMP);
    delete cap;
    struct timespec times[2];
    times[0] = times[1] = before.st_mtim;
    times[0].tv_nsec = times[1].tv_nsec = (before.st_mtim.tv_nsec + 1) % 1000000000;
    return ok && utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
  };
  ASSERT_TRUE(in_child_process(rewrite));
  struct stat after;
  ASSERT_EQ(0, stat(file.c_str(), &after));
  ASSERT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_FALSE(CAP::is_up_to_date(first));
  // Open on the name manager (after the fork: the child could not take its mutex).
  VYR_NAME_MGR::init(first);

  bool replaced = false;
  CAP* second = cmp->read_vlt("", "E2E", AP::VLT_LAST_SUCCESSFUL, &replaced);
  ASSERT_NE(nullptr, second);
  EXPECT_TRUE(replaced);
  EXPECT_TRUE(second->test_compile_status(CMP_STATUS_ENUM(9)));
  EXPECT_EQ(2, vyr_cap_cache_ref_count("e2e", AP::VLT_CMP));
  // The name manager now serves the new instance.
  EXPECT_EQ(second, vyr_get_current_name_mgr()->get_cap_inst());
  VYR_NAME_MGR::uninit();
  // The first holder's release lowers the new entry and deletes nothing (ASan checks).
  EXPECT_TRUE(cmp->close_vlt(&first, AP::VLT_CMP));
  EXPECT_EQ(1, vyr_cap_cache_ref_count("e2e", AP::VLT_CMP));
  EXPECT_TRUE(cmp->close_vlt(&second, AP::VLT_CMP));
  EXPECT_EQ(0, vyr_cap_cache_ref_count("e2e", AP::VLT_CMP));
}
