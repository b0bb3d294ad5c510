// The wildcard match cache: ids, hits per (root, text, name), shared texts, clearing, kept
// section lists, the statistics line, sparse rows against direct matching, and the
// collection emptying an open cache.
#include <map>
#include <memory>
#include <random>

#include "pyr_basics/pyr_basics.h"
#include "pyr_tmpl/zrk_regexp.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_test_support.h"
#include "wcard_world.h"

namespace {

class WcardCacheTest : public WcardWorld {
 protected:
  void SetUp() override {
    // The base class goes first, because m_tree must exist before names are hung under it.
    WcardWorld::SetUp();
    m_c1 = name(m_tree, "c1", "A");
    m_leaf = name(m_c1, "leaf");
    m_sect = section("A");
  }
  VYR_INSTANCE_NAME* m_c1 = nullptr;
  VYR_INSTANCE_NAME* m_leaf = nullptr;
  VYR_SECTION* m_sect = nullptr;
};

TEST_F(WcardCacheTest, IdsStartAtOneInOrderOfFirstRequest) {
  VYR_WCARD_CACHE cache;
  // Wildcard texts, path texts and names are numbered apart: "a*", "x|y" and m_leaf each get id 1
  // in the same cache.
  EXPECT_EQ(1u, cache.get_regexp("a*")->first);
  EXPECT_EQ(2u, cache.get_regexp("b*")->first);
  EXPECT_EQ(1u, cache.get_regexp("a*")->first);
  EXPECT_EQ(cache.get_regexp("a*")->second, cache.get_regexp("a*")->second);
  EXPECT_EQ(1u, cache.get_rpath_id("x|y"));
  EXPECT_EQ(2u, cache.get_rpath_id("x"));
  EXPECT_EQ(1u, cache.get_rpath_id("x|y"));
  EXPECT_EQ(1u, cache.get_iname_id(m_leaf));
  EXPECT_EQ(2u, cache.get_iname_id(m_c1));
  EXPECT_EQ(1u, cache.get_iname_id(m_leaf));
  // Row 0 of an answer table is never written.
  VYR_WCARD_CACHE fresh;
  VYR_ASSIGNMENT* asgn = add(m_sect, kNetAlias, "", "*leaf");
  fresh.match_target_wildcard(m_c1, m_leaf, asgn);
  // The table belongs to the root of the question, and its rows are numbered by wildcard id.
  // "*leaf" is the first text of this cache, so its answer lies in row 1.
  const VYR_WCARD_MATCH_TABLE& table = fresh.get_match_record(m_c1)->m_wcard_answers;
  EXPECT_EQ(nullptr, table.get_row(0));
  EXPECT_NE(nullptr, table.get_row(1));
  // A cache deleted with answers still in it prints a debug line, so the tests clear it before it
  // goes out of scope.
  fresh.clear();
}

// For both kinds of text: a repeated question is a hit, the same name under another root is
// a question of its own, and the answers are those of the printed relative path.
TEST_F(WcardCacheTest, RepeatedQuestionIsAHitAndRootsAreApart) {
  struct CASE {
    bool wildcard;
  };
  const CASE cases[] = {{true}, {false}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.wildcard);
    // Matches m_leaf under m_c1 only.
    std::string target = rel(m_leaf, m_c1);
    // Turning the last letter into a question mark makes the text a wildcard that still fits the
    // same path: one ending in "leaf" is asked for as "lea?".
    if (c.wildcard) target.back() = '?';
    // If both roots gave the same relative path, the question under m_tree would rightly be
    // answered true and the case would prove nothing.
    ASSERT_NE(rel(m_leaf, m_c1), rel(m_leaf, m_tree));
    VYR_ASSIGNMENT* asgn = add(m_sect, kNetAlias, "", target.c_str());
    VYR_WCARD_CACHE cache;
    auto ask = [&](VYR_INSTANCE_NAME* root) {
      return c.wildcard ? cache.match_target_wildcard(root, m_leaf, asgn)
                        : cache.match_target_path(root, m_leaf, asgn);
    };
    auto counts = [&] {
      return c.wildcard ? std::make_pair(cache.get_wcard_queries(), cache.get_wcard_hits())
                        : std::make_pair(cache.get_rpath_queries(), cache.get_rpath_hits());
    };
    EXPECT_TRUE(ask(m_c1));
    EXPECT_EQ(std::make_pair(1u, 0u), counts());
    EXPECT_TRUE(ask(m_c1));
    EXPECT_EQ(std::make_pair(2u, 1u), counts());
    // A miss although text and name were both seen before, since the root is new. The false answer
    // is kept as well, so the next question under m_tree is a hit.
    EXPECT_FALSE(ask(m_tree));
    EXPECT_EQ(std::make_pair(3u, 1u), counts());
    EXPECT_FALSE(ask(m_tree));
    EXPECT_TRUE(ask(m_c1));
    // Five questions, of which only the first under each root was a miss: 5 - 2 = 3 hits.
    EXPECT_EQ(std::make_pair(5u, 3u), counts());
    // One record for each root asked about, not one for each question.
    EXPECT_EQ(2u, cache.size_record());
    cache.clear();
  }
}

