/*
 * Checks the per-category accounting of the heap: allocations, frees, live bytes and peak.
 * Counters outlive a single test and the library category is shared, so the tests compare
 * snapshots taken before and after instead of absolute values.
 */
#include <gtest/gtest.h>

#include <algorithm>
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
  // Only the pointer is passed, so the heap has to find the category from the block itself.
  mem_free(a);
  mem_free(b);
  MEM_TOTALS after = mem_get_totals(cat.id());
  EXPECT_EQ(before.live_bytes, after.live_bytes);
  EXPECT_EQ(before.frees + 2, after.frees);
  // The peak does not fall when blocks are freed.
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
    // The batch is still open, so the visible totals have not moved.
    EXPECT_EQ(before.allocations, mem_get_totals(cat.id()).allocations);
    mem_free(a);
    mem_free(c);
  }
  MEM_TOTALS after = mem_get_totals(cat.id());
  // The blocks a, b and c add 300 + 200 + 50 = 550 bytes; the fourth free is that of early.
  EXPECT_EQ(before.allocations + 3, after.allocations);
  EXPECT_EQ(before.frees + 4, after.frees);
  EXPECT_EQ(before.total_bytes + 550, after.total_bytes);
  EXPECT_EQ(before.live_bytes - 1000, after.live_bytes);
  // The high point is a and b together, 500 bytes above the start. By the time c arrives, b and
  // early are gone, so the figures at the end of the batch alone would miss it.
  EXPECT_EQ(std::max<uint64_t>(before.peak_bytes, before.live_bytes + 500), after.peak_bytes);
}

TEST(Heap, LibraryCategoryIsVyrAndCountsStlAllocator) {
  EXPECT_STREQ("VYR", mem_category_name(vyr_mem_category()));
  MEM_TOTALS before = mem_get_totals(vyr_mem_category());
  {
    std::vector<int, VYR_STL_ALLOCATOR<int>> v(1000);
    // 1000 ints of four bytes need 4000; the vector may reserve more. The inner scope frees it
    // before the last check.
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
  // The array of three counts as one allocation.
  EXPECT_EQ(before.allocations + 2, mem_get_totals(vyr_mem_category()).allocations);
  delete one;
  delete[] many;
  EXPECT_EQ(before.live_bytes, mem_get_totals(vyr_mem_category()).live_bytes);
}
