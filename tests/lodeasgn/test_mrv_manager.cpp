// The revision manager: locks and their takers, error statuses, updates in place, the
// project switches and commits that stay whole under crashes and between processes.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "asgn_test_util.h"

namespace {

class MrvManager : public ASGN_PROJECT {};

// opt_effort, an enumeration of low, normal and high, used here without a target.
const MRV_VARIABLE_TYPE_ENUM k_effort = var(10);
// fanout_cap, an integer that may have a target, which makes it easy to create many distinct keys.
const MRV_VARIABLE_TYPE_ENUM k_fanout = var(11);

// Fills in type, value and target; source, entity, section and arguments stay unset. A null target
// stands for a setting without one.
MRV_MGR_INPUT_PARAMETERS request(MRV_VARIABLE_TYPE_ENUM type, const char* value,
                                 const char* target = nullptr) {
  MRV_MGR_INPUT_PARAMETERS p;
  p.set_variable_type(type);
  p.set_value_string(value);
  p.set_to(target);
  return p;
}

}  // namespace

TEST_F(MrvManager, OpenSetCommitReopenShowsTheChange) {
  ASSERT_EQ(0, open_with("opt_effort = low\nfanout_cap = 3 to=a|b\n"));
  ASSERT_TRUE(m_mgr.write_lock(false));
  MRV_ASSIGNMENT* r = m_mgr.set_instance_assignment(request(k_fanout, "7", "a|b"));
  ASSERT_NE(nullptr, r);
  // The update keeps the record's place in the file: header, opt_effort, then this line.
  EXPECT_EQ(3, r->get_line_number());
  ASSERT_TRUE(m_mgr.commit_files_to_disk(true, false));
  ASSERT_TRUE(m_mgr.write_unlock(true));
  ASSERT_TRUE(m_mgr.close_project(false));

  ASSERT_EQ(0, open(true, false));
  ASSERT_TRUE(m_mgr.read_lock());
  MRV_MGR_INPUT_PARAMETERS q;
  q.set_variable_type(k_fanout);
  q.set_to("a|b");
  MRV_ASSIGNMENT* found = m_mgr.get_instance_assignment_ptr(q);
  ASSERT_NE(nullptr, found);
  EXPECT_STREQ("7", found->get_value(false));
  q.set_to("a|c");
  EXPECT_EQ(nullptr, m_mgr.get_instance_assignment_ptr(q));
  // Finding nothing is no error: the result is null and the status OK, so a caller must look at
  // the status to tell a missing setting from a refused lookup.
  EXPECT_EQ(MRV_REVISION_MANAGER::OK, m_mgr.get_last_error_status());
  m_mgr.read_unlock();
}

TEST_F(MrvManager, EqualKeyUpdatesInPlaceAndAddressesStayValid) {
  ASSERT_EQ(0, open());
  ASSERT_TRUE(m_mgr.write_lock(false));
  // This pointer is held across the 20000 insertions below; storage that moves its records as it
  // grows would leave it dangling.
  MRV_ASSIGNMENT* first = m_mgr.set_instance_assignment(request(k_effort, "low"));
  ASSERT_NE(nullptr, first);
  std::vector<MRV_ASSIGNMENT*> before;
  m_mgr.get_all_assignments(&before, false);
  // Each target is new, so each call adds a record instead of updating one.
  for (int i = 0; i < 20000; ++i)
    ASSERT_NE(nullptr, m_mgr.set_instance_assignment(
                           request(k_fanout, "1", ("n|" + std::to_string(i)).c_str())));
  // A value in another case is an update, not a new setting.
  MRV_ASSIGNMENT* again = m_mgr.set_instance_assignment(request(k_effort, "HIGH"));
  EXPECT_EQ(first, again);
  EXPECT_EQ(before[0], first);
  EXPECT_STREQ("HIGH", first->get_value(false));
  // get_value(true) gives the value folded to lower case, get_value(false) the spelling that was
  // set.
  EXPECT_STREQ("high", first->get_value(true));
  std::vector<MRV_ASSIGNMENT*> all;
  m_mgr.get_all_assignments(&all, false);
  // One opt_effort and 20000 fanout_cap records; the second set of opt_effort added none.
  EXPECT_EQ(20001u, all.size());
  // Several values of a multi-valued variable are separate settings; an equal one is not.
  MRV_MGR_INPUT_PARAMETERS src = request(var(50), "a.vhd");
  MRV_ASSIGNMENT* a = m_mgr.set_global_assignment(src);
  MRV_ASSIGNMENT* b = m_mgr.set_global_assignment(request(var(50), "b.vhd"));
  EXPECT_NE(a, b);
  // For this variable the value is part of what tells settings apart: a.vhd finds the first record
  // again although b.vhd was set in between.
  EXPECT_EQ(a, m_mgr.set_global_assignment(src));
  std::vector<MRV_ASSIGNMENT*> grouped;
  m_mgr.get_all_assignments(&grouped, true);
  EXPECT_EQ(k_effort, grouped[0]->get_type());
  // Grouped by variable, the two values stand together at the end, in the order they were set.
  EXPECT_EQ(a, grouped[grouped.size() - 2]);
  EXPECT_EQ(b, grouped.back());
  m_mgr.write_unlock(true);
}