TEST_F(WcardCacheTest, TextUsedAsTargetAndAsSourceIsCompiledOnceAndShared) {
  // The third argument of add is the source text and the fourth the target text, so "*leaf" is the
  // target here and the source in the next line.
  VYR_ASSIGNMENT* as_target = add(m_sect, kNetAlias, "", "*leaf");
  VYR_ASSIGNMENT* as_source = add(m_sect, kLinkDelay, "*leaf", "t");
  VYR_WCARD_CACHE cache;
  EXPECT_TRUE(cache.match_target_wildcard(m_c1, m_leaf, as_target));
  EXPECT_TRUE(cache.match_source_wildcard(m_c1, m_leaf, as_source));
  EXPECT_EQ(1u, cache.size_wcard());
  // The second question has the same root, text and name as the first, so it is answered from the
  // first one's entry even though it concerns a source.
  EXPECT_EQ(1u, cache.get_wcard_hits());
  cache.clear();
}

TEST_F(WcardCacheTest, ClearRestartsIdsAndCounters) {
  VYR_ASSIGNMENT* asgn = add(m_sect, kNetAlias, "", "*leaf");
  VYR_WCARD_CACHE cache;
  cache.match_target_wildcard(m_c1, m_leaf, asgn);
  cache.match_target_wildcard(m_c1, m_leaf, asgn);
  // Takes id 2, after "*leaf". Getting id 1 for the same text after the clear shows that the
  // numbering restarts and does not merely continue.
  cache.get_regexp("b*");
  cache.get_section_types(kLinkDelay);
  cache.get_section_assignments(m_sect, kNetAlias);
  cache.clear();
  EXPECT_EQ(0u, cache.size_wcard());
  EXPECT_EQ(0u, cache.size_record());
  EXPECT_EQ(0u, cache.get_wcard_queries() + cache.get_wcard_hits());
  EXPECT_EQ(1u, cache.get_regexp("b*")->first);
  EXPECT_EQ(1u, cache.get_iname_id(m_c1));
  // The answer is asked again, not remembered.
  EXPECT_TRUE(cache.match_target_wildcard(m_c1, m_leaf, asgn));
  EXPECT_EQ(0u, cache.get_wcard_hits());
  cache.clear();
}

TEST_F(WcardCacheTest, KeptSectionListDoesNotSeeALaterAssignment) {
  VYR_ASSIGNMENT* first = add(m_sect, kNetAlias, "", "*a");
  VYR_WCARD_CACHE cache;
  // The first request builds the list and later ones return it as it was. An assignment added in
  // between stays out of sight until clear() drops the list, after which both are found.
  EXPECT_EQ((VYR_ASGN_LIST{first}), cache.get_section_assignments(m_sect, kNetAlias));
  add(m_sect, kNetAlias, "", "*b");
  EXPECT_EQ((VYR_ASGN_LIST{first}), cache.get_section_assignments(m_sect, kNetAlias));
  EXPECT_TRUE(cache.get_section_assignments(m_sect, kLinkDelay).empty());
  EXPECT_EQ(mrv_get_variable_section_types(kLinkDelay), cache.get_section_types(kLinkDelay));
  cache.clear();
  EXPECT_EQ(2u, cache.get_section_assignments(m_sect, kNetAlias).size());
  cache.clear();
}

