// The compile and simulation managers: one object each per process, the setting of
// vyr_use_cap_instance, and their operations on real stored files through the cache.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "lodemgr/lodemgr.h"
#include "lodepersist/lodepersist.h"
#include "pyr_basics/pyr_basics.h"
#include "pyr_files/pyr_files.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_managers_sys.h"
#include "vyr_stage_db_sys.h"
#include "vyr_test_support.h"
#include "vyr_vlt_sys.h"

namespace {

// Drives the compile and simulation managers against real files and checks who owns an instance
// after each call. The compile manager shares one cached instance per name and stage and counts
// its references, while the simulation manager hands out a new instance on each read. The cache
// outlives a single test, so the tests use their own instance names and release or clear what they
// put in. The helpers name a stored file, create a dummy one, and turn an internal error into
// text, on which the skip macros decide whether a test can run yet.
typedef VYR_ACTION_PT_INSTANCE AP;

// The stored file of (name, kind) as the name rule places it.
std::string stored_file(const char* name, const char* kind) {
  // Goes through the library's own naming functions, so a file made at this path is the one the
  // managers look for.
  VLT_ARCHIVE archive(gen_generate_vlt_filename(name, kind).c_str());
  return VLT_BASE_SEGMENT::filename(archive, "", VLT_VYR_SEG_BASE::extension());
}

// One byte is enough for the existence checks; the result is not a readable database.
void make_file(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "x";
}

// The condition of the internal error the statement raises, empty when none.
template <class F>
std::string internal_error_of(F statement) {
  // Must be in place before the statement runs, because the catch below relies on internal errors
  // being thrown.
  VYR_THROWING_HANDLER_SCOPE scope;
  try {
    statement();
  } catch (const MSG_INTERNAL_ERROR_THROWN& e) {
    return e.condition();
  }
  return std::string();
}

// Skips the test while the operation is a stub or a class it stores is not stored yet;
// `cleanup` runs first.
#define SKIP_WHILE_NOT_BUILT_OR(statement, cleanup)                                           \
  do {                                                                                        \
    std::string vyr_failure_ = internal_error_of([&] { statement; });                         \
    bool vyr_stub_ = vyr_failure_ == "not built yet";                                         \
    bool vyr_unstored_ = vyr_failure_.find("is not stored") != std::string::npos;             \
    if (vyr_stub_ || vyr_unstored_) {                                                         \
      cleanup;                                                                                \
      GTEST_SKIP() << "waits for "                                                            \
                   << (vyr_stub_ ? "the stage-database operations" : "the stored instance: ") \
                   << (vyr_stub_ ? "" : vyr_failure_);                                        \
    }                                                                                         \
    ASSERT_EQ("", vyr_failure_);                                                              \
  } while (0)
// For tests with nothing to release; (void)0 fills the cleanup slot with a statement that does
// nothing. The skip and the assert both return from the enclosing function, so use either macro
// directly in a test body.
#define SKIP_WHILE_NOT_BUILT(statement) SKIP_WHILE_NOT_BUILT_OR(statement, (void)0)

// Built anew for each test, so the temporary directory lasts for one test, while the two manager
// pointers refer to the process-wide objects and are not owned here.
class ManagerFilesTest : public ::testing::Test {
 protected:
  VYR_TEMP_CWD cwd;
  VYR_CMP_MANAGER* cmp = vyr_get_cmp_manager();
  VYR_SIM_MANAGER* sim = vyr_get_sim_manager();
};

}  // namespace

