/*
 * Exercises a cache that keeps objects in numbered slices of fixed capacity and pages whole slices
 * out to files and back. A small element class counts its live instances, and a store wrapped
 * around the real one counts transfers and can refuse writes, so the tests can tell what is in
 * memory, what was written and what was destroyed. Most tests insert values, limit the number of
 * loaded slices, and then look at slice flags, file names and the live count. The rest store a
 * whole cache in an archive or buffer and read it back, including damaged images. Caches end
 * before the fixture, whose log their stores point to.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vyr_init_order.h"
#include "vyr_test_support.h"
#include "zrk_object_cache_vlt.h"

namespace {

// A registered element class: a value, a text, and a reference that may leave its slice.
struct REC {
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<REC> s_thunk;
  REC() { ++live; }
  explicit REC(int v) : value(v), text("rec" + std::to_string(v)) { ++live; }
  ~REC() { --live; }
  // One function serves both directions: the same calls, in the same order, write the members to
  // the segment or fill them from it.
  void operator<<(VYR_VLT_SEGMENT& s) {
    vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
    vyr_vlt_scope::field(s, "value", 1);
    s.xfr_int(&value);
    vyr_vlt_scope::field(s, "text", 2);
    vyr_xfr_string(text, s);
    vyr_vlt_scope::field(s, "peer", 3);
    s.xfr_obj_ref(&peer, &s_thunk);
  }
  int32_t value = 0;
  std::string text;
  // Not owned: the destructor leaves it alone, so it may point to another element or to an object
  // outside the cache.
  REC* peer = nullptr;
  // Goes up in both constructors and down in the destructor, so a leaked object leaves it too high
  // and a double destruction too low.
  static int live;
};
int REC::live = 0;
VLT_CLASS_THUNK<REC> REC::s_thunk(VYR_VLT_PLAIN_RECORD(REC, 0x7E570001, 1));

struct STORE_LOG {
  int writes = 0;
  int reads = 0;
  std::vector<std::string> removed;
  bool fail_writes = false;
};

// The archive store, counting what passes through it.
class COUNTING_STORE : public ZRK_OC_FILE_STORE<REC> {
 public:
  COUNTING_STORE(const std::string& base, STORE_LOG* log)
      : ZRK_OC_FILE_STORE<REC>(base), m_log(log) {}
  bool write_slice(uint16_t n, const std::string& file, const ZRK_OC_SLICE<REC>& slice) override {
    // Refuses before the real store is called, so a simulated failure leaves no file behind.
    if (m_log->fail_writes) return false;
    bool ok = ZRK_OC_FILE_STORE<REC>::write_slice(n, file, slice);
    // Adds 1 on success and 0 on failure; the counters therefore hold completed transfers, not
    // attempts.
    m_log->writes += ok;
    return ok;
  }
  bool read_slice(uint16_t n, const std::string& file, ZRK_OC_SLICE<REC>& s) override {
    bool ok = ZRK_OC_FILE_STORE<REC>::read_slice(n, file, s);
    m_log->reads += ok;
    return ok;
  }
  void remove_slice(const std::string& file) override {
    m_log->removed.push_back(file);
    ZRK_OC_FILE_STORE<REC>::remove_slice(file);
  }

 private:
  STORE_LOG* m_log;
};

}  // namespace

ZRK_OC_DEFINE_RECORDS_AT(REC, VYR_INIT_ISCHEMA_REG);

namespace {

typedef ZRK_OBJECT_CACHE<REC> CACHE;

class ObjectCache : public ::testing::Test {
 protected:
  // The counter is static and would otherwise carry a failed test's leftovers into the next one.
  void SetUp() override { REC::live = 0; }

  // The store gets a plain pointer to the fixture's log, so a cache made here must not outlive the
  // fixture. Slices of size 2 put value 3 at id (1, 1).
  std::unique_ptr<CACHE> make(uint16_t slice_size, const std::string& name = "ischema") {
    auto cache = std::make_unique<CACHE>(dir.file(name), slice_size);
    STORE_LOG* log = &this->log;
    cache->set_store_factory(
        [log](const std::string& base) { return std::make_unique<COUNTING_STORE>(base, log); });
    return cache;
  }
  // Only leaf names are kept, so files of the same name in two subdirectories would count as one.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (e.is_regular_file()) names.insert(e.path().filename().string());
    }
    return names;
  }
  static std::string leaf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
  }

  VYR_TEMP_DIR dir;
  STORE_LOG log;
};

// The cache takes ownership of each new object. Ids are returned as plain integer pairs, slice
// first, so that they compare and print easily.
std::vector<std::pair<int, int>> insert_values(CACHE& cache, int first, int count) {
  std::vector<std::pair<int, int>> ids;
  for (int i = 0; i < count; ++i) {
    ZRK_OC_ID id = cache.insert(new REC(first + i));
    ids.emplace_back(id.slice_number, id.slice_offset);
  }
  return ids;
}

std::vector<uint16_t> loaded_slices(const CACHE& cache) {
  std::vector<uint16_t> loaded;
  for (uint16_t n = 0; n < cache.slice_count(); ++n) {
    // A deleted slice keeps m_loaded set, so m_exists has to be checked as well.
    if (cache.slice(n).m_exists && cache.slice(n).m_loaded) loaded.push_back(n);
  }
  return loaded;
}

}  // namespace

TEST_F(ObjectCache, IdsFillSlicesInOrderAndDeletedSlicesAreNeverReused) {
  auto cache = make(2);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}),
            insert_values(*cache, 0, 5));
  cache->erase(ZRK_OC_ID(1, 0));
  EXPECT_TRUE(cache->slice(1).m_exists);
  // Slice 1 was full, so losing its last object deletes it; the erase before left one object and
  // the slice stayed.
  cache->erase(ZRK_OC_ID(1, 1));
  const auto& deleted = cache->slice(1);
  EXPECT_FALSE(deleted.m_exists);
  // Marked loaded, full and clean, a deleted slice needs no read, takes no insert and has nothing
  // to write.
  EXPECT_TRUE(deleted.m_loaded && deleted.m_full && !deleted.m_dirty);
  EXPECT_EQ(0, deleted.m_reserve_size);
  EXPECT_EQ(nullptr, cache->get(ZRK_OC_ID(1, 0)));
  // The free slot of slice 2 is filled first, then slice 3 is opened; number 1 is not handed out
  // again.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 1}, {3, 0}}), insert_values(*cache, 10, 2));
  EXPECT_EQ(5, REC::live);
  EXPECT_EQ(10, cache->get_const(ZRK_OC_ID(2, 1))->value);
}

TEST_F(ObjectCache, EmptiedLastSliceKeepsTakingInserts) {
  auto cache = make(4);
  insert_values(*cache, 0, 6);
  cache->erase(ZRK_OC_ID(1, 0));
  cache->erase(ZRK_OC_ID(1, 1));
  // Six objects in slices of four leave slice 1 with two free slots. As it is not full, emptying
  // it does not delete it, and the next insert gets offset 2 because erased offsets stay unused.
  EXPECT_TRUE(cache->slice(1).m_exists);
  EXPECT_EQ(0, cache->slice(1).m_used);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 2}}), insert_values(*cache, 9, 1));
}

TEST_F(ObjectCache, NoneIdsErasedObjectsAndRepeatedEraseAreHarmless) {
  auto cache = make(4);
  insert_values(*cache, 0, 3);
  // 65535 in either half of an id means none and gives null, unlike a number that is merely too
  // large, which is an internal error.
  EXPECT_EQ(nullptr, cache->get(ZRK_OC_ID(65535, 0)));
  EXPECT_EQ(nullptr, cache->get_const(ZRK_OC_ID(0, 65535)));
  EXPECT_EQ(nullptr, cache->get_locked(ZRK_OC_ID()));
  cache->erase(ZRK_OC_ID(0, 1));
  cache->erase(ZRK_OC_ID(0, 1));
  // Three inserts less one erase: the second erase of the same id must not lower the count again.
  EXPECT_EQ(2, cache->slice(0).m_used);
  EXPECT_EQ(nullptr, cache->get(ZRK_OC_ID(0, 1)));
  EXPECT_EQ(2, REC::live);
  // An id past the slice's used slots is a broken invariant.
  EXPECT_INTERNAL_ERROR(cache->get(ZRK_OC_ID(0, 3)), "id.slice_offset < slice->m_size");
  EXPECT_INTERNAL_ERROR(cache->get(ZRK_OC_ID(5, 0)), "id.slice_number < m_slices.size()");
}

// A table of several hundred slices, grown by appends and read back from its stored form:
// every id reaches its object, and slice numbers past the table, inside its storage or far
// beyond it, are refused.
TEST_F(ObjectCache, LookupsOverALargeSliceTableReachEachObjectAndRefuseNumbersPastIt) {
  auto cache = make(1);
  const int count = 700;
  insert_values(*cache, 0, count);
  VLT_ARCHIVE archive(dir.file("whole").c_str());
  ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", vyr_xfr_root_ptr<CACHE>, cache.get()));
  CACHE* read = nullptr;
  ASSERT_TRUE(vlt_read_ptr(archive, "", "vyr", vyr_xfr_root_ptr<CACHE>, read));
  std::unique_ptr<CACHE> owned(read);
  for (CACHE* c : {cache.get(), read}) {
    for (int v = 0; v < count; ++v) ASSERT_EQ(v, c->get_const(ZRK_OC_ID(uint16_t(v), 0))->value);
    // 700 is the first number past the table and 65534 the last before the none value, which would
    // return null instead of failing.
    for (uint16_t n : {uint16_t(count), uint16_t(1000), uint16_t(30000), uint16_t(65534)})
      EXPECT_INTERNAL_ERROR(c->get(ZRK_OC_ID(n, 0)), "id.slice_number < m_slices.size()");
  }
}

TEST_F(ObjectCache, AtMostThreeLocksAndAPinnedSliceIsDeletedOnlyWhenReleased) {
  auto cache = make(1);
  insert_values(*cache, 0, 2);
  REC* pinned = cache->get_locked(ZRK_OC_ID(0, 0));
  ASSERT_NE(nullptr, pinned);
  // get_locked already took one lock, so these two make three, the most the slice's lock field can
  // hold; a fourth would overflow it.
  cache->lock_slice(0);
  cache->lock_slice(0);
  EXPECT_INTERNAL_ERROR(cache->lock_slice(0), "slice->m_locks != (1<<ZRK_OC_LOCK_BITS) - 1");
  cache->erase(ZRK_OC_ID(0, 0));  // the last object of a full, pinned slice
  EXPECT_TRUE(cache->slice(0).m_exists);
  cache->unlock_slice(0);
  cache->unlock_slice(0);
  EXPECT_TRUE(cache->slice(0).m_exists);
  // The last unlock carries out the deletion that the erase had to put off while the slice was
  // pinned.
  cache->unlock_slice(0);
  EXPECT_FALSE(cache->slice(0).m_exists);
  cache->unlock_slice(0);  // no lock left: nothing happens
  EXPECT_EQ(1, REC::live);
}

TEST_F(ObjectCache, EvictionWritesTheSliceFileAndReloadRestoresEqualObjects) {
  auto cache = make(2);
  insert_values(*cache, 100, 3);  // slice 0 full, slice 1 with one object
  REC outside(7);                 // lives outside the cache, like a name service
  // One reference leaves the slice and one stays inside it. After a reload the first must give the
  // same outside address and the second the newly read neighbour, not the old one.
  cache->get(ZRK_OC_ID(0, 0))->peer = &outside;
  cache->get(ZRK_OC_ID(0, 1))->peer = cache->get(ZRK_OC_ID(0, 0));
  // The mode is the number of slices that may stay loaded.
  cache->set_caching_mode(1);
  ASSERT_TRUE(cache->unload_slice(0));
  EXPECT_EQ(1, log.writes);
  EXPECT_NE(vlt_dump_file(cache->slice_file_name(0).c_str()).find("side segment"),
            std::string::npos);
  const std::string base = cache->archive_base();
  EXPECT_EQ(0u, base.rfind(dir.file("ischema") + "-" + std::to_string(getpid()) + "-", 0)) << base;
  EXPECT_EQ(base + ".0slicedb.vyr", cache->slice_file_name(0));
  EXPECT_EQ((std::set<std::string>{leaf(base) + ".0slicedb.vyr"}), files());

  // Touching slice 0 while slice 1 is loaded, dirty and unpinned writes slice 1 and frees it.
  const REC* first = cache->get_const(ZRK_OC_ID(0, 0));
  EXPECT_EQ(1, log.reads);
  EXPECT_EQ(100, first->value);
  EXPECT_EQ("rec100", first->text);
  EXPECT_EQ(&outside, first->peer);
  EXPECT_EQ(first, cache->get_const(ZRK_OC_ID(0, 1))->peer);
  EXPECT_EQ((std::vector<uint16_t>{0}), loaded_slices(*cache));
  EXPECT_TRUE(std::filesystem::exists(cache->slice_file_name(1)));
  // Two objects of slice 0 and the one outside; the object of slice 1 exists only in its file now.
  EXPECT_EQ(3, REC::live);
  // A get marks slice 1 changed although nothing is altered, so the next line, which needs slice
  // 0, writes slice 1 again before freeing it.
  EXPECT_EQ(102, cache->get(ZRK_OC_ID(1, 0))->value);
  EXPECT_EQ(101, cache->get_const(ZRK_OC_ID(0, 1))->value);
  EXPECT_EQ(1u, cache->slices_loaded());

  // A clean slice is freed without another write; a pinned slice makes the sweep give up.
  int writes = log.writes;
  REC* pinned = cache->get_const(ZRK_OC_ID(0, 0));
  cache->lock_slice(0);
  // Slice 0 is pinned, so loading slice 1 goes over the limit of one instead of invalidating the
  // pointer.
  cache->get_const(ZRK_OC_ID(1, 0));
  EXPECT_EQ((std::vector<uint16_t>{0, 1}), loaded_slices(*cache));
  EXPECT_EQ(100, pinned->value);
  EXPECT_EQ(writes, log.writes);
  // Releasing the pin runs the sweep at once, without waiting for the next access.
  cache->unlock_slice(0);
  EXPECT_EQ((std::vector<uint16_t>{1}), loaded_slices(*cache));
  EXPECT_EQ(writes, log.writes);  // slice 0 was clean: freed without a write
}

TEST_F(ObjectCache, AFailedSliceReadLeavesTheStoreReadingTheOtherSlices) {
  auto cache = make(2);
  insert_values(*cache, 0, 6);
  REC outside(7);
  cache->get(ZRK_OC_ID(2, 0))->peer = &outside;
  for (uint16_t n = 0; n < 3; ++n) ASSERT_TRUE(cache->unload_slice(n));
  ASSERT_EQ(1, REC::live);
  // Slice 1's image stays sealed but its last object does not end: the read fails after it
  // made the slice's objects, in the reader that the store keeps for the next slices.
  const std::string file = cache->slice_file_name(1);
  std::vector<unsigned char> bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(bytes.empty());
  // Sealing again after the change makes the file pass the seal check, so the failure comes from
  // reading the objects and not before it.
  bytes.back() = 0x01;
  vlt_seal_buffer(bytes);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  EXPECT_INTERNAL_ERROR(cache->get_const(ZRK_OC_ID(1, 0)), "slice");
  // Only the outside object is left: what the failed read had made is destroyed.
  EXPECT_EQ(1, REC::live);
  EXPECT_EQ(4, cache->get_const(ZRK_OC_ID(2, 0))->value);
  // References still resolve, so the failed read left no stale entries in the reader.
  EXPECT_EQ(&outside, cache->get_const(ZRK_OC_ID(2, 0))->peer);
  EXPECT_EQ("rec5", cache->get_const(ZRK_OC_ID(2, 1))->text);
  EXPECT_EQ(1, cache->get_const(ZRK_OC_ID(0, 1))->value);
  // Slices 0 and 2 with two objects each, plus the one outside. No limit is set, so both stay
  // loaded.
  EXPECT_EQ(5, REC::live);
}

TEST_F(ObjectCache, OnlyWritingAccessMarksAResidentSliceChanged) {
  struct CASE {
    const char* access;
    REC* (*fetch)(CACHE&, ZRK_OC_ID);
    bool dirty;
  };
  for (const CASE& c :
       {CASE{"get_const", [](CACHE&k, ZRK_OC_ID id) { return k.get_const(id); }, false},
        CASE{"get", [](CACHE&k, ZRK_OC_ID id) { return k.get(id); }, true},
        CASE{"get_locked", [](CACHE&k, ZRK_OC_ID id) { return k.get_locked(id); }, true}}) {
    auto cache = make(2);
    insert_values(*cache, 0, 3);
    // A flush writes the slice and clears m_dirty but keeps it loaded, which gives each kind of
    // access a clean start.
    ASSERT_TRUE(cache->flush_slice(0));
    ASSERT_TRUE(cache->flush_slice(1));
    ASSERT_FALSE(cache->slice(1).m_dirty);
    EXPECT_EQ(2, c.fetch(*cache, ZRK_OC_ID(1, 0))->value) << c.access;
    EXPECT_EQ(c.dirty, bool(cache->slice(1).m_dirty)) << c.access;
    // Slice 0 is the control: access to one slice must not mark another.
    EXPECT_FALSE(cache->slice(0).m_dirty) << c.access;
    // Of the three accesses only get_locked leaves a pin to release.
    if (cache->slice(1).m_locks) cache->unlock_slice(1);
  }
}

TEST_F(ObjectCache, SliceFilesAreRewrittenInPlaceAndShrinkWithTheirSlice) {
  auto cache = make(2);
  insert_values(*cache, 0, 2);
  // Makes the first image about 5000 bytes longer than the second, so the size check below can ask
  // for 4000 and leave room for overhead.
  cache->get(ZRK_OC_ID(0, 0))->text.assign(5000, 'x');
  ASSERT_TRUE(cache->unload_slice(0));
  const std::string file = cache->slice_file_name(0);
  struct stat first;
  ASSERT_EQ(0, ::stat(file.c_str(), &first));

  cache->get(ZRK_OC_ID(0, 0))->text = "short";
  ASSERT_TRUE(cache->unload_slice(0));
  struct stat second;
  ASSERT_EQ(0, ::stat(file.c_str(), &second));
  EXPECT_EQ(first.st_ino, second.st_ino);  // the same file, not a renamed replacement
  EXPECT_LT(second.st_size + 4000, first.st_size);
  EXPECT_EQ((std::set<std::string>{leaf(file)}), files());
  // A tail of the longer image left behind would make the file unreadable.
  EXPECT_EQ("short", cache->get_const(ZRK_OC_ID(0, 0))->text);
  EXPECT_EQ("rec1", cache->get_const(ZRK_OC_ID(0, 1))->text);
  // Two unloads of a changed slice and two reloads; the read of "rec1" finds the slice already
  // loaded.
  EXPECT_EQ(2, log.writes);
  EXPECT_EQ(2, log.reads);
}

// A reloaded slice holds its objects in one block beside objects inserted or made later:
// erasing, unloading, a failed reload and the cache's end each destroy every one of them once,
// with what they own (long texts: heap memory a skipped destructor would leak).
TEST_F(ObjectCache, ReloadedObjectsAndLaterOnesAreEachDestroyedOnce) {
  // Forty characters do not fit the buffer inside common std::string implementations, so each text
  // owns heap memory.
  const std::string tail(40, 't');
  auto cache = make(4);
  for (int i = 0; i < 3; ++i) cache->insert(new REC(i));
  for (uint16_t o = 0; o < 3; ++o) cache->get(ZRK_OC_ID(0, o))->text += tail;
  ASSERT_TRUE(cache->unload_slice(0));
  ASSERT_EQ(0, REC::live);

  cache->erase(ZRK_OC_ID(0, 1));  // reloads, then destroys one read object in place
  EXPECT_EQ(2, REC::live);
  ZRK_OC_ID later = cache->insert(new REC(9));  // its own allocation, in the reloaded slice
  // The erased offset 1 is not filled again; the insert takes the next unused slot, which also
  // makes the slice full, so that emptying it later deletes it.
  EXPECT_EQ(ZRK_OC_ID(0, 3), later);
  cache->get(later)->text += tail;
  EXPECT_EQ(3, REC::live);
  ASSERT_TRUE(cache->unload_slice(0));
  EXPECT_EQ(0, REC::live);

  EXPECT_EQ("rec2" + tail, cache->get_const(ZRK_OC_ID(0, 2))->text);
  EXPECT_EQ(nullptr, cache->get_const(ZRK_OC_ID(0, 1)));
  EXPECT_EQ("rec9" + tail, cache->get_const(later)->text);
  EXPECT_EQ(3, REC::live);
  for (uint16_t o : {0, 2, 3}) cache->erase(ZRK_OC_ID(0, o));  // the last one deletes the slice
  EXPECT_EQ(0, REC::live);
  EXPECT_FALSE(cache->slice(0).m_exists);

  // Slice 0 is gone, so 10 to 13 go to slice 1 and 14 and 15 to slice 2.
  for (int i = 0; i < 6; ++i) cache->insert(new REC(10 + i));
  for (uint16_t n = 1; n < 3; ++n) ASSERT_TRUE(cache->unload_slice(n));
  EXPECT_EQ(10, cache->get_const(ZRK_OC_ID(1, 0))->value);
  // Only slice 1 was read back. Ending the cache now covers one loaded slice and one that exists
  // only in its file.
  EXPECT_EQ(4, REC::live);
  cache.reset();
  EXPECT_EQ(0, REC::live);
}

TEST_F(ObjectCache, SweepAdvancesTheHandRoundRobin) {
  auto cache = make(1);
  insert_values(*cache, 0, 4);
  cache->set_caching_mode(2);
  cache->enforce_caching_mode();
  // The sweep frees 1 and 2. The next two loads push out 3 and then 0: the hand goes on from where
  // it stopped and wraps, instead of starting again at slice 0.
  EXPECT_EQ((std::vector<uint16_t>{0, 3}), loaded_slices(*cache));
  EXPECT_EQ(1, cache->get(ZRK_OC_ID(1, 0))->value);
  EXPECT_EQ((std::vector<uint16_t>{0, 1}), loaded_slices(*cache));
  EXPECT_EQ(2, cache->get(ZRK_OC_ID(2, 0))->value);
  EXPECT_EQ((std::vector<uint16_t>{1, 2}), loaded_slices(*cache));
  cache->set_caching_mode(CACHE::LOCK_OUT);
  EXPECT_INTERNAL_ERROR(cache->get(ZRK_OC_ID(3, 0)), "m_caching_mode != LOCK_OUT");
}

TEST_F(ObjectCache, FailedSliceWriteKeepsTheSliceInMemoryAndDirty) {
  auto cache = make(2);
  log.fail_writes = true;
  cache->set_caching_mode(1);
  insert_values(*cache, 0, 5);  // each new slice tries to push the others out
  EXPECT_GT(cache->write_failures(), 0u);
  // No slice could be written, so none was freed, and three stay loaded against a limit of one.
  // Going over the limit is preferred to losing objects.
  EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), loaded_slices(*cache));
  EXPECT_FALSE(cache->unload_slice(0));
  EXPECT_TRUE(cache->slice(0).m_dirty);
  EXPECT_EQ(5, REC::live);
  EXPECT_TRUE(files().empty());
  log.fail_writes = false;
  // The failed slices were kept dirty, so a single sweep can write them once the store works
  // again.
  cache->enforce_caching_mode();
  EXPECT_EQ(1u, loaded_slices(*cache).size());
  for (int v = 0; v < 5; ++v)
    EXPECT_EQ(v, cache->get_const(ZRK_OC_ID(uint16_t(v / 2), uint16_t(v % 2)))->value);
}

TEST_F(ObjectCache, UnwritableDirectoryLosesNothing) {
  // The default (archive) store on a base whose directory cannot exist.
  std::ofstream(dir.file("blocked")) << "a file where a directory should be";
  // "blocked" is a regular file, so no directory of that name can be made and opening a slice file
  // below it fails.
  CACHE cache(dir.file("blocked/name"), 2);
  cache.set_caching_mode(1);
  for (int i = 0; i < 4; ++i) cache.insert(new REC(i));
  EXPECT_GT(cache.write_failures(), 0u);
  EXPECT_EQ(2u, cache.slices_loaded());
  EXPECT_FALSE(cache.unload_slice(0));
  EXPECT_TRUE(cache.slice(0).m_dirty && cache.slice(0).m_loaded);
  EXPECT_EQ(4, REC::live);
  for (int v = 0; v < 4; ++v)
    EXPECT_EQ("rec" + std::to_string(v),
              cache.get(ZRK_OC_ID(uint16_t(v / 2), uint16_t(v % 2)))->text);
  EXPECT_EQ((std::set<std::string>{"blocked"}), files());
}

TEST_F(ObjectCache, DefaultStorePagesThroughArchiveSideSegments) {
  {
    CACHE cache(dir.file("name"), 3);
    for (int i = 0; i < 9; ++i) cache.insert(new REC(i));
    cache.set_caching_mode(1);
    cache.enforce_caching_mode();
    EXPECT_EQ(1u, cache.slices_loaded());
    // Slice 0 stays loaded and has not been written, so only the other two have files.
    EXPECT_EQ((std::set<std::string>{leaf(cache.slice_file_name(1)),
                                     leaf(cache.slice_file_name(2))}),
              files());
    // Going down from 8 loads slice 2 first, which pushes out slice 0 and writes its file for the
    // first time. That is why three files exist afterwards.
    for (int v = 8; v >= 0; --v)
      EXPECT_EQ(v, cache.get_const(ZRK_OC_ID(uint16_t(v / 3), uint16_t(v % 3)))->value);
    EXPECT_EQ(1u, cache.slices_loaded());
    EXPECT_EQ(3u, files().size());
    EXPECT_EQ(3, REC::live);
  }
  // Leaving the block ends the cache, which destroys the loaded slice and removes the slice files.
  EXPECT_EQ(0, REC::live);
  EXPECT_TRUE(files().empty());
}

TEST_F(ObjectCache, AFactoryWithoutAStoreKeepsSlicesInMemory) {
  CACHE cache(dir.file("asgn"), 2);
  // Without a store each attempt to free a slice counts as a write failure, and the limit of one
  // has no effect.
  cache.set_store_factory([](const std::string&) { return nullptr; });
  cache.set_caching_mode(1);
  for (int i = 0; i < 6; ++i) cache.insert(new REC(i));
  EXPECT_EQ(3u, cache.slices_loaded());
  EXPECT_GT(cache.write_failures(), 0u);
  EXPECT_EQ(5, cache.get_const(ZRK_OC_ID(2, 1))->value);
}

TEST_F(ObjectCache, ReadAllFromDiskMakesEverythingResidentAndDropsTheFiles) {
  auto cache = make(2);
  insert_values(*cache, 0, 7);
  cache->set_caching_mode(1);
  cache->enforce_caching_mode();
  // Seven objects fill four slices, the last one half; three are in files and one is loaded.
  EXPECT_EQ(3u, files().size());
  cache->read_all_from_disk();
  EXPECT_EQ(CACHE::NO_CACHING, cache->get_caching_mode());
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(4u, cache->slices_loaded());
  // With the files gone, memory holds the only copy, so each slice must be written again before it
  // can be freed.
  for (uint16_t n = 0; n < 4; ++n) EXPECT_TRUE(cache->slice(n).m_dirty);
  for (int v = 0; v < 7; ++v)
    EXPECT_EQ(v, cache->get_const(ZRK_OC_ID(uint16_t(v / 2), uint16_t(v % 2)))->value);
  cache.reset();
  EXPECT_EQ(0, REC::live);
}

TEST_F(ObjectCache, EachCacheOwnsItsFilesAndRemovesOnlyThose) {
  // Resembles a slice file but lacks the process-specific part of the base name, so cleaning up by
  // a loose name pattern would delete it.
  std::ofstream(dir.file("ischema.1slicedb.vyr")) << "not ours";
  auto first = make(1);
  auto second = make(1);
  insert_values(*first, 0, 3);
  insert_values(*second, 10, 3);
  first->set_caching_mode(1);
  second->set_caching_mode(1);
  first->enforce_caching_mode();
  second->enforce_caching_mode();
  EXPECT_NE(first->archive_base(), second->archive_base());
  // Two files for each cache, whose third slice is loaded, and the foreign one.
  EXPECT_EQ(5u, files().size());
  // A slice deleted after its file was written takes the file along.
  ASSERT_TRUE(std::filesystem::exists(first->slice_file_name(1)));
  first->erase(ZRK_OC_ID(1, 0));
  EXPECT_FALSE(std::filesystem::exists(first->slice_file_name(1)));
  first.reset();
  EXPECT_EQ((std::set<std::string>{"ischema.1slicedb.vyr", leaf(second->slice_file_name(1)),
                                   leaf(second->slice_file_name(2))}),
            files());
  EXPECT_EQ(10, second->get_const(ZRK_OC_ID(0, 0))->value);
  second.reset();
  EXPECT_EQ((std::set<std::string>{"ischema.1slicedb.vyr"}), files());
  EXPECT_EQ(0, REC::live);
}

// Slice files stay open between transfers: a removed file and an ended store leave no
// descriptor behind.
TEST_F(ObjectCache, NoDescriptorOutlivesItsSliceFileOrItsStore) {
  // The links under /proc/self/fd show resolved paths, so the prefix has to be resolved too. The
  // slash at the end keeps out sibling directories whose names begin the same way.
  const std::string root = std::filesystem::canonical(dir.path()).string() + "/";
  auto open_here = [&root] {
    std::set<std::string> targets;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      std::string target = std::filesystem::read_symlink(e.path(), error).string();
      // A descriptor may be closed between listing and reading its link, as the listing uses one
      // itself; such entries are skipped.
      if (!error && target.rfind(root, 0) == 0) targets.insert(target.substr(root.size()));
    }
    return targets;
  };
  auto cache = make(1);
  insert_values(*cache, 0, 4);
  cache->set_caching_mode(1);
  cache->enforce_caching_mode();
  for (int v = 0; v < 4; ++v) EXPECT_EQ(v, cache->get(ZRK_OC_ID(uint16_t(v), 0))->value);
  cache->erase(ZRK_OC_ID(1, 0));  // deletes slice 1 and its file
  const std::set<std::string> present = files();
  EXPECT_EQ(3u, present.size());
  // Linux adds " (deleted)" to the link of a removed file, so a descriptor kept on slice 1's file
  // would not match a present name.
  for (const std::string& target : open_here()) EXPECT_EQ(1u, present.count(target)) << target;

  cache->read_all_from_disk();
  EXPECT_TRUE(open_here().empty());
  // Paging starts again so that the cache ends with slice files open; otherwise the last checks
  // would have nothing to prove.
  cache->set_caching_mode(1);
  cache->enforce_caching_mode();
  EXPECT_FALSE(files().empty());
  cache.reset();
  EXPECT_TRUE(open_here().empty());
  EXPECT_TRUE(files().empty());
}

TEST_F(ObjectCache, SliceNumbersStopBeforeTheNoneValue) {
  CACHE cache("ids", 1);
  // Null objects use up slots without allocating elements. At one slot a slice, 65535 inserts take
  // the numbers 0 to 65534, and the next would be 65535, the none value.
  for (uint32_t i = 0; i < 65535; ++i) cache.insert(nullptr);
  EXPECT_EQ(65535u, cache.slice_count());
  EXPECT_INTERNAL_ERROR(cache.insert(nullptr), "slice_num < USHRT_MAX");
}

TEST_F(ObjectCache, StoredFormKeepsSlicesRecordsAndDeletedSlices) {
  struct ROW {
    const VLT_THUNK_INFO* record;
    uint32_t layout;
    int line;
  };
  for (const ROW& row : {ROW{&CACHE::s_thunk, 0x0A, 399}, ROW{&CACHE::SLICE::s_thunk, 0x14, 399},
                         ROW{&CACHE::SLICE::s_item_thunk, 0, 532}}) {
    EXPECT_EQ(row.layout, row.record->layout_number());
    EXPECT_EQ(row.line, row.record->line());
    EXPECT_STREQ("vlt_classid_sys", row.record->source());
    // Looking a record up by its key must lead back to the same object, since a reader has to find
    // the class from what is stored.
    EXPECT_EQ(row.record, vlt_find_record(row.record->key()));
  }
  auto cache = make(2);
  insert_values(*cache, 0, 7);
  cache->erase(ZRK_OC_ID(1, 0));
  cache->erase(ZRK_OC_ID(1, 1));  // slice 1 deleted
  cache->erase(ZRK_OC_ID(2, 1));  // an erased slot
  cache->get(ZRK_OC_ID(0, 1))->peer = cache->get(ZRK_OC_ID(0, 0));
  cache->set_caching_mode(1);
  cache->enforce_caching_mode();

  // Only a resident cache without archive can be stored.
  VLT_ARCHIVE archive(dir.file("whole").c_str());
  // Turning caching off does not load the slices that are out, so the cache still has its archive
  // and is refused.
  cache->set_caching_mode(CACHE::NO_CACHING);
  EXPECT_INTERNAL_ERROR(vlt_write_ptr(archive, "", "vyr", vyr_xfr_root_ptr<CACHE>, cache.get()),
                        "m_archive == NULL");
  cache->read_all_from_disk();
  // Everything is in memory here, yet a limit alone is enough to refuse storing.
  cache->set_caching_mode(100);
  EXPECT_INTERNAL_ERROR(vlt_write_ptr(archive, "", "vyr", vyr_xfr_root_ptr<CACHE>, cache.get()),
                        "m_caching_mode == NO_CACHING");
  cache->set_caching_mode(CACHE::NO_CACHING);
  ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", vyr_xfr_root_ptr<CACHE>, cache.get()));

  CACHE* read = nullptr;
  ASSERT_TRUE(vlt_read_ptr(archive, "", "vyr", vyr_xfr_root_ptr<CACHE>, read));
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(cache->get_file_name_base(), read->get_file_name_base());
  EXPECT_EQ(2, read->slice_size());
  EXPECT_EQ(CACHE::NO_CACHING, read->get_caching_mode());
  ASSERT_EQ(4u, read->slice_count());
  EXPECT_EQ(4u, read->slices_loaded());
  for (uint16_t n = 0; n < 4; ++n) {
    const auto& a = cache->slice(n);
    const auto& b = read->slice(n);
    EXPECT_EQ(a.m_size, b.m_size) << n;
    EXPECT_EQ(a.m_used, b.m_used) << n;
    EXPECT_EQ(a.m_reserve_size, b.m_reserve_size) << n;
    EXPECT_EQ(a.m_exists, b.m_exists) << n;
    EXPECT_EQ(a.m_full, b.m_full) << n;
    EXPECT_TRUE(b.m_loaded) << n;
    // The read cache has no slice files yet, so its existing slices count as changed; a deleted
    // slice has nothing to write.
    EXPECT_EQ(bool(b.m_exists), bool(b.m_dirty)) << n;
  }
  EXPECT_EQ(nullptr, read->get(ZRK_OC_ID(1, 0)));
  EXPECT_EQ(nullptr, read->get(ZRK_OC_ID(2, 1)));
  // 2 and 3 went with slice 1, and 5 was erased.
  for (int v : {0, 1, 4, 6})
    EXPECT_EQ("rec" + std::to_string(v),
              read->get(ZRK_OC_ID(uint16_t(v / 2), uint16_t(v % 2)))->text);
  EXPECT_EQ(read->get(ZRK_OC_ID(0, 0)), read->get(ZRK_OC_ID(0, 1))->peer);
  // The read cache takes inserts where the stored one would, and pages on a base of its own.
  EXPECT_EQ(ZRK_OC_ID(3, 1), read->insert(new REC(70)));
  read->set_caching_mode(1);
  read->enforce_caching_mode();
  EXPECT_NE(cache->archive_base(), read->archive_base());
  EXPECT_EQ(70, read->get_const(ZRK_OC_ID(3, 1))->value);
  EXPECT_EQ(6, read->get_const(ZRK_OC_ID(3, 0))->value);
  delete read;
  cache.reset();
  EXPECT_EQ((std::set<std::string>{"whole.vyr"}), files());
  EXPECT_EQ(0, REC::live);
}

TEST_F(ObjectCache, DamagedStoredCountsAreReadErrors) {
  CACHE cache(dir.file("name"), 4);
  insert_values(cache, 0, 6);  // slice 0 full, slice 1 with two objects
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(vlt_write_ptr_to_buffer(bytes, vyr_xfr_root_ptr<CACHE>, &cache));
  std::string dump = vlt_dump_buffer(bytes.data(), bytes.size());
  // Offsets of the 16-bit values in stored order: m_size and m_used of each slice, then the
  // cache's m_slice_size and m_slices_loaded.
  std::vector<size_t> u16_at;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    size_t at = 0;
    std::string kind;
    // A dump line starts with the offset and the kind of a value; lines of another shape or kind
    // are passed over.
    if (words >> at >> kind && kind == "u16") u16_at.push_back(at);
  }
  // Two counts for each of two slices and two for the cache. Another number would make the indexes
  // in the cases below point at the wrong values.
  ASSERT_EQ(6u, u16_at.size()) << dump;
  struct CASE {
    size_t which;
    unsigned char value;
    const char* error;
  };
  // In order: slice 0 gets m_size 5 with room for 4; slice 1 gets m_used 3 with m_size 2, then
  // m_used 1 with two objects; the cache gets slice size 0, then one loaded slice where it has
  // two.
  for (const CASE& c :
       {CASE{0, 5, "m_used <= m_size && m_size <= m_reserve_size"},
        CASE{3, 3, "m_used <= m_size && m_size <= m_reserve_size"},
        // A count below the objects held: the emptied slice would go with objects left.
        CASE{3, 1, "m_used == items in use"}, CASE{4, 0, "slice size out of range"},
        CASE{5, 1, "m_slices_loaded == m_slices.size()"}}) {
    std::vector<unsigned char> bad = bytes;
    // The low byte of the value lies one past the offset in the dump. The stored counts are all
    // below 256, so changing this byte replaces the whole number.
    bad[u16_at[c.which] + 1] = c.value;
    // Sealed again so that the damage reaches the checks of the counts.
    vlt_seal_buffer(bad);
    CACHE* read = nullptr;
    try {
      vlt_read_ptr_from_buffer(bad.data(), bad.size(), vyr_xfr_root_ptr<CACHE>, read);
      ADD_FAILURE() << c.error;
    } catch (const VLT_DATABASE_EXCEPTION& e) {
      EXPECT_STREQ(c.error, e.what());
    }
    EXPECT_EQ(nullptr, read);
    // The six objects of the source cache remain; those made before the error was found must have
    // been destroyed.
    EXPECT_EQ(6, REC::live) << c.error;
  }
}
