// Round trips of object graphs through real segment files.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <memory>
#include <thread>

#include "toy_persist.h"
#include "vyr_test_support.h"

namespace {

// One transfer function serves both directions: the same pointer is passed to the write and to the
// read.
bool (*const graph_xfr)(VYR_VLT_SEGMENT&, TOY_GRAPH*&) = vyr_xfr_root_ptr<TOY_GRAPH, 149>;

// Names come in directory order, so callers that expect several entries sort them first. A
// directory that cannot be opened gives an empty list.
std::vector<std::string> dir_entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

}  // namespace

TEST(PersistGraph, CyclicPolymorphicGraphRoundTripsThroughAFile) {
  VYR_TEMP_DIR dir;
  std::unique_ptr<TOY_GRAPH> original(toy_make_graph(20));
  VLT_ARCHIVE archive(dir.file("db").c_str());
  ASSERT_TRUE(vlt_write_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), graph_xfr, original.get()));
  // The file name is the archive's path, the suffix, which is empty here, and the extension. A
  // leftover temporary would show as a second entry.
  EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"db.vyr"});

  TOY_GRAPH* read = nullptr;
  // A second archive on the same path, so the read can use only what is in the file.
  VLT_ARCHIVE again(dir.file("db").c_str());
  ASSERT_TRUE(vlt_read_ptr(again, "", VLT_VYR_SEG_BASE::extension(), graph_xfr, read));
  // Takes ownership before the checks, so the graph is freed even when an ASSERT leaves the test.
  std::unique_ptr<TOY_GRAPH> owned(read);
  ASSERT_NE(read, nullptr);
  // The result describes the first difference, and an empty string means the graphs are equal.
  EXPECT_EQ(toy_graph_difference(*original, *read), "");
  // Sharing and cycles point at the read objects themselves.
  TOY_NODE* a = read->m_nodes[0];
  // Three steps along m_next lead back to the start, so the cycle must close on the read object
  // and not on a copy.
  EXPECT_EQ(a->m_next->m_next->m_next, a);
  EXPECT_EQ(a->m_links[0], a->m_links[2]);
  // A node that links to itself.
  EXPECT_EQ(read->m_nodes[2]->m_links[0], read->m_nodes[2]);
  // A plain link and an owning pointer from another node must meet in the same object.
  EXPECT_EQ(a->m_links[4], static_cast<TOY_BRANCH*>(read->m_nodes[1])->m_owned_child);
  EXPECT_EQ(std::string(read->m_title), "toy graph");
}

TEST(PersistGraph, NullRootAndEmptyGraphRoundTrip) {
  std::vector<unsigned char> bytes;
  TOY_GRAPH* none = nullptr;
  ASSERT_TRUE(vlt_write_ptr_to_buffer(bytes, graph_xfr, none));
  // Starts as a non-null address that is never followed, so the check below proves that the read
  // stored the null.
  TOY_GRAPH* read = reinterpret_cast<TOY_GRAPH*>(&bytes);
  ASSERT_TRUE(vlt_read_ptr_from_buffer(bytes.data(), bytes.size(), graph_xfr, read));
  EXPECT_EQ(read, nullptr);

  TOY_GRAPH empty;
  ASSERT_TRUE(vlt_write_ptr_to_buffer(bytes, graph_xfr, &empty));
  ASSERT_TRUE(vlt_read_ptr_from_buffer(bytes.data(), bytes.size(), graph_xfr, read));
  std::unique_ptr<TOY_GRAPH> owned(read);
  // A null title must come back as null and not as an empty string.
  EXPECT_EQ(read->m_title, nullptr);
  EXPECT_TRUE(read->m_nodes.empty());
}