// Records read from a file view the file's decoded texts: an update gives the record texts of
// its own, a copy owns all of its texts and outlives the project.
TEST_F(MrvManager, FileRecordsUpdateInPlaceAndCopiesOwnTheirTexts) {
  // The escaped quotes make the decoded value differ from the bytes in the file, so a record that
  // showed raw file text would fail the checks below.
  ASSERT_EQ(0, open_with("net_alias = \"a \\\"b\\\"\" to=\"top|n 1\"\n"
                         "fanout_cap = 3 to=top|x\n"));
  ASSERT_TRUE(m_mgr.write_lock(false));
  std::vector<MRV_ASSIGNMENT*> all;
  m_mgr.get_all_assignments(&all, false);
  ASSERT_EQ(2u, all.size());
  EXPECT_STREQ("a \"b\"", all[0]->get_value(false));
  EXPECT_STREQ("top|n 1", all[0]->get_target());
  MRV_ASSIGNMENT* updated = m_mgr.set_instance_assignment(request(k_fanout, "12", "top|x"));
  EXPECT_EQ(all[1], updated);
  EXPECT_STREQ("12", updated->get_value(false));
  // Only the value was replaced; the target that came from the file must still read correctly next
  // to it.
  EXPECT_STREQ("top|x", updated->get_target());
  // Copy construction here and assignment below are separate paths, and both must take over the
  // texts: one source record is untouched since loading, the other has been updated.
  MRV_ASSIGNMENT copy = *all[0];
  MRV_ASSIGNMENT assigned;
  assigned = *updated;
  m_mgr.write_unlock(true);
  // From here on the project's records are gone, so all[0] and updated must not be used; only the
  // two copies are read.
  m_mgr.close_project(false);
  EXPECT_STREQ("a \"b\"", copy.get_value(false));
  EXPECT_STREQ("top|n 1", copy.get_target());
  EXPECT_STREQ("net_alias", copy.get_variable_string());
  EXPECT_EQ(2, copy.get_line_number());
  EXPECT_STREQ("12", assigned.get_value(false));
  EXPECT_STREQ("top|x", assigned.get_target());
}