TEST_F(WcardCacheTest, StatisticsLineAndHitRates) {
  VYR_WCARD_CACHE cache;
  {
    VYR_DEBUG_CAPTURE capture;
    cache.print_statistics();
    ASSERT_EQ(1u, capture.lines().size());
    EXPECT_EQ(
        "Wcard manager wcard_entries=0 queries=0 hits=0 (0%)rpath_entries=0 queries=0 hits=0 "
        "(0%)",
        capture.lines()[0]);
  }
  VYR_ASSIGNMENT* wild = add(m_sect, kNetAlias, "", "*leaf");
  VYR_ASSIGNMENT* path = add(m_sect, kNetAlias, "", rel(m_leaf, m_c1).c_str());
  // Two equal questions are one miss and one hit, 50%. The three path questions below are one miss
  // and two hits, and 200 / 3 is cut down to 66%, not rounded up to 67%.
  for (int i = 0; i < 2; ++i) cache.match_target_wildcard(m_c1, m_leaf, wild);
  for (int i = 0; i < 3; ++i) cache.match_target_path(m_c1, m_leaf, path);
  {
    VYR_DEBUG_CAPTURE capture;
    cache.print_statistics();
    ASSERT_EQ(1u, capture.lines().size());
    EXPECT_EQ(
        "Wcard manager wcard_entries=1 queries=2 hits=1 (50%)rpath_entries=1 queries=3 hits=2 "
        "(66%)",
        capture.lines()[0]);
  }
  cache.clear();
  // Hits times 100 past 32 bits.
  struct RATE {
    uint32_t hits, queries;
    const char* text;
  };
  // Zero queries must not be divided by. 50000000 * 100 is 5000000000, which would wrap to
  // 705032704 in 32 bits and give 14% instead of 100%. The last pair gives 400000000000 /
  // 4294967295, which is cut to 93%.
  const RATE rates[] = {
      {0, 0, "0%"}, {0, 7, "0%"}, {50000000, 50000000, "100%"}, {4000000000u, 4294967295u, "93%"}};
  for (const RATE& r : rates) EXPECT_EQ(r.text, VYR_WCARD_CACHE::hit_rate(r.hits, r.queries));
}

TEST_F(WcardCacheTest, DeletingAnUnclearedCacheSaysSo) {
  VYR_ASSIGNMENT* asgn = add(m_sect, kNetAlias, "", "*leaf");
  for (bool cleared : {false, true}) {
    SCOPED_TRACE(cleared);
    std::unique_ptr<VYR_WCARD_CACHE> cache(new VYR_WCARD_CACHE);
    cache->match_target_wildcard(m_c1, m_leaf, asgn);
    cache->get_section_assignments(m_sect, kNetAlias);
    if (cleared) cache->clear();
    // Capturing starts after the clear, so the lines compared are those printed by the deletion
    // alone.
    VYR_DEBUG_CAPTURE capture;
    cache.reset();
    std::vector<std::string> expected;
    if (!cleared) expected.push_back("Wcard cache has not been cleared.");
    EXPECT_EQ(expected, capture.lines());
  }
}

TEST_F(WcardCacheTest, BrokenRequestsAreInternalErrors) {
  VYR_WCARD_CACHE cache;
  // Both ends of the range are excluded: the NONE value and the LAST_VARIABLE marker are refused
  // alike.
  EXPECT_INTERNAL_ERROR(cache.get_section_types(MRV_VARIABLE_TYPE_NONE),
                        "type > MRV_VARIABLE_TYPE_NONE && type < "
                        "MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE");
  EXPECT_INTERNAL_ERROR(cache.get_section_types(MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE),
                        "type > MRV_VARIABLE_TYPE_NONE && type < "
                        "MRV_VARIABLE_TYPE_MRV_MRV_LAST_VARIABLE");
  VYR_WCARD_MATCH_TABLE table;
  // Reading an answer that was never stored is an error, not false, so a caller has to ask
  // has_value first.
  EXPECT_INTERNAL_ERROR(VYR_WCARD_CACHE::get_cached_match(&table, 1, 1),
                        "has_value(regexp_id, name_id)");
  VYR_WCARD_CACHE::set_cached_match(&table, 1, 1, true);
  // Row 1 exists by now, but an answer for name 1 says nothing about its neighbour 2.
  EXPECT_INTERNAL_ERROR(VYR_WCARD_CACHE::get_cached_match(&table, 1, 2),
                        "has_value(regexp_id, name_id)");
  EXPECT_TRUE(VYR_WCARD_CACHE::get_cached_match(&table, 1, 1));
}

