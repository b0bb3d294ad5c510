// The string table of target paths and the two-id paths.
#include "asgn_fixture.h"

namespace {

// An id without an entry counts as zero references, so callers can ask about released ids and
// empty path pieces without a check of their own.
int refs(VYR_ASGN_INFO_MGR* m, int32_t id) {
  const VYR_ASGN_INFO_STR_DATA* d = m->strings().get_entry(id);
  return d ? d->m_ref_count : 0;
}

}  // namespace

TEST_F(AsgnTest, InterningCountsReferencesAndNeverReusesIds) {
  VYR_ASGN_INFO_STR_TBL& t = mgr()->strings();
  int32_t id1 = 0, id2 = 0, again = 0;
  EXPECT_EQ(nullptr, t.find_string("top", &id1));
  EXPECT_EQ(0, id1);
  EXPECT_STREQ("top", t.add_string("top", &id1));
  // A successful lookup takes a reference just as adding does. The count is now two, and it takes
  // two releases before the entry disappears.
  EXPECT_STREQ("top", t.find_string("top", &again));
  EXPECT_EQ(id1, again);
  EXPECT_EQ(2, refs(mgr(), id1));
  EXPECT_TRUE(t.release_string(id1));
  EXPECT_TRUE(t.release_string(id1));
  EXPECT_EQ(nullptr, t.get_entry(id1));
  EXPECT_EQ(nullptr, t.find_string("top", &again));
  t.add_string("next", &id2);
  EXPECT_EQ(id1 + 1, id2);
  // An id beyond the table is refused quietly with false, while a used id whose entry is already
  // gone raises an internal error.
  EXPECT_FALSE(t.release_string(1000));
  EXPECT_INTERNAL_ERROR(t.release_string(id1), "data != 0");
}

TEST(AsgnStrTbl, VectorGrowsToTwiceTheIdAndShrinksOnlyWhenTheHashIsDropped) {
  VYR_ASGN_INFO_STR_TBL t;
  std::vector<size_t> sizes;
  // The id is the index in the vector, which grows to twice the id when that index does not fit.
  // Id 1 gives size 2, id 2 gives 4, id 3 fits, id 4 gives 8 and id 5 fits.
  for (int i = 1; i <= 5; ++i) {
    int32_t id;
    t.add_string(std::to_string(i).c_str(), &id);
    EXPECT_EQ(i, id);
    sizes.push_back(t.vector_size());
  }
  EXPECT_EQ((std::vector<size_t>{2, 4, 4, 8, 8}), sizes);
  EXPECT_TRUE(t.has_hash());
  t.drop_string_hash();
  EXPECT_FALSE(t.has_hash());
  // Dropping the hash trims the vector to the highest id plus one, here 5 + 1.
  EXPECT_EQ(6u, t.vector_size());
  int32_t id;
  EXPECT_STREQ("3", t.find_string("3", &id));  // the hash comes back from the vector
  EXPECT_EQ(3, id);
  EXPECT_TRUE(t.has_hash());
  t.clear();
  EXPECT_EQ(1, t.get_next_id());
  EXPECT_EQ(0u, t.vector_size());
}

TEST(AsgnStrTbl, HashOfTexts) {
  EXPECT_EQ(0u, VYR_ASGN_STR_OPS::hash(""));
  EXPECT_EQ(97u, VYR_ASGN_STR_OPS::hash("a"));
  uint32_t h = 97;
  // Worked out for "ab": 97 * 32 + 97 / 4 + 98 is 3104 + 24 + 98 = 3226, and 97 xor 3226 gives
  // 3323.
  h ^= (h << 5) + (h >> 2) + 98;
  EXPECT_EQ(h, VYR_ASGN_STR_OPS::hash("ab"));
  EXPECT_EQ(0xFFFFFFFFu, VYR_ASGN_STR_OPS::hash("\xff"));  // bytes count as signed
}