TEST_F(MrvManager, RefusalsGiveTheirStatus) {
  struct CASE {
    MRV_VARIABLE_TYPE_ENUM type;
    const char *value, *source, *target, *entity, *section;
    // Picks the setter, which matters to the outcome: a target that the instance call accepts for
    // fanout_cap is refused by the global call.
    int how;  // 0 instance, 1 global, 2 free-form
    const char* name;
    MRV_REVISION_MANAGER::ERROR_STATUS status;
  };
  const MRV_VARIABLE_TYPE_ENUM none = MRV_VARIABLE_TYPE_NONE;
  // A free-form setting needs a name and refuses the type fanout_cap. Entity, section, target and
  // source are each tried both missing where required and present where not allowed. The third row
  // is accepted and comes after two refusals, so it also shows that a success sets the status back
  // to OK.
  const CASE cases[] = {
      {none, "1", "", "", "", "", 2, "", MRV_REVISION_MANAGER::ILLEGAL_FREEFORM},
      {k_fanout, "1", "", "", "", "", 2, "P", MRV_REVISION_MANAGER::ILLEGAL_FREEFORM},
      {k_fanout, "1", "", "", "", "", 0, "", MRV_REVISION_MANAGER::OK},
      {var(12), "1.0", "", "", "alu", "", 0, "", MRV_REVISION_MANAGER::BAD_ENTITY},
      {var(90), "work", "", "", "", "", 0, "", MRV_REVISION_MANAGER::BAD_ENTITY},
      {MRV_VARIABLE_TYPE_CLOCK_DUTY, "40", "", "", "", "", 0, "",
       MRV_REVISION_MANAGER::BAD_SECTION_ID},
      {k_effort, "low", "", "", "", "s", 0, "", MRV_REVISION_MANAGER::BAD_SECTION_ID},
      {k_fanout, "1", "", "a", "", "", 1, "", MRV_REVISION_MANAGER::BAD_TARGET},
      {var(22), "x", "", "", "", "", 0, "", MRV_REVISION_MANAGER::BAD_TARGET},
      {var(20), "1 ns", "", "b", "", "", 0, "", MRV_REVISION_MANAGER::BAD_SOURCE},
      {k_fanout, "1", "a", "b", "", "", 0, "", MRV_REVISION_MANAGER::BAD_SOURCE},
      {k_fanout, "", "", "", "", "", 0, "", MRV_REVISION_MANAGER::BAD_VALUE},
      {k_fanout, "x", "", "", "", "", 0, "", MRV_REVISION_MANAGER::BAD_VALUE},
      {var(7), "x", "", "", "", "", 0, "", MRV_REVISION_MANAGER::UNKNOWN_VARIABLE},
  };
  ASSERT_EQ(0, open());
  ASSERT_TRUE(m_mgr.write_lock(false));
  for (const CASE& c : cases) {
    // Unused fields are set to empty texts, not left unset. The accepted row has an empty source,
    // target, entity and section, so an empty text counts as not given.
    MRV_MGR_INPUT_PARAMETERS p;
    p.set_variable_type(c.type);
    p.set_variable_string(c.name);
    p.set_value_string(c.value);
    p.set_from(c.source);
    p.set_to(c.target);
    p.set_entity_name(c.entity);
    p.set_section_identifier(c.section);
    MRV_ASSIGNMENT* r = c.how == 0   ? m_mgr.set_instance_assignment(p)
                        : c.how == 1 ? m_mgr.set_global_assignment(p)
                                     : m_mgr.set_freeform_assignment(p);
    // Null and a status other than OK must go together, in both directions.
    EXPECT_EQ(c.status == MRV_REVISION_MANAGER::OK, r != nullptr) << c.type << " " << c.value;
    EXPECT_EQ(c.status, m_mgr.get_last_error_status()) << c.type << " " << c.value;
  }
  m_mgr.write_unlock(true);

  // Without the lock: 6 for reads, 7 for writes and commits.
  MRV_MGR_INPUT_PARAMETERS q = request(k_effort, "low");
  EXPECT_EQ(nullptr, m_mgr.get_global_assignment_ptr(q));
  EXPECT_EQ(MRV_REVISION_MANAGER::NOT_READ_LOCKED, m_mgr.get_last_error_status());
  std::vector<MRV_ASSIGNMENT*> all;
  EXPECT_FALSE(m_mgr.get_all_assignments(&all, false));
  EXPECT_EQ(MRV_REVISION_MANAGER::NOT_READ_LOCKED, m_mgr.get_last_error_status());
  // A read lock is enough for lookups but not for changes, so the set and the commit below are
  // still refused.
  ASSERT_TRUE(m_mgr.read_lock());
  EXPECT_EQ(nullptr, m_mgr.set_instance_assignment(q));
  EXPECT_EQ(MRV_REVISION_MANAGER::NOT_WRITE_LOCKED, m_mgr.get_last_error_status());
  EXPECT_FALSE(m_mgr.commit_files_to_disk(false, false));
  EXPECT_EQ(MRV_REVISION_MANAGER::NOT_WRITE_LOCKED, m_mgr.get_last_error_status());
  m_mgr.read_unlock();
  // The first unlock gave the lock back; a second one is refused and not silently accepted.
  EXPECT_FALSE(m_mgr.read_unlock());
  EXPECT_EQ(MRV_REVISION_MANAGER::NOT_READ_LOCKED, m_mgr.get_last_error_status());
  EXPECT_FALSE(m_mgr.write_unlock(true));
  EXPECT_EQ(MRV_REVISION_MANAGER::NOT_WRITE_LOCKED, m_mgr.get_last_error_status());
  // The refused open leaves the first project in place, which is why a close follows.
  EXPECT_EQ(MRV_REVISION_MANAGER::ALREADY_OPEN, open());
  m_mgr.close_project(false);
  EXPECT_FALSE(m_mgr.read_lock());
  // With no project open the status says so, instead of speaking of locks.
  EXPECT_EQ(MRV_REVISION_MANAGER::NO_PROJECT, m_mgr.get_last_error_status());
}

