// The search key: one order over imported and database assignments, so that a database
// assignment finds the imported ones that mean the same setting.
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "asgn_test_util.h"
#include "vyr_asgn_reader_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_section_sys.h"

namespace {

// Takes part in the order only when a key has been told to check it; otherwise two assignments
// that differ in this flag alone have equal keys.
const VYR_ASSIGNMENT::FLAG_ENUM kFromNetlist = vyr_asgn_flag(5);

// A root section without parent that is given the assignment info manager directly, so that stored
// assignments can be made below it without a compile instance.
class OWNER_SECTION : public VYR_SECTION {
 public:
  explicit OWNER_SECTION(VYR_ASGN_INFO_MGR* mgr)
      : VYR_SECTION(MRV_SECTION_TYPE_COMPILE_INSTANCE, "top", nullptr) {
    set_asgn_info_mgr(mgr);
  }
};

// Imported assignments, database assignments in named sections, and keys of both.
class SearchKeyTest : public ::testing::Test {
 protected:
  // Takes the target before the source, while the constructor takes them the other way round. The
  // fixture owns the object through a pointer, so the returned address stays valid as the vector
  // grows.
  MRV_ASSIGNMENT* imported(int type, const char* target, const char* section = "x",
                           const char* source = "", const char* variable = "v") {
    m_imported.emplace_back(
        new MRV_ASSIGNMENT(var(type), variable, "1", source, target, nullptr, section));
    return m_imported.back().get();
  }
  VYR_ASSIGNMENT* stored(int type, const char* target, const char* section = "x",
                         const char* source = "", const char* parameter = "v") {
    // (A subsection without name would be the first of its type.)
    VYR_SECTION* s = m_sections[section];
    // Looking up a new name has just put a null into the map, which is the sign to create the
    // subsection. The map tells case apart, so "s" and "S" are requested as two subsections
    // although their keys compare equal.
    if (!s) s = m_sections[section] = m_top.create_subsection(sec(11), section);
    return s->create_assignment(nullptr, nullptr, source, target, var(type), parameter, "1",
                                nullptr, true);
  }
  static VYR_MRV_SEARCH_KEY key(MRV_ASSIGNMENT* a) {
    VYR_MRV_SEARCH_KEY k;
    k.set_assignment(a);
    return k;
  }
  static VYR_MRV_SEARCH_KEY key(VYR_ASSIGNMENT* a) {
    VYR_MRV_SEARCH_KEY k;
    k.set_vyr_assignment(a, nullptr);
    return k;
  }
  // -1 when l sorts first, 1 when r does, 0 for equal keys.
  static int order(const VYR_MRV_SEARCH_KEY& l, const VYR_MRV_SEARCH_KEY& r) {
    // Asking in both directions tells equal keys from ordered ones and catches a comparison that
    // claims both. With types 10 and 11, only the first question is true and the result is -1.
    bool lr = l < r, rl = r < l;
    EXPECT_FALSE(lr && rl);
    return lr ? -1 : rl ? 1 : 0;
  }

  // Must be declared before m_top, whose initialiser uses it. Members are destroyed in reverse
  // order, so the sections go before their manager.
  std::unique_ptr<VYR_ASGN_INFO_MGR> m_mgr{new VYR_ASGN_INFO_MGR()};
  OWNER_SECTION m_top{m_mgr.get()};
  std::vector<std::unique_ptr<MRV_ASSIGNMENT>> m_imported;
  std::map<std::string, VYR_SECTION*> m_sections;
};

}  // namespace