TEST_F(AsgnTest, PathsSplitAtTheLastBarAndRebuildExactly) {
  // A bar at the front still yields a parent id, though the text before it is empty. That is how
  // "|top" and "top" can be told apart when the path is rebuilt.
  struct Row {
    const char* text;
    bool parent;
    bool unit;
  } rows[] = {{"|top", true, true}, {"top", false, true}, {"a|b|c", true, true},
              {"a|", true, false},  {"", false, false},   {"|", true, false}};
  for (const Row& r : rows) {
    VYR_ASSIGNMENT_INFO_HPATH p(mgr(), r.text);
    std::string out;
    EXPECT_EQ(r.text, p.get_hpath_str(out));
    EXPECT_EQ(r.parent, p.get_parent_id() != 0) << r.text;
    EXPECT_EQ(r.unit, p.get_unit_name_id() != 0) << r.text;
    p.release();
  }
  VYR_ASSIGNMENT_INFO_HPATH a(mgr(), "a|b|c");
  EXPECT_STREQ("a|b", mgr()->strings().get_string(a.get_parent_id()));
  EXPECT_STREQ("c", mgr()->strings().get_string(a.get_unit_name_id()));
  a.release();
  // Zero entries here covers the loop as well: a reference kept by one of its paths would leave a
  // string in the table.
  EXPECT_EQ(0u, mgr()->strings().entry_count());
  VYR_ASSIGNMENT_INFO_HPATH none;
  EXPECT_INTERNAL_ERROR(none.set_hpath_str(nullptr, "x"), "mgr != 0");
}

TEST_F(AsgnTest, ParentAndUnitReferencesFollowTheRecords) {
  std::unique_ptr<VYR_ASSIGNMENT> a(make(10, "", "top|u1"));
  std::unique_ptr<VYR_ASSIGNMENT> b(make(10, "", "top|u2"));
  // The text "u1" stands without a parent here but shares its id with the last piece of "top|u1",
  // so a piece is stored once whichever path uses it.
  std::unique_ptr<VYR_ASSIGNMENT> c(make(11, "", "u1"));
  int32_t parent = a->info()->target_path().get_parent_id();
  int32_t unit = a->info()->target_path().get_unit_name_id();
  EXPECT_EQ(parent, b->info()->target_path().get_parent_id());
  EXPECT_EQ(unit, c->info()->target_path().get_unit_name_id());
  EXPECT_EQ(2, refs(mgr(), parent));
  EXPECT_EQ(2, refs(mgr(), unit));
  // A copied path holds its own references.
  {
    VYR_ASSIGNMENT_INFO_HPATH copy;
    copy = a->info()->target_path();
    EXPECT_EQ(3, refs(mgr(), parent));
    copy.release();
  }
  // The old path gives up both pieces. "top" falls from two references to one, held by b, and "u1"
  // likewise, held by c.
  a->set_target("other");
  EXPECT_EQ(1, refs(mgr(), parent));
  EXPECT_EQ(1, refs(mgr(), unit));
  b.reset();
  EXPECT_EQ(0, refs(mgr(), parent));
  c.reset();
  a.reset();
  EXPECT_EQ(0u, mgr()->strings().entry_count());
}

TEST_F(AsgnTest, StatsAndSplitTraces) {
  std::unique_ptr<VYR_ASSIGNMENT> a(make(10, "", "top|u1"));
  VYR_DEBUG_CAPTURE capture;
  mgr()->print_stats();
  ASSERT_FALSE(capture.lines().empty());
  // "top" and "u1" take the first two ids, so the next is 3. The four entries match the size the
  // vector grows to for id 2, not the number of strings.
  EXPECT_NE(std::string::npos,
            capture.lines()[0].find("String table stats: next string id: 3 entries: 4"));
  mgr()->drop_string_hash();
  EXPECT_FALSE(mgr()->strings().has_hash());
  EXPECT_EQ("top|u1", target_of(a.get()));
  // The lookup of "top" has to work from the vector again, since the hash was dropped. Sharing the
  // parent id proves that it did.
  std::unique_ptr<VYR_ASSIGNMENT> b(make(10, "", "top|u2"));
  EXPECT_EQ(a->info()->target_path().get_parent_id(), b->info()->target_path().get_parent_id());
}

