// Stage databases: kinds and file names, stage resolution, the compile-instance cache (counts,
// letter case, rewrites within the second, deleted files, time 0, replaced instances that
// callers still hold, instances under two keys, nested opens on the name manager), damaged
// files, and the simulation and software-build databases.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lodemgr/lodemgr.h"
#include "pyr_basics/gen_profiler.h"
#include "pyr_files/pyr_files.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_managers_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_stage_db_sys.h"
#include "vyr_test_support.h"

namespace {

// Covers the storing of compile instances in one file for each name and stage kind, and the shared
// cache that hands out the ones already read. Helpers write marked instances and set file times;
// the tests then read, replace, close and delete while watching the cache's size and reference
// counts. An entry is judged by its file's time, so the times are set by hand where a replacement
// is to be forced. A caller may hold a pointer whose instance the cache has deleted, and closing
// it must release the entry without touching the object. The fixture empties the cache after its
// tests.
typedef VYR_CMP_ACTION_PT_INSTANCE CAP;
typedef VYR_ACTION_PT_INSTANCE AP;
// An empty path, so the files go to "db" under the working directory, which the fixture replaces
// with a temporary one.
const FIO_PATH kDir;

// The caller owns the result until it hands it to the cache with read_atm_postprocess().
CAP* make_cap(const std::string& name) { return CAP::create(name, name, "user", "var"); }

// Writes a new instance of that name at the stage, marked by a compile-status bit.
void write_stage(const std::string& name, AP::VLT_FILE_TYPE stage, uint32_t mark = 1) {
  CAP* cap = make_cap(name);
  cap->set_compile_status(CMP_STATUS_ENUM(mark));
  ASSERT_TRUE(cap->write_vlt(kDir, stage));
  // Deleted at once, so a later read has to build its instance from the file. The mark is how a
  // test recognises which write it got.
  delete cap;
}

// Sets a stored file's modification time (seconds, nanoseconds).
void set_mtime(const std::string& file, int64_t seconds, long nanoseconds = 0) {
  // utimensat() takes the access time first and the modification time second; both get the same
  // value. The nanoseconds let a test change a file's time within one second.
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = seconds;
  times[0].tv_nsec = times[1].tv_nsec = nanoseconds;
  ASSERT_EQ(0, utimensat(AT_FDCWD, file.c_str(), times, 0)) << file;
}

std::string cmp_file(const std::string& name, AP::VLT_FILE_TYPE stage) {
  // The stage gives the kind and the kind gives the file: "Top" at VLT_CMP becomes db/top.cmp.vyr.
  return vyr_vlt_file_name(name, vyr_vlt_type_to_db_type(stage));
}

bool has_line(const VYR_DEBUG_CAPTURE& capture, const std::string& text) {
  for (const std::string& line : capture.lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

class StageDb : public ::testing::Test {
 protected:
  // The cache is emptied while the name manager is still up, because deleting an instance also
  // clears what the manager has open on it. Not every test starts a manager, hence the check. The
  // cache outlives a single test, so entries left here would show up in the next one's counts.
  void TearDown() override {
    CAP::close_all_cap_inst();
    if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
    cfg_clear_overrides();
  }
  VYR_TEMP_CWD m_cwd;
};

}  // namespace

// This test keeps an instance open on the name manager while the same thread calls the
// cache, a nesting the lock order allows only while no other thread uses the cache, as here.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
  // The pattern holds the class name that the test framework generates from suite and test name,
  // so renaming either means changing this text too.
  return "deadlock:StageDb_CloseAllDeletesHeldInstancesAndClearsNestedOpens_Test\n";
}
#endif

TEST(StageKinds, EveryStageHasItsKindAndOnlyConcreteStagesAreValid) {
  // Stages 0 and 12 and the values from 20 on fall back to the compile kind without being valid
  // stages themselves; 15 is the one concrete stage of that kind.
  struct ROW {
    uint32_t stage;
    const char* kind;
    bool concrete;
  } rows[] = {
      {0, ZHN_TYPE_CMP, false},
      {1, ZHN_TYPE_PARSYNTH, true},
      {2, ZHN_TYPE_PARSYNTH_MAIN, true},
      {3, ZHN_TYPE_PREMAP, true},
      {4, ZHN_TYPE_MAP, true},
      {5, ZHN_TYPE_RTLV, true},
      {6, ZHN_TYPE_FNSIM, true},
      {7, ZHN_TYPE_SGDIFF, true},
      {8, ZHN_TYPE_FPP, true},
      {9, ZHN_TYPE_ASM, true},
      {10, ZHN_TYPE_AE, true},
      {11, ZHN_TYPE_ELABORATED_HIERARCHY, true},
      {12, ZHN_TYPE_CMP, false},
      {13, ZHN_TYPE_CMP_BB, true},
      {14, ZHN_TYPE_MAP_BB, true},
      {15, ZHN_TYPE_CMP, true},
      {16, "sta_map", true},
      {17, "sta_cmp", true},
      {18, ZHN_TYPE_FITTER_POST_OPERATIONS, true},
      {19, ZHN_TYPE_FITTER_POST_FIT_COMPARISON, true},
      {20, ZHN_TYPE_CMP, false},
      {77, ZHN_TYPE_CMP, false},
  };
  for (const ROW& row : rows) {
    AP::VLT_FILE_TYPE stage = static_cast<AP::VLT_FILE_TYPE>(row.stage);
    EXPECT_STREQ(row.kind, vyr_vlt_type_to_db_type(stage)) << row.stage;
    EXPECT_EQ(row.concrete, vyr_is_valid_stage_type(stage)) << row.stage;
  }
  // The platform's kinds are distinct, file-name safe and leave the two literals alone.
  std::set<std::string> kinds;
  for (uint32_t s = 1; s < 20; ++s) {
    if (s == 12 || s == 16 || s == 17) continue;
    kinds.insert(vyr_vlt_type_to_db_type(static_cast<AP::VLT_FILE_TYPE>(s)));
  }
  kinds.insert(ZHN_TYPE_SIM);
  kinds.insert(ZHN_TYPE_FRM);
  // Stages 1 to 19 are 19 values; leaving out 12, which shares its kind with 15, and the two
  // literals gives 16, and the simulation and software-build kinds make 18. The set drops
  // duplicates, so a smaller size would mean that two kinds are equal.
  EXPECT_EQ(18u, kinds.size());
  for (const std::string& kind : kinds) {
    EXPECT_EQ(std::string::npos, kind.find_first_of("./%")) << kind;
    EXPECT_TRUE(kind != "sta_map" && kind != "sta_cmp");
  }
  // One file per (name, kind) whatever the letter case of the name.
  EXPECT_EQ("db/top.cmp.vyr", vyr_vlt_file_name("Top", ZHN_TYPE_CMP));
  EXPECT_EQ(vyr_vlt_file_name("TOP", ZHN_TYPE_CMP), vyr_vlt_file_name("top", ZHN_TYPE_CMP));
}

TEST_F(StageDb, StagesResolveThroughTheStoredFiles) {
  EXPECT_EQ(AP::VLT_NONE, CAP::get_last_successful_compiled_stage("top"));
  EXPECT_EQ(AP::VLT_NONE, CAP::get_most_recent_updated_stage("top"));
  EXPECT_FALSE(CAP::vlt_exists(kDir, "top", AP::VLT_MOST_RECENT));
  // A stage outside the search order resolves nothing.
  write_stage("top", AP::VLT_ASM);
  EXPECT_EQ(AP::VLT_NONE, CAP::get_last_successful_compiled_stage("top"));
  EXPECT_TRUE(CAP::vlt_exists(kDir, "top", AP::VLT_ASM));

  write_stage("top", AP::VLT_ELABORATED_HIERARCHY);
  write_stage("top", AP::VLT_MAP);
  // The map file is made older than the hierarchy file to separate the two questions. The last
  // successful stage goes by the search order and gives map; the most recent one goes by time,
  // 2000 against 1000, and gives the hierarchy.
  set_mtime(cmp_file("top", AP::VLT_MAP), 1000);
  set_mtime(cmp_file("top", AP::VLT_ELABORATED_HIERARCHY), 2000);
  EXPECT_EQ(AP::VLT_MAP, CAP::get_last_successful_compiled_stage("top"));
  EXPECT_EQ(AP::VLT_ELABORATED_HIERARCHY, CAP::get_most_recent_updated_stage("top"));
  // Equal times: the earlier stage of the search order wins.
  set_mtime(cmp_file("top", AP::VLT_MAP), 2000);
  EXPECT_EQ(AP::VLT_MAP, CAP::get_most_recent_updated_stage("top"));
  // A file of time 0 never wins.
  set_mtime(cmp_file("top", AP::VLT_MAP), 0);
  set_mtime(cmp_file("top", AP::VLT_ELABORATED_HIERARCHY), 0);
  // This and the tie above fit one rule: a stage wins only if its time is strictly greater than
  // the best so far, beginning with 0. A second 2000 does not beat the first, and 0 does not beat
  // 0.
  EXPECT_EQ(AP::VLT_NONE, CAP::get_most_recent_updated_stage("top"));

  // The files still have time 0 here, so whether a database exists does not depend on its time,
  // even for the most recent stage that just resolved to none.
  EXPECT_TRUE(CAP::vlt_exists(kDir, "top", AP::VLT_LAST_SUCCESSFUL));
  EXPECT_TRUE(CAP::vlt_exists(kDir, "TOP", AP::VLT_MOST_RECENT));
  EXPECT_FALSE(CAP::vlt_exists(kDir, "top", AP::VLT_NONE));
  EXPECT_FALSE(CAP::vlt_exists(kDir, "top", AP::VLT_CMP));
}

TEST_F(StageDb, DeleteTracesAndStageZeroDeletesTheCompileKind) {
  write_stage("top", AP::VLT_CMP);
  VYR_DEBUG_CAPTURE capture;
  EXPECT_TRUE(CAP::delete_vlt(kDir, "top", AP::VLT_LAST_SUCCESSFUL));
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(FIO_PATH(cmp_file("top", AP::VLT_CMP))));
  EXPECT_TRUE(has_line(capture, "Deleted db/top.cmp.vyr"));
  // No map file was ever written: deleting one that is not there counts as success.
  EXPECT_TRUE(CAP::delete_vlt(kDir, "top", AP::VLT_MAP));
}

