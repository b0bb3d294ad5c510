// Containers: the key order, insertion and removal, and the probe lookups.
#include <functional>
#include <map>

#include "asgn_fixture.h"
#include "vyr_vlt_containers.h"

namespace {

// The arguments are type, source, target and parameter; the value stays at make's default, v,
// unless a row sets it.
typedef std::function<VYR_ASSIGNMENT*(int, const char*, const char*, const char*)> MAKE;
typedef std::pair<VYR_ASSIGNMENT*, VYR_ASSIGNMENT*> PAIR;

// One pair and the expected answers for first less than second and for second less than first.
// Both false means equal keys. The test that runs build owns the two assignments, and step only
// labels a failure.
struct OrderRow {
  const char* step;
  std::function<PAIR(const MAKE&)> build;
  bool a_less;
  bool b_less;
};

// Both keys are made anew at each call, so the result follows the assignments as they stand at
// that moment.
bool less(VYR_ASSIGNMENT* a, VYR_ASSIGNMENT* b) {
  return VYR_ASGN_SEARCH_KEY(a) < VYR_ASGN_SEARCH_KEY(b);
}

// Hands back the pointer it was given, so a row can wrap a call of m in it.
VYR_ASSIGNMENT* with_arg(VYR_ASSIGNMENT* a, int n) {
  a->add_argument(arg(n), "x");
  return a;
}
VYR_ASSIGNMENT* with_flags(VYR_ASSIGNMENT* a, std::initializer_list<unsigned> bits) {
  for (unsigned b : bits) a->set_flag(flag(b));
  return a;
}

}  // namespace

