#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "pyr_tmpl/zrk_hash_growth.h"
#include "vyr_test_support.h"
#include "zrk_hash.h"

namespace {

enum TEST_KIND { KIND_A = 3, KIND_B = 64 };

// Keys of one bucket's chain, from the head.
template <class TABLE>
std::vector<unsigned> chain(const TABLE& table, unsigned bucket) {
  std::vector<unsigned> keys;
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (table.bucket_of(it->m_key) == bucket) keys.push_back(it->m_key);
  }
  return keys;
}

}  // namespace

TEST(ZrkHashGrowth, BucketCountsArePrimesAboutHalfAgainLarger) {
  EXPECT_EQ(61u, zrk_hash_lite_get_next_prime(60));
  EXPECT_EQ(2u, zrk_hash_next_prime(0));
  EXPECT_EQ(4294967291u, zrk_hash_next_prime(4294967295u));
  for (uint32_t wanted : {65u, 100u, 1000u, 123457u}) {
    uint32_t n = zrk_hash_50_percent_increase_size(wanted);
    EXPECT_GE(n, wanted + wanted / 2);
    EXPECT_LT(n, wanted * 2);
    EXPECT_EQ(n, zrk_hash_next_prime(n));
  }
}

TEST(ZrkHash, RebucketsAtCount52Of61BucketsAndResetsCollisions) {
  ZRK_HASH<unsigned, unsigned> table;
  EXPECT_EQ(61u, table.bucket_count());
  // Keys 0 and 61 share bucket 0: one collision.
  table[0] = 1;
  table[61] = 2;
  EXPECT_EQ(1u, table.collision_count());
  for (unsigned k = 100; table.size() < 51; ++k) table[k] = k;
  EXPECT_EQ(61u, table.bucket_count());
  table[1000] = 0;  // count 52: (52 / 4) * 5 = 65 > 61
  EXPECT_EQ(52u, table.size());
  EXPECT_EQ(zrk_hash_50_percent_increase_size(65), table.bucket_count());
  EXPECT_EQ(0u, table.collision_count());
  EXPECT_EQ(1u, table[0]);
  EXPECT_EQ(2u, table[61]);
  for (unsigned k = 100; k < 149; ++k) EXPECT_EQ(k, *table.find(k));
}

TEST(ZrkHash, NewNodesGoToTheChainHeadAndRebucketingReversesChains) {
  // Keys that share a bucket both before (2 buckets) and after re-bucketing (7 buckets).
  ZRK_HASH<unsigned, unsigned> table(2);
  for (unsigned k : {0u, 14u, 28u}) table[k] = k;
  EXPECT_EQ((std::vector<unsigned>{28, 14, 0}), chain(table, 0));
  table[42] = 42;  // (4 / 4) * 5 = 5 > 2
  ASSERT_EQ(7u, table.bucket_count());
  EXPECT_EQ((std::vector<unsigned>{0, 14, 28, 42}), chain(table, 0));
  EXPECT_TRUE(table.erase(14));  // previous links were rebuilt
  EXPECT_EQ((std::vector<unsigned>{0, 28, 42}), chain(table, 0));
}

TEST(ZrkHash, InsertVariantsEraseAndClear) {
  ZRK_HASH<std::string, std::string, ZRK_STL_STRING_OPS> table;
  bool inserted = false;
  table.find_or_insert("top", inserted) = "d1";
  EXPECT_TRUE(inserted);
  table.find_or_insert("top", inserted);
  EXPECT_FALSE(inserted);
  EXPECT_FALSE(table.insert("top", "other"));  // keeps the stored value
  EXPECT_EQ("d1", *table.find("top"));
  table.insert_or_overwrite("top", "d2");
  EXPECT_EQ("d2", *table.find("top"));
  EXPECT_EQ(1u, table.size());
  // Keys that differ only in case are two keys.
  EXPECT_TRUE(table.insert("TOP", "d3"));
  EXPECT_EQ(2u, table.size());
  EXPECT_TRUE(table.erase("top"));
  EXPECT_FALSE(table.erase("top"));
  EXPECT_EQ(nullptr, table.find_node("top"));
  EXPECT_EQ("d3", *table.find("TOP"));
  uint32_t buckets = table.bucket_count();
  table.clear();
  EXPECT_EQ(0u, table.size());
  EXPECT_EQ(buckets, table.bucket_count());
  EXPECT_EQ(nullptr, table.find("TOP"));
  table.destroy();
  table["again"] = "x";  // a destroyed table starts over
  EXPECT_EQ(61u, table.bucket_count());
}