TEST(PersistGraph, ReferenceOfAnotherClassIsAReadError) {
  // A leaf stored as root, read back by a caller expecting a branch of the same family, or a
  // plain class of another kind: both are clean read errors.
  TOY_LEAF leaf;
  leaf.m_name = "only";
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(vlt_write_ptr_to_buffer(bytes, vyr_xfr_root_ptr<TOY_LEAF, 149>, &leaf));
  TOY_BRANCH* branch = nullptr;
  EXPECT_THROW(vlt_read_ptr_from_buffer(bytes.data(), bytes.size(),
                                        vyr_xfr_root_ptr<TOY_BRANCH, 149>, branch),
               VLT_DATABASE_EXCEPTION);
  // A failed read leaves the caller's pointer alone, so there is nothing to free.
  EXPECT_EQ(branch, nullptr);
  TOY_OTHER* other = nullptr;
  EXPECT_THROW(vlt_read_ptr_from_buffer(bytes.data(), bytes.size(),
                                        vyr_xfr_root_ptr<TOY_OTHER, 149>, other),
               VLT_DATABASE_EXCEPTION);
  // The family root accepts any of its concrete classes.
  TOY_NODE* node = nullptr;
  ASSERT_TRUE(
      vlt_read_ptr_from_buffer(bytes.data(), bytes.size(), vyr_xfr_root_ptr<TOY_NODE, 149>, node));
  std::unique_ptr<TOY_NODE> owned(node);
  // The call goes through the base pointer, so it shows which class was really created.
  EXPECT_EQ(node->kind(), 1);
  EXPECT_EQ(node->m_name, "only");
}

TEST(PersistGraph, FailedWriteLeavesThePreviousFileIntact) {
  VYR_TEMP_DIR dir;
  VLT_ARCHIVE archive(dir.file("db").c_str());
  std::unique_ptr<TOY_GRAPH> g(toy_make_graph(2));
  ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", graph_xfr, g.get()));
  std::vector<unsigned char> before = toy_read_bytes(dir.file("db.vyr"));

  g->m_fail_write = true;
  // The extra leaf makes the new image differ from the old one, so an overwrite would show in the
  // comparison below.
  g->m_nodes.push_back(new TOY_LEAF);
  EXPECT_THROW(vlt_write_ptr(archive, "", "vyr", graph_xfr, g.get()), std::runtime_error);
  EXPECT_EQ(toy_read_bytes(dir.file("db.vyr")), before);

  // A target that cannot be replaced: the write fails cleanly and leaves no temporary file.
  mkdir(dir.file("blocked.vyr").c_str(), 0700);
  VLT_ARCHIVE blocked(dir.file("blocked").c_str());
  // Switched off so that the next two failures can come only from the target. One is a directory,
  // which a file cannot replace, and the other lies in a directory that does not exist.
  g->m_fail_write = false;
  EXPECT_THROW(vlt_write_ptr(blocked, "", "vyr", graph_xfr, g.get()), VLT_DATABASE_EXCEPTION);
  VLT_ARCHIVE nowhere(dir.file("missing/db").c_str());
  EXPECT_THROW(vlt_write_ptr(nowhere, "", "vyr", graph_xfr, g.get()), VLT_DATABASE_EXCEPTION);
  std::vector<std::string> names = dir_entries(dir.path());
  std::sort(names.begin(), names.end());
  // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(names, (std::vector<std::string>{"blocked.vyr", "db.vyr"}));
}