// Rows keep answers for ids far apart in blocks: the same answers as a plain map, with
// memory by answered block rather than by the highest id.
TEST(WcardMatchRow, SparseRowEqualsAMapOnRandomWrites) {
  // A fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937 random(24);
  VYR_WCARD_MATCH_TABLE table;
  std::map<std::pair<uint32_t, uint32_t>, bool> expected;
  for (int i = 0; i < 20000; ++i) {
    uint32_t row = 1 + random() % 5;
    // Mostly spread over a million ids, some neighbours, some at the top of the range.
    uint32_t id = i % 10 == 0 ? 0xFFFFFFFFu - random() % 64 : random() % 1000000;
    // Pairs recur, above all at the top of the range, where 2000 writes fall on 5 * 64 = 320
    // pairs. The later value must replace the earlier one, false over true included, as the
    // assignment to the map does.
    bool value = random() % 2;
    VYR_WCARD_CACHE::set_cached_match(&table, row, id, value);
    expected[{row, id}] = value;
  }
  for (const auto& e : expected) {
    ASSERT_TRUE(table.has_value(e.first.first, e.first.second));
    ASSERT_EQ(e.second, VYR_WCARD_CACHE::get_cached_match(&table, e.first.first, e.first.second));
  }
  for (int i = 0; i < 20000; ++i) {
    // Rows 0, 6 and 7 are never written, so has_value is also asked about rows that do not exist
    // and must answer false there.
    uint32_t row = random() % 8, id = random() % 1000000;
    ASSERT_EQ(expected.count({row, id}) != 0, table.has_value(row, id));
  }
  // A thousand answers a thousand ids apart: far below two dense million-bit vectors.
  VYR_WCARD_MATCH_TABLE spread;
  for (uint32_t k = 0; k < 1000; ++k) VYR_WCARD_CACHE::set_cached_match(&spread, 1, k * 1000, true);
  // A dense vector of a million bits takes 125000 bytes, and two take 250000. The limit of 65536
  // bytes leaves about 65 bytes for each of the 1000 answers.
  EXPECT_LT(spread.memory_bytes(), size_t(64 * 1024));
}

// Random questions over a random tree, with repeats, against a regexp match or a printed
// path made for each question.
TEST_F(WcardCacheTest, CachedAnswersEqualDirectMatchingOnRandomQuestions) {
  std::mt19937 random(7);
  std::vector<VYR_INSTANCE_NAME*> names{m_c1, m_leaf};
  const char* entities[] = {"A", "B", "leaf_ent"};
  for (int i = 0; i < 200; ++i) {
    // The first five names go directly under the tree's root and the rest under a random earlier
    // name, which gives paths of varying depth.
    VYR_INSTANCE_NAME* parent = i < 5 ? m_tree : names[random() % names.size()];
    // The running number at the end keeps names distinct, while i % 13 makes beginnings recur for
    // the patterns to catch: 14 gives "n1_14" and 27 gives "n1_27".
    names.push_back(name(parent, "n" + std::to_string(i % 13) + "_" + std::to_string(i),
                         entities[random() % 3]));
  }
  const char* patterns[] = {"*", "*n1*", "A:*|*", "*|B:n?_*", "*_1?", "leaf_ent:*"};
  std::vector<VYR_ASSIGNMENT*> asgns;
  for (const char* p : patterns) asgns.push_back(add(m_sect, kNetAlias, "", p));
  VYR_WCARD_CACHE cache;
  for (int q = 0; q < 4000; ++q) {
    VYR_INSTANCE_NAME* n = names[random() % names.size()];
    std::vector<VYR_INSTANCE_NAME*> ancestors;
    // The walk starts at the parent, so a name is never its own root. The list cannot be empty,
    // because every name in the vector was created under a parent.
    for (VYR_INSTANCE_NAME* up = n->get_parent(); up; up = up->get_parent())
      ancestors.push_back(up);
    VYR_INSTANCE_NAME* root = ancestors[random() % ancestors.size()];
    std::string path = rel(n, root);
    if (q % 2 == 0) {
      size_t k = random() % asgns.size();
      std::string expression(patterns[k]);
      // Rewrites the wildcard in place as a regular expression. Compiling it anew for each
      // question gives an answer that owes nothing to the cache.
      gen_wildcard_to_reg_expr(expression, false);
      ZRK_REGEXP direct(expression.c_str(), true);
      ASSERT_EQ(direct.matches_whole(path), cache.match_target_wildcard(root, n, asgns[k]))
          << patterns[k] << " " << path;
    } else {
      // An exact text: the name's own path half of the time, else another name's.
      VYR_INSTANCE_NAME* other = random() % 2 ? n : names[random() % names.size()];
      // The text is relative to the other name's direct parent, whichever root was drawn, so both
      // matching and differing paths come up.
      std::string text = rel(other, other->get_parent());
      VYR_ASSIGNMENT* exact = add(m_sect, kLinkDelay, "", text.c_str());
      ASSERT_EQ(text == path, cache.match_target_path(root, n, exact)) << text << " " << path;
    }
  }
  // Without a single hit the loop would have compared only fresh answers and never a remembered
  // one.
  EXPECT_GT(cache.get_wcard_hits(), 0u);
  cache.clear();
}