// Each row is compared both ways, since one direction alone cannot tell equal keys from a reversed
// order. Several rows set the later fields against the expected result, so that only the step
// under test can explain it.
TEST_F(AsgnTest, KeyOrderSteps) {
  const std::vector<OrderRow> rows = {
      {"2 type",
       [](const MAKE& m) { return PAIR(m(10, "z", "z", nullptr), m(11, "a", "a", nullptr)); }, true,
       false},
      {"3 argument 4 before sources",
       [](const MAKE& m) {
         // By source, a would come before z, yet the entry with source z goes first: it has no
         // argument 4, and that is decided before the sources are looked at.
         return PAIR(m(10, "z", "", nullptr), with_arg(m(10, "a", "", nullptr), 4));
       },
       true, false},
      {"3 argument 5 after argument 4",
       [](const MAKE& m) {
         // The entry with only argument 5 sorts first because it lacks argument 4, and lacking
         // argument 4 sorts lower.
         return PAIR(with_arg(m(10, "", "", nullptr), 5), with_arg(m(10, "", "", nullptr), 4));
       },
       true, false},
      {"3 argument texts never compare",
       [](const MAKE& m) {
         // The same argument with the texts b and a leaves neither side less: the key sees that
         // the argument is there, not what it says.
         VYR_ASSIGNMENT* a = m(10, "", "", nullptr);
         a->add_argument(MRV_ARGUMENT_TYPE_RISE, "b");
         VYR_ASSIGNMENT* b = m(10, "", "", nullptr);
         b->add_argument(MRV_ARGUMENT_TYPE_RISE, "a");
         return PAIR(a, b);
       },
       false, false},
      {"4 flag 7 ignores sources",
       [](const MAKE& m) {
         // The flag sits on one side only, and that is enough to make the sources a and b tie.
         return PAIR(with_flags(m(10, "a", "", nullptr), {7}), m(10, "b", "", nullptr));
       },
       false, false},
      {"4 flag 7 still orders by arguments",
       [](const MAKE& m) {
         // Flag 7 drops the source comparison but not the argument step before it, so the missing
         // argument 4 still puts this entry first.
         return PAIR(with_flags(m(10, "z", "", nullptr), {7}),
                     with_arg(m(10, "a", "", nullptr), 4));
       },
       true, false},
      {"5 flag 7 keeps the type order",
       [](const MAKE& m) {
         return PAIR(with_flags(m(10, "z", "", nullptr), {7}), m(11, "a", "", nullptr));
       },
       true, false},
      {"6 source",
       [](const MAKE& m) { return PAIR(m(10, "A", "z", nullptr), m(10, "a", "a", nullptr)); }, true,
       false},
      {"7 target rebuilt",
       [](const MAKE& m) { return PAIR(m(10, "", "a|b", nullptr), m(10, "", "a|c", nullptr)); },
       true, false},
      {"7 target with case",
       [](const MAKE& m) { return PAIR(m(10, "", "T", nullptr), m(10, "", "t", nullptr)); }, true,
       false},
      {"7 no parent before parent",
       [](const MAKE& m) { return PAIR(m(10, "", "a", nullptr), m(10, "", "|a", nullptr)); }, true,
       false},
      {"7 shared prefix",
       [](const MAKE& m) { return PAIR(m(10, "", "ab|c", nullptr), m(10, "", "ab", nullptr)); },
       false, true},
      {"7 the bar compares as a byte",
       [](const MAKE& m) { return PAIR(m(10, "", "ab|c", nullptr), m(10, "", "a|bc", nullptr)); },
       true, false},
      {"7 shared parent, unit prefix",
       [](const MAKE& m) {
         return PAIR(m(10, "", "a|b|c", nullptr), m(10, "", "a|b|cd", nullptr));
       },
       true, false},
      {"7 shared parent, equal units",
       [](const MAKE& m) { return PAIR(m(10, "", "a|b|c", nullptr), m(10, "", "a|b|c", nullptr)); },
       false, false},
      {"7 shared parent, units alike in their first eight bytes",
       [](const MAKE& m) {
         // The first eight bytes tie and the ninth decides: 2 is above 1, so abcdefgh2 sorts after
         // abcdefgh10. Digits compare as bytes, not as numbers.
         return PAIR(m(10, "", "a|abcdefgh2", nullptr), m(10, "", "a|abcdefgh10", nullptr));
       },
       false, true},
      {"7 shared parent, an eight-byte unit before its longer kin",
       [](const MAKE& m) {
         // Eight bytes against nine: the shorter unit is a prefix of the longer one and goes
         // first, however low the extra byte is.
         return PAIR(m(10, "", "a|abcdefgh", nullptr), m(10, "", "a|abcdefgh!", nullptr));
       },
       true, false},
      {"7 bytes compare unsigned",
       [](const MAKE& m) { return PAIR(m(10, "", "a|\xe9", nullptr), m(10, "", "a|z", nullptr)); },
       false, true},
      {"8 parameter names without case",
       [](const MAKE& m) { return PAIR(m(303, "", "", "abc"), m(303, "", "", "ABD")); }, true,
       false},
      {"8 equal names in other case",
       [](const MAKE& m) { return PAIR(m(303, "", "", "Abc"), m(303, "", "", "aBC")); }, false,
       false},
      {"8 value is no part of the key",
       [](const MAKE& m) {
         // The values differ, 1 against v, while the parameter name w is the same on both sides.
         VYR_ASSIGNMENT* a = m(410, "", "", "w");
         a->info()->set_value("1");
         return PAIR(a, m(410, "", "", "w"));
       },
       false, false},
      {"9 other flags do not count",
       [](const MAKE& m) {
         // With flag 11 on neither side, flag 10 leaves the keys equal.
         return PAIR(with_flags(m(10, "", "", nullptr), {10}), m(10, "", "", nullptr));
       },
       false, false},
      {"10 inserting without low priority goes first",
       [](const MAKE& m) {
         // Flag 11 stands for the entry being filed. Without flag 10 it sorts ahead of an equal
         // entry that has flag 10, so a normal entry lands before the low-priority ones.
         return PAIR(with_flags(m(10, "", "", nullptr), {11}),
                     with_flags(m(10, "", "", nullptr), {10}));
       },
       true, false},
      {"10 inserting low priority goes last",
       [](const MAKE& m) {
         // Flags 10 and 11 together sort after an equal entry, which sends a low-priority newcomer
         // to the end of its key.
         return PAIR(with_flags(m(10, "", "", nullptr), {10, 11}), m(10, "", "", nullptr));
       },
       false, true},
  };
  // The rows capture nothing, so they reach the fixture's make, and with it the test's record
  // manager, through this wrapper.
  MAKE m = [this](int t, const char* s, const char* g, const char* p) { return make(t, s, g, p); };
  for (const OrderRow& row : rows) {
    PAIR p = row.build(m);
    EXPECT_EQ(row.a_less, less(p.first, p.second)) << row.step;
    EXPECT_EQ(row.b_less, less(p.second, p.first)) << row.step;
    delete p.first;
    delete p.second;
  }
}