TEST_F(StageDb, CachedReadsShareOneInstanceAcrossLetterCase) {
  write_stage("top", AP::VLT_CMP, 5);
  // Set to true beforehand, so the check after the call proves that an ordinary first read writes
  // false.
  bool replaced = true;
  CAP* a = CAP::read_vlt(kDir, "top", AP::VLT_CMP, &replaced);
  ASSERT_NE(nullptr, a);
  EXPECT_FALSE(replaced);
  CAP* b = CAP::read_vlt(kDir, "TOP", AP::VLT_CMP, &replaced);
  EXPECT_EQ(a, b);
  // Two reads give one entry with two references, and a third spelling of the name finds the same
  // entry.
  EXPECT_EQ(2, vyr_cap_cache_ref_count("Top", AP::VLT_CMP));
  EXPECT_EQ(1u, vyr_cap_cache_size());
  // Stage 0 and 12 find the same entry.
  EXPECT_EQ(a, CAP::get_cached_vlt(kDir, "top", AP::VLT_LAST_SUCCESSFUL));
  EXPECT_EQ(a, CAP::get_cached_vlt_no_update(kDir, "top", AP::VLT_MOST_RECENT));
  // The two lookups in between added nothing: get_cached_vlt() and its no-update form lend the
  // instance without a reference, so their results must not be closed.
  EXPECT_EQ(2, vyr_cap_cache_ref_count("top", AP::VLT_CMP));

  // Down to 0 the instance stays cached.
  CAP* held = a;
  // Closing sets the caller's pointer to null, which is why the address is kept in another
  // variable. The request to delete does not apply to an instance that is still cached.
  EXPECT_TRUE(CAP::close_vlt(&a, AP::VLT_CMP, true));
  EXPECT_EQ(nullptr, a);
  EXPECT_TRUE(CAP::close_vlt(&b, AP::VLT_CMP, true));
  EXPECT_EQ(0, vyr_cap_cache_ref_count("top", AP::VLT_CMP));
  EXPECT_EQ(held, CAP::get_cached_vlt_no_update(kDir, "top", AP::VLT_CMP));
  EXPECT_EQ(held, CAP::read_vlt(kDir, "top", AP::VLT_CMP, nullptr));
  EXPECT_EQ(1, vyr_cap_cache_ref_count("top", AP::VLT_CMP));
  EXPECT_TRUE(CAP::is_up_to_date(held));
}