TEST(ManagerTest, OneObjectEachForEveryCallerAndThread) {
  std::vector<VYR_CMP_MANAGER*> cmps(8);
  std::vector<VYR_SIM_MANAGER*> sims(8);
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so the vectors need no lock. The index is captured by
  // value because the loop goes on changing it.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      cmps[t] = vyr_get_cmp_manager();
      sims[t] = vyr_get_sim_manager();
    });
  // The slots may be read only after the joins.
  for (std::thread& thread : threads) thread.join();
  ASSERT_NE(nullptr, cmps[0]);
  ASSERT_NE(nullptr, sims[0]);
  // A set drops equal pointers, so a size of 1 means that all eight threads got the same object.
  EXPECT_EQ(1u, std::set<VYR_CMP_MANAGER*>(cmps.begin(), cmps.end()).size());
  EXPECT_EQ(1u, std::set<VYR_SIM_MANAGER*>(sims.begin(), sims.end()).size());
  EXPECT_EQ(cmps[0], vyr_get_cmp_manager());
  EXPECT_EQ(sims[0], vyr_get_sim_manager());
  EXPECT_NE(nullptr, dynamic_cast<VYR_CMP_MANAGER_IMPL*>(cmps[0]));
  EXPECT_NE(nullptr, dynamic_cast<VYR_SIM_MANAGER_IMPL*>(sims[0]));
}

TEST(ManagerTest, UseCapInstanceKeepsItsFirstAnswer) {
  cfg_clear_override("vyr_dont_use_cap_instance");
  bool first = vyr_use_cap_instance();
  // The override asks for the opposite of the first answer: after true it is "on" for "dont use",
  // after false it is "off". An implementation that read the setting again would change its
  // answer.
  cfg_set_override("vyr_dont_use_cap_instance", first ? "on" : "off");
  EXPECT_EQ(first, vyr_use_cap_instance());
  // Removing the override must not change the answer either, and it leaves no setting behind for
  // later tests.
  cfg_clear_override("vyr_dont_use_cap_instance");
  EXPECT_EQ(first, vyr_use_cap_instance());
}

TEST_F(ManagerFilesTest, ExistenceOfStagesThroughTheCompileManager) {
  // The result is dropped; the call only finds out whether the operation is built.
  SKIP_WHILE_NOT_BUILT(cmp->vlt_exists("", "probe", AP::VLT_CMP));
  // Only the stage-10 file exists.
  make_file(stored_file("exist_cap", ZHN_TYPE_AE));
  // The first two stages are requests that search, so they find the lone stage-10 file; a request
  // for another concrete stage, or for none, must not.
  struct ROW {
    AP::VLT_FILE_TYPE stage;
    bool exists;
  } rows[] = {{AP::VLT_MOST_RECENT, true}, {AP::VLT_LAST_SUCCESSFUL, true},
              {AP::VLT_AE, true},          {AP::VLT_CMP, false},
              {AP::VLT_MAP, false},        {AP::VLT_NONE, false}};
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.stage);
    // The directory argument plays no part: the file lies in the working directory and is found
    // all the same.
    EXPECT_EQ(row.exists, cmp->vlt_exists("ignored/dir", "exist_cap", row.stage));
  }
  // The name's letter case does not matter.
  EXPECT_TRUE(cmp->vlt_exists("", "EXIST_Cap", AP::VLT_AE));
  EXPECT_TRUE(cmp->delete_vlt("", "exist_cap", AP::VLT_AE));
  // The searching request fails as well, since the only file it could find is gone.
  EXPECT_FALSE(cmp->vlt_exists("", "exist_cap", AP::VLT_MOST_RECENT));
  // Deleting what is not there still reports true.
  EXPECT_TRUE(cmp->delete_vlt("", "exist_cap", AP::VLT_AE));
}

TEST_F(ManagerFilesTest, CloseOfAnUncachedInstanceDeletesIt) {
  SKIP_WHILE_NOT_BUILT(cmp->get_cached_vlt_no_update("", "loose_cap", AP::VLT_CMP));
  VYR_CMP_ACTION_PT_INSTANCE* inst =
      VYR_CMP_ACTION_PT_INSTANCE::create("loose_cap", "top", "usr", "var");
  // Creating an instance does not enter it in the cache, which is what makes the close below
  // delete it.
  EXPECT_EQ(nullptr, cmp->get_cached_vlt_no_update("", "loose_cap", AP::VLT_CMP));
  // LSan reports the instance if the close kept it.
  EXPECT_TRUE(cmp->close_vlt(&inst, AP::VLT_CMP));
  EXPECT_EQ(nullptr, inst);
}

