#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vyr_test_support.h"
#include "zrk_object_cache.h"

namespace {

struct REC {
  VYR_MEM_OPERATORS
  explicit REC(int v) : value(v) { ++live; }
  ~REC() { --live; }
  int value;
  static int live;
};
int REC::live = 0;

struct STORE_LOG {
  int writes = 0;
  int reads = 0;
  std::vector<std::string> removed;
  bool fail_writes = false;
};

// A slice store on real files: one line of counts, then one line per slot.
class TEXT_SLICE_STORE : public ZRK_OC_SLICE_STORE<REC> {
 public:
  explicit TEXT_SLICE_STORE(STORE_LOG* log) : m_log(log) {}
  bool write_slice(uint16_t, const std::string& file, const ZRK_OC_SLICE<REC>& slice) override {
    if (m_log->fail_writes) return false;
    std::ofstream out(file, std::ios::trunc);
    if (!out) return false;
    out << slice.m_reserve_size << " " << slice.m_size << " " << slice.m_used << "\n";
    for (uint16_t i = 0; i < slice.m_reserve_size; ++i) {
      if (slice.m_items[i] != nullptr) {
        out << slice.m_items[i]->value << "\n";
      } else {
        out << "-\n";
      }
    }
    out.close();
    if (!out) return false;
    ++m_log->writes;
    return true;
  }
  bool read_slice(uint16_t, const std::string& file, ZRK_OC_SLICE<REC>& s) override {
    std::ifstream in(file);
    unsigned reserve = 0, size = 0, used = 0;
    if (!(in >> reserve >> size >> used) || reserve == 0) return false;
    s.m_items = ZRK_OC_SLICE<REC>::alloc_items(uint16_t(reserve));
    for (unsigned i = 0; i < reserve; ++i) {
      std::string word;
      in >> word;
      if (word != "-") s.m_items[i] = new REC(std::stoi(word));
    }
    s.m_reserve_size = uint16_t(reserve);
    s.m_size = uint16_t(size);
    s.m_used = uint16_t(used);
    s.m_exists = 1;
    s.m_loaded = 1;
    s.m_full = size == reserve;
    ++m_log->reads;
    return true;
  }
  void remove_slice(const std::string& file) override {
    m_log->removed.push_back(file);
    std::remove(file.c_str());
  }

 private:
  STORE_LOG* m_log;
};

typedef ZRK_OBJECT_CACHE<REC> CACHE;

class ObjectCache : public ::testing::Test {
 protected:
  void SetUp() override { REC::live = 0; }

  std::unique_ptr<CACHE> make(uint16_t slice_size, const std::string& name = "ischema") {
    auto cache = std::make_unique<CACHE>(dir.file(name), slice_size);
    STORE_LOG* log = &this->log;
    cache->set_store_factory([log](const std::string&) { return std::make_unique<TEXT_SLICE_STORE>(log); });
    return cache;
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (e.is_regular_file()) names.insert(e.path().filename().string());
    }
    return names;
  }
  static std::string leaf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

  VYR_TEMP_DIR dir;
  STORE_LOG log;
};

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
  cache->erase(ZRK_OC_ID(1, 1));
  const auto& deleted = cache->slice(1);
  EXPECT_FALSE(deleted.m_exists);
  EXPECT_TRUE(deleted.m_loaded && deleted.m_full && !deleted.m_dirty);
  EXPECT_EQ(0, deleted.m_reserve_size);
  EXPECT_EQ(nullptr, cache->get(ZRK_OC_ID(1, 0)));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 1}, {3, 0}}), insert_values(*cache, 10, 2));
  EXPECT_EQ(5, REC::live);
  EXPECT_EQ(10, cache->get_const(ZRK_OC_ID(2, 1))->value);
}

TEST_F(ObjectCache, EmptiedLastSliceKeepsTakingInserts) {
  auto cache = make(4);
  insert_values(*cache, 0, 6);
  cache->erase(ZRK_OC_ID(1, 0));
  cache->erase(ZRK_OC_ID(1, 1));
  EXPECT_TRUE(cache->slice(1).m_exists);
  EXPECT_EQ(0, cache->slice(1).m_used);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 2}}), insert_values(*cache, 9, 1));
}

TEST_F(ObjectCache, NoneIdsErasedObjectsAndRepeatedEraseAreHarmless) {
  auto cache = make(4);
  insert_values(*cache, 0, 3);
  EXPECT_EQ(nullptr, cache->get(ZRK_OC_ID(65535, 0)));
  EXPECT_EQ(nullptr, cache->get_const(ZRK_OC_ID(0, 65535)));
  EXPECT_EQ(nullptr, cache->get_locked(ZRK_OC_ID()));
  cache->erase(ZRK_OC_ID(0, 1));
  cache->erase(ZRK_OC_ID(0, 1));
  EXPECT_EQ(2, cache->slice(0).m_used);
  EXPECT_EQ(nullptr, cache->get(ZRK_OC_ID(0, 1)));
  EXPECT_EQ(2, REC::live);
  // An id past the slice's used slots is a broken invariant.
  EXPECT_INTERNAL_ERROR(cache->get(ZRK_OC_ID(0, 3)), "id.slice_offset < slice->m_size");
  EXPECT_INTERNAL_ERROR(cache->get(ZRK_OC_ID(5, 0)), "id.slice_number < m_slices.size()");
}