// A thread may hold one read lock and one write lock together, but not two of a kind, and only the
// thread that took a lock can give it back.
TEST_F(MrvManager, LocksNestOnlyAcrossKindsAndBelongToTheirTaker) {
  ASSERT_EQ(0, open());
  ASSERT_TRUE(m_mgr.read_lock());
  EXPECT_FALSE(m_mgr.read_lock());
  EXPECT_EQ(MRV_REVISION_MANAGER::ALREADY_LOCKED, m_mgr.get_last_error_status());
  ASSERT_TRUE(m_mgr.write_lock(false));  // own read lock: the write lock can be had
  EXPECT_FALSE(m_mgr.write_lock(false));
  EXPECT_EQ(MRV_REVISION_MANAGER::ALREADY_LOCKED, m_mgr.get_last_error_status());

  // At this point the main thread holds both locks. The second read lock is refused as
  // ALREADY_LOCKED even from this thread, while the write lock gives LOCKED_ELSEWHERE.
  std::thread other([this] {
    EXPECT_FALSE(m_mgr.read_lock());
    EXPECT_EQ(MRV_REVISION_MANAGER::ALREADY_LOCKED, m_mgr.get_last_error_status());
    EXPECT_FALSE(m_mgr.read_unlock());
    EXPECT_EQ(MRV_REVISION_MANAGER::NOT_TAKER, m_mgr.get_last_error_status());
    EXPECT_FALSE(m_mgr.write_unlock(true));
    EXPECT_EQ(MRV_REVISION_MANAGER::NOT_TAKER, m_mgr.get_last_error_status());
    EXPECT_FALSE(m_mgr.write_lock(false));
    EXPECT_EQ(MRV_REVISION_MANAGER::LOCKED_ELSEWHERE, m_mgr.get_last_error_status());
    // A lookup needs a lock of the caller's own.
    EXPECT_EQ(nullptr, m_mgr.get_global_assignment_ptr(request(k_effort, "low")));
    EXPECT_EQ(MRV_REVISION_MANAGER::NOT_READ_LOCKED, m_mgr.get_last_error_status());
  });
  // Joined before the read lock is released, because the statuses above depend on both locks being
  // held.
  other.join();
  // Now the write lock alone is left, which changes the answer to another thread's read_lock from
  // ALREADY_LOCKED to LOCKED_ELSEWHERE.
  ASSERT_TRUE(m_mgr.read_unlock());

  // Another thread's read lock is refused while this one writes; a waiting write lock is
  // granted when the lock is released.
  std::thread reader([this] {
    EXPECT_FALSE(m_mgr.read_lock());
    EXPECT_EQ(MRV_REVISION_MANAGER::LOCKED_ELSEWHERE, m_mgr.get_last_error_status());
  });
  reader.join();
  // Atomic because the waiting thread writes it while this one reads it.
  std::atomic<bool> granted{false};
  std::thread waiter([this, &granted] {
    // true means wait until the lock is free. The waiter then has to unlock by itself, since it is
    // the taker.
    granted = m_mgr.write_lock(true);
    m_mgr.write_unlock(true);
  });
  // Gives the waiter time to reach the lock. If it is slower than that, granted is still false, so
  // a busy machine cannot make the next check fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(granted);
  // Must come before the join: the waiter cannot end while this thread holds the lock.
  ASSERT_TRUE(m_mgr.write_unlock(true));
  waiter.join();
  EXPECT_TRUE(granted);
}