TEST_F(StageDb, ReadVltRunsInItsProfilerScopeAndTracesItsTime) {
  write_stage("top", AP::VLT_CMP);
  gen_profiler_reset();
  VYR_DEBUG_CAPTURE capture;
  CAP* read = CAP::read_vlt(kDir, "top", AP::VLT_CMP, nullptr);
  ASSERT_NE(nullptr, read);
  // A stage that resolves to none returns inside the scope too, without the trace.
  EXPECT_EQ(nullptr, CAP::read_vlt(kDir, "none", AP::VLT_MOST_RECENT, nullptr));
  // Both calls count, the one that loads and the one that finds no stage. The trace line is
  // written only by the first.
  EXPECT_EQ(2u, gen_profiler_totals("VYR", "VYR_CMP_ACTION_PT_INSTANCE::read_vlt").calls);
  size_t spent = 0;
  for (const std::string& line : capture.lines())
    if (vyr_mask_addresses(line) == "Spent 0 seconds reading cap instance <addr>") ++spent;
  EXPECT_EQ(1u, spent);
  EXPECT_TRUE(CAP::close_vlt(&read, AP::VLT_CMP, true));
}

TEST_F(StageDb, StageZeroWithoutFilesLeavesCacheAndFlagAlone) {
  bool replaced = true;
  EXPECT_EQ(nullptr, CAP::read_vlt(kDir, "top", AP::VLT_LAST_SUCCESSFUL, &replaced));
  // Still the value set beforehand: a stage that resolves to no file returns before the flag is
  // written, so callers must not rely on it after a null result.
  EXPECT_TRUE(replaced);
  EXPECT_EQ(nullptr, CAP::get_cached_vlt(kDir, "top", AP::VLT_MOST_RECENT));
  EXPECT_EQ(nullptr, CAP::read_vlt(kDir, "top", AP::VLT_CMP, &replaced));
  EXPECT_EQ(0u, vyr_cap_cache_size());
}