TEST(ZrkHash, EraseKeepsTheRestOfTheChainLinked) {
  ZRK_HASH<unsigned, unsigned> table;
  for (unsigned k : {5u, 66u, 127u, 188u}) table[k] = k;  // one chain: 188, 127, 66, 5
  for (unsigned gone : {127u, 188u, 5u}) {
    EXPECT_TRUE(table.erase(gone));
    EXPECT_FALSE(table.contains(gone));
  }
  EXPECT_EQ((std::vector<unsigned>{66}), chain(table, 5));
  table[249] = 1;
  EXPECT_EQ((std::vector<unsigned>{249, 66}), chain(table, 5));
}

// A destroyed table has no buckets; bucket_of gives the bucket the next insertion uses.
TEST(ZrkHash, BucketOfAfterDestroyIsTheBucketOfTheNextInsertion) {
  for (unsigned key : {0u, 60u, 64u, 1000u, 4294967295u}) {
    ZRK_HASH<unsigned, unsigned> table;
    for (unsigned k = 0; k < 100; ++k) table[k] = k;
    table.destroy();
    EXPECT_EQ(key % 61, table.bucket_of(key)) << key;
    table[key] = 1;
    EXPECT_EQ(key % 61, table.bucket_of(key)) << key;
    EXPECT_EQ((std::vector<unsigned>{key}), chain(table, key % 61)) << key;
  }
  ZRK_HASH<std::string, std::string, ZRK_STL_STRING_OPS> strings;
  strings["top"] = "d";
  strings.destroy();
  EXPECT_EQ(ZRK_STL_STRING_OPS::hash(std::string("top")) % 61, strings.bucket_of("top"));
}

TEST(ZrkHash, StringHashIsShiftXorOverSignedBytes) {
  auto reference = [](const std::string& s) {
    uint32_t h = 0;
    for (char c : s) h = h ^ ((h << 5) + (h >> 2) + uint32_t(int32_t(static_cast<signed char>(c))));
    return h;
  };
  for (const std::string& s :
       std::vector<std::string>{"", "a", "top|inst", "\xe9t\xe9", std::string("a\0b", 3)}) {
    EXPECT_EQ(reference(s), ZRK_STL_STRING_OPS::hash(s));
  }
  // Every length up to 64 (each tail of the unrolled rounds), with random bytes, bytes of the
  // top half only and the extreme byte values.
  std::mt19937 rng(11);
  for (size_t n = 0; n <= 64; ++n) {
    std::vector<std::string> cases{std::string(n, '\x80'), std::string(n, '\xff'),
                                   std::string(n, '\x7f'), std::string(n, '\0')};
    for (int round = 0; round < 8; ++round) {
      std::string any(n, ' '), high(n, ' ');
      for (size_t i = 0; i < n; ++i) {
        any[i] = char(rng());
        high[i] = char(rng() | 0x80);
      }
      cases.push_back(any);
      cases.push_back(high);
    }
    for (const std::string& s : cases) EXPECT_EQ(reference(s), ZRK_STL_STRING_OPS::hash(s)) << n;
  }
  EXPECT_EQ(97u ^ 0u, ZRK_STL_STRING_OPS::hash(std::string("a")));
  EXPECT_FALSE(ZRK_STL_STRING_OPS::equal(std::string("a\0b", 3), std::string("a")));
}