TEST_F(MrvManager, WriteUnlockCommitsOnlyWithoutDeferral) {
  ASSERT_EQ(0, open_with("opt_effort = low\n"));
  ASSERT_TRUE(m_mgr.write_lock(false));
  ASSERT_NE(nullptr, m_mgr.set_instance_assignment(request(k_effort, "high")));
  // true defers the commit: the change stays in memory and the file keeps its old text.
  ASSERT_TRUE(m_mgr.write_unlock(true));
  EXPECT_TRUE(m_mgr.has_uncommitted_changes());
  EXPECT_EQ("vyrset 1\nopt_effort = low\n", asgn_read_file(path()));
  ASSERT_TRUE(m_mgr.write_lock(false));
  // No change was made under this second lock; the unlock writes what was left pending from the
  // first.
  ASSERT_TRUE(m_mgr.write_unlock(false));
  EXPECT_FALSE(m_mgr.has_uncommitted_changes());
  EXPECT_EQ("vyrset 1\nopt_effort = high\n", asgn_read_file(path()));
}

TEST_F(MrvManager, OpenSwitches) {
  // create_if_missing off: a missing file is refused; on: the first commit creates it.
  EXPECT_EQ(MRV_REVISION_MANAGER::NO_SUCH_FILE, open(true, false));
  // The refused open above left no project open, so this one can follow directly.
  ASSERT_EQ(0, open(true, true));
  set(k_effort, "low");
  commit();
  EXPECT_EQ("vyrset 1\nopt_effort = low\n", asgn_read_file(path()));
  m_mgr.close_project(false);

  // read_only: no write lock.
  ASSERT_EQ(0, m_mgr.open_project(m_dir.path().c_str(), "proj", "rev.vset", true, true, true, false,
                                  false));
  // The revision was given as rev.vset; the extension is taken off the name, and the path does not
  // get it twice.
  EXPECT_STREQ("rev", m_mgr.get_active_revision_name());
  EXPECT_EQ(path(), m_mgr.get_active_revision_path());
  EXPECT_FALSE(m_mgr.write_lock(false));
  EXPECT_EQ(MRV_REVISION_MANAGER::READ_ONLY, m_mgr.get_last_error_status());
  m_mgr.close_project(false);

  // load_now off: a malformed file opens and the first lock reports it.
  asgn_write_file(path(), "vyrset 1\nopt_effort = medium\n");
  ASSERT_EQ(0, m_mgr.open_project(m_dir.path().c_str(), "proj", "rev", false, false, true, false,
                                  false));
  EXPECT_FALSE(m_mgr.read_lock());
  EXPECT_EQ(MRV_REVISION_MANAGER::LOAD_FAILED, m_mgr.get_last_error_status());
  EXPECT_EQ(
      path() +
          ":2: value medium is not a valid enumeration for opt_effort (one of: low normal high)",
      m_mgr.get_last_error_text());
  m_mgr.close_project(false);

  // keep_backup: the previous file stays beside the new one.
  asgn_write_file(path(), "vyrset 1\nopt_effort = low\n");
  ASSERT_EQ(0, m_mgr.open_project(m_dir.path().c_str(), "proj", "rev", false, true, true, false,
                                  true));
  set(k_effort, "high");
  commit();
  // The backup has the file's name with .bak added and holds the text from before the commit.
  EXPECT_EQ("vyrset 1\nopt_effort = low\n", asgn_read_file(path() + ".bak"));
  EXPECT_EQ("vyrset 1\nopt_effort = high\n", asgn_read_file(path()));
}