TEST_F(StageDb, ARewriteWithinTheSecondReplacesTheCachedInstance) {
  write_stage("top", AP::VLT_CMP, 5);
  CAP* first = CAP::read_vlt(kDir, "top", AP::VLT_CMP, nullptr);
  ASSERT_NE(nullptr, first);
  struct stat before;
  ASSERT_EQ(0, stat(cmp_file("top", AP::VLT_CMP).c_str(), &before));
  // Same whole second, other nanoseconds: another writer's file.
  write_stage("top", AP::VLT_CMP, 9);
  // One nanosecond later than the file that was read. A comparison in whole seconds would take the
  // old instance for current.
  set_mtime(cmp_file("top", AP::VLT_CMP), before.st_mtim.tv_sec, before.st_mtim.tv_nsec + 1);
  EXPECT_FALSE(CAP::is_up_to_date(first));
  bool replaced = false;
  CAP* second = CAP::read_vlt(kDir, "top", AP::VLT_CMP, &replaced);
  ASSERT_NE(nullptr, second);
  EXPECT_TRUE(replaced);
  // The count passes to the replacement: 1 from the first read and 1 from the second. The first
  // holder still has a reference to give back, although its instance is gone.
  EXPECT_EQ(2, vyr_cap_cache_ref_count("top", AP::VLT_CMP));
  EXPECT_TRUE(CAP::is_up_to_date(second));

  // get_cached_vlt replaces without counting.
  write_stage("top", AP::VLT_CMP, 15);
  set_mtime(cmp_file("top", AP::VLT_CMP), before.st_mtim.tv_sec, before.st_mtim.tv_nsec + 2);
  CAP* third = CAP::get_cached_vlt(kDir, "top", AP::VLT_CMP);
  ASSERT_NE(nullptr, third);
  EXPECT_EQ(2, vyr_cap_cache_ref_count("top", AP::VLT_CMP));

  // The holders of the deleted instances release the entry that replaced them and delete
  // nothing (ASan reports a second delete).
  EXPECT_TRUE(CAP::close_vlt(&first, AP::VLT_CMP, true));
  EXPECT_EQ(1, vyr_cap_cache_ref_count("top", AP::VLT_CMP));
  // This is the last reference, 1 to 0, so the entry goes together with the third instance, which
  // is the one that was live.
  EXPECT_TRUE(CAP::close_vlt_and_clear_cache(&second, AP::VLT_CMP));
  EXPECT_EQ(0u, vyr_cap_cache_size());
}

TEST_F(StageDb, ADeletedFileDropsTheEntryForReadButNotForGetCached) {
  write_stage("top", AP::VLT_CMP);
  CAP* held = CAP::read_vlt(kDir, "top", AP::VLT_CMP, nullptr);
  ASSERT_NE(nullptr, held);
  // Removes the file without telling the cache, so the entry stays behind with the time of a file
  // that no longer exists.
  ASSERT_TRUE(vyr_delete_vlt_file("top", ZHN_TYPE_CMP));
  // Without a file there is no newer state to load, so this lookup keeps the entry and
  // is_up_to_date() agrees. read_vlt() below insists on the file and drops the entry.
  EXPECT_EQ(held, CAP::get_cached_vlt(kDir, "top", AP::VLT_CMP));
  EXPECT_TRUE(CAP::is_up_to_date(held));
  EXPECT_EQ(nullptr, CAP::read_vlt(kDir, "top", AP::VLT_CMP, nullptr));
  EXPECT_EQ(0u, vyr_cap_cache_size());
  // The cache deleted it: this release deletes nothing.
  EXPECT_TRUE(CAP::close_vlt(&held, AP::VLT_CMP, true));
  EXPECT_EQ(nullptr, held);
}

