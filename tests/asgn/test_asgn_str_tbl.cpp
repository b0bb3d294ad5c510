// The string table of target paths and the two-id paths.
#include "asgn_fixture.h"

namespace {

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
  EXPECT_STREQ("top", t.find_string("top", &again));
  EXPECT_EQ(id1, again);
  EXPECT_EQ(2, refs(mgr(), id1));
  EXPECT_TRUE(t.release_string(id1));
  EXPECT_TRUE(t.release_string(id1));
  EXPECT_EQ(nullptr, t.get_entry(id1));
  EXPECT_EQ(nullptr, t.find_string("top", &again));
  t.add_string("next", &id2);
  EXPECT_EQ(id1 + 1, id2);
  EXPECT_FALSE(t.release_string(1000));
  EXPECT_INTERNAL_ERROR(t.release_string(id1), "data != 0");
}

TEST(AsgnStrTbl, VectorGrowsToTwiceTheIdAndShrinksOnlyWhenTheHashIsDropped) {
  VYR_ASGN_INFO_STR_TBL t;
  std::vector<size_t> sizes;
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
  h ^= (h << 5) + (h >> 2) + 98;
  EXPECT_EQ(h, VYR_ASGN_STR_OPS::hash("ab"));
  EXPECT_EQ(0xFFFFFFFFu, VYR_ASGN_STR_OPS::hash("\xff"));  // bytes count as signed
}

TEST_F(AsgnTest, PathsSplitAtTheLastBarAndRebuildExactly) {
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
  EXPECT_EQ(0u, mgr()->strings().entry_count());
  VYR_ASSIGNMENT_INFO_HPATH none;
  EXPECT_INTERNAL_ERROR(none.set_hpath_str(nullptr, "x"), "mgr != 0");
}

TEST_F(AsgnTest, ParentAndUnitReferencesFollowTheRecords) {
  std::unique_ptr<VYR_ASSIGNMENT> a(make(10, "", "top|u1"));
  std::unique_ptr<VYR_ASSIGNMENT> b(make(10, "", "top|u2"));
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
  EXPECT_NE(std::string::npos,
            capture.lines()[0].find("String table stats: next string id: 3 entries: 4"));
  mgr()->drop_string_hash();
  EXPECT_FALSE(mgr()->strings().has_hash());
  EXPECT_EQ("top|u1", target_of(a.get()));
  std::unique_ptr<VYR_ASSIGNMENT> b(make(10, "", "top|u2"));
  EXPECT_EQ(a->info()->target_path().get_parent_id(), b->info()->target_path().get_parent_id());
}