TEST(ZrkHash, EnumKeysGoToKeyModBuckets) {
  ZRK_HASH<TEST_KIND, const char*> table;
  table[KIND_B] = "b";
  EXPECT_EQ(3u, table.bucket_of(KIND_B));  // 64 mod 61
  EXPECT_EQ(nullptr, table[KIND_A]);       // a new key gets a null value
  EXPECT_STREQ("b", table[KIND_B]);
}

TEST(ZrkHash, CopyAndSelfAssignment) {
  ZRK_HASH<unsigned, unsigned> a;
  for (unsigned k = 0; k < 200; ++k) a[k] = k * 2;
  ZRK_HASH<unsigned, unsigned> b;
  b[7] = 99;
  b = a;
  EXPECT_EQ(a.size(), b.size());
  EXPECT_EQ(a.bucket_count(), b.bucket_count());
  for (unsigned k = 0; k < 200; ++k) EXPECT_EQ(k * 2, *b.find(k));
  ZRK_HASH<unsigned, unsigned>& alias = a;
  a = alias;
  EXPECT_EQ(200u, a.size());
  EXPECT_EQ(10u, *a.find(5));
  ZRK_HASH<unsigned, unsigned> c(a);
  EXPECT_EQ(200u, c.size());
}

TEST(ZrkHashLite, SetKeepsFirstValueAndGrowsPastFourFifths) {
  ZRK_HASH_LITE<unsigned, unsigned> map;
  EXPECT_EQ(61u, map.bucket_count());
  EXPECT_TRUE(map.set(7, 1));
  EXPECT_FALSE(map.set(7, 2));
  EXPECT_EQ(1u, *map.lookup(7));
  EXPECT_EQ(nullptr, map.lookup(8));
  for (unsigned k = 100; map.size() < 48; ++k) map.set(k, k);  // 48 = 61 * 4 / 5
  EXPECT_EQ(61u, map.bucket_count());
  map.set(1000, 0);
  EXPECT_EQ(zrk_hash_lite_50_percent_increase_size(61), map.bucket_count());
  std::set<unsigned> seen;
  for (auto it = map.begin(); it != map.end(); ++it) seen.insert(it->m_key);
  EXPECT_EQ(49u, seen.size());
  EXPECT_TRUE(map.erase(7));
  EXPECT_FALSE(map.contains(7));
  EXPECT_TRUE(map.set(7, 3));  // the freed node serves again
  EXPECT_EQ(3u, *map.lookup(7));
}

TEST(ZrkHashLite, PointerKeysSpreadByTheMixedHalves) {
  uintptr_t raw = sizeof(void*) == 8 ? uintptr_t(0x0000000500000003ull) : uintptr_t(3);
  const void* key = reinterpret_cast<const void*>(raw);
  uint32_t expected = sizeof(void*) == 8 ? ((5u >> 1) ^ (3u * 2)) : 6u;
  EXPECT_EQ(expected, ZRK_POINTER_OPS<const void*>::hash(key));
}

TEST(ZrkHashLite, IteratorAfterRebucketingIsAnInternalError) {
  ZRK_HASH_LITE<unsigned, unsigned> map;
  map.set(1, 1);
  auto it = map.begin();
  for (unsigned k = 2; k < 60; ++k) map.set(k, k);
  EXPECT_INTERNAL_ERROR(++it, "Hash table was re-bucketed under an iterator");
}

TEST(ZrkHashSet, InsertReportsNewElementsAndCopiesAreIndependent) {
  int objects[100];
  ZRK_HASH_SET<int*> set;
  ZRK_HASH_SET_LITE<int*> lite;
  for (int& o : objects) {
    EXPECT_TRUE(set.insert(&o));
    EXPECT_TRUE(lite.insert(&o));
  }
  EXPECT_FALSE(set.insert(&objects[3]));
  EXPECT_FALSE(lite.insert(&objects[3]));
  EXPECT_EQ(100u, set.size());
  EXPECT_EQ(100u, lite.size());
  ZRK_HASH_SET<int*> set_copy(set);
  ZRK_HASH_SET_LITE<int*> lite_copy(lite);
  set.erase(&objects[0]);
  lite.erase(&objects[0]);
  EXPECT_TRUE(set_copy.contains(&objects[0]));
  EXPECT_TRUE(lite_copy.contains(&objects[0]));
  std::set<int*> walked(lite_copy.begin(), lite_copy.end());
  EXPECT_EQ(100u, walked.size());
  std::set<int*> walked_set(set_copy.begin(), set_copy.end());
  EXPECT_EQ(walked, walked_set);
}