TEST_F(StageDb, AnUnwrittenInstanceStaysCurrentUntilItsFileAppears) {
  CAP* built = make_cap("top");
  // Enters the built instance with one reference and gives it the name passed in. From here on the
  // cache owns it, and the test does not delete it.
  ASSERT_TRUE(CAP::read_atm_postprocess(built, kDir, "Top", AP::VLT_CMP));
  EXPECT_EQ("Top", built->get_name());
  EXPECT_EQ(built, CAP::get_cached_vlt(kDir, "top", AP::VLT_CMP));
  // A missing file does not drop this entry as it did in the test before, because the entry has no
  // file time yet. The read adds a reference, 1 to 2.
  EXPECT_EQ(built, CAP::read_vlt(kDir, "top", AP::VLT_CMP, nullptr));
  EXPECT_EQ(2, vyr_cap_cache_ref_count("top", AP::VLT_CMP));
  // With the setting off a stage-12 lookup never takes an entry of time 0.
  EXPECT_EQ(nullptr, CAP::get_cached_vlt_no_update(kDir, "top", AP::VLT_MOST_RECENT));
  EXPECT_EQ(built, CAP::get_cached_vlt_no_update(kDir, "top", AP::VLT_LAST_SUCCESSFUL));

  // Its own write stamps its entry: a later rewrite by another writer is seen.
  ASSERT_TRUE(built->write_vlt(kDir, AP::VLT_CMP));
  EXPECT_EQ(built, CAP::read_vlt(kDir, "top", AP::VLT_CMP, nullptr));
  EXPECT_EQ(built, CAP::get_cached_vlt_no_update(kDir, "top", AP::VLT_MOST_RECENT));
  write_stage("top", AP::VLT_CMP, 9);
  // 5000 seconds after the epoch is far older than the write just before, and the entry is still
  // replaced. Any difference in time counts, not only a newer file.
  set_mtime(cmp_file("top", AP::VLT_CMP), 5000);
  bool replaced = false;
  CAP* fresh = CAP::read_vlt(kDir, "top", AP::VLT_CMP, &replaced);
  EXPECT_TRUE(replaced);
  ASSERT_NE(nullptr, fresh);
  EXPECT_TRUE(fresh->test_compile_status(CMP_STATUS_ENUM(9)));
}

TEST_F(StageDb, GetCachedReplacesATimeZeroEntryOnceAFileExists) {
  CAP* built = make_cap("top");
  ASSERT_TRUE(CAP::read_atm_postprocess(built, kDir, "top", AP::VLT_CMP));
  write_stage("top", AP::VLT_CMP, 14);
  CAP* read = CAP::get_cached_vlt(kDir, "top", AP::VLT_CMP);
  ASSERT_NE(nullptr, read);
  // The entry had time 0 and a file now exists, so it was replaced, and the lookup added nothing
  // to the one reference from the postprocess call. That reference is given back through the old
  // pointer below, 1 to 0.
  EXPECT_EQ(1, vyr_cap_cache_ref_count("top", AP::VLT_CMP));
  EXPECT_TRUE(CAP::close_vlt(&built, AP::VLT_CMP, true));
  EXPECT_EQ(0, vyr_cap_cache_ref_count("top", AP::VLT_CMP));
}

TEST_F(StageDb, PostprocessCountsReplacesAndChecksItsStage) {
  CAP* a = make_cap("top");
  ASSERT_TRUE(CAP::read_atm_postprocess(a, kDir, "top", AP::VLT_MAP));
  ASSERT_TRUE(CAP::read_atm_postprocess(a, kDir, "top", AP::VLT_MAP));
  EXPECT_EQ(2, vyr_cap_cache_ref_count("top", AP::VLT_MAP));
  CAP* b = make_cap("top");
  ASSERT_TRUE(CAP::read_atm_postprocess(b, kDir, "top", AP::VLT_MAP));
  // Entering the same instance twice gave 2. Entering another one under the same key replaces it
  // and adds its own reference to those of the earlier holders.
  EXPECT_EQ(3, vyr_cap_cache_ref_count("top", AP::VLT_MAP));
  EXPECT_EQ(b, CAP::get_cached_vlt_no_update(kDir, "top", AP::VLT_MAP));
  CAP* c = make_cap("top");
  // The most recent stage is a question and not a place to store under, so it is refused. The
  // cache has not taken the instance, and the test deletes it itself.
  EXPECT_INTERNAL_ERROR(CAP::read_atm_postprocess(c, kDir, "top", AP::VLT_MOST_RECENT),
                        "vyr_is_valid_stage_type(type)");
  delete c;
  // One instance under two keys is deleted once; the second entry goes with it.
  ASSERT_TRUE(CAP::read_atm_postprocess(b, kDir, "top", AP::VLT_AE));
  EXPECT_EQ(2u, vyr_cap_cache_size());
  EXPECT_TRUE(CAP::close_all_cap_inst());
  EXPECT_EQ(0u, vyr_cap_cache_size());
}