// Changes made through the handle count in the next comparison.
TEST_F(AsgnTest, KeyOrderFollowsChangesToTheAssignment) {
  struct ROW {
    const char* change;
    std::function<void(VYR_ASSIGNMENT*)> apply;
    bool a_less;
    bool b_less;
  };
  // Before the change a has target p|a and b has p|b, so a is less. The flag 7 rows end in a tie
  // although the targets differ, so that flag switches off the target step as well as the source
  // step.
  const std::vector<ROW> rows = {
      {"none", [](VYR_ASSIGNMENT*) {}, true, false},
      {"target", [](VYR_ASSIGNMENT* a) { a->set_target("p|z"); }, false, true},
      {"target to an empty one", [](VYR_ASSIGNMENT* a) { a->set_target(""); }, true, false},
      {"source", [](VYR_ASSIGNMENT* a) { a->set_source("s"); }, false, true},
      {"type", [](VYR_ASSIGNMENT* a) { a->set_type(var(11)); }, false, true},
      {"argument 4", [](VYR_ASSIGNMENT* a) { a->add_argument(arg(4), "x"); }, false, true},
      {"argument 4 and back",
       [](VYR_ASSIGNMENT* a) {
         // Clearing must also undo what adding did to the key, or a would stay behind b.
         a->add_argument(arg(4), "x");
         a->clear_arguments();
       },
       true, false},
      {"flag 7", [](VYR_ASSIGNMENT* a) { a->set_flag(flag(7)); }, false, false},
      {"flag word with flag 7",
       [this](VYR_ASSIGNMENT* a) {
         // Here flag 7 arrives with a copy of the whole flag word instead of through set_flag, and
         // the key has to notice it just the same. The donor is gone when the keys are compared.
         std::unique_ptr<VYR_ASSIGNMENT> from(make(10, "", ""));
         from->set_flag(flag(7));
         a->clone_flags(from.get());
       },
       false, false},
  };
  for (const ROW& row : rows) {
    std::unique_ptr<VYR_ASSIGNMENT> a(make(10, "", "p|a"));
    std::unique_ptr<VYR_ASSIGNMENT> b(make(10, "", "p|b"));
    row.apply(a.get());
    EXPECT_EQ(row.a_less, less(a.get(), b.get())) << row.change;
    EXPECT_EQ(row.b_less, less(b.get(), a.get())) << row.change;
  }
}

TEST_F(AsgnTest, KeyOrderStep1StoredPositionsDecideAlone) {
  std::unique_ptr<VYR_ASSIGNMENT> a(make(10, "", ""));
  std::unique_ptr<VYR_ASSIGNMENT> b(make(11, "", ""));
  {
    // While the scope is open, the stored positions replace the key steps: b at 0 goes before a at
    // 1, although type 11 would sort after type 10.
    VYR_POSITION_TABLE_SCOPE<VYR_ASGN_POSITION_TABLE> scope(vyr_asgn_to_position, "empty");
    scope.table()[b.get()] = 0;
    scope.table()[a.get()] = 1;
    EXPECT_TRUE(less(b.get(), a.get()));
    EXPECT_FALSE(less(a.get(), b.get()));
    // An assignment without a stored position has no fallback to the key steps; comparing it is an
    // internal error.
    std::unique_ptr<VYR_ASSIGNMENT> c(make(9, "", ""));
    EXPECT_INTERNAL_ERROR(less(a.get(), c.get()), "b_i != vyr_asgn_to_position->end()");
  }
  // With the scope closed the types decide again, 10 before 11.
  EXPECT_TRUE(less(a.get(), b.get()));
}

