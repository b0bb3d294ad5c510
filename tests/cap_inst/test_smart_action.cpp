// The smart action of a compile instance: its two tables, the file "smart_action.txt" read
// once outside interprocess mode and on every call inside it, the interprocess mutex of the
// file's path between threads and processes, and a writer stopped half-way.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "lodemgr/lodemgr.h"
#include "pyr_threads/pyr_threads.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_test_support.h"

namespace {

typedef VYR_CMP_ACTION_PT_INSTANCE CAP;

// The file of an instance named "cap", relative to the working directory.
const char kFile[] = "db/cap.smart_action.txt";

// The mode is set through a free function and outlives the test body, so the destructor puts the
// old value back, even when a fatal assertion returns early. Without that, one test's mode would
// carry over into the next.
class INTERPROCESS_MODE {
 public:
  explicit INTERPROCESS_MODE(bool on) : m_previous(th_is_interprocess_mode()) {
    th_set_interprocess_mode(on);
  }
  ~INTERPROCESS_MODE() { th_set_interprocess_mode(m_previous); }

 private:
  bool m_previous;
};

// An absent file gives an empty string, so a comparison with the expected text fails plainly
// instead of throwing.
std::string read_file(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream truncates the file and is flushed and closed at the end of the statement,
// so the next statement sees the whole text. It does not create a missing directory.
void write_file(const char* path, const char* text) { std::ofstream(path) << text; }

class SmartAction : public ::testing::Test {
 protected:
  VYR_TEMP_CWD m_cwd;
};

}  // namespace

TEST(SmartActionTables, PrintedAndReadNames) {
  struct PRINTED {
    uint32_t value;
    const char* name;
  };
  // Values from 16 up to the largest 32-bit number have no step of their own; the two ends of that
  // range are checked to print as "ILLEGAL".
  const PRINTED printed[] = {{0, "NONE"},      {1, "SOURCE"},     {2, "INCR_TAP"},
                             {3, "SGATES"},    {4, "MERGE"},      {5, "FIT"},
                             {6, "PINTRACER"}, {7, "PROBEWATCH"}, {8, "FIT_SMART_IO"},
                             {9, "ASM"},       {10, "DAT"},       {11, "TAN"},
                             {12, "DRC"},      {13, "BASEO"},     {14, "MIF"},
                             {15, "DONE"},     {16, "ILLEGAL"},   {0xFFFFFFFFu, "ILLEGAL"}};
  for (const PRINTED& row : printed) {
    EXPECT_STREQ(row.name, CAP::smart_action_to_string(CAP::SMART_ACTION(row.value))) << row.value;
  }
  struct READ {
    const char* name;
    uint32_t value;
    bool traced;
  };
  // Reading is not the inverse of printing. DBB, SGATES, Smp and mls all give 1, so 3 prints as
  // "SGATES" but that text reads back as SOURCE. Case does not matter ("merge", "PinTracer"), a
  // trailing blank does ("FIT "), and the printable names NONE and ILLEGAL are unknown to the
  // reader, which returns 0 and warns.
  const READ read[] = {{"SOURCE", 1, false},       {"DBB", 1, false},
                       {"SGATES", 1, false},       {"Smp", 1, false},
                       {"mls", 1, false},          {"INCR_TAP", 2, false},
                       {"merge", 4, false},        {"fit", 5, false},
                       {"PinTracer", 6, false},    {"PROBEWATCH", 7, false},
                       {"FIT_SMART_IO", 8, false}, {"asm", 9, false},
                       {"DAT", 10, false},         {"TAN", 11, false},
                       {"DRC", 12, false},         {"BASEO", 13, false},
                       {"mif", 14, false},         {"DONE", 15, false},
                       {"NONE", 0, true},          {"ILLEGAL", 0, true},
                       {"FIT ", 0, true},          {"", 0, true}};
  for (const READ& row : read) {
    SCOPED_TRACE(row.name);
    // A new capture for each row keeps one row's warning out of the next row's count.
    VYR_DEBUG_CAPTURE capture;
    EXPECT_EQ(row.value, uint32_t(CAP::string_to_smart_action(row.name)));
    if (row.traced) {
      ASSERT_EQ(1u, capture.lines().size());
      EXPECT_EQ(std::string("Warning: Unknown smart action conversion from '") + row.name + "'",
                capture.lines()[0]);
    } else {
      EXPECT_TRUE(capture.lines().empty());
    }
  }
}

TEST_F(SmartAction, OutsideInterprocessModeTheFileIsReadOnce) {
  INTERPROCESS_MODE mode(false);
  CAP cap("cap", "user", "var", "top");
  EXPECT_EQ(nullptr, cap.get_interprocess_mutex());
  write_file(kFile, "MERGE\nFIT\n");
  EXPECT_EQ(CAP::FIT, cap.get_smart_action());
  // The first get has already loaded FIT, the last line of the file, so this change must go
  // unnoticed.
  write_file(kFile, "DONE\n");
  EXPECT_EQ(CAP::FIT, cap.get_smart_action());
  // The set value stands and is not written.
  cap.set_smart_action(CAP::TAN);
  EXPECT_EQ(CAP::TAN, cap.get_smart_action());
  EXPECT_EQ("DONE\n", read_file(kFile));
  // Writing goes to the file whatever the mode.
  cap.write_smart_action();
  EXPECT_EQ("TAN\n", read_file(kFile));
}

TEST_F(SmartAction, OutsideInterprocessModeAFirstSetWritesNothing) {
  INTERPROCESS_MODE mode(false);
  CAP cap("cap", "user", "var", "top");
  // A set before the first get counts as the one load: the FIT put in the file afterwards is not
  // picked up.
  cap.set_smart_action(CAP::MERGE);
  std::ifstream none(kFile);
  EXPECT_FALSE(none.good());
  write_file(kFile, "FIT\n");
  EXPECT_EQ(CAP::MERGE, cap.get_smart_action());
}

TEST_F(SmartAction, InInterprocessModeEverySetWritesAndEveryGetReads) {
  INTERPROCESS_MODE mode(true);
  CAP cap("cap", "user", "var", "top");
  CAP other("cap", "user", "var", "top");
  ASSERT_NE(nullptr, cap.get_interprocess_mutex());
  EXPECT_EQ(cap.get_interprocess_mutex(), other.get_interprocess_mutex());
  EXPECT_EQ(kFile, cap.get_interprocess_mutex()->get_path());

  cap.set_smart_action(CAP::SGATES);
  EXPECT_EQ("SGATES\n", read_file(kFile));
  // The get reads the file again and converts its text, so the value set as SGATES (3) comes back
  // as SOURCE (1).
  EXPECT_EQ(CAP::SOURCE, cap.get_smart_action());
  // Another instance of the same name shares the file.
  other.set_smart_action(CAP::ASM);
  EXPECT_EQ(CAP::ASM, cap.get_smart_action());

  // The last known step wins; other lines are traced and skipped.
  write_file(kFile, "FIT\nfrobnicate\n");
  VYR_DEBUG_CAPTURE capture;
  EXPECT_EQ(CAP::FIT, cap.get_smart_action());
  EXPECT_EQ(
      (std::vector<std::string>{"Warning: Unknown smart action conversion from 'frobnicate'"}),
      capture.lines());
}

TEST_F(SmartAction, AMissingDirectoryIsNeitherReadNorWritten) {
  INTERPROCESS_MODE mode(true);
  ASSERT_EQ(0, rmdir("db"));
  CAP cap("cap", "user", "var", "top");
  // The write has no directory to go to and fails without an error. The later get finds no file
  // either and keeps the value in memory.
  cap.set_smart_action(CAP::FIT);
  cap.write_smart_action();
  EXPECT_EQ(CAP::FIT, cap.get_smart_action());
}

TEST(InterprocessMutex, OnePerPathAndThreadsTakeTurns) {
  VYR_TEMP_DIR dir;
  const std::string path = dir.file("f");
  ZHN_IP_MUTEX* mutex = ZHN_INFO::get_interprocess_mutex(path);
  ASSERT_NE(nullptr, mutex);
  EXPECT_EQ(mutex, ZHN_INFO::get_interprocess_mutex(path));
  EXPECT_NE(mutex, ZHN_INFO::get_interprocess_mutex(dir.file("g")));
  { ZHN_IP_SCOPED_MUTEX nothing(nullptr); }

  std::atomic<bool> entered{false};
  // Declared outside the block because the join must come after the lock is released; joining
  // while holding it would wait forever.
  std::thread other;
  {
    ZHN_IP_SCOPED_MUTEX hold(mutex);
    other = std::thread([&] {
      ZHN_IP_SCOPED_MUTEX second(ZHN_INFO::get_interprocess_mutex(path));
      entered = true;
    });
    // A slow start of the thread cannot fail this check, since the flag is then still false; only
    // a thread that got past the held mutex sets it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(entered.load());
  }
  other.join();
  EXPECT_TRUE(entered.load());
}

// The child holds the file's lock and changes the file only when told to; a parent that did
// not wait for the lock would read the old content.
TEST_F(SmartAction, AChildHoldingTheLockBlocksTheParent) {
  INTERPROCESS_MODE mode(true);
  CAP cap("cap", "user", "var", "top");
  cap.set_smart_action(CAP::MERGE);
  ASSERT_EQ("MERGE\n", read_file(kFile));
  // The child reports through "held" that it has the lock, and the parent lets it go on through
  // "go".
  int held[2], go[2];
  ASSERT_EQ(0, pipe(held));
  ASSERT_EQ(0, pipe(go));
  pid_t pid = fork();
  ASSERT_NE(-1, pid);
  if (pid == 0) {
    ZHN_IP_MUTEX* mutex = ZHN_INFO::get_interprocess_mutex(kFile);
    mutex->lock();
    char c = 'h';
    // Exit status 2 makes the parent's final status check fail if either pipe breaks.
    if (write(held[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(2);
    write_file(kFile, "FIT\n");
    mutex->unlock();
    // Leaving by _exit skips the destructors, so the child does not clean up the fixture it shares
    // with the parent or run on into other tests.
    _exit(0);
  }
  char c;
  // Blocks until the child owns the lock, so the reader thread cannot get there first.
  ASSERT_EQ(1, read(held[0], &c, 1));
  std::atomic<bool> done{false};
  CAP::SMART_ACTION seen = CAP::NONE;
  // The get needs its own thread: it blocks on the child's lock, while this thread still has to
  // send the byte that makes the child release it.
  std::thread reader([&] {
    seen = cap.get_smart_action();
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done.load());
  ASSERT_EQ(1, write(go[1], &c, 1));
  reader.join();
  EXPECT_EQ(CAP::FIT, seen);
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {held[0], held[1], go[0], go[1]}) close(fd);
}

// The child may write two bytes only: the kernel stops it in the middle of its line.
TEST_F(SmartAction, AWriterStoppedMidWriteLeavesTheOldContent) {
  // With the mode off, the set of PROBEWATCH below changes memory only, and the file still says
  // FIT when the child starts to write.
  INTERPROCESS_MODE mode(false);
  CAP cap("cap", "user", "var", "top");
  cap.set_smart_action(CAP::FIT);
  cap.write_smart_action();
  ASSERT_EQ("FIT\n", read_file(kFile));
  cap.set_smart_action(CAP::PROBEWATCH);
  pid_t pid = fork();
  ASSERT_NE(-1, pid);
  if (pid == 0) {
    // "PROBEWATCH\n" is 11 bytes, so the write runs into the limit of 2 and SIGXFSZ ends the child
    // before its _exit(0).
    struct rlimit limit = {2, 2};
    setrlimit(RLIMIT_FSIZE, &limit);
    cap.write_smart_action();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  // Overwriting the file in place would have left "PR" or an empty file here.
  EXPECT_EQ("FIT\n", read_file(kFile));
  // The next whole write replaces it.
  cap.write_smart_action();
  EXPECT_EQ("PROBEWATCH\n", read_file(kFile));
}