TEST_F(StageDb, CloseOperationsOnUncachedAndNullInstances) {
  // close_vlt() requires both the pointer and the instance behind it, while the clearing form
  // below accepts null for either and reports success.
  EXPECT_INTERNAL_ERROR(CAP::close_vlt(nullptr, AP::VLT_CMP, false),
                        "cap_inst != 0 && (*cap_inst) != 0");
  CAP* none = nullptr;
  EXPECT_INTERNAL_ERROR(CAP::close_vlt(&none, AP::VLT_CMP, false),
                        "cap_inst != 0 && (*cap_inst) != 0");
  EXPECT_TRUE(CAP::close_vlt_and_clear_cache(nullptr, AP::VLT_CMP));
  EXPECT_TRUE(CAP::close_vlt_and_clear_cache(&none, AP::VLT_CMP));

  CAP* owned = make_cap("loose");
  CAP* copy = owned;
  // For an instance that is not cached the last argument decides: false only clears the caller's
  // pointer, true deletes the object as well.
  EXPECT_TRUE(CAP::close_vlt(&copy, AP::VLT_CMP, false));
  EXPECT_EQ(nullptr, copy);
  EXPECT_EQ("loose", owned->get_name());  // still alive
  copy = owned;
  EXPECT_TRUE(CAP::close_vlt(&copy, AP::VLT_CMP, true));  // deleted (LSan sees a leak else)
  CAP* other = make_cap("other");
  EXPECT_TRUE(CAP::close_vlt_and_clear_cache(&other, AP::VLT_CMP));
  EXPECT_EQ(nullptr, other);
  // None of these calls may start the name manager as a side effect.
  EXPECT_TRUE(VYR_NAME_MGR::is_initialized() == false);
}

TEST_F(StageDb, CloseAllDeletesHeldInstancesAndClearsNestedOpens) {
  {
    VYR_DEBUG_CAPTURE capture;
    EXPECT_TRUE(CAP::close_all_cap_inst());
    // An empty cache is closed without a trace.
    EXPECT_TRUE(capture.lines().empty());
  }
  write_stage("top", AP::VLT_CMP);
  CAP* held = CAP::read_vlt(kDir, "top", AP::VLT_CMP, nullptr);
  ASSERT_NE(nullptr, held);
  VYR_NAME_MGR::init(held);
  // Opens on the manager the instance it was started with, so that an open is still pending when
  // the cache deletes that instance.
  vyr_get_current_name_mgr()->open_cap_inst(held);
  EXPECT_TRUE(CAP::close_all_cap_inst());
  EXPECT_EQ(0u, vyr_cap_cache_size());
  // The manager no longer names the deleted instance.
  EXPECT_EQ(nullptr, vyr_get_current_name_mgr()->get_cap_inst());
  // The close that belongs to the open above comes after the instance is gone, so it is made with
  // null and has to be accepted.
  vyr_get_current_name_mgr()->close_cap_inst_for_delete(nullptr);
  VYR_NAME_MGR::uninit();
  // A holder's release after close-all deletes nothing.
  EXPECT_TRUE(CAP::close_vlt(&held, AP::VLT_CMP, true));
}

TEST_F(StageDb, ClearingTheLastReferenceRemovesTheEntry) {
  write_stage("top", AP::VLT_CMP);
  CAP* a = CAP::read_vlt(kDir, "top", AP::VLT_CMP, nullptr);
  CAP* b = CAP::read_vlt(kDir, "top", AP::VLT_CMP, nullptr);
  ASSERT_NE(nullptr, a);
  // Two reads made two references. The first close leaves the entry at 1, and only the second,
  // which reaches 0, removes it.
  EXPECT_TRUE(CAP::close_vlt_and_clear_cache(&a, AP::VLT_CMP));
  EXPECT_EQ(1u, vyr_cap_cache_size());
  EXPECT_TRUE(CAP::close_vlt_and_clear_cache(&b, AP::VLT_CMP));
  EXPECT_EQ(0u, vyr_cap_cache_size());
  EXPECT_FALSE(VYR_NAME_MGR::is_initialized());
}

TEST_F(StageDb, DamagedFilesGiveNullAndNoEntry) {
  write_stage("top", AP::VLT_CMP);
  std::string file = cmp_file("top", AP::VLT_CMP);
  std::vector<char> bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 64u);
  // A simulation database under the compile name.
  VYR_SIM_ACTION_PT_INSTANCE* sim = VYR_SIM_ACTION_PT_INSTANCE::create("top", "top", "u", "v");
  ASSERT_TRUE(sim->write_vlt(kDir));
  delete sim;
  std::vector<char> sim_bytes;
  {
    std::ifstream in(vyr_vlt_file_name("top", ZHN_TYPE_SIM), std::ios::binary);
    sim_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<char> truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
  std::vector<char> flipped = bytes;
  flipped[flipped.size() / 2] ^= 0x10;
  // Half a file, a file of full length with one bit changed, and an intact database of another
  // class. The last has nothing wrong in its bytes and has to be refused for what it holds.
  for (const std::vector<char>* damaged : {&truncated, &flipped, &sim_bytes}) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the read.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(damaged->data(), std::streamsize(damaged->size()));
    VYR_DEBUG_CAPTURE capture;
    EXPECT_EQ(nullptr, CAP::read_vlt(kDir, "top", AP::VLT_CMP, nullptr));
    EXPECT_EQ(0u, vyr_cap_cache_size());
    EXPECT_FALSE(capture.lines().empty());
  }
}