TEST_F(AsgnTest, InsertionKeepsOrderWithinAKeyAndLowPriorityLast) {
  VYR_ASGN_CONTAINER c(mgr());
  // The assignments belong to this vector, not to the container, which only files the pointers.
  std::vector<std::unique_ptr<VYR_ASSIGNMENT>> own;
  auto add = [&](bool low, const char* value) {
    own.emplace_back(new VYR_ASSIGNMENT(nullptr, nullptr, "", "t", var(10), nullptr, value, nullptr,
                                        nullptr, mgr(), low, true));
    c.insert_assignment(own.back().get());
    return own.back().get();
  };
  VYR_ASSIGNMENT* low1 = add(true, "l1");
  VYR_ASSIGNMENT* n1 = add(false, "n1");
  VYR_ASSIGNMENT* n2 = add(false, "n2");
  VYR_ASSIGNMENT* low2 = add(true, "l2");
  // Filed as l1, n1, n2, l2: the normal entries move ahead of the low ones, and each group keeps
  // its order of insertion.
  EXPECT_EQ((std::vector<VYR_ASSIGNMENT*>{n1, n2, low1, low2}), entries(c));
  // An entry that shares the key but is not in the container is not removed.
  std::unique_ptr<VYR_ASSIGNMENT> outsider(make(10, "", "t"));
  c.remove_assignment(outsider.get());
  EXPECT_EQ(4u, c.size());
  c.remove_assignment(n2);
  EXPECT_EQ((std::vector<VYR_ASSIGNMENT*>{n1, low1, low2}), entries(c));
  std::unique_ptr<VYR_ASSIGNMENT> other(make(11, "", "t"));
  // No entry has type 11, so the key itself is missing, and that is an error. The outsider's key
  // did exist, so its removal just did nothing.
  EXPECT_INTERNAL_ERROR(c.remove_assignment(other.get()), "cur != m_asgns.end()");
  // The vector goes out of scope before the container does, so the container has to let go of the
  // pointers first.
  c.clear();
}

// Tests on one container that takes over the assignments filed through add. TearDown destroys
// whatever is still filed, so a test deletes by itself only what it has taken out without
// destroying it.
class AsgnFind : public AsgnTest {
 protected:
  void SetUp() override {
    AsgnTest::SetUp();
    c.set_asgn_info_mgr(mgr());
  }
  void TearDown() override {
    c.destroy_all_assignments();
    AsgnTest::TearDown();
  }
  VYR_ASSIGNMENT* add(int type, const char* source, const char* target, const char* p = nullptr,
                      const char* value = "v") {
    VYR_ASSIGNMENT* a = make(type, source, target, p, value);
    c.insert_assignment(a);
    return a;
  }
  VYR_ASGN_CONTAINER c;
};

TEST_F(AsgnFind, ByTypeSourceAndTarget) {
  VYR_ASSIGNMENT* with4 = add(10, "", "a");
  // The argument changes the key of an entry already filed. That does no harm here because with4
  // is still the only entry; with neighbours in place it could break their order.
  with4->add_argument(MRV_ARGUMENT_TYPE_RISE, nullptr);
  VYR_ASSIGNMENT* a = add(10, "s", "t1");
  VYR_ASSIGNMENT* b = add(10, "", "t2");
  add(11, "", "t1");
  EXPECT_EQ(b, c.find_assignment(var(10)));  // the first without arguments 4 and 5
  // The null put in beforehand must be gone afterwards: the lookup replaces the list's content.
  // The result is b before a, as an empty source sorts before s, and with4 is left out for its
  // argument.
  VYR_ASGN_LIST list{nullptr};
  EXPECT_EQ(2u, c.find_assignment(var(10), &list));
  EXPECT_EQ((VYR_ASGN_LIST{b, a}), list);
  EXPECT_EQ(a, c.find_assignment(var(10), "s", "t1"));
  // Sources match with case, so S does not find s.
  EXPECT_EQ(nullptr, c.find_assignment(var(10), "S", "t1"));
  EXPECT_EQ(nullptr, c.find_assignment(var(12)));
  EXPECT_INTERNAL_ERROR(c.find_assignment(var(10), nullptr), "asgns");
  // By name: a variable's user name goes by type.
  EXPECT_EQ(b, c.find_assignment("opt_effort"));
  // By target text and type or name: linear, exact.
  EXPECT_EQ(a, c.find_assignment("t1", var(10)));
  EXPECT_EQ(nullptr, c.find_assignment("T1", var(10)));
  // The number picks among the entries with that target: 0 gives b, and 1 runs past the only one.
  EXPECT_EQ(b, c.get_assignment("t2", 0));
  EXPECT_EQ(nullptr, c.get_assignment("t2", 1));
  EXPECT_TRUE(c.delete_assignment("t2", var(10)));
  EXPECT_FALSE(c.delete_assignment("t2", var(10)));
  // delete_assignment took b out of the container without freeing it, so TearDown no longer
  // reaches it.
  delete b;
}