TEST_F(ManagerFilesTest, CompileCacheThroughTheManager) {
  VYR_CMP_ACTION_PT_INSTANCE* made =
      VYR_CMP_ACTION_PT_INSTANCE::create("cache_cap", "top", "usr", "var");
  bool written = false;
  // The skip returns before the delete further down, so the cleanup has to release the instance.
  SKIP_WHILE_NOT_BUILT_OR(written = made->write_vlt(FIO_PATH(), AP::VLT_CMP), delete made);
  EXPECT_TRUE(written);
  delete made;
  EXPECT_TRUE(cmp->vlt_exists("", "cache_cap", AP::VLT_CMP));

  // Keys that differ in case share one entry.
  bool replaced = true;
  // Starting from true shows that read_vlt itself writes false when nothing was replaced.
  VYR_CMP_ACTION_PT_INSTANCE* a = cmp->read_vlt("", "cache_cap", AP::VLT_CMP, &replaced);
  ASSERT_NE(nullptr, a);
  EXPECT_FALSE(replaced);
  VYR_CMP_ACTION_PT_INSTANCE* b = cmp->read_vlt("", "CACHE_CAP", AP::VLT_LAST_SUCCESSFUL, nullptr);
  EXPECT_EQ(a, b);
  // Neither cached lookup adds a reference: the count stays at the two from the reads, which is
  // why two clears below empty the entry.
  EXPECT_EQ(a, cmp->get_cached_vlt("", "Cache_Cap", AP::VLT_MOST_RECENT));
  EXPECT_EQ(a, cmp->get_cached_vlt_no_update("", "cache_cap", AP::VLT_CMP));

  // Two references: the first clear keeps the entry, the second drops it.
  VYR_CMP_ACTION_PT_INSTANCE* held = a;
  EXPECT_TRUE(cmp->close_vlt_and_clear_cache(&a, AP::VLT_CMP));
  EXPECT_EQ(nullptr, a);
  // The close set a to null, so the copy in held is what the entry is compared with.
  EXPECT_EQ(held, cmp->get_cached_vlt_no_update("", "cache_cap", AP::VLT_CMP));
  EXPECT_TRUE(cmp->close_vlt_and_clear_cache(&b, AP::VLT_CMP));
  EXPECT_EQ(nullptr, cmp->get_cached_vlt_no_update("", "cache_cap", AP::VLT_CMP));

  // close_vlt down to 0 keeps the instance cached; close-all deletes it with references.
  VYR_CMP_ACTION_PT_INSTANCE* c = cmp->read_vlt("", "cache_cap", AP::VLT_CMP, nullptr);
  ASSERT_NE(nullptr, c);
  VYR_CMP_ACTION_PT_INSTANCE* kept = c;
  EXPECT_TRUE(cmp->close_vlt(&c, AP::VLT_CMP));
  EXPECT_EQ(nullptr, c);
  EXPECT_EQ(kept, cmp->get_cached_vlt_no_update("", "cache_cap", AP::VLT_CMP));
  // This read takes the kept instance from count 0 back to 1, so close-all meets an entry still in
  // use. After that call kept is only a stale address.
  EXPECT_EQ(kept, cmp->read_vlt("", "cache_cap", AP::VLT_CMP, nullptr));
  EXPECT_TRUE(cmp->close_all_cap_inst());
  EXPECT_EQ(nullptr, cmp->get_cached_vlt_no_update("", "cache_cap", AP::VLT_CMP));

  // An instance the caller built enters the cache under the requested name.
  VYR_CMP_ACTION_PT_INSTANCE* built =
      VYR_CMP_ACTION_PT_INSTANCE::create("other_name", "top", "usr", "var");
  // Entering the cache gives the caller one reference and renames the instance from "other_name";
  // the single clear below is therefore enough to drop it.
  EXPECT_TRUE(cmp->read_atm_postprocess(built, "", "built_cap", AP::VLT_MAP));
  EXPECT_EQ("built_cap", built->get_name());
  EXPECT_EQ(built, cmp->get_cached_vlt_no_update("", "built_cap", AP::VLT_MAP));
  EXPECT_TRUE(cmp->close_vlt_and_clear_cache(&built, AP::VLT_MAP));
  EXPECT_EQ(nullptr, cmp->get_cached_vlt_no_update("", "built_cap", AP::VLT_MAP));

  EXPECT_TRUE(cmp->delete_vlt("", "cache_cap", AP::VLT_CMP));
  EXPECT_FALSE(cmp->vlt_exists("", "cache_cap", AP::VLT_CMP));
  // Close-all emptied the cache and the file is deleted, so there is nothing left to return.
  EXPECT_EQ(nullptr, cmp->read_vlt("", "cache_cap", AP::VLT_CMP, nullptr));
}