TEST(PersistGraph, ASaveRemovesTheTemporariesOfKilledWritersOnly) {
  VYR_TEMP_DIR dir;
  const std::string target = dir.file("db.vyr");
  // A writer killed between writing its temporary and the rename.
  pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    char temp[4096];
    // A temporary is named after its target, then .tmp, the writer's pid, an underscore and a
    // number.
    std::snprintf(temp, sizeof temp, "%s.tmp%d_0", target.c_str(), static_cast<int>(getpid()));
    int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 || write(fd, "partial", 7) != 7) _exit(1);
    // SIGKILL cannot be caught, so the child has no chance to remove its file.
    raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  // The child has to be reaped here, because a killed process that was not waited for keeps its
  // pid and would still look alive.
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status));
  // A writer that is still running.
  int gate[2];
  // The pipe holds the second child: its read blocks until the parent closes the write end.
  ASSERT_EQ(pipe(gate), 0);
  pid_t alive = fork();
  ASSERT_GE(alive, 0);
  if (alive == 0) {
    char c;
    // The child drops its own copy of the write end, or its read would never see the end of the
    // pipe.
    close(gate[1]);
    (void)!read(gate[0], &c, 1);
    // Leaves at once, since returning would run the rest of the test in the child as well.
    _exit(0);
  }
  close(gate[0]);
  const std::string dead = std::to_string(killed);
  const std::string live = std::to_string(alive);
  // An ASSERT in here leaves only the lambda, so the test itself goes on.
  auto touch = [&](const std::string& name) {
    FILE* f = std::fopen(dir.file(name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  };
  // The pid decides between these two well-formed names: the running writer's file must stay and
  // the dead one's must go.
  touch("db.vyr.tmp" + live + "_3");
  touch("db.vyr.tmp" + dead + "_7");
  // Names that are no temporary of this file, and a directory, stay whatever their pid.
  touch("db.vyr.tmp" + dead);
  touch("db.vyr.tmp" + dead + "_1x");
  touch("other.vyr.tmp" + dead + "_0");
  mkdir(dir.file("db.vyr.tmp" + dead + "_9").c_str(), 0700);

  VLT_ARCHIVE archive(dir.file("db").c_str());
  std::unique_ptr<TOY_GRAPH> g(toy_make_graph(3));
  ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", graph_xfr, g.get()));
  std::vector<std::string> names = dir_entries(dir.path());
  std::sort(names.begin(), names.end());
  // Missing from this list are the dead writer's files ending in _0 and _7, the two that the save
  // has to remove.
  std::vector<std::string> kept = {"db.vyr",
                                   "db.vyr.tmp" + live + "_3",
                                   "db.vyr.tmp" + dead,
                                   "db.vyr.tmp" + dead + "_1x",
                                   "db.vyr.tmp" + dead + "_9",
                                   "other.vyr.tmp" + dead + "_0"};
  // The pids decide how the names sort, so the order cannot be written down in advance.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names, kept);
  // Closing the write end releases the waiting child, which is then reaped.
  close(gate[1]);
  waitpid(alive, &status, 0);
  rmdir(dir.file("db.vyr.tmp" + dead + "_9").c_str());
}

TEST(PersistGraph, MissingFileIsAReadError) {
  VYR_TEMP_DIR dir;
  VLT_ARCHIVE archive(dir.file("none").c_str());
  TOY_GRAPH* read = nullptr;
  EXPECT_THROW(vlt_read_ptr(archive, "", "vyr", graph_xfr, read), VLT_DATABASE_EXCEPTION);
}

TEST(PersistGraph, SideSegmentsReferToLiveObjectsOfTheirArchive) {
  VYR_TEMP_DIR dir;
  TOY_ASGN outside;  // lives outside the slice, like a name service
  // The slice only points to this object and does not own it, so the read must give back its
  // address and not a copy.
  outside.m_text = "outside";
  TOY_SLICE slice;
  slice.m_count = 3;
  slice.m_items = static_cast<TOY_ASGN**>(mem_alloc(3 * sizeof(TOY_ASGN*), MEM_UNCATEGORIZED, "t"));
  for (uint32_t i = 0; i < 3; ++i) {
    slice.m_items[i] = new TOY_ASGN;
    slice.m_items[i]->m_text = "item" + std::to_string(i);
    // These references leave the slice, which is what makes them side references in the stored
    // segment.
    slice.m_items[i]->m_side = &outside;
  }
  slice.m_items[2]->m_side = slice.m_items[0];  // a reference inside the slice stays inside
  delete slice.m_items[1];
  // Leaves a null between two items, which must come back as null without moving its neighbours.
  slice.m_items[1] = nullptr;

  VLT_ARCHIVE archive("");
  // The directory is created only after this call, so open has to accept a path whose directory is
  // not there yet.
  archive.open(dir.file("db/ischema").c_str());
  mkdir(dir.file("db").c_str(), 0700);
  ASSERT_TRUE(vlt_write_ptr(archive, ".1slicedb", "vyr", vyr_xfr_root_ptr<TOY_SLICE, 149>, &slice));
  // The suffix goes between the archive's path and the extension.
  EXPECT_EQ(dir_entries(dir.file("db")), std::vector<std::string>{"ischema.1slicedb.vyr"});

  TOY_SLICE* read = nullptr;
  ASSERT_TRUE(vlt_read_ptr(archive, ".1slicedb", "vyr", vyr_xfr_root_ptr<TOY_SLICE, 149>, read));
  std::unique_ptr<TOY_SLICE> owned(read);
  ASSERT_EQ(read->m_count, 3u);
  EXPECT_EQ(read->m_items[0]->m_text, "item0");
  // Works because this is the archive that wrote the segment and can resolve the handle to the
  // live object.
  EXPECT_EQ(read->m_items[0]->m_side, &outside);
  EXPECT_EQ(read->m_items[1], nullptr);
  // A reference within the slice leads to the newly read item, not to the one that was written.
  EXPECT_EQ(read->m_items[2]->m_side, read->m_items[0]);

  // The handles mean nothing to another archive, and a side segment is no whole database.
  VLT_ARCHIVE other(dir.file("db/ischema").c_str());
  TOY_SLICE* foreign = nullptr;
  EXPECT_THROW(vlt_read_ptr(other, ".1slicedb", "vyr", vyr_xfr_root_ptr<TOY_SLICE, 149>, foreign),
               VLT_DATABASE_EXCEPTION);
  std::vector<unsigned char> bytes = toy_read_bytes(dir.file("db/ischema.1slicedb.vyr"));
  EXPECT_THROW(vlt_read_ptr_from_buffer(bytes.data(), bytes.size(),
                                        vyr_xfr_root_ptr<TOY_SLICE, 149>, foreign),
               VLT_DATABASE_EXCEPTION);
}

TEST(PersistGraph, TwoFilesReadOnTwoThreadsAtOnce) {
  VYR_TEMP_DIR dir;
  // The graphs differ in size, so state mixed up between the two threads would show as a
  // difference.
  std::unique_ptr<TOY_GRAPH> g1(toy_make_graph(200));
  std::unique_ptr<TOY_GRAPH> g2(toy_make_graph(300));
  VLT_ARCHIVE a1(dir.file("one").c_str()), a2(dir.file("two").c_str());
  ASSERT_TRUE(vlt_write_ptr(a1, "", "vyr", graph_xfr, g1.get()));
  ASSERT_TRUE(vlt_write_ptr(a2, "", "vyr", graph_xfr, g2.get()));
  // Each thread has its own archive, expected graph and counter, so the threads share no data of
  // the test that is written.
  auto reader = [&](VLT_ARCHIVE* archive, TOY_GRAPH* expected, int* good) {
    for (int i = 0; i < 20; ++i) {
      TOY_GRAPH* read = nullptr;
      // The graph is compared only after a successful read, as the pointer may be null otherwise.
      if (vlt_read_ptr(*archive, "", "vyr", graph_xfr, read) &&
          toy_graph_difference(*expected, *read).empty())
        ++*good;
      delete read;
    }
  };
  int good1 = 0, good2 = 0;
  std::thread t1(reader, &a1, g1.get(), &good1);
  std::thread t2(reader, &a2, g2.get(), &good2);
  t1.join();
  t2.join();
  EXPECT_EQ(good1, 20);
  EXPECT_EQ(good2, 20);
}

TEST(PersistGraph, DumpListsClassTableAndTokens) {
  TOY_LEAF leaf;
  leaf.m_name = "x";
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(vlt_write_ptr_to_buffer(bytes, vyr_xfr_root_ptr<TOY_LEAF, 149>, &leaf));
  std::string dump = vlt_dump_buffer(bytes.data(), bytes.size());
  EXPECT_NE(dump.find("whole segment"), std::string::npos) << dump;
  EXPECT_NE(dump.find("layout 0x70E00002 " + std::string(typeid(TOY_LEAF).name())),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("ref new #0"), std::string::npos) << dump;
  EXPECT_NE(dump.find("bytes \"x\""), std::string::npos) << dump;
  // The dump reports errors as text in its output, so an intact image must show none.
  EXPECT_EQ(dump.find("error:"), std::string::npos) << dump;
  // Inverting the last byte is sure to change it, and the dump then names the mismatch instead of
  // throwing.
  bytes.back() ^= 0xFF;
  dump = vlt_dump_buffer(bytes.data(), bytes.size());
  EXPECT_NE(dump.find("error: segment checksum mismatch"), std::string::npos) << dump;
}

TEST(PersistGraph, ObjectsAtCollidingAddressesKeepTheirIdentity) {
  // Objects 1 KiB apart fall on one slot of an address-ordered identity map.
  const int n = 300;
  const size_t stride = 1024;
  // The 64 spare bytes make room for rounding the start up.
  std::vector<char> arena(n * stride + 64);
  // Adding 63 and clearing the low six bits rounds up to a multiple of 64: an address ending in
  // 0x10 moves to 0x40, and one ending in 0x40 stays.
  char* base =
      reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(arena.data()) + 63) & ~uintptr_t(63));
  TOY_BOX box;
  for (int i = 0; i < n; ++i) {
    // Built in place, so the arena owns the memory and delete must never be used on these objects.
    // Their addresses share the low ten bits.
    TOY_ASGN* a = new (base + i * stride) TOY_ASGN;
    a->m_text = "a" + std::to_string(i);
    box.m_owned.push_back(a);
  }
  // A separate loop, since a target may come later than its source. 7 and 300 have no common
  // factor, so each object is referred to exactly once; i = 43 gives 301 % 300 = 1.
  for (int i = 0; i < n; ++i) box.m_owned[i]->m_side = box.m_owned[(i * 7) % n];
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(vlt_write_ptr_to_buffer(bytes, vyr_xfr_root_ptr<TOY_BOX, 149>, &box));
  // Objects in the arena are destroyed by hand, and the box then forgets them so that its own
  // destructor does not meet them.
  for (TOY_ASGN* a : box.m_owned) a->~TOY_ASGN();
  box.m_owned.clear();

  TOY_BOX* read = nullptr;
  ASSERT_TRUE(
      vlt_read_ptr_from_buffer(bytes.data(), bytes.size(), vyr_xfr_root_ptr<TOY_BOX, 149>, read));
  std::unique_ptr<TOY_BOX> owned(read);
  ASSERT_EQ(read->m_owned.size(), static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(read->m_owned[i]->m_text, "a" + std::to_string(i));
    // Two objects taken for one, or one stored twice, would break this pattern of references.
    EXPECT_EQ(read->m_owned[i]->m_side, read->m_owned[(i * 7) % n]);
  }
}

