#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <random>
#include <thread>
#include <vector>

#include "pyr_heap/pyr_heap.h"
#include "vyr_mem_sys.h"

TEST(Heap, CategoryCountsAllocationsBytesAndPeak) {
  MEM_INITIALIZER cat("test-heap-category");
  ASSERT_GT(cat.id(), 0);
  EXPECT_EQ(cat.id(), mem_find_category("test-heap-category"));
  MEM_TOTALS before = mem_get_totals(cat.id());
  void* a = mem_alloc(100, cat.id());
  void* b = mem_alloc(28, cat.id());
  MEM_TOTALS mid = mem_get_totals(cat.id());
  EXPECT_EQ(before.allocations + 2, mid.allocations);
  EXPECT_EQ(before.live_bytes + 128, mid.live_bytes);
  mem_free(a);
  mem_free(b);
  MEM_TOTALS after = mem_get_totals(cat.id());
  EXPECT_EQ(before.live_bytes, after.live_bytes);
  EXPECT_EQ(before.frees + 2, after.frees);
  EXPECT_GE(after.peak_bytes, 128u);
}

// A batch delivers the same totals as counting one by one, including the high-water mark
// reached inside it; a nested batch leaves the counting to the outer one.
TEST(Heap, CountBatchDeliversTotalsWhenItEnds) {
  MEM_INITIALIZER cat("test-heap-batch");
  ASSERT_GT(cat.id(), 0);
  void* early = mem_alloc(1000, cat.id());
  MEM_TOTALS before = mem_get_totals(cat.id());
  {
    MEM_COUNT_BATCH batch;
    void* a = mem_alloc(300, cat.id());
    {
      MEM_COUNT_BATCH inner;
      void* b = mem_alloc(200, cat.id());
      mem_free(b);
    }
    mem_free(early);  // allocated before the batch
    void* c = mem_alloc(50, cat.id());
    EXPECT_EQ(before.allocations, mem_get_totals(cat.id()).allocations);
    mem_free(a);
    mem_free(c);
  }
  MEM_TOTALS after = mem_get_totals(cat.id());
  EXPECT_EQ(before.allocations + 3, after.allocations);
  EXPECT_EQ(before.frees + 4, after.frees);
  EXPECT_EQ(before.total_bytes + 550, after.total_bytes);
  EXPECT_EQ(before.live_bytes - 1000, after.live_bytes);
  EXPECT_EQ(std::max<uint64_t>(before.peak_bytes, before.live_bytes + 500), after.peak_bytes);
}

TEST(Heap, LibraryCategoryIsVyrAndCountsStlAllocator) {
  EXPECT_STREQ("VYR", mem_category_name(vyr_mem_category()));
  MEM_TOTALS before = mem_get_totals(vyr_mem_category());
  {
    std::vector<int, VYR_STL_ALLOCATOR<int>> v(1000);
    EXPECT_GE(mem_get_totals(vyr_mem_category()).live_bytes, before.live_bytes + 4000);
  }
  EXPECT_EQ(before.live_bytes, mem_get_totals(vyr_mem_category()).live_bytes);
}

namespace {
struct TRACKED {
  VYR_MEM_OPERATORS
  int payload[8];
};
}  // namespace

TEST(Heap, ClassOperatorsTrackSingleAndArrayForms) {
  MEM_TOTALS before = mem_get_totals(vyr_mem_category());
  TRACKED* one = new TRACKED();
  TRACKED* many = new TRACKED[3];
  EXPECT_EQ(before.allocations + 2, mem_get_totals(vyr_mem_category()).allocations);
  delete one;
  delete[] many;
  EXPECT_EQ(before.live_bytes, mem_get_totals(vyr_mem_category()).live_bytes);
}