namespace {

// The chained table as specified, one vector per chain from its head: the order a table's
// iteration must give after any run of inserts, erases and re-bucketings.
// With `lite`, the light table's growth: past four fifths, to the next light bucket count.
struct CHAIN_MODEL {
  std::vector<std::vector<unsigned>> chains = std::vector<std::vector<unsigned>>(61);
  unsigned count = 0;
  bool lite = false;
  std::vector<uint32_t> hashes;  // by key, when keys are not their own hash
  uint32_t hash(unsigned key) const { return hashes.empty() ? key : hashes[key]; }
  void insert(unsigned key) {
    auto& chain = chains[hash(key) % chains.size()];
    for (unsigned k : chain)
      if (k == key) return;
    chain.insert(chain.begin(), key);
    ++count;
    uint32_t buckets = uint32_t(chains.size());
    uint32_t grown =
        lite ? (count > uint64_t(buckets) * 4 / 5 ? zrk_hash_lite_50_percent_increase_size(buckets)
                                                  : buckets)
             : ((count / 4) * 5 > buckets ? zrk_hash_50_percent_increase_size((count / 4) * 5)
                                          : buckets);
    if (grown != buckets) rebucket(grown);
  }
  void rebucket(uint32_t buckets) {
    std::vector<std::vector<unsigned>> fresh(buckets);
    for (const auto& old : chains)
      for (unsigned k : old) {
        auto& to = fresh[hash(k) % fresh.size()];
        to.insert(to.begin(), k);
      }
    chains.swap(fresh);
  }
  void erase(unsigned key) {
    auto& chain = chains[hash(key) % chains.size()];
    for (auto it = chain.begin(); it != chain.end(); ++it)
      if (*it == key) {
        chain.erase(it);
        --count;
        return;
      }
  }
  std::vector<unsigned> order() const {
    std::vector<unsigned> keys;
    for (const auto& chain : chains) keys.insert(keys.end(), chain.begin(), chain.end());
    return keys;
  }
};

template <class TABLE>
std::vector<unsigned> iteration_order(const TABLE& table) {
  std::vector<unsigned> keys;
  for (auto it = table.begin(); it != table.end(); ++it) keys.push_back(it->m_key);
  return keys;
}

}  // namespace

// Re-bucketing moves many nodes at once, and erased nodes serve again: across many growths,
// erases and reuses a node keeps its address, and the iteration order stays the specified one.
TEST(ZrkHash, NodesKeepTheirPlaceAndOrderThroughGrowthEraseAndReuse) {
  ZRK_HASH<unsigned, unsigned> table;
  CHAIN_MODEL model;
  std::map<unsigned, unsigned*> values;
  auto add = [&](unsigned key) {
    unsigned& value = table[key];
    value = key * 3;
    model.insert(key);
    values[key] = &value;
  };
  for (unsigned k = 0; k < 3000; ++k) add(k * 7919u % 100003u);
  EXPECT_EQ(model.order(), iteration_order(table));
  for (unsigned k = 0; k < 3000; k += 3) {
    unsigned key = k * 7919u % 100003u;
    EXPECT_TRUE(table.erase(key));
    model.erase(key);
    values.erase(key);
  }
  EXPECT_EQ(model.order(), iteration_order(table));
  for (unsigned k = 200000; k < 206000; ++k) add(k);  // the erased nodes first, then new ones
  ASSERT_EQ(model.chains.size(), table.bucket_count());
  EXPECT_EQ(model.order(), iteration_order(table));
  EXPECT_EQ(values.size(), table.size());
  for (const auto& [key, value] : values) {
    ASSERT_EQ(value, table.find(key)) << key;
    EXPECT_EQ(key * 3, *value);
  }
  // A copy inserts the pairs bucket by bucket at the chain heads: each chain comes out reversed.
  ZRK_HASH<unsigned, unsigned> copy(table);
  std::vector<unsigned> reversed;
  for (const auto& chain : model.chains)
    reversed.insert(reversed.end(), chain.rbegin(), chain.rend());
  EXPECT_EQ(reversed, iteration_order(copy));
  table.clear();
  EXPECT_EQ(nullptr, table.find(200000));
  for (unsigned k = 0; k < 100; ++k) table[k] = k;
  EXPECT_EQ(100u, table.size());
  EXPECT_EQ(99u, *table.find(99));
}