TEST_F(MrvManager, CloseCommitsOnRequestAndWarnsOfDroppedChanges) {
  ASSERT_EQ(0, open_with("opt_effort = low\n"));
  set(k_effort, "normal");
  // true commits what is pending, so no separate commit call is needed.
  ASSERT_TRUE(m_mgr.close_project(true));
  EXPECT_EQ("vyrset 1\nopt_effort = normal\n", asgn_read_file(path()));

  ASSERT_EQ(0, open(true, false));
  set(k_effort, "high");
  {
    // The inner block ends this capture before the second one below is set up.
    VYR_DEBUG_CAPTURE debug;
    ASSERT_TRUE(m_mgr.close_project(false));
    ASSERT_EQ(1u, debug.lines().size());
    EXPECT_EQ("uncommitted changes of " + path() + " dropped at close", debug.lines()[0]);
  }
  // Dropped means that the file still holds the value of the last commit.
  EXPECT_EQ("vyrset 1\nopt_effort = normal\n", asgn_read_file(path()));
  ASSERT_EQ(0, open(true, false));
  set(k_effort, "high");
  // The warning is on without being asked for, as the close above showed; clearing this flag
  // silences it, and the change is dropped all the same.
  m_mgr.clear_state_flag(MRV_MANAGER::STATE_WARN_UNCOMMITTED_CLOSE);
  VYR_DEBUG_CAPTURE quiet;
  m_mgr.close_project(false);
  EXPECT_TRUE(quiet.lines().empty());
}

TEST_F(MrvManager, EntitiesOfTheRevision) {
  ASSERT_EQ(0, open_with("fanout_cap = 1 entity=alu\nkeep_register = on entity=ALU\n"
                         "fanout_cap = 2 entity=fpu\nfanout_cap = 3\n"));
  ASSERT_TRUE(m_mgr.read_lock());
  std::vector<std::string> entities;
  ASSERT_TRUE(m_mgr.get_list_of_current_entities(&entities));
  // alu and ALU are one entity, listed in the spelling met first. fpu follows, and the line
  // without an entity adds nothing.
  EXPECT_EQ((std::vector<std::string>{"alu", "fpu"}), entities);
  m_mgr.read_unlock();
}

namespace {
// SIGKILL cannot be caught, so no destructor, exit handler or buffer flush runs, as in a real
// crash.
void stop_here(const char*) { ::raise(SIGKILL); }
}  // namespace

TEST_F(MrvManager, CrashBetweenTemporaryWriteAndRenameLeavesTheOldFileWhole) {
  const std::string old_text = "vyrset 1\n# keep me\nopt_effort = low\n";
  asgn_write_file(path(), old_text);
  // The fork comes before the project is opened, so parent and child each open it with a manager
  // of their own.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child leaves through _exit and never returns into the test framework, where it would go
    // on running tests and clean up the directory its parent still uses. Code 2 means that the
    // open failed.
    if (open(true, false) != 0) ::_exit(2);
    set(k_effort, "high");
    // Set in the child only, so the parent's commit further down runs to its end.
    mrv_set_commit_hook(&stop_here);
    commit();
    ::_exit(3);  // not reached
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  // An ordinary exit, with code 2 or 3, fails here: it would mean that the hook was never reached.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(SIGKILL, WTERMSIG(status));
  EXPECT_EQ(old_text, asgn_read_file(path()));
  // The new text is already complete in the temporary file, which places the hook after the write
  // and before the rename.
  EXPECT_EQ("vyrset 1\n# keep me\nopt_effort = high\n", asgn_read_file(path() + ".tmp"));

  // The leftover temporary file does not disturb the next open and commit.
  ASSERT_EQ(0, open(true, false));
  set(k_effort, "normal");
  commit();
  EXPECT_EQ("vyrset 1\n# keep me\nopt_effort = normal\n", asgn_read_file(path()));
  // access fails once the file is gone: the commit wrote its own text to that name and renamed it
  // over the settings file.
  EXPECT_NE(0, ::access((path() + ".tmp").c_str(), F_OK));
}