// Small blocks are reused after they are freed: live blocks never overlap, keep their
// contents and are 16-aligned, whatever sizes and free order came before.
namespace {
struct LIVE {
  unsigned char* p;
  size_t size;
  unsigned char fill;
};

void fill_block(LIVE& b) { std::memset(b.p, b.fill, b.size); }

// Every live block still holds its fill, is aligned, and no two overlap.
void expect_intact(std::vector<LIVE> live) {
  std::sort(live.begin(), live.end(), [](const LIVE& a, const LIVE& b) { return a.p < b.p; });
  for (size_t i = 0; i < live.size(); ++i) {
    const LIVE& b = live[i];
    ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(b.p) % 16);
    for (size_t k = 0; k < b.size; ++k) ASSERT_EQ(b.fill, b.p[k]) << "block " << i;
    if (i + 1 < live.size()) {
      ASSERT_LE(b.p + b.size, live[i + 1].p);
    }
  }
}
}  // namespace

TEST(Heap, SmallBlocksStayIntactThroughReuse) {
  MEM_INITIALIZER cat("test-heap-reuse");
  MEM_TOTALS before = mem_get_totals(cat.id());
  std::mt19937 rng(5);
  std::vector<LIVE> live;
  auto add = [&](size_t n) {
    for (size_t i = 0; i < n; ++i) {
      size_t size = rng() % 300;  // pooled and not
      LIVE b{static_cast<unsigned char*>(mem_alloc(size, cat.id())), size,
             static_cast<unsigned char>(rng())};
      fill_block(b);
      live.push_back(b);
    }
  };
  add(20000);
  for (int round = 0; round < 3; ++round) {
    std::shuffle(live.begin(), live.end(), rng);
    for (size_t i = live.size() / 3; i < live.size(); ++i) mem_free(live[i].p);
    live.resize(live.size() / 3);
    expect_intact(live);
    add(15000);
    expect_intact(live);
  }
  for (const LIVE& b : live) mem_free(b.p);
  EXPECT_EQ(before.live_bytes, mem_get_totals(cat.id()).live_bytes);
}

// Blocks of one thread freed by another while it runs and after it ended, then reused by
// both.
TEST(Heap, BlocksFreedAcrossThreadsAreReused) {
  MEM_INITIALIZER cat("test-heap-threads");
  MEM_TOTALS before = mem_get_totals(cat.id());
  std::vector<LIVE> theirs, mine;
  std::promise<void> made, freed;
  std::thread worker([&] {
    for (int i = 0; i < 9000; ++i) {
      theirs.push_back({static_cast<unsigned char*>(mem_alloc(40, cat.id())), 40,
                        static_cast<unsigned char>(i)});
      fill_block(theirs.back());
    }
    made.set_value();
    freed.get_future().wait();
    // The main thread freed every other block: they serve these.
    for (int i = 0; i < 6000; ++i) {
      theirs.push_back({static_cast<unsigned char*>(mem_alloc(40, cat.id())), 40, 0x5a});
      fill_block(theirs.back());
    }
  });
  made.get_future().wait();
  std::vector<LIVE> kept;
  for (size_t i = 0; i < 9000; ++i)
    if (i % 2)
      mem_free(theirs[i].p);
    else
      kept.push_back(theirs[i]);
  freed.set_value();
  worker.join();
  kept.insert(kept.end(), theirs.begin() + 9000, theirs.end());
  expect_intact(kept);
  // The worker's pages now belong to no thread: blocks freed here and taken again.
  for (size_t i = 0; i < kept.size(); i += 3) mem_free(kept[i].p);
  for (size_t i = 0; i < kept.size(); i += 3) {
    kept[i] = {static_cast<unsigned char*>(mem_alloc(40, cat.id())), 40, 0x33};
    fill_block(kept[i]);
  }
  expect_intact(kept);
  for (const LIVE& b : kept) mem_free(b.p);
  EXPECT_EQ(before.live_bytes, mem_get_totals(cat.id()).live_bytes);
}

TEST(Heap, FreeingASmallBlockTwiceStops) {
  void* p = mem_alloc(24, MEM_UNCATEGORIZED);
  mem_free(p);
  EXPECT_DEATH(mem_free(p), "");
}