// A collection that deleted names empties the open match cache, whose keys are addresses.
TEST_F(WcardCacheTest, CollectionThatDeletesNamesEmptiesTheOpenCache) {
  VYR_ASSIGNMENT* asgn = add(m_sect, kNetAlias, "", "*");
  for (bool deletes : {false, true}) {
    SCOPED_TRACE(deletes);
    // The two passes need different names, since the first victim is still in the tree when the
    // second is made.
    VYR_INSTANCE_NAME* victim = name(m_c1, deletes ? "gone" : "stays");
    m_inst->pre_process_wildcard();
    VYR_WCARD_CACHE* cache = m_inst->get_wcard_cache();
    ASSERT_NE(nullptr, cache);
    cache->match_target_wildcard(m_c1, victim, asgn);
    if (deletes) victim->get_flags().set_flag(VYR_INSTANCE_NAME_FLAG::DESTROY);
    {
      VYR_DEBUG_CAPTURE quiet;
      VYR_NAME_MGR::garbage_collect(m_inst);
    }
    ASSERT_EQ(cache, m_inst->get_wcard_cache());
    // A name created later could get the address of a deleted one and inherit its answers. When
    // nothing was deleted the addresses still hold, and the answers are kept.
    EXPECT_EQ(deletes ? 0u : 1u, cache->size_record());
    EXPECT_EQ(deletes ? 0u : 1u, cache->size_wcard());
    VYR_DEBUG_CAPTURE quiet;
    m_inst->post_process_wildcard(false);
    EXPECT_EQ(nullptr, m_inst->get_wcard_cache());
  }
}

// Renumbering gives names other ids: the answers kept under the old ones go.
TEST_F(WcardCacheTest, CompactionEmptiesTheOpenCache) {
  VYR_ASSIGNMENT* asgn = add(m_sect, kNetAlias, "", "*");
  // Created before the other name and then collected, it leaves a gap that compaction closes by
  // renumbering.
  VYR_INSTANCE_NAME* gone = name(m_c1, "gone");
  VYR_INSTANCE_NAME* kept = name(m_c1, "kept");
  gone->get_flags().set_flag(VYR_INSTANCE_NAME_FLAG::DESTROY);
  {
    VYR_DEBUG_CAPTURE quiet;
    VYR_NAME_MGR::garbage_collect(m_inst);
  }
  // Opened only after the collection, so that the compaction alone can be what empties the cache.
  m_inst->pre_process_wildcard();
  VYR_WCARD_CACHE* cache = m_inst->get_wcard_cache();
  ASSERT_NE(nullptr, cache);
  cache->match_target_wildcard(m_c1, kept, asgn);
  ASSERT_EQ(1u, cache->size_record());
  VYR_NAME_MGR::ID_MAP map;
  ASSERT_TRUE(VYR_NAME_MGR::compact_name_vector(&map));
  // The cache is emptied in place and not replaced, so a pointer to it stays good across the
  // compaction.
  ASSERT_EQ(cache, m_inst->get_wcard_cache());
  EXPECT_EQ(0u, cache->size_record());
  EXPECT_EQ(0u, cache->size_wcard());
  VYR_DEBUG_CAPTURE quiet;
  m_inst->post_process_wildcard(false);
}

}  // namespace