// A segment of many megabytes: the identity table and the output grow through large blocks,
// and the file reads back with every object and reference in place.
TEST(PersistGraph, ALargeSegmentRoundTripsThroughAFile) {
  VYR_TEMP_DIR dir;
  const size_t n = 150000;
  TOY_BOX box;
  for (size_t i = 0; i < n; ++i) box.add_asgn("assignment text number " + std::to_string(i));
  // 7919 shares no factor with 150000, so each assignment is the target of exactly one reference,
  // some pointing ahead and some back.
  for (size_t i = 0; i < n; ++i) box.m_owned[i]->m_side = box.m_owned[(i * 7919) % n];
  bool (*xfr)(VYR_VLT_SEGMENT&, TOY_BOX*&) = vyr_xfr_root_ptr<TOY_BOX, 149>;
  VLT_ARCHIVE archive(dir.file("big").c_str());
  ASSERT_TRUE(vlt_write_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), xfr, &box));
  struct stat st;
  ASSERT_EQ(0, ::stat(dir.file("big.vyr").c_str(), &st));
  // 5 MiB is about 35 bytes for each assignment, 23 of which are the fixed words of its text.
  EXPECT_GT(st.st_size, 5 << 20);

  TOY_BOX* read = nullptr;
  VLT_ARCHIVE again(dir.file("big").c_str());
  ASSERT_TRUE(vlt_read_ptr(again, "", VLT_VYR_SEG_BASE::extension(), xfr, read));
  std::unique_ptr<TOY_BOX> owned(read);
  ASSERT_EQ(n, read->m_owned.size());
  for (size_t i = 0; i < n; ++i) {
    // ASSERT stops at the first mismatch, which avoids up to 150000 messages.
    ASSERT_EQ("assignment text number " + std::to_string(i), read->m_owned[i]->m_text);
    ASSERT_EQ(read->m_owned[(i * 7919) % n], read->m_owned[i]->m_side);
  }
}

