// The relative-assignment resolution cache: outcomes per name id and variable type, the
// counters and the closing hit line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vyr_name_mgr_sys.h"
#include "vyr_options_sys.h"
#include "vyr_test_support.h"

namespace {

// Checks the cache through the returned pointer together with the found flag, since null alone can
// mean either a miss or a stored outcome. The tests open a debug capture first and keep the cache
// in an inner block, so the closing brace destroys the cache and its hit line is in the capture
// before the lines are examined. Moving those checks inside the block would make them run too
// early.
constexpr int kIntVar = 11;
constexpr int kBoolVar = 21;

class ResolutionCacheTest : public ::testing::Test {
 protected:
  VYR_ASGN_INFO_MGR m_mgr;
  VYR_OPTION_TARGET m_target;
  std::vector<std::unique_ptr<VYR_ASSIGNMENT>> m_asgns;

  VYR_OPTION* option(int type) {
    m_asgns.emplace_back(new VYR_ASSIGNMENT(nullptr, nullptr, "", "t", var(type), nullptr, "v",
                                            nullptr, nullptr, &m_mgr));
    return m_asgns.back()->create_option(nullptr, &m_target);
  }
  // Drops the assignments while m_mgr and m_target, whose addresses they were given, still exist.
  void TearDown() override { m_asgns.clear(); }
};

TEST_F(ResolutionCacheTest, SingleOutcomesAndCounters) {
  VYR_DEBUG_CAPTURE capture;
  {
    VYR_ASGN_RESOLUTION_CACHE cache;
    VYR_OPTION* opt = option(kIntVar);
    // Starts as the opposite of the expected answer, so the check below proves that a miss writes
    // the flag.
    bool found = true;
    EXPECT_EQ(nullptr, cache.read_cache(7, var(kIntVar), &found));
    EXPECT_FALSE(found);

    cache.write_cache(7, var(kIntVar), opt);
    cache.write_cache(7, var(kBoolVar), nullptr);
    EXPECT_EQ(opt, cache.read_cache(7, var(kIntVar), &found));
    EXPECT_TRUE(found);
    // "None applies" is a found outcome.
    EXPECT_EQ(nullptr, cache.read_cache(7, var(kBoolVar), &found));
    EXPECT_TRUE(found);
    // Another id and another type miss.
    EXPECT_EQ(nullptr, cache.read_cache(8, var(kIntVar), &found));
    EXPECT_FALSE(found);
    EXPECT_EQ(nullptr, cache.read_cache(7, var(12), &found));
    EXPECT_FALSE(found);

    // Clearing drops the outcomes but not the counters: the read after it is the sixth query of
    // the closing line.
    cache.clear();
    EXPECT_EQ(nullptr, cache.read_cache(7, var(kIntVar), &found));
    EXPECT_FALSE(found);
  }
  // 6 single queries, 2 hits; no point-to-point query.
  ASSERT_EQ(1u, capture.lines().size());
  EXPECT_EQ("Relative asgn resolution cache hit 2 / 6  s_queries (33%) and 0 / 0 m_queries (0%)",
            capture.lines()[0]);
}

TEST_F(ResolutionCacheTest, PointToPointLists) {
  VYR_DEBUG_CAPTURE capture;
  {
    VYR_ASGN_RESOLUTION_CACHE cache;
    VYR_OPTION_LIST list{option(kIntVar), option(kIntVar)};
    VYR_OPTION_LIST empty;
    bool found = true;
    EXPECT_EQ(nullptr, cache.read_pt_to_pt_cache(3, var(kIntVar), &found));
    EXPECT_FALSE(found);

    cache.write_pt_to_pt_cache(3, var(kIntVar), &list);
    cache.write_pt_to_pt_cache(3, var(kBoolVar), &empty);
    cache.write_pt_to_pt_cache(4, var(kIntVar), nullptr);
    list.clear();  // the cache holds its own copy

    VYR_OPTION_LIST* stored = cache.read_pt_to_pt_cache(3, var(kIntVar), &found);
    EXPECT_TRUE(found);
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(2u, stored->size());
    // An empty list reads back as null but found, just like the null list written for id 4.
    EXPECT_EQ(nullptr, cache.read_pt_to_pt_cache(3, var(kBoolVar), &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(nullptr, cache.read_pt_to_pt_cache(4, var(kIntVar), &found));
    EXPECT_TRUE(found);
    // The single outcomes of the same entry stay unresolved.
    EXPECT_EQ(nullptr, cache.read_cache(3, var(kIntVar), &found));
    EXPECT_FALSE(found);
  }
  // Of the four list reads only the first misses, giving 3 / 4; the one single read is counted
  // apart as 0 / 1.
  ASSERT_EQ(1u, capture.lines().size());
  EXPECT_EQ("Relative asgn resolution cache hit 0 / 1  s_queries (0%) and 3 / 4 m_queries (75%)",
            capture.lines()[0]);
}

// Past 42.9M hits, hits times 100 no longer fits 32 bits: the percentages stay exact.
TEST_F(ResolutionCacheTest, HitLinePercentagesPastThe32BitProduct) {
  // 43000000 times 100 is 4300000000, just above the 32-bit limit of 4294967295.
  constexpr uint32_t kHits = 43000000;
  VYR_DEBUG_CAPTURE capture;
  {
    VYR_ASGN_RESOLUTION_CACHE cache;
    cache.write_cache(1, var(kIntVar), nullptr);
    cache.write_pt_to_pt_cache(1, var(kIntVar), nullptr);
    bool found = false;
    for (uint32_t i = 0; i < kHits; ++i) cache.read_cache(1, var(kIntVar), &found);
    // Adds 1000000 misses on an id never written. 43000000 of 44000000 is 97.7 percent, which the
    // line shows cut down to 97.
    for (uint32_t i = 0; i < kHits / 43; ++i) cache.read_cache(2, var(kIntVar), &found);
    for (uint32_t i = 0; i < kHits; ++i) cache.read_pt_to_pt_cache(1, var(kIntVar), &found);
    EXPECT_TRUE(found);
  }
  ASSERT_EQ(1u, capture.lines().size());
  EXPECT_EQ(
      "Relative asgn resolution cache hit 43000000 / 44000000  s_queries (97%) and 43000000 / "
      "43000000 m_queries (100%)",
      capture.lines()[0]);
}

TEST_F(ResolutionCacheTest, SilentWithoutQueriesAndLargestTypeFits) {
  VYR_DEBUG_CAPTURE capture;
  {
    VYR_ASGN_RESOLUTION_CACHE cache;
    auto last = var(MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE - 1);
    cache.write_cache(1, last, nullptr);
    cache.write_pt_to_pt_cache(1, last, nullptr);
  }
  // Writes are not queries, so a cache that was only written to closes without a line.
  EXPECT_TRUE(capture.lines().empty());
  // A second cache does the one read that proves the write landed, after the silence check,
  // because a query would bring a closing line.
  VYR_ASGN_RESOLUTION_CACHE cache;
  auto last = var(MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE - 1);
  cache.write_cache(1, last, nullptr);
  bool found = false;
  cache.read_cache(1, last, &found);
  EXPECT_TRUE(found);
}

}  // namespace