// The light table shares the pipelined re-bucketing: its chains through many growths and
// erases are the specified ones too.
TEST(ZrkHashLite, IterationOrderThroughGrowthAndEraseIsTheSpecifiedOne) {
  ZRK_HASH_LITE<unsigned, unsigned> table;
  CHAIN_MODEL model;
  model.lite = true;
  auto add = [&](unsigned key) {
    EXPECT_TRUE(table.set(key, key * 3));
    model.insert(key);
  };
  for (unsigned k = 0; k < 5000; ++k) add(k * 7919u % 100003u);
  ASSERT_EQ(model.chains.size(), table.bucket_count());
  EXPECT_EQ(model.order(), iteration_order(table));
  for (unsigned k = 0; k < 5000; k += 3) {
    unsigned key = k * 7919u % 100003u;
    EXPECT_TRUE(table.erase(key));
    model.erase(key);
  }
  for (unsigned k = 200000; k < 210000; ++k) add(k);
  ASSERT_EQ(model.chains.size(), table.bucket_count());
  EXPECT_EQ(model.order(), iteration_order(table));
  for (unsigned k = 200000; k < 210000; ++k) ASSERT_EQ(k * 3, *table.lookup(k)) << k;
}

namespace {

void add_key(ZRK_HASH<unsigned, unsigned>& table, unsigned key) { table[key] = key; }
void add_key(ZRK_HASH_LITE<unsigned, unsigned>& table, unsigned key) { table.set(key, key); }

// Drives a table and the model through growths of tables past 60000 buckets; the iteration
// order must be the model's after each phase. Growth follows from the count alone, so a
// copy of the model tells the next bucket count, and `crowd` keys aimed at it spread over
// the buckets before that growth and all share bucket 0 after it.
template <class TABLE>
void check_large_growth(bool lite) {
  SCOPED_TRACE(lite ? "light table" : "chained table");
  TABLE table;
  CHAIN_MODEL model;
  model.lite = lite;
  auto add = [&](unsigned key) {
    add_key(table, key);
    model.insert(key);
  };
  auto check = [&](const char* phase) {
    ASSERT_EQ(model.chains.size(), table.bucket_count()) << phase;
    EXPECT_TRUE(model.order() == iteration_order(table)) << phase;
  };
  auto grow = [&](unsigned step, unsigned offset) {
    for (unsigned k = 0, before = table.bucket_count(); table.bucket_count() == before; ++k)
      add(k * step + offset);
  };
  while (table.bucket_count() < 60000) grow(2654435761u, 0);
  check("past 60000 buckets");
  CHAIN_MODEL probe = model;
  for (unsigned k = 0; probe.chains.size() == model.chains.size(); ++k) probe.insert(~k);
  unsigned next = unsigned(probe.chains.size());
  for (unsigned k = 1; k <= 300; ++k) add(k * next);
  grow(2246822519u, 1);
  ASSERT_EQ(next, table.bucket_count());
  EXPECT_LE(300u, model.chains[0].size());
  check("a crowded chain");
  grow(3266489917u, 2);
  check("after the crowded chain");
  // Erased nodes serve again before the next growth, so that memory order is no longer the
  // order of insertion.
  std::vector<unsigned> keys = iteration_order(table);
  for (size_t i = 0; i < keys.size(); i += 5) {
    EXPECT_TRUE(table.erase(keys[i]));
    model.erase(keys[i]);
  }
  grow(668265263u, 3);
  check("growth after reuse");
}

}  // namespace