TEST_F(StageDb, SimulationAndSoftwareBuildDatabasesAreUncached) {
  typedef VYR_SIM_ACTION_PT_INSTANCE SAP;
  typedef VYR_FRM_ACTION_PT_INSTANCE FAP;
  {
    VYR_DEBUG_CAPTURE capture;
    EXPECT_EQ(nullptr, SAP::read_vlt(kDir, "Sim"));
    EXPECT_EQ(nullptr, FAP::read_vlt(kDir, "sw"));
    EXPECT_TRUE(has_line(capture, "sap instance VLT file : db/sim.sim.vyr does not exist."));
    EXPECT_TRUE(has_line(capture, "fap instance VLT file : db/sw.frm.vyr does not exist."));
  }
  SAP* sap = SAP::create("sim", "sim", "u", "v");
  ASSERT_TRUE(sap->write_vlt(kDir));
  FAP* fap = FAP::create("sw", "sw", "u", "v");
  fap->m_prev_toolset = "gcc";
  ASSERT_TRUE(fap->write_vlt(kDir));
  EXPECT_TRUE(SAP::vlt_exists(kDir, "SIM"));
  EXPECT_TRUE(FAP::vlt_exists(kDir, "sw"));
  SAP* a = SAP::read_vlt(kDir, "sim");
  SAP* b = SAP::read_vlt(kDir, "sim");
  ASSERT_NE(nullptr, a);
  // Two reads give two objects, as no cache stands between them, so each one has to be closed by
  // its reader.
  EXPECT_NE(a, b);
  EXPECT_EQ("sim", a->get_name());
  FAP* f = FAP::read_vlt(kDir, "sw");
  ASSERT_NE(nullptr, f);
  EXPECT_EQ("gcc", f->m_prev_toolset);
  EXPECT_TRUE(SAP::close_vlt(&a));
  EXPECT_TRUE(SAP::close_vlt(&b));
  EXPECT_TRUE(FAP::close_vlt(&f));
  EXPECT_EQ(nullptr, f);
  // The first close set the pointer to null, so closing again breaks the precondition instead of
  // deleting twice.
  EXPECT_INTERNAL_ERROR(SAP::close_vlt(&a), "sap_inst != 0 && (*sap_inst) != 0");
  EXPECT_INTERNAL_ERROR(FAP::close_vlt(nullptr), "fap_inst != 0 && (*fap_inst) != 0");
  EXPECT_TRUE(SAP::delete_vlt(kDir, "sim"));
  EXPECT_TRUE(FAP::delete_vlt(kDir, "sw"));
  EXPECT_FALSE(SAP::vlt_exists(kDir, "sim"));
  EXPECT_FALSE(FAP::vlt_exists(kDir, "sw"));
  EXPECT_TRUE(SAP::delete_vlt(kDir, "sim"));
  // Writing does not take ownership, so the instances that were created are still the test's to
  // delete.
  delete sap;
  delete fap;
}

TEST_F(StageDb, AWriteMakesItsDirectory) {
  // rmdir() succeeds only on a directory that exists and is empty, so the write below really has
  // to make it again.
  ASSERT_EQ(0, rmdir("db"));
  write_stage("top", AP::VLT_CMP, 11);
  CAP* read = CAP::read_vlt(kDir, "top", AP::VLT_CMP, nullptr);
  ASSERT_NE(nullptr, read);
  EXPECT_TRUE(read->test_compile_status(CMP_STATUS_ENUM(11)));
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(FIO_PATH("db/top.smart_action.txt")));
}