// A missed lookup gives the place its key takes: filing there keeps the order of a plain
// insertion; a found key gives its entry.
TEST_F(AsgnFind, LookupPlaceFilesInKeyOrder) {
  const char* const targets[] = {"a|b|c", "a|b", "ab|c", "a|bc", "t", "T", "a|b|cd", "z", "a|\xe9"};
  VYR_ASGN_CONTAINER plain(mgr());
  for (const char* target : targets) {
    // Type 11 is filed before type 10 for each target, so the second place always lies ahead of an
    // entry that is already there.
    for (int type : {11, 10}) {
      VYR_ASGN_MMAP::iterator place;
      EXPECT_EQ(nullptr, c.find_assignment(var(type), "", target, &place)) << target;
      c.insert_assignment(make(type, "", target), place);
      plain.insert_assignment(make(type, "", target));
    }
  }
  // The containers hold different assignments, so they are compared by type and target text
  // instead of by pointer.
  auto keys = [this](const VYR_ASGN_CONTAINER& from) {
    std::vector<std::string> out;
    for (VYR_ASSIGNMENT* a : entries(from))
      out.push_back(std::to_string(a->get_type()) + " " + target_of(a));
    return out;
  };
  EXPECT_EQ(keys(plain), keys(c));
  // A place that is not the key's own files it in key order all the same.
  for (const char* target : {"a|b|cc", "a", "zz"}) {
    // Type 10 sorts before the type 11 entries already filed, so the end is a wrong place for each
    // of these targets.
    for (auto wrong : {c.begin_assignment(), c.end_assignment()}) {
      c.insert_assignment(make(10, "", target), wrong.get_internal_pos());
      plain.insert_assignment(make(10, "", target));
    }
  }
  EXPECT_EQ(keys(plain), keys(c));
  VYR_ASGN_MMAP::iterator place;
  VYR_ASSIGNMENT* found = c.find_assignment(var(10), "", "a|b", &place);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ("a|b", target_of(found));
  // On a hit the place is the found entry itself, not a gap to file into.
  EXPECT_EQ(found, place->second);
  // TearDown empties only c, so the local container has to destroy its own entries.
  plain.destroy_all_assignments();
}

// Filing next to the entry filed last puts each entry where a walk from the root does, with
// equal keys, low priority and removals of that entry in between.
TEST_F(AsgnFind, FilingInAnyOrderMatchesThePlainOrder) {
  struct STEP {
    const char* target;  // null: remove the entry filed last
    bool low;
  };
  const std::vector<std::vector<STEP>> orders = {
      {{"a", false}, {"b", false}, {"c", false}, {"c", true}, {"c", false}, {"d", false}},
      {{"d", false}, {"c", false}, {"b", true}, {"b", false}, {"a", false}},
      {{"b", false},
       {"a", false},
       {"b", true},
       {"b", false},
       {nullptr, false},
       {"b", false},
       {"c", false},
       {nullptr, false},
       {"a", true},
       {"a", false},
       {"e", false}},
      {{"x|b", false}, {"x|a", false}, {"x|c", false}, {"x", false}, {"y|a", false}},
      // Keys equal to or past the entry after the one filed last.
      {{"a", false},
       {"c", false},
       {"e", false},
       {"b", false},
       {"e", false},
       {"c", false},
       {"d", false},
       {"b", true},
       {"c", true},
       {"c", false},
       {"a", false},
       {"b", false},
       {"f", false}},
  };
  for (size_t n = 0; n < orders.size(); ++n) {
    // The reference result: a standard multimap with the same ordering, filled without any hint
    // from the previous insertion.
    std::multimap<VYR_ASGN_SEARCH_KEY, VYR_ASSIGNMENT*, VYR_ASGN_LESS> plain;
    VYR_ASSIGNMENT* last = nullptr;
    for (const STEP& step : orders[n]) {
      if (!step.target) {
        // Equal keys can belong to several entries, so the one to drop is found by pointer.
        for (auto it = plain.begin(); it != plain.end(); ++it)
          if (it->second == last) {
            plain.erase(it);
            break;
          }
        // From here last points to a destroyed assignment, so a removal step has to be followed by
        // a filing step before the next removal.
        c.destroy_assignment(last);
        continue;
      }
      last = make(10, "", step.target);
      if (step.low) last->set_flag(flag(10));
      c.insert_assignment(last);
      // Flag 11 is raised by hand for the emplace, so that a normal entry lands ahead of equal
      // low-priority ones, as in the container. Left on, it would go on tipping comparisons with
      // this entry.
      last->set_flag(flag(11));
      plain.emplace(VYR_ASGN_SEARCH_KEY(last), last);
      last->clear_flag(flag(11));
    }
    std::vector<VYR_ASSIGNMENT*> expected;
    for (auto& entry : plain) expected.push_back(entry.second);
    // Comparing pointers also checks the order among equal keys, which a comparison of target
    // texts would miss.
    EXPECT_EQ(expected, entries(c)) << "order " << n;
    c.destroy_all_assignments();
  }
}