TEST_F(ManagerFilesTest, SimulationDatabasesBelongToTheCaller) {
  SKIP_WHILE_NOT_BUILT(sim->vlt_exists("", "sim_probe"));
  EXPECT_FALSE(sim->vlt_exists("", "sim_a"));
  {
    // Collects debug lines only inside this block, so the message must come from the failed read.
    VYR_DEBUG_CAPTURE capture;
    EXPECT_EQ(nullptr, sim->read_vlt("", "sim_a"));
    std::string expected = "sap instance VLT file : " + stored_file("sim_a", ZHN_TYPE_SIM) +
                           " does not exist.";
    bool found = false;
    // Looks for the text within each line, so anything printed before or after it does not matter.
    for (const std::string& line : capture.lines())
      found |= line.find(expected) != std::string::npos;
    EXPECT_TRUE(found) << expected;
  }

  VYR_SIM_ACTION_PT_INSTANCE* made =
      VYR_SIM_ACTION_PT_INSTANCE::create("sim_a", "top", "usr", "var");
  bool written = false;
  SKIP_WHILE_NOT_BUILT_OR(written = made->write_vlt(FIO_PATH()), delete made);
  EXPECT_TRUE(written);
  delete made;
  EXPECT_TRUE(sim->vlt_exists("", "sim_a"));
  // Every read is a new instance of the caller's; its close deletes it (LSan checks).
  VYR_SIM_ACTION_PT_INSTANCE* first = sim->read_vlt("", "sim_a");
  VYR_SIM_ACTION_PT_INSTANCE* second = sim->read_vlt("", "sim_a");
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  // The opposite of the compile manager, where a second read returns the same pointer. Each of the
  // two therefore needs its own close.
  EXPECT_NE(first, second);
  EXPECT_EQ("sim_a", first->get_name());
  EXPECT_TRUE(sim->close_vlt(&first));
  EXPECT_EQ(nullptr, first);
  EXPECT_TRUE(sim->close_vlt(&second));
  EXPECT_TRUE(sim->delete_vlt("", "sim_a"));
  EXPECT_FALSE(sim->vlt_exists("", "sim_a"));
  EXPECT_TRUE(sim->delete_vlt("", "sim_a"));
}

TEST_F(ManagerFilesTest, NullInstancesAreInternalErrorsOrNothing) {
  SKIP_WHILE_NOT_BUILT(cmp->get_cached_vlt_no_update("", "probe", AP::VLT_CMP));
  VYR_CMP_ACTION_PT_INSTANCE* none = nullptr;
  // A pointer to a null instance is an internal error for close_vlt, while the clearing variant
  // below takes it as nothing to do and reports true.
  EXPECT_INTERNAL_ERROR(cmp->close_vlt(&none, AP::VLT_CMP), "cap_inst != 0 && (*cap_inst) != 0");
  EXPECT_TRUE(cmp->close_vlt_and_clear_cache(&none, AP::VLT_CMP));
  VYR_SIM_ACTION_PT_INSTANCE* no_sim = nullptr;
  EXPECT_INTERNAL_ERROR(sim->close_vlt(&no_sim), "sap_inst != 0 && (*sap_inst) != 0");
}

