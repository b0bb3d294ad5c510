#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vyr_test_support.h"
#include "zrk_bool_vector.h"
#include "zrk_mem_pool.h"

namespace {

ZRK_BOOL_VECTOR all_set(uint32_t bits) {
  ZRK_BOOL_VECTOR v(bits);
  for (uint32_t i = 0; i < bits; ++i) v.set(i);
  return v;
}

std::vector<uint32_t> block_remaining(const ZRK_MEM_POOL& pool) {
  std::vector<uint32_t> r;
  for (const ZRK_MEM_BLOCK* b = pool.first_block(); b != nullptr; b = b->m_next)
    r.push_back(b->m_remaining);
  return r;
}

}  // namespace

TEST(ZrkBoolVector, ReserveGrowsInWordsAndNewBitsAreClear) {
  ZRK_BOOL_VECTOR v;
  v.reserve(33);
  EXPECT_EQ(2u, v.capacity());
  v.reserve(64);
  EXPECT_EQ(2u, v.capacity());
  v.reserve(65);
  EXPECT_EQ(3u, v.capacity());
  for (uint32_t w = 0; w < v.capacity(); ++w) EXPECT_EQ(0u, v.words()[w]);
  ZRK_BOOL_VECTOR grown = all_set(40);
  grown.resize(20);
  grown.resize(200);  // bits that come back after a shrink are clear too
  for (uint32_t i = 0; i < 200; ++i) EXPECT_EQ(i < 20, grown.test(i)) << i;
  EXPECT_EQ(1u << 5, grown.words()[0] & (1u << 5));  // bit 5 is word 0, bit 5
}

TEST(ZrkBoolVector, ResetRangeClearsExactlyTheRange) {
  struct CASE {
    uint32_t size, first, last;
  };
  for (CASE c : {CASE{100, 0, 99}, CASE{100, 3, 40}, CASE{100, 33, 35}, CASE{100, 0, 31},
                 CASE{100, 32, 63}, CASE{100, 5, 5}, CASE{64, 0, 63}, CASE{100, 31, 96}}) {
    ZRK_BOOL_VECTOR v = all_set(c.size);
    v.reset_range(c.first, c.last);
    for (uint32_t i = 0; i < c.size; ++i) {
      EXPECT_EQ(i < c.first || i > c.last, v.test(i)) << c.first << ".." << c.last << " bit " << i;
    }
  }
}

// The reserved words are the vector's: a range may reach past the size into them.
TEST(ZrkBoolVector, ResetRangeOverReservedBitsClearsThem) {
  struct CASE {
    uint32_t reserved, first, last;
  };
  for (CASE c : {CASE{1, 0, 0}, CASE{32, 0, 31}, CASE{33, 0, 32}, CASE{100, 0, 99},
                 CASE{100, 3, 40}, CASE{64, 0, 63}}) {
    ZRK_BOOL_VECTOR v = all_set(128);
    v.resize(0);  // the words keep their bits
    v.reserve(c.reserved);
    v.reset_range(c.first, c.last);
    for (uint32_t i = 0; i < 128; ++i) {
      bool kept = (v.words()[i / 32] >> (i % 32)) & 1u;
      EXPECT_EQ(i < c.first || i > c.last, kept)
          << c.reserved << ": " << c.first << ".." << c.last << " bit " << i;
    }
  }
  ZRK_BOOL_VECTOR fresh;
  fresh.reserve(33);  // two words
  fresh.reset_range(0, 63);
  EXPECT_INTERNAL_ERROR(fresh.reset_range(0, 64), "first <= last && last / 32 < m_capacity");
}

TEST(ZrkBoolVector, OutOfRangeAccessIsAnInternalError) {
  ZRK_BOOL_VECTOR v(10);
  EXPECT_INTERNAL_ERROR(v.reset_range(3, 32), "first <= last && last / 32 < m_capacity");
  EXPECT_INTERNAL_ERROR(v.reset_range(5, 4), "first <= last && last / 32 < m_capacity");
  EXPECT_INTERNAL_ERROR(v.test(10), "i < m_size");
  ZRK_BOOL_VECTOR copy = v;
  copy.set(9);
  EXPECT_FALSE(v.test(9));
}

TEST(ZrkMemPool, BlockSizesDoubleEveryFourthOrdinaryBlockUpToTheLargest) {
  struct CASE {
    const ZRK_MEM_POOL_PARAMS* params;
    std::vector<uint32_t> sizes;  // each taken by four ordinary blocks in turn
  };
  for (const CASE& c : {CASE{&ZRK_HASH_SET_LITE_POOL, {256, 512, 1024, 2048, 4096, 4096}},
                        CASE{&ZRK_HASH_LITE_POOL, {512, 1024, 2048, 4096, 4096}},
                        CASE{&ZRK_LIST_POOL, {480, 960, 1920, 3840, 7680, 8184, 8184}}}) {
    ZRK_MEM_POOL pool(*c.params);
    std::vector<uint32_t> made, expected;
    for (uint32_t s : c.sizes) expected.insert(expected.end(), 4, s);
    while (made.size() < expected.size()) {
      uint32_t size = pool.next_block_size();
      pool.allocate(size - 16);  // too big for what any block has left: a new block each time
      EXPECT_EQ(16u, pool.first_block()->m_remaining);
      made.push_back(size);
    }
    EXPECT_EQ(expected, made) << c.params->block_size;
  }
}

TEST(ZrkMemPool, ServesSmallRequestsFromTheHeadAndBigOnesFromTheirOwnBlock) {
  ZRK_MEM_POOL pool(ZRK_MEM_POOL_PARAMS{4, 4, 256, 4096, 7});
  char* a = static_cast<char*>(pool.allocate(8));
  char* b = static_cast<char*>(pool.allocate(3));  // rounded to 8
  EXPECT_EQ(a + 8, b);
  EXPECT_EQ((std::vector<uint32_t>{240}), block_remaining(pool));
  void* big = pool.allocate(300);  // its own block, exactly 300 rounded to 304: nothing left
  EXPECT_EQ((std::vector<uint32_t>{240, 0}), block_remaining(pool));
  EXPECT_EQ(big, pool.last_block()->m_data);
  std::memset(big, 0xab, 300);
  char* c = static_cast<char*>(pool.allocate(16));
  EXPECT_EQ(b + 8, c);
  EXPECT_EQ(256u, pool.next_block_size());  // an oversized block does not count down
}

TEST(ZrkMemPool, SecondBlockServesAndBlocksAfterTheHeadStayOrderedByRoom) {
  ZRK_MEM_POOL pool(ZRK_MEM_POOL_PARAMS{100, 100, 256, 4096, 7});
  pool.allocate(200);  // head: 56 left
  pool.allocate(96);   // new head with 160 left, the old head after it
  EXPECT_EQ((std::vector<uint32_t>{160, 56}), block_remaining(pool));
  pool.allocate(168);  // neither fits: new head (88 left); 160 goes before 56
  EXPECT_EQ((std::vector<uint32_t>{88, 160, 56}), block_remaining(pool));
  pool.allocate(120);  // the second block serves and becomes the head; 88 re-inserted
  EXPECT_EQ((std::vector<uint32_t>{40, 88, 56}), block_remaining(pool));
  pool.allocate(250);  // a block of exactly 256 bytes, nothing left: appended at the tail
  EXPECT_EQ((std::vector<uint32_t>{40, 88, 56, 0}), block_remaining(pool));
  pool.destroy();
  EXPECT_EQ(nullptr, pool.first_block());
  EXPECT_NE(nullptr, pool.allocate(8));
}