TEST_F(StageDb, AKilledWriterLeavesTheOldDatabaseWhole) {
  write_stage("top", AP::VLT_CMP, 1);
  // A bigger instance, so that a kill lands inside its write.
  CAP* big = make_cap("top");
  // The old file carries mark 1 and the new one mark 2, so the reader can tell which of the two it
  // found.
  big->set_compile_status(CMP_STATUS_ENUM(2));
  for (int i = 0; i < 2000; ++i)
    big->create_chip(("chip" + std::to_string(i)).c_str(), VYR_CHIP_USER_CREATED);
  for (int round = 0; round < 12; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop and so never returns into the test framework. SIGKILL
      // cannot be caught, which means that no cleanup of a half-done write can run.
      for (;;) big->write_vlt(kDir, AP::VLT_CMP);
    }
    // The wait grows from 300 to 8000 microseconds over the 12 rounds, so the kills land at
    // different points of a write.
    usleep(useconds_t(300 + round * 700));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so no write can still be running during the read.
    waitpid(child, &status, 0);
    // Reads the file directly and not through the cache, so each round sees what is on disk. The
    // result belongs to the test.
    CAP* read = vyr_read_cap_vlt_file("top", ZHN_TYPE_CMP);
    ASSERT_NE(nullptr, read) << "round " << round;
    // True when exactly one mark is set: the file is the old database or a complete new one. Once
    // a child has finished a write, later rounds find mark 2.
    EXPECT_TRUE(read->test_compile_status(CMP_STATUS_ENUM(1)) !=
                read->test_compile_status(CMP_STATUS_ENUM(2)));
    delete read;
  }
  // The next write clears the killed writers' temporary database files.
  ASSERT_TRUE(big->write_vlt(kDir, AP::VLT_CMP));
  delete big;
  for (const auto& item : std::filesystem::directory_iterator("db")) {
    std::string file = item.path().filename().string();
    // rfind() at position 0 tests for a prefix. Other files in the directory are passed over, and
    // a longer name with this prefix would be a leftover temporary.
    if (file.rfind("top.cmp.vyr", 0) == 0) {
      EXPECT_EQ("top.cmp.vyr", file);
    }
  }
}

TEST_F(StageDb, ThreadsShareTheCacheWhileOneRewritesTheFiles) {
  const char* names[] = {"a", "b", "c"};
  for (const char* name : names) write_stage(name, AP::VLT_CMP);
  // A live name manager: every replacement and removal opens, closes and redirects on it.
  VYR_NAME_MGR::init();
  VYR_CMP_MANAGER* cmp = vyr_get_cmp_manager();
  std::atomic<bool> stop(false);
  std::atomic<int> done(0);
  std::atomic<long> reads(0);
  // Made here: making an instance saves and restores the name manager, which the cache's
  // operations use on other threads.
  std::vector<CAP*> written;
  for (const char* name : names) written.push_back(make_cap(name));
  std::thread writer([&] {
    while (!stop)
      for (CAP* cap : written) cap->write_vlt(kDir, AP::VLT_CMP);
  });
  std::vector<std::thread> readers;
  for (int t = 0; t < 8; ++t) {
    readers.emplace_back([&, t] {
      for (int i = 0; i < 150; ++i) {
        // The start is shifted by the thread number, so at the same step threads work on different
        // names, while each thread goes through all three.
        const char* name = names[(t + i) % 3];
        // Pointers are compared, never followed: another reader may replace them.
        CAP* inst =
            cmp->read_vlt("", name, i % 4 == 0 ? AP::VLT_LAST_SUCCESSFUL : AP::VLT_CMP, nullptr);
        cmp->get_cached_vlt_no_update("", name, AP::VLT_MOST_RECENT);
        cmp->vlt_exists("", name, AP::VLT_CMP);
        if (inst) CAP::is_up_to_date(inst);
        if (i % 7 == 0) cmp->get_cached_vlt("", name, AP::VLT_CMP);
        // A null read took no reference, so there is nothing to close. Closing each of the others
        // once is what lets the counts be checked at the end.
        if (!inst) continue;
        ++reads;
        // Every fifth step may remove the entry while other threads use the same name, so loading,
        // replacing and removing all overlap.
        if (i % 5 == 0)
          cmp->close_vlt_and_clear_cache(&inst, AP::VLT_CMP);
        else
          cmp->close_vlt(&inst, AP::VLT_CMP);
      }
      ++done;
    });
  }
  // Watchdog: a deadlock ends the test program with a failure instead of hanging.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  while (done < 8 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (done < 8) {
    std::fprintf(stderr, "readers did not finish: deadlock\n");
    // Ends the process without running destructors or joining. The stuck threads could never be
    // joined, and a normal way out would hang or abort on them.
    std::_Exit(3);
  }
  // Set only after the readers are done, so the files keep changing during all their reads. The
  // writer is joined before the instances it writes are deleted.
  stop = true;
  writer.join();
  for (std::thread& reader : readers) reader.join();
  for (CAP* cap : written) delete cap;
  EXPECT_GT(reads.load(), 0);
  // Every read was released.
  for (const char* name : names) {
    int64_t count = vyr_cap_cache_ref_count(name, AP::VLT_CMP);
    // 0 is an entry that nobody holds, and -1 means there is no entry because the last release
    // cleared it. A greater count would be a reference that was never given back.
    EXPECT_TRUE(count == 0 || count == -1) << name << " " << count;
  }
  // Each open that the cache made on the manager during the run has been closed again.
  EXPECT_EQ(nullptr, vyr_get_current_name_mgr()->get_cap_inst());
  VYR_NAME_MGR::uninit();
}