TEST_F(MrvManager, TwoProcessesNeverInterleaveTheFile) {
  // Only the header, so a reader that comes before the first commit finds 0 records, which the
  // check below allows.
  asgn_write_file(path(), "vyrset 1\n");
  const int k_writers = 3, k_commits = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < k_writers; ++w) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      MRV_MANAGER& mgr = m_mgr;
      if (open(true, false) != 0) ::_exit(2);
      // The result is not looked at here, but without the lock the first commit is refused and the
      // child ends with code 4.
      mgr.write_lock(false);
      for (int i = 0; i < k_commits; ++i) {
        // Large distinct files make a torn or interleaved write visible.
        for (int n = 0; n < 200; ++n) {
          // The writer's number keeps the keys apart: writer 1 sets w1|n0 to w1|n199 and gives the
          // same 200 keys a new value in each round.
          std::string target = "w" + std::to_string(w) + "|n" + std::to_string(n);
          MRV_MGR_INPUT_PARAMETERS p = request(k_fanout, std::to_string(i).c_str(), target.c_str());
          mgr.set_instance_assignment(p);
        }
        if (!mgr.commit_files_to_disk(false, false)) ::_exit(4);
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  int reads = 0;
  std::vector<int> exit_codes(children.size(), -1);
  // Each round polls the children and then reads the file once, so at least one read happens, and
  // the last one comes after all writers have ended.
  for (bool running = true; running;) {
    running = false;
    for (size_t c = 0; c < children.size(); ++c) {
      // A child can be waited for once. A second waitpid would fail, leave status at 0 and
      // overwrite the real exit code with a success.
      if (exit_codes[c] != -1) continue;
      int status = 0;
      // With WNOHANG the result is 0 while the child is still running.
      if (::waitpid(children[c], &status, WNOHANG) == 0)
        running = true;
      else
        exit_codes[c] = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
    // A new manager each round, so the file is parsed as it stands on disk at that moment. The
    // strict open fails on a line cut in the middle.
    MRV_MANAGER reader;
    ASSERT_EQ(0, reader.open_project(m_dir.path().c_str(), "proj", "rev", true, true, true, false,
                                     false))
        << reader.get_last_error_text();
    ASSERT_TRUE(reader.read_lock());
    std::vector<MRV_ASSIGNMENT*> all;
    reader.get_all_assignments(&all, false);
    // Each writer brings 200 targets in one commit, so a whole file holds 0, 200, 400 or 600
    // records. A file cut between two lines would parse but give another count.
    EXPECT_TRUE(all.size() % 200 == 0 && all.size() <= 200u * k_writers) << all.size();
    ++reads;
  }
  EXPECT_GT(reads, 0);
  // Code 2 is a failed open, 4 a failed commit and 100 a child ended by a signal.
  for (int code : exit_codes) EXPECT_EQ(0, code);
}

TEST_F(MrvManager, FailedCommitKeepsTheChangesPending) {
  // A directory of its own, because the project directory inside it has to be removed and made
  // again.
  VYR_TEMP_DIR gone;
  std::string dir = gone.path() + "/project";
  ASSERT_EQ(0, ::mkdir(dir.c_str(), 0755));
  ASSERT_EQ(0, m_mgr.open_project(dir.c_str(), "proj", "rev", false, true, true, true, false));
  ASSERT_TRUE(m_mgr.write_lock(false));
  ASSERT_NE(nullptr, m_mgr.set_instance_assignment(request(k_effort, "low")));
  // rmdir works on an empty directory only, so this also shows that neither the open nor the set
  // has written a file.
  ASSERT_EQ(0, ::rmdir(dir.c_str()));
  EXPECT_FALSE(m_mgr.commit_files_to_disk(false, false));
  EXPECT_EQ(MRV_REVISION_MANAGER::IO_FAILED, m_mgr.get_last_error_status());
  // The failed commit must not mark the change as written, or the retry would have nothing to
  // write.
  EXPECT_TRUE(m_mgr.has_uncommitted_changes());
  ASSERT_EQ(0, ::mkdir(dir.c_str(), 0755));
  // The retry succeeds under the same write lock, without setting the value again.
  EXPECT_TRUE(m_mgr.commit_files_to_disk(true, false));
  EXPECT_EQ("vyrset 1\nopt_effort = low\n", asgn_read_file(dir + "/rev.vset"));
  m_mgr.write_unlock(true);
}

TEST_F(MrvManager, FreeFormParametersAreFoundByNameWithoutRegardToCase) {
  ASSERT_EQ(0, open_with("param Width = 8 entity=alu\nparam width = 9\n"));
  ASSERT_TRUE(m_mgr.read_lock());
  MRV_MGR_INPUT_PARAMETERS q;
  q.set_variable_string("WIDTH");
  // The entity is matched without regard to case too, so this finds the first line and not the
  // second.
  q.set_entity_name("ALU");
  MRV_ASSIGNMENT* found = m_mgr.get_instance_assignment_ptr(q);
  ASSERT_NE(nullptr, found);
  EXPECT_STREQ("8", found->get_value(false));
  // A param line without as= has no variable type; its name alone identifies it.
  EXPECT_EQ(MRV_VARIABLE_TYPE_NONE, found->get_type());
  // Without an entity the lookup finds the line that has none. It does not fall back to the one of
  // alu, so the same name can have two values.
  q.set_entity_name(nullptr);
  ASSERT_NE(nullptr, m_mgr.get_instance_assignment_ptr(q));
  EXPECT_STREQ("9", m_mgr.get_instance_assignment_ptr(q)->get_value(false));
  m_mgr.read_unlock();
}

// A write-back of what the file already holds changes nothing: the revision stays clean and
// a commit leaves the file alone. A chip setting without section id is the active revision's.
TEST_F(MrvManager, UnchangedSetsStayCleanAndChipSettingsKeyUnderTheRevision) {
  // section=REV names the open revision rev in another case, so the pin request below, which has
  // no section, must still find this line.
  const std::string body =
      "vyrset 1\n"
      "opt_effort = high\n"
      "pin_site = PIN_A3 to=top|led section=REV\n"
      "fanout_cap = 4 to=top|u1 arg.tag=t1\n";
  asgn_write_file(path(), body);
  ASSERT_EQ(0, open(true, false));
  ASSERT_TRUE(m_mgr.write_lock(false));
  std::vector<MRV_ASSIGNMENT*> all;
  m_mgr.get_all_assignments(&all, false);
  ASSERT_EQ(3u, all.size());

  EXPECT_EQ(all[0], m_mgr.set_instance_assignment(request(k_effort, "high")));
  MRV_MGR_INPUT_PARAMETERS same_args = request(k_fanout, "4", "top|u1");
  // Arguments are part of the comparison: without this one the set would drop arg.tag and count as
  // a change, as a row further down shows.
  same_args.add_argument(MRV_ARGUMENT_TYPE_ENUM(1), "t1");
  EXPECT_EQ(all[2], m_mgr.set_instance_assignment(same_args));
  MRV_MGR_INPUT_PARAMETERS pin = request(var(156), "PIN_A3", "top|led");
  EXPECT_EQ(all[1], m_mgr.set_instance_assignment(pin));
  // Three sets have run, and each matched its record in value and arguments.
  EXPECT_FALSE(m_mgr.has_uncommitted_changes());
  struct stat before {};
  ASSERT_EQ(0, ::stat(path().c_str(), &before));
  ASSERT_TRUE(m_mgr.commit_files_to_disk(true, false));
  struct stat after {};
  ASSERT_EQ(0, ::stat(path().c_str(), &after));
  // A commit that writes puts a new file in place by renaming, which would normally change the
  // inode; the same inode and time show that nothing was written.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);

  // The lookup without section id finds the revision's line too.
  MRV_MGR_INPUT_PARAMETERS q;
  q.set_variable_type(var(156));
  q.set_to("top|led");
  EXPECT_EQ(all[1], m_mgr.get_instance_assignment_ptr(q));

  // Changes: a value in another case, a lost argument, a new pin for the revision's line.
  struct ROW {
    const char* what;
    MRV_MGR_INPUT_PARAMETERS params;
    MRV_ASSIGNMENT* record;
  };
  // Each row hits an existing key, so the same record must come back. Because HIGH differs from
  // high in spelling, it is a change to be written, although both mean the same value.
  const ROW rows[] = {{"value case", request(k_effort, "HIGH"), all[0]},
                      {"argument dropped", request(k_fanout, "4", "top|u1"), all[2]},
                      {"pin moved", request(var(156), "PIN_B4", "top|led"), all[1]}};
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.record, m_mgr.set_instance_assignment(row.params));
  }
  EXPECT_TRUE(m_mgr.has_uncommitted_changes());
  ASSERT_TRUE(m_mgr.commit_files_to_disk(true, false));
  m_mgr.write_unlock(true);
  // The pin line keeps section=REV as the file spelled it although the request gave no section,
  // and arg.tag is gone from the last line.
  EXPECT_EQ(
      "vyrset 1\n"
      "opt_effort = HIGH\n"
      "pin_site = PIN_B4 to=top|led section=REV\n"
      "fanout_cap = 4 to=top|u1\n",
      asgn_read_file(path()));
}