// Large tables of 32-bit keys re-bucket in the nodes' memory order; crowded chains or not,
// nodes reused or not, their chains come out as the chain-by-chain move makes them.
TEST(ZrkHash, LargeTablesKeepTheChainOrderThroughGrowth) {
  check_large_growth<ZRK_HASH<unsigned, unsigned>>(false);
  check_large_growth<ZRK_HASH_LITE<unsigned, unsigned>>(true);
}

// String keys share their whole hash now and then, and both buckets of a growth more often in
// smaller tables: through growths, with a chain crowded by keys of one hash and with erased
// nodes reused, the chains come out as the chain-by-chain move makes them.
TEST(ZrkHash, StringKeysKeepTheChainOrderThroughGrowth) {
  std::vector<std::string> keys;
  for (unsigned i = 0; i < 60000; ++i)
    keys.push_back("top|core_" + std::to_string(i % 97) + "|reg[" + std::to_string(i) + "]");
  // 256 keys of one hash: eight times, two blocks that take the hash so far to one value.
  std::vector<std::string> crowd{""};
  uint32_t h = 0;
  for (int round = 0; round < 8; ++round) {
    std::map<uint32_t, std::string> seen;
    for (unsigned i = 0;; ++i) {
      std::string block = std::to_string(100000 + i);
      uint32_t next = h;
      for (char c : block) next = ZRK_STL_STRING_OPS::step(next, c);
      auto [it, added] = seen.emplace(next, block);
      if (added) continue;
      std::vector<std::string> longer;
      for (const std::string& k : crowd) {
        longer.push_back(k + it->second);
        longer.push_back(k + block);
      }
      crowd.swap(longer);
      h = next;
      break;
    }
  }
  keys.insert(keys.begin() + 30000, crowd.begin(), crowd.end());
  for (unsigned i = 60000; i < 200000; ++i)
    keys.push_back("top|core_" + std::to_string(i % 97) + "|reg[" + std::to_string(i) + "]");

  CHAIN_MODEL model;
  for (const std::string& k : keys) model.hashes.push_back(ZRK_STL_STRING_OPS::hash(k));
  ASSERT_EQ(model.hashes[30000], model.hashes[30255]);
  ZRK_HASH<std::string, unsigned> table;
  auto order = [&table] {
    std::vector<unsigned> ids;
    for (auto it = table.begin(); it != table.end(); ++it) ids.push_back(it->m_value);
    return ids;
  };
  auto add = [&](unsigned from, unsigned to) {
    for (unsigned i = from; i < to; ++i) {
      table[keys[i]] = i;
      model.insert(i);
    }
    ASSERT_EQ(model.chains.size(), table.bucket_count());
    EXPECT_TRUE(model.order() == order()) << to;
  };
  add(0, 30000);
  add(30000, 120000);
  for (unsigned i = 0; i < 120000; i += 5) {
    EXPECT_TRUE(table.erase(keys[i]));
    model.erase(i);
  }
  add(120000, unsigned(keys.size()));
}

// Only a light table re-buckets while erased nodes wait for reuse: when reserved for more.
TEST(ZrkHashLite, ReserveWithErasedNodesKeepsTheChainOrder) {
  ZRK_HASH_LITE<unsigned, unsigned> table;
  CHAIN_MODEL model;
  model.lite = true;
  for (unsigned k = 0; k < 70000; ++k) {
    table.set(k * 2654435761u, k);
    model.insert(k * 2654435761u);
  }
  for (unsigned k = 0; k < 70000; k += 7) {
    table.erase(k * 2654435761u);
    model.erase(k * 2654435761u);
  }
  table.reserve(200000);
  model.rebucket(table.bucket_count());
  EXPECT_TRUE(model.order() == iteration_order(table));
}