TEST_F(ObjectCache, AtMostThreeLocksAndAPinnedSliceIsDeletedOnlyWhenReleased) {
  auto cache = make(1);
  insert_values(*cache, 0, 2);
  REC* pinned = cache->get_locked(ZRK_OC_ID(0, 0));
  ASSERT_NE(nullptr, pinned);
  cache->lock_slice(0);
  cache->lock_slice(0);
  EXPECT_INTERNAL_ERROR(cache->lock_slice(0), "slice->m_locks != (1<<ZRK_OC_LOCK_BITS) - 1");
  cache->erase(ZRK_OC_ID(0, 0));  // the last object of a full, pinned slice
  EXPECT_TRUE(cache->slice(0).m_exists);
  cache->unlock_slice(0);
  cache->unlock_slice(0);
  EXPECT_TRUE(cache->slice(0).m_exists);
  cache->unlock_slice(0);
  EXPECT_FALSE(cache->slice(0).m_exists);
  cache->unlock_slice(0);  // no lock left: nothing happens
  EXPECT_EQ(1, REC::live);
}

TEST_F(ObjectCache, EvictionWritesTheSliceFileAndReloadRestoresEqualObjects) {
  auto cache = make(2);
  insert_values(*cache, 100, 3);  // slice 0 full, slice 1 with one object
  cache->set_caching_mode(1);
  ASSERT_TRUE(cache->unload_slice(0));
  EXPECT_EQ(1, log.writes);
  const std::string base = cache->archive_base();
  EXPECT_EQ(0u, base.rfind(dir.file("ischema") + "-" + std::to_string(getpid()) + "-", 0)) << base;
  EXPECT_EQ(base + ".0slicedb.vyr", cache->slice_file_name(0));
  EXPECT_EQ((std::set<std::string>{leaf(base) + ".0slicedb.vyr"}), files());

  // Touching slice 0 while slice 1 is loaded, dirty and unpinned writes slice 1 and frees it.
  EXPECT_EQ(100, cache->get_const(ZRK_OC_ID(0, 0))->value);
  EXPECT_EQ((std::vector<uint16_t>{0}), loaded_slices(*cache));
  EXPECT_TRUE(std::filesystem::exists(cache->slice_file_name(1)));
  EXPECT_EQ(2, REC::live);
  EXPECT_EQ(102, cache->get(ZRK_OC_ID(1, 0))->value);
  EXPECT_EQ(101, cache->get_const(ZRK_OC_ID(0, 1))->value);
  EXPECT_EQ(1u, cache->slices_loaded());

  // A clean slice is freed without another write; a pinned slice makes the sweep give up.
  int writes = log.writes;
  REC* pinned = cache->get_const(ZRK_OC_ID(0, 0));
  cache->lock_slice(0);
  cache->get_const(ZRK_OC_ID(1, 0));
  EXPECT_EQ((std::vector<uint16_t>{0, 1}), loaded_slices(*cache));
  EXPECT_EQ(100, pinned->value);
  EXPECT_EQ(writes, log.writes);
  cache->unlock_slice(0);
  EXPECT_EQ((std::vector<uint16_t>{1}), loaded_slices(*cache));
  EXPECT_EQ(writes, log.writes);  // slice 0 was clean: freed without a write
}

TEST_F(ObjectCache, SweepAdvancesTheHandRoundRobin) {
  auto cache = make(1);
  insert_values(*cache, 0, 4);
  cache->set_caching_mode(2);
  cache->enforce_caching_mode();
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
  EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), loaded_slices(*cache));
  EXPECT_FALSE(cache->unload_slice(0));
  EXPECT_TRUE(cache->slice(0).m_dirty);
  EXPECT_EQ(5, REC::live);
  EXPECT_TRUE(files().empty());
  log.fail_writes = false;
  cache->enforce_caching_mode();
  EXPECT_EQ(1u, loaded_slices(*cache).size());
  for (int v = 0; v < 5; ++v) EXPECT_EQ(v, cache->get_const(ZRK_OC_ID(uint16_t(v / 2), uint16_t(v % 2)))->value);
}

TEST_F(ObjectCache, UnwritableDirectoryLosesNothing) {
  std::ofstream(dir.file("blocked")) << "a file where a directory should be";
  auto cache = make(2, "blocked/name");
  cache->set_caching_mode(1);
  insert_values(*cache, 0, 4);
  EXPECT_GT(cache->write_failures(), 0u);
  EXPECT_EQ(4, REC::live);
  EXPECT_EQ(3, cache->get(ZRK_OC_ID(1, 1))->value);
}

TEST_F(ObjectCache, WithoutAStoreSlicesStayInMemory) {
  CACHE cache(dir.file("asgn"), 2);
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
  EXPECT_EQ(3u, files().size());
  cache->read_all_from_disk();
  EXPECT_EQ(CACHE::NO_CACHING, cache->get_caching_mode());
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(4u, cache->slices_loaded());
  for (uint16_t n = 0; n < 4; ++n) EXPECT_TRUE(cache->slice(n).m_dirty);
  for (int v = 0; v < 7; ++v) EXPECT_EQ(v, cache->get_const(ZRK_OC_ID(uint16_t(v / 2), uint16_t(v % 2)))->value);
  cache.reset();
  EXPECT_EQ(0, REC::live);
}

TEST_F(ObjectCache, EachCacheOwnsItsFilesAndRemovesOnlyThose) {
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

TEST_F(ObjectCache, SliceNumbersStopBeforeTheNoneValue) {
  CACHE cache("ids", 1);
  for (uint32_t i = 0; i < 65535; ++i) cache.insert(nullptr);
  EXPECT_EQ(65535u, cache.slice_count());
  EXPECT_INTERNAL_ERROR(cache.insert(nullptr), "slice_num < USHRT_MAX");
}