// Integers at both ends of each length of their stored form come back equal, each stored as
// its tag and then seven bits a byte, low bits first (signed values zigzagged).
TEST(PersistGraph, IntegersRoundTripAtEveryStoredLength) {
  // Zigzag maps 63 to 126 and -64 to 127, the last values of one byte, and 64 to 128, the first of
  // two. The later groups do the same around 16384, 2097152 and 268435456, and INT32_MIN takes all
  // 32 bits.
  const int32_t ids[] = {0,         -1,        63,         -64,       64,       -65,
                         8191,      -8193,     8192,       1048575,   -1048577, 1048576,
                         134217727, 134217728, -134217729, INT32_MAX, INT32_MIN};
  // The same edges without zigzag: 127 and 128, 16383 and 16384, then the largest 16-bit value.
  const uint16_t smalls[] = {0, 127, 128, 16383, 16384, 65535};
  auto stored = [](unsigned char tag, uint32_t v) {
    std::vector<unsigned char> bytes{tag};
    // The high bit marks that more bytes follow, so 128 becomes 0x80, 0x01. Zero skips the loop
    // and still takes one byte.
    for (; v >= 0x80; v >>= 7) bytes.push_back(static_cast<unsigned char>(v | 0x80));
    bytes.push_back(static_cast<unsigned char>(v));
    return bytes;
  };
  for (size_t k = 0; k < sizeof ids / sizeof ids[0]; ++k) {
    const int32_t id = ids[k];
    // The shorter list is used in rotation, so each small value comes up at least twice among the
    // 17 ids.
    const uint16_t small = smalls[k % (sizeof smalls / sizeof smalls[0])];
    std::unique_ptr<TOY_GRAPH> original(toy_make_graph(0));
    // Even a graph made with 0 has a first node, and the cast relies on that node being a leaf.
    TOY_LEAF* leaf = static_cast<TOY_LEAF*>(original->m_nodes[0]);
    leaf->m_id = id;
    leaf->m_small = small;
    std::vector<unsigned char> image;
    ASSERT_TRUE(vlt_write_ptr_to_buffer(image, graph_xfr, original.get()));
    // The shift is done unsigned to avoid signed overflow, and id >> 31 is all ones for a negative
    // id. For -65 this gives 129, stored as 0x81, 0x01.
    const uint32_t zigzag = (static_cast<uint32_t>(id) << 1) ^ static_cast<uint32_t>(id >> 31);
    // Looks for the exact bytes in the image, because a round trip alone would also pass if writer
    // and reader agreed on another form.
    for (const auto& token : {stored(0x01, zigzag), stored(0x03, small)})
      EXPECT_NE(std::search(image.begin(), image.end(), token.begin(), token.end()), image.end())
          << "value " << id << " / " << small;
    TOY_GRAPH* read = nullptr;
    ASSERT_TRUE(vlt_read_ptr_from_buffer(image.data(), image.size(), graph_xfr, read)) << id;
    std::unique_ptr<TOY_GRAPH> owned(read);
    EXPECT_EQ(toy_graph_difference(*original, *read), "") << id;
    EXPECT_EQ(read->m_nodes[0]->m_id, id);
    EXPECT_EQ(static_cast<TOY_LEAF*>(read->m_nodes[0])->m_small, small);
  }
}