// Keys and values that own memory are destroyed once each by erase, clear and destroy, also
// in nodes that served before (the sanitizer run checks the frees).
TEST(ZrkHash, OwningKeysAndValuesSurviveReuseAndAreFreedOnce) {
  ZRK_HASH<std::string, std::string, ZRK_STL_STRING_OPS> table;
  auto key = [](unsigned i) {
    return "top|core_" + std::to_string(i % 13) + "|reg[" + std::to_string(i) + "]";
  };
  for (unsigned i = 0; i < 500; ++i) table[key(i)] = std::string(40, char('a' + i % 26));
  for (unsigned i = 0; i < 500; i += 2) EXPECT_TRUE(table.erase(key(i)));
  for (unsigned i = 1000; i < 1300; ++i) table[key(i)] = key(i) + key(i);
  EXPECT_EQ(550u, table.size());
  EXPECT_EQ(std::string(40, char('a' + 7 % 26)), *table.find(key(7)));
  EXPECT_EQ(key(1200) + key(1200), *table.find(key(1200)));
  EXPECT_EQ(nullptr, table.find(key(8)));
  auto it = table.begin();
  for (uint32_t i = 0; i < table.size(); ++i) ++it;
  EXPECT_TRUE(it == table.end());
  table.clear();
  table[key(1)] = "again";
  EXPECT_EQ("again", *table.find(key(1)));
  table.destroy();
  table[key(2)] = "after destroy";
  EXPECT_EQ(1u, table.size());
}

// String keys are told apart by every byte at every length, below and above the length the
// nodes keep a copy of, also when two keys of one length share their hash.
TEST(ZrkHash, StringKeysDifferingInOneByteOrSharingTheirHashStayApart) {
  std::vector<std::string> present;
  std::set<std::string> absent;
  for (size_t n = 0; n <= 40; ++n) {
    present.push_back(std::string(n, 'x'));
    for (size_t at = 0; at < n; ++at) {
      std::string k = std::string(n, 'x').replace(at, 1, 1, '\0');
      EXPECT_FALSE(ZRK_STL_STRING_OPS::equal(present.back(), k)) << n << " " << at;
      absent.insert(k);
    }
    EXPECT_TRUE(ZRK_STL_STRING_OPS::equal(present.back(), std::string(n, 'x')));
  }
  // Two keys of one length and hash, for lengths with a copy and without.
  for (size_t n : {size_t(6), size_t(12), size_t(22), size_t(23), size_t(24), size_t(30)}) {
    std::map<uint32_t, std::string> seen;
    bool found = false;
    for (uint32_t i = 0; i < 1000000 && !found; ++i) {
      std::string digits = std::to_string(i);
      std::string k = std::string(n - digits.size(), '#') + digits;
      auto [it, added] = seen.emplace(ZRK_STL_STRING_OPS::hash(k), k);
      if (!added) {
        present.push_back(it->second);
        absent.insert(k);
        found = true;
      }
    }
    ASSERT_TRUE(found) << n;
  }
  ZRK_HASH<std::string, uint32_t> table;
  for (uint32_t i = 0; i < present.size(); ++i) EXPECT_TRUE(table.insert(present[i], i));
  for (uint32_t i = 0; i < present.size(); ++i) {
    const uint32_t* v = table.find(present[i]);
    ASSERT_NE(nullptr, v) << present[i];
    EXPECT_EQ(i, *v);
  }
  for (const std::string& k : absent) {
    EXPECT_EQ(nullptr, table.find(k)) << k;
    EXPECT_FALSE(table.erase(k)) << k;
  }
  for (const std::string& k : present) EXPECT_TRUE(table.erase(k)) << k;
  EXPECT_EQ(0u, table.size());
}