// Setting a path again keeps the id of a piece whose text stays only where releasing it and
// looking it up again would give that id back. A table without its hash always takes the
// full way, so the same steps on it give the reference ids and counts.
TEST(AsgnStrTbl, ResettingAPathKeepsTheIdsTheFullWayGives) {
  // Each step sets the path in slot `slot`; slot 0 is the reused one, the others hold
  // references (a null text empties the slot).
  struct STEP {
    int slot;
    const char* text;
  };
  // In the first run slot 1 also holds "p", so its id survives a reset of slot 0. In the third "q"
  // is held by slot 0 alone: releasing it deletes the entry, and the next lookup must hand out a
  // new id.
  const std::vector<std::vector<STEP>> runs = {
      {{1, "p|u1"}, {0, "p|u1"}, {0, "p|u2"}, {0, "p|u3"}, {0, "q|u3"}, {0, "p|u1"}},
      {{0, "a|a"}, {0, "a|b"}, {0, "b|b"}, {0, "b|c"}},  // pieces of one id
      {{0, "q|u"}, {0, "q|v"}, {0, "r|v"}},              // a piece referenced only here
      {{1, "x|y"}, {0, "x|y"}, {1, nullptr}, {0, "x|z"}, {0, "|z"}, {0, "z"}, {0, "z|"}},
      {{1, "m|n"}, {2, "n"}, {0, "m|n"}, {0, "n|m"}, {0, "m|m"}, {0, "m|n"}},
  };
  for (size_t n = 0; n < runs.size(); ++n) {
    VYR_ASGN_INFO_MGR fast, full;
    VYR_ASSIGNMENT_INFO_HPATH fast_paths[3], full_paths[3];
    for (const STEP& step : runs[n]) {
      // Dropped before each step, so that the second table never gets to use the shortcut.
      full.strings().drop_string_hash();
      fast_paths[step.slot].set_hpath_str(&fast, step.text ? step.text : "");
      full_paths[step.slot].set_hpath_str(&full, step.text ? step.text : "");
      // Slots that this step did not touch are compared too, because their pieces may share
      // references with the path that changed.
      for (int s = 0; s < 3; ++s) {
        const VYR_ASSIGNMENT_INFO_HPATH& a = fast_paths[s];
        const VYR_ASSIGNMENT_INFO_HPATH& b = full_paths[s];
        ASSERT_EQ(b.get_parent_id(), a.get_parent_id())
            << "run " << n << " at " << (step.text ? step.text : "-");
        ASSERT_EQ(b.get_unit_name_id(), a.get_unit_name_id()) << "run " << n;
        ASSERT_EQ(refs(&full, b.get_parent_id()), refs(&fast, a.get_parent_id())) << "run " << n;
        ASSERT_EQ(refs(&full, b.get_unit_name_id()), refs(&fast, a.get_unit_name_id()));
      }
      std::string out;
      EXPECT_EQ(step.text ? step.text : "", fast_paths[step.slot].get_hpath_str(out));
    }
    // Equal counters mean that both tables handed out the same number of ids, so the shortcut
    // neither saved nor wasted one.
    EXPECT_EQ(full.strings().get_next_id(), fast.strings().get_next_id()) << "run " << n;
    EXPECT_EQ(full.strings().entry_count(), fast.strings().entry_count()) << "run " << n;
    for (int s = 0; s < 3; ++s) {
      fast_paths[s].set_hpath_str(&fast, "");
      full_paths[s].set_hpath_str(&full, "");
    }
    EXPECT_EQ(0u, fast.strings().entry_count()) << "run " << n;
  }
  // A lookup builds a dropped hash again, also for the texts set last.
  VYR_ASGN_INFO_MGR m;
  VYR_ASSIGNMENT_INFO_HPATH a(&m, "h|k");
  m.strings().drop_string_hash();
  VYR_ASSIGNMENT_INFO_HPATH b(&m, "h|k");
  EXPECT_TRUE(m.strings().has_hash());
  EXPECT_EQ(a.get_unit_name_id(), b.get_unit_name_id());
  EXPECT_EQ(2, refs(&m, b.get_unit_name_id()));
  // Setting an empty path gives back the references the path held.
  a.set_hpath_str(&m, "");
  b.set_hpath_str(&m, "");
}