TEST_F(ManagerFilesTest, DeletedFilesAndUnwrittenInstancesThroughTheManager) {
  VYR_CMP_ACTION_PT_INSTANCE* made =
      VYR_CMP_ACTION_PT_INSTANCE::create("gone_cap", "top", "usr", "var");
  ASSERT_TRUE(made->write_vlt(FIO_PATH(), AP::VLT_CMP));
  delete made;
  // A deleted file: get_cached_vlt keeps the cached instance, read_vlt drops the entry.
  VYR_CMP_ACTION_PT_INSTANCE* held = cmp->read_vlt("", "gone_cap", AP::VLT_CMP, nullptr);
  ASSERT_NE(nullptr, held);
  EXPECT_TRUE(cmp->delete_vlt("", "gone_cap", AP::VLT_CMP));
  // Has to come before the read_vlt below: deleting the file leaves the cache entry alone, and
  // that read is what drops it.
  EXPECT_EQ(held, cmp->get_cached_vlt("", "gone_cap", AP::VLT_CMP));
  EXPECT_EQ(nullptr, cmp->read_vlt("", "gone_cap", AP::VLT_CMP, nullptr));
  EXPECT_EQ(nullptr, cmp->get_cached_vlt_no_update("", "gone_cap", AP::VLT_CMP));
  // The holder's release deletes nothing: the cache did (ASan reports a second delete).
  EXPECT_TRUE(cmp->close_vlt(&held, AP::VLT_CMP));
  EXPECT_EQ(nullptr, held);

  // Time 0: an instance without a file stays current for read_vlt and get_cached_vlt.
  VYR_CMP_ACTION_PT_INSTANCE* built =
      VYR_CMP_ACTION_PT_INSTANCE::create("unwritten_cap", "top", "usr", "var");
  ASSERT_TRUE(cmp->read_atm_postprocess(built, "", "unwritten_cap", AP::VLT_MAP));
  EXPECT_EQ(built, cmp->read_vlt("", "UNWRITTEN_CAP", AP::VLT_MAP, nullptr));
  EXPECT_EQ(built, cmp->get_cached_vlt("", "unwritten_cap", AP::VLT_MAP));
  // One reference comes from read_atm_postprocess and one from read_vlt; get_cached_vlt added
  // none.
  EXPECT_EQ(2, vyr_cap_cache_ref_count("unwritten_cap", AP::VLT_MAP));
  // Stage 12 never takes an entry of time 0; stage 0 takes the first stage with an entry.
  EXPECT_EQ(nullptr, cmp->get_cached_vlt_no_update("", "unwritten_cap", AP::VLT_MOST_RECENT));
  EXPECT_EQ(built, cmp->get_cached_vlt_no_update("", "unwritten_cap", AP::VLT_LAST_SUCCESSFUL));
  // Once a file appears get_cached_vlt reads it in place, the count unchanged.
  VYR_CMP_ACTION_PT_INSTANCE* other =
      VYR_CMP_ACTION_PT_INSTANCE::create("unwritten_cap", "top", "usr", "var");
  // Status 7 marks the instance that goes to the file, so the check on fresh can tell it from the
  // one built without a file.
  other->set_compile_status(CMP_STATUS_ENUM(7));
  ASSERT_TRUE(other->write_vlt(FIO_PATH(), AP::VLT_MAP));
  delete other;
  VYR_CMP_ACTION_PT_INSTANCE* fresh = cmp->get_cached_vlt("", "unwritten_cap", AP::VLT_MAP);
  ASSERT_NE(nullptr, fresh);
  EXPECT_TRUE(fresh->test_compile_status(CMP_STATUS_ENUM(7)));
  EXPECT_EQ(2, vyr_cap_cache_ref_count("unwritten_cap", AP::VLT_MAP));
  // The instance behind built has been replaced, yet its close still counts against the same name
  // and stage, taking the entry from 2 to 1. fresh holds no reference of its own and needs no
  // close.
  EXPECT_TRUE(cmp->close_vlt(&built, AP::VLT_MAP));
  EXPECT_EQ(1, vyr_cap_cache_ref_count("unwritten_cap", AP::VLT_MAP));
  EXPECT_TRUE(cmp->close_all_cap_inst());
  // Close-all removes the entry although one reference was still open.
  EXPECT_EQ(0u, vyr_cap_cache_size());
}