TEST_F(AsgnFind, ParametersInTheNineteenTypeOrder) {
  ASSERT_EQ(19, VYR_PARAMETER_TRY_ORDER_SIZE);
  // The order is no plain countdown: from 427 down, 410 would come at position 17, but it stands
  // at 15. Type 303 is tried last.
  EXPECT_EQ(427, vyr_parameter_try_order[0]);
  EXPECT_EQ(410, vyr_parameter_try_order[15]);
  EXPECT_EQ(303, vyr_parameter_try_order[18]);
  // Every parameter type holds "Width"; removing the winner each time reveals the next.
  std::vector<VYR_ASSIGNMENT*> by_type;
  for (int t = 410; t <= 427; ++t) by_type.push_back(add(t, "", "", "Width"));
  VYR_ASSIGNMENT* plain = add(303, "", "", "Width");
  for (int i = 0; i < VYR_PARAMETER_TRY_ORDER_SIZE; ++i) {
    int type = vyr_parameter_try_order[i];
    // The vector starts at type 410, so 427 is at index 17; 303 lies outside that range and is
    // kept apart.
    VYR_ASSIGNMENT* expected = type == 303 ? plain : by_type[type - 410];
    VYR_ASSIGNMENT* found = c.find_parameter("WIDTH", "", "");
    ASSERT_EQ(expected, found) << i;
    EXPECT_EQ(expected, c.find_assignment("width")) << i;
    // Destroying the winner leaves the remaining types for the next round, so round i must find
    // the type at position i.
    c.destroy_assignment(found);
  }
  EXPECT_EQ(nullptr, c.find_parameter("width", "", ""));
  // The temporary records are gone again: only the probe's remains.
  EXPECT_EQ(1u, mgr()->cache().slice(0).m_used);
}

TEST_F(AsgnFind, ParameterNamesMapAndKeyLookupsByName) {
  VYR_ASSIGNMENT* w = add(422, "", "u", "w");
  VYR_ASSIGNMENT* last = add(427, "", "x|y", "depth");
  EXPECT_EQ(w, c.find_parameter("w", "", "u"));
  // The name alone is not enough: w is filed under target u, and an empty target does not match
  // it.
  EXPECT_EQ(nullptr, c.find_parameter("w", "", ""));
  EXPECT_EQ(last, c.find_assignment("x|y", "depth"));  // also as the last entry
  // This lookup by target and name is exact, while the one by type below finds the same entry as
  // DEPTH.
  EXPECT_EQ(nullptr, c.find_assignment("x|y", "DEPTH"));
  VYR_ASGN_LIST list;
  // Makes sure that the lookup below really meets the end of the container right after its match.
  ASSERT_EQ(last, entries(c).back());
  EXPECT_EQ(1u, c.find_assignment(MRV_VARIABLE_TYPE_HDL_PARAM_LAST_TYPED, "", "x|y", "DEPTH",
                                  "ignored", &list));
  EXPECT_EQ(last, list[0]);
  // 329 is allowed in section type 12 and still keeps its parameter name.
  VYR_ASSIGNMENT* seed = add(303, "", "", "synth_seed");
  EXPECT_EQ(303, seed->get_mrv_type());
  EXPECT_EQ(seed, c.find_parameter("SYNTH_SEED", "", ""));
}