TEST_F(SearchKeyTest, KeyOrder) {
  const int param = MRV_VARIABLE_TYPE_HDL_PARAM;
  struct ROW {
    const char* what;
    VYR_MRV_SEARCH_KEY l, r;
    int expected;
  };
  // These two carry one argument each. The one with argument 5 sorts first because it lacks
  // argument 4, which is compared earlier; if argument 5 came first, the result would be reversed.
  MRV_ASSIGNMENT* with_rise = imported(11, "a|b");
  with_rise->set_argument(arg(4), "x");
  MRV_ASSIGNMENT* with_fall = imported(11, "a|b");
  with_fall->set_argument(arg(5), "x");
  VYR_ASSIGNMENT* db_rise = stored(11, "a|b", "s");
  db_rise->add_argument(arg(4), "x");
  // Where two fields disagree, the row shows which decides: source "b" with target "a" sorts after
  // source "a" with target "b", so the source wins. Arguments count only between keys of the same
  // kind; an imported key and a stored key ignore them.
  const ROW rows[] = {
      {"type first, as numbers", key(imported(10, "z")), key(imported(11, "a")), -1},
      {"source before target", key(imported(11, "a", "x", "b")), key(imported(11, "b", "x", "a")),
       1},
      {"target bytes", key(imported(11, "a|B")), key(imported(11, "a|b")), -1},
      {"target case counts", key(imported(11, "a|b")), key(stored(11, "a|B")), 1},
      {"section id ignores case", key(imported(11, "a|b", "Sec")), key(stored(11, "a|b", "sEC")),
       0},
      {"section id order", key(imported(11, "a|b", "a")), key(imported(11, "a|b", "B")), -1},
      {"parameter string of a plain type ignored", key(imported(11, "t", "x", "", "p1")),
       key(stored(11, "t", "x", "", "p2")), 0},
      {"parameter string of a parameter type", key(imported(param, "t", "x", "", "p1")),
       key(stored(param, "t", "x", "", "p2")), -1},
      {"variable string of type 0", key(imported(0, "t", "x", "", "b")),
       key(imported(0, "t", "x", "", "a")), 1},
      {"imported and stored skip arguments", key(with_rise), key(stored(11, "a|b")), 0},
      {"stored and imported skip arguments", key(db_rise), key(imported(11, "a|b", "s")), 0},
      {"imported without argument 4 first", key(imported(11, "a|b")), key(with_rise), -1},
      {"argument 4 before argument 5", key(with_fall), key(with_rise), -1},
      {"stored without argument 4 first", key(stored(11, "a|b", "s")), key(db_rise), -1},
  };
  for (const ROW& row : rows) EXPECT_EQ(row.expected, order(row.l, row.r)) << row.what;
}

TEST_F(SearchKeyTest, NetlistFlagSortsFirstOnlyWhenAsked) {
  VYR_ASSIGNMENT* plain = stored(11, "n2", "a");
  VYR_ASSIGNMENT* netlist = stored(11, "n2", "a");
  netlist->set_flag(kFromNetlist);
  VYR_MRV_SEARCH_KEY l = key(netlist), r = key(plain);
  EXPECT_EQ(0, order(l, r));
  // Set on the left key alone, and that is enough: the left operand's setting brings the flag into
  // the comparison.
  l.set_check_from_netlist_flag(true);
  EXPECT_TRUE(l < r);
  VYR_MRV_SEARCH_KEY plain_checked = r;
  plain_checked.set_check_from_netlist_flag(true);
  EXPECT_FALSE(plain_checked < l);
  // The flag exists only on stored assignments, so a checking comparison stops when either side is
  // imported. The message names the right operand here and the left one further down.
  EXPECT_INTERNAL_ERROR(l < key(imported(11, "n2", "a")), "r.m_vyr_assignment != NULL");
  VYR_MRV_SEARCH_KEY imp = key(imported(11, "n2", "a"));
  imp.set_check_from_netlist_flag(true);
  EXPECT_INTERNAL_ERROR(imp < r, "m_vyr_assignment != NULL");
}