TEST_F(AsgnFind, DuplicatesAndSectionLookup) {
  FAKE_SECTION s1(MRV_SECTION_TYPE_OPTION_DEFAULTS, "One", mgr());
  FAKE_SECTION s2(MRV_SECTION_TYPE_OPTION_DEFAULTS, "two", mgr());
  VYR_ASSIGNMENT* a = add(10, "", "t", nullptr, "High");
  VYR_ASSIGNMENT* b = add(10, "", "t", nullptr, "low");
  a->set_section(s1.as_section());
  b->set_section(s2.as_section());
  std::unique_ptr<VYR_ASSIGNMENT> probe(make(10, "", "t", nullptr, "LOW"));
  EXPECT_EQ(a, c.find_duplicate(probe.get()));
  // Both entries share the probe's key. The plain search stops at the first, a with High, while
  // this one also compares values, without case, and so passes on to b.
  EXPECT_EQ(b, c.find_duplicate_check_value(probe.get()));
  EXPECT_EQ(b, c.find_assignment(MRV_SECTION_TYPE_OPTION_DEFAULTS, "two", var(10), "", "t"));
  // Section names match with case: the section is called One.
  EXPECT_EQ(nullptr, c.find_assignment(MRV_SECTION_TYPE_OPTION_DEFAULTS, "one", var(10), "", "t"));
  // The name x does not fit a's section, so the search goes on to b, which now has none, and that
  // is an internal error.
  b->set_section(nullptr);
  EXPECT_INTERNAL_ERROR(c.find_assignment(MRV_SECTION_TYPE_OPTION_DEFAULTS, "x", var(10), "", "t"),
                        "vyr_sect != 0");
}

TEST_F(AsgnFind, GeneratedOptionsSkipWildcardsUnlessAsked) {
  FAKE_TARGET t;
  VYR_ASSIGNMENT* plain = add(10, "", "t");
  VYR_ASSIGNMENT* wild = add(10, "", "t*");
  VYR_OPTION* o1 = plain->create_option(t.as_target());
  VYR_OPTION* o2 = wild->create_option(t.as_target());
  VYR_ASGN_OPTION_LIST out{nullptr};
  EXPECT_EQ(0u, c.get_generated_options(var(11), &out, false, true));
  // A search without a match still empties the list, so the null from the start is gone.
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(1u, c.get_generated_options(var(10), &out, false, false));
  // With the third argument true the earlier results stay, and with the fourth true the wildcard
  // target counts. The return value covers this call alone: 2, while the list holds three.
  EXPECT_EQ(2u, c.get_generated_options(var(10), &out, true, true));
  EXPECT_EQ((VYR_ASGN_OPTION_LIST{o1, o1, o2}), out);
  EXPECT_INTERNAL_ERROR(c.get_generated_options(var(10), nullptr, false, false), "results != 0");
  c.destroy_all_assignments();  // before the option target goes
}

TEST_F(AsgnFind, UpdateToCopiesValuesAndMarksCounterparts) {
  MRV_MANAGER::init_mrv_manager();
  VYR_ASGN_CONTAINER clone(mgr());
  add(10, "", "t", nullptr, "high");
  VYR_ASSIGNMENT* twin = make(10, "", "t", nullptr, "low");
  clone.insert_assignment(twin);
  c.update_to(nullptr, &clone);
  EXPECT_EQ("high", value_of(twin));
  // Besides taking over the value, the counterpart in the clone is marked with flag 1.
  EXPECT_TRUE(twin->test_flag(flag(1)));
  // The clone has no entry of type 11, and update_to does not create one: a missing counterpart
  // ends in the error.
  add(11, "", "t");
  EXPECT_INTERNAL_ERROR(c.update_to(nullptr, &clone), "Obsolete function called.");
  EXPECT_INTERNAL_ERROR(c.copy_to(nullptr, &clone), "Obsolete function called.");
  clone.destroy_all_assignments();
  MRV_MANAGER::uninit_mrv_manager();
}

TEST_F(AsgnFind, CreateAssignmentNeedsAManager) {
  VYR_ASGN_CONTAINER bare;
  EXPECT_INTERNAL_ERROR(bare.create_assignment(nullptr, nullptr, nullptr, "t", "opt_effort", "low",
                                               nullptr, nullptr),
                        "m_asgn_info_mgr");
  VYR_ASSIGNMENT* a = c.create_assignment(nullptr, nullptr, nullptr, "", "t", var(10), nullptr,
                                          "low", nullptr, nullptr, true);
  // The last argument asks for low priority, which shows as flag 10.
  EXPECT_TRUE(a->test_flag(flag(10)));
  // The new assignment is already filed in c, so TearDown destroys it.
  EXPECT_EQ(a, c.find_assignment(var(10)));
}