TEST_F(SearchKeyTest, GettersOfBothKindsAndTheInvalidKey) {
  VYR_MRV_SEARCH_KEY i = key(imported(11, "a|b", "s", "src", "fanout_cap"));
  VYR_MRV_SEARCH_KEY d = key(stored(11, "a|b", "s", "src", "fanout_cap"));
  for (const VYR_MRV_SEARCH_KEY* k : {&i, &d}) {
    std::string s;
    EXPECT_EQ(var(11), k->get_type());
    // The text is read through the returned pointer; the string passed in is only a buffer and
    // need not hold the result.
    EXPECT_EQ("a|b", *k->get_target_str(&s));
    EXPECT_EQ("src", *k->get_source_str(&s));
  }
  EXPECT_EQ(sec(11), d.get_stype());
  VYR_MRV_SEARCH_KEY copy(d);
  EXPECT_EQ(0, order(copy, i));
  // A key given neither kind of assignment can be created but not used: the getter stops, and so
  // does a comparison with it on either side.
  VYR_MRV_SEARCH_KEY empty;
  EXPECT_INTERNAL_ERROR(empty.get_type(), "Invalid search key");
  EXPECT_INTERNAL_ERROR((void)(empty < i), "Invalid search key");
  EXPECT_INTERNAL_ERROR((void)(i < empty), "Invalid search key");
  // The comparison respects case: "A" is 65 and "a" is 97, so the result is negative.
  EXPECT_LT(VYR_MRV_SEARCH_KEY::compare_mrv_string("A", "a"), 0);
}

// An imported assignment of a revision-scoped variable without section id is keyed under
// the active revision, as a database assignment in the revision's section is.
TEST_F(SearchKeyTest, RevisionScopedKeysUseTheActiveRevision) {
  VYR_TEMP_DIR dir;
  // The settings file holds no assignments; it is there so that "rev" can be opened and become the
  // active revision.
  asgn_write_file(dir.file("rev.vset"), "vyrset 1\n");
  MRV_MANAGER* mgr = MRV_MANAGER::init_mrv_manager();
  ASSERT_EQ(0,
            mgr->open_project(dir.path().c_str(), "proj", "rev", false, true, true, false, false));
  EXPECT_EQ(0, order(key(imported(553, "", "")), key(stored(553, "", "REV"))));
  // "rev" sorts before "rf" at the second letter. An empty section id would sort first as well, so
  // it is the equality above that proves the revision name is used.
  EXPECT_EQ(-1, order(key(imported(553, "", "")), key(stored(553, "", "rf"))));
  MRV_MANAGER::uninit_mrv_manager();
}

// Every imported key equal to a database key is in the database key's equal range.
TEST_F(SearchKeyTest, EqualRangeOfADatabaseKeyFindsEveryEqualImportedKey) {
  // The fixed seed makes a failure repeatable with the same compiler. The picks within one
  // argument list may be evaluated in any order, so another compiler can build different data from
  // the same numbers.
  std::mt19937 rng(7);
  const int types[] = {0, 11, 21, MRV_VARIABLE_TYPE_HDL_PARAM};
  const char* texts[] = {"", "a", "A", "a|b", "b"};
  const char* sections[] = {"r", "s", "S", "t"};
  // The table is taken by reference to keep its array type; by value it would become a pointer and
  // the element count would be wrong.
  auto pick = [&](auto& table) { return table[rng() % (sizeof table / sizeof table[0])]; };
  VYR_MRV_ASGN_MMAP index;
  for (int n = 0; n < 400; ++n) {
    MRV_ASSIGNMENT* a =
        imported(pick(types), pick(texts), pick(sections), pick(texts), pick(texts));
    // Set before the key goes into the index, since changing an argument later would break the
    // order of the entries. Imported entries that differ only in arguments sort apart, yet all
    // equal the same database key. They stay adjacent only as long as arguments are compared last.
    if (rng() % 3 == 0) a->set_argument(arg(4), "r");
    if (rng() % 3 == 0) a->set_argument(arg(5), "f");
    index.emplace(key(a), a);
  }
  for (int n = 0; n < 100; ++n) {
    VYR_ASSIGNMENT* d = stored(pick(types), pick(texts), pick(sections), pick(texts), pick(texts));
    VYR_MRV_SEARCH_KEY k = key(d);
    auto range = index.equal_range(k);
    size_t in_range = 0, equal = 0;
    for (auto it = range.first; it != range.second; ++it, ++in_range)
      EXPECT_EQ(0, order(k, it->first));
    // Counts matches by testing each entry, without relying on the map's search. Every entry in
    // the range was found equal above, so matching counts mean the range holds exactly the equal
    // entries.
    for (auto& entry : index)
      if (!(k < entry.first) && !(entry.first < k)) ++equal;
    EXPECT_EQ(equal, in_range);
  }
}
