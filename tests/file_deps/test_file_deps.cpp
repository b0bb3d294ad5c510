// The file graph's tables against a model, its edge cases, and the dependency pair.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "file_deps_support.h"
#include "vyr_inst_name_sys.h"
#include "vyr_test_support.h"

namespace {

VYR_SOURCE_FILE* F(int i) { return fake_file(i); }

// The graph as the operations define it, on ordinary containers.
struct MODEL {
  // The first two tables are keyed by file index, the other two by name id. All are compared with
  // the graph's tables as they stand, so an entry with an empty set counts as a difference.
  TABLE_FORM fwd, rev, hier, secure;

  void add(int a, int b) {
    // Both directions change together, and sets make adding the same pair again a no-op.
    fwd[a].insert(b);
    rev[b].insert(a);
  }
  void remove(int a, int b) {  // b < 0: every dependent
    auto it = fwd.find(a);
    if (it == fwd.end()) return;
    // The dependents are copied before the set is cleared, because the loop below still needs them
    // to find the reverse entries to fix.
    std::set<int> gone = b < 0 ? it->second : std::set<int>();
    // Only a pair that was really there goes into `gone`. For an unknown pair the loop must not
    // run, since rev[x] would create an entry.
    if (b >= 0 && it->second.erase(b)) gone.insert(b);
    if (b < 0) it->second.clear();
    for (int x : gone) {
      rev[x].erase(a);
      // A reverse set that lost its last member goes at once. With 1 -> 2, 1 -> 3 and 4 -> 3,
      // removing all of 1 drops the entry of 2 but leaves 3 with {4}.
      if (rev[x].empty()) rev.erase(x);
    }
    if (it->second.empty()) fwd.erase(it);
  }
  static void remove_hier(TABLE_FORM& t, uint32_t id, int f) {  // f < 0: the whole set
    auto it = t.find(id);
    if (it == t.end()) return;
    if (f < 0)
      it->second.clear();
    else
      it->second.erase(f);
    // This also drops a set that was already empty, even when f was not in it.
    if (it->second.empty()) t.erase(it);
  }
  void remove_all(int f) {
    // The forward side goes first, which also takes out a pair of f with itself, so the reverse
    // pass sees only other files.
    remove(f, -1);
    if (rev.count(f)) {
      // A copy is walked, because each remove(a, f) erases from rev[f] and the last one deletes
      // that entry.
      std::set<int> from = rev[f];
      for (int a : from) remove(a, f);
    }
    // Unlike remove_hier, this leaves an emptied set under its id. form() then shows {id, {}}, and
    // the graph has to match that.
    for (auto& e : hier) e.second.erase(f);
    for (auto& e : secure) e.second.erase(f);
  }
  GRAPH_FORM form() const { return {fwd, rev, hier, secure}; }
};

// b in fwd(a) exactly when a in rev(b); neither file table keeps an empty set.
void expect_sound(const GRAPH_FORM& g) {
  // Counts forward pairs up, then takes the reverse sets' sizes off again. Since each forward pair
  // is looked up in the reverse table, a total of zero means the reverse table holds no extra
  // pairs. An excess there wraps the unsigned count to a large value, which still fails the check.
  size_t pairs = 0;
  for (auto& [a, bs] : g.fwd) {
    EXPECT_FALSE(bs.empty()) << "empty forward set of " << a;
    for (int b : bs) {
      auto it = g.rev.find(uint32_t(b));
      EXPECT_TRUE(it != g.rev.end() && it->second.count(int(a))) << a << " -> " << b;
      ++pairs;
    }
  }
  for (auto& [b, as] : g.rev) {
    EXPECT_FALSE(as.empty()) << "empty reverse set of " << b;
    pairs -= as.size();
  }
  EXPECT_EQ(0u, pairs);
}

}  // namespace

// Seeded random steps of every mutating operation, each checked against the model.
TEST(FileDeps, RandomStepsFollowTheModel) {
  // Fixed seeds make a failing step repeatable, and the trace names the seed in the failure
  // message.
  for (uint32_t seed : {1u, 7u, 2024u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    VYR_FILE_DEPENDENCIES graph;
    MODEL model;
    const int files = 24;
    const uint32_t ids = 12;
    for (int step = 0; step < 3000; ++step) {
      // The cases weight the steps: three in ten add a file pair, while case 8 acts in one of four
      // draws, about one step in forty, so the tables can fill up between full removals.
      int op = pick(10);
      // a and b may be equal, so pairs of a file with itself are covered too, as are one-member
      // sets in case 9.
      int a = pick(files), b = pick(files);
      uint32_t id = uint32_t(pick(int(ids)));
      bool secure = pick(2) == 1;
      // One draw selects the table for the model and, in the cases below, the matching call on the
      // graph, so the two cannot drift apart.
      TABLE_FORM& mt = secure ? model.secure : model.hier;
      switch (op) {
        case 0:
        case 1:
        case 2:
          graph.add_dependent(F(a), F(b));
          model.add(a, b);
          break;
        case 3:
          graph.remove_dependent(F(a), F(b));
          model.remove(a, b);
          break;
        case 4:
          graph.remove_dependent(F(a), nullptr);
          model.remove(a, -1);
          break;
        case 5:
        case 6:
          if (secure)
            graph.add_secure_dependent(id, F(b));
          else
            graph.add_dependent(id, F(b));
          mt[id].insert(b);
          break;
        case 7: {
          // One draw in three uses no file, which removes the whole set of that id. The model
          // writes this as -1 and the graph as a null pointer.
          int f = pick(3) == 0 ? -1 : b;
          VYR_SOURCE_FILE* file = f < 0 ? nullptr : F(f);
          if (secure)
            graph.remove_secure_dependent(id, file);
          else
            graph.remove_dependent(id, file);
          MODEL::remove_hier(mt, id, f);
          break;
        }
        case 8:
          if (pick(4) == 0) {
            graph.remove_all_references(F(a));
            model.remove_all(a);
          }
          break;
        case 9: {
          VYR_SOURCE_FILE_SET set = file_set({a, b});
          if (secure)
            graph.add_secure_dependent(id, set);
          else
            graph.add_dependent(id, set);
          mt[id].insert(a);
          mt[id].insert(b);
          break;
        }
      }
      GRAPH_FORM now = form_of(graph);
      // A fatal check, because after the first mismatch the later steps would only repeat it.
      ASSERT_TRUE(now == model.form()) << "step " << step << " op " << op;
      expect_sound(now);
    }
    // Every file goes; the hierarchy entries stay, all empty.
    for (int f = 0; f < files; ++f) graph.remove_all_references(F(f));
    GRAPH_FORM end = form_of(graph);
    EXPECT_TRUE(end.fwd.empty());
    EXPECT_TRUE(end.rev.empty());
    for (auto& e : end.hier) EXPECT_TRUE(e.second.empty());
    for (auto& e : end.secure) EXPECT_TRUE(e.second.empty());
    // Clears the ids that were left with empty sets. Removing files one by one does not take those
    // away.
    graph.remove_all_dependents();
    EXPECT_TRUE(form_of(graph) == GRAPH_FORM());
  }
}

TEST(FileDeps, AddingAPairTwiceKeepsOneEntryEachWay) {
  VYR_FILE_DEPENDENCIES g;
  g.add_dependent(F(1), F(2));
  g.add_dependent(F(1), F(2));
  g.add_dependent(5u, F(2));
  g.add_dependent(5u, F(2));
  GRAPH_FORM form = form_of(g);
  EXPECT_EQ((TABLE_FORM{{1, {2}}}), form.fwd);
  EXPECT_EQ((TABLE_FORM{{2, {1}}}), form.rev);
  EXPECT_EQ((TABLE_FORM{{5, {2}}}), form.hier);
}

TEST(FileDeps, TransitiveClosureFollowsChainsAndEndsOnCycles) {
  VYR_FILE_DEPENDENCIES g;
  g.add_dependent(F(1), F(2));
  g.add_dependent(F(2), F(1));  // cycle
  g.add_dependent(F(2), F(3));
  g.add_dependent(F(3), F(4));
  g.add_dependent(F(4), F(4));  // loop on itself
  g.add_dependent(F(9), F(10));
  struct ROW {
    std::set<int> seeds, closure;
  } rows[] = {
      {{1}, {1, 2, 3, 4}}, {{3}, {3, 4}}, {{4}, {4}}, {{9, 3}, {3, 4, 9, 10}}, {{7}, {7}}, {{}, {}},
  };
  // The seeds stay in the result: {7} has no entry in the graph and comes back as {7}, and the
  // empty set stays empty. From {9, 3} both chains are followed, giving 3, 4, 9 and 10.
  for (const ROW& row : rows) {
    VYR_SOURCE_FILE_SET s;
    for (int i : row.seeds) s.insert(F(i));
    g.get_transitive_dependents(s);
    EXPECT_EQ(row.closure, indices(s));
  }
  // A long chain: no stack depth.
  VYR_FILE_DEPENDENCIES chain;
  // Makes 3999 pairs over files 0 to 3998 and their successors, so 4000 files in all, which fits
  // the pool of 4096.
  for (int i = 0; i + 1 < 4000; ++i) chain.add_dependent(F(i), F(i + 1));
  VYR_SOURCE_FILE_SET s = file_set({0});
  chain.get_transitive_dependents(s);
  EXPECT_EQ(4000u, s.size());
}

TEST(FileDeps, QueriesAddToTheGivenSetAndNeverRemove) {
  VYR_FILE_DEPENDENCIES g;
  g.add_dependent(F(1), F(2));
  g.add_dependent(F(3), F(1));
  // The typed null selects the overloads that take a name, where a bare nullptr could also mean a
  // file.
  const VYR_INSTANCE_NAME* no_name = nullptr;  // id 0
  g.add_dependent(no_name, F(4));
  g.add_secure_dependent(no_name, F(5));
  struct ROW {
    const char* what;
    std::function<void(VYR_SOURCE_FILE_SET&)> query;
    std::set<int> added;
  } rows[] = {
      {"direct", [&](VYR_SOURCE_FILE_SET& s) { g.get_direct_dependents(F(1), s); }, {2}},
      {"reverse", [&](VYR_SOURCE_FILE_SET& s) { g.get_reverse_dependents(F(1), s); }, {3}},
      {"hier", [&](VYR_SOURCE_FILE_SET& s) { g.get_direct_dependents(no_name, s); }, {4}},
      {"secure", [&](VYR_SOURCE_FILE_SET& s) { g.get_secure_dependents(no_name, s); }, {5}},
      {"tree", [&](VYR_SOURCE_FILE_SET& s) { g.get_tree_dependents(no_name, s); }, {4}},
      {"secure tree",
       [&](VYR_SOURCE_FILE_SET& s) { g.get_secure_tree_dependents(no_name, s, nullptr); },
       {5}},
      {"absent", [&](VYR_SOURCE_FILE_SET& s) { g.get_direct_dependents(F(8), s); }, {}},
  };
  for (const ROW& row : rows) {
    // File 2 is also an answer of the first query, so an overlap is covered. File 7 is in no
    // answer, so its presence afterwards shows that the query kept what was there.
    VYR_SOURCE_FILE_SET s = file_set({7, 2});
    row.query(s);
    std::set<int> expected = {7, 2};
    expected.insert(row.added.begin(), row.added.end());
    EXPECT_EQ(expected, indices(s)) << row.what;
  }
}

TEST(FileDeps, RemovingEveryDependentDropsEmptiedReverseEntries) {
  VYR_FILE_DEPENDENCIES g;
  g.add_dependent(F(1), F(2));
  g.add_dependent(F(1), F(3));
  g.add_dependent(F(4), F(3));
  // A null dependent means all of them. File 2 loses its only reverse partner and its entry goes,
  // while file 3 is still reached from file 4.
  g.remove_dependent(F(1), nullptr);
  GRAPH_FORM form = form_of(g);
  EXPECT_EQ((TABLE_FORM{{4, {3}}}), form.fwd);
  EXPECT_EQ((TABLE_FORM{{3, {4}}}), form.rev);
  // Pairs and files that are not recorded change nothing.
  g.remove_dependent(F(4), F(2));
  // File 9 has no forward entry at all, and the id in the next call has no set. Neither call may
  // create one.
  g.remove_dependent(F(9), nullptr);
  g.remove_dependent(7u, F(3));
  EXPECT_TRUE(form == form_of(g));
}

TEST(FileDeps, RemovingAllReferencesKeepsEmptiedHierarchyEntries) {
  VYR_FILE_DEPENDENCIES g;
  g.add_dependent(F(1), F(2));
  g.add_dependent(F(2), F(3));
  g.add_dependent(4u, F(2));
  g.add_dependent(5u, F(2));
  g.add_dependent(5u, F(3));
  g.add_secure_dependent(4u, F(2));
  // File 2 is both a key and a dependent here, so both file pairs go. Id 4 had only file 2 in each
  // table and is left with empty sets, while id 5 keeps file 3.
  g.remove_all_references(F(2));
  GRAPH_FORM form = form_of(g);
  EXPECT_TRUE(form.fwd.empty());
  EXPECT_TRUE(form.rev.empty());
  EXPECT_EQ((TABLE_FORM{{4, {}}, {5, {3}}}), form.hier);
  EXPECT_EQ((TABLE_FORM{{4, {}}}), form.secure);
  // The emptied entry goes with the next removal on it.
  g.remove_dependent(4u, F(9));
  // File 9 was never in the set of id 4, so the entry goes because it is empty, not because
  // something was erased.
  EXPECT_EQ((TABLE_FORM{{5, {3}}}), form_of(g).hier);
}

TEST(FileDeps, CopiesAreWholeAndIndependent) {
  VYR_FILE_DEPENDENCIES g;
  g.add_dependent(F(1), F(2));
  g.add_dependent(3u, F(1));
  g.add_secure_dependent(3u, F(2));
  VYR_FILE_DEPENDENCIES copy(g);
  VYR_FILE_DEPENDENCIES assigned;
  // The target of the assignment starts with a pair of its own, so a merge instead of a
  // replacement would show up in the comparison.
  assigned.add_dependent(F(8), F(9));
  assigned = g;
  EXPECT_TRUE(form_of(copy) == form_of(g));
  EXPECT_TRUE(form_of(assigned) == form_of(g));
  GRAPH_FORM before = form_of(g);
  // Each copy loses a different file, and g must still equal the form taken before. A set shared
  // between the graphs would show here.
  copy.remove_all_references(F(1));
  assigned.remove_all_references(F(2));
  EXPECT_TRUE(before == form_of(g));
  // File 1 was the only file of id 3 in the plain table, and file 2 the only one in the secure
  // table, so each copy is left with one empty set.
  EXPECT_EQ((TABLE_FORM{{3, {}}}), form_of(copy).hier);
  EXPECT_EQ((TABLE_FORM{{3, {}}}), form_of(assigned).secure);
}

TEST(FileDeps, NameWithoutIdIsAnInternalError) {
  // A name object whose id is 0 is refused, unlike a null name pointer, which stands for id 0.
  VYR_SEARCH_INSTANCE_NAME probe;
  ASSERT_EQ(0u, probe.get_name_id());
  VYR_FILE_DEPENDENCIES g;
  VYR_SOURCE_FILE_SET out;
  EXPECT_INTERNAL_ERROR(g.add_dependent(&probe, F(1)), "Name ID was not set");
  EXPECT_INTERNAL_ERROR(g.get_secure_dependents(&probe, out), "Name ID was not set");
  EXPECT_INTERNAL_ERROR(g.remove_secure_dependent(&probe, F(1)), "Name ID was not set");
  EXPECT_INTERNAL_ERROR(g.add_dependent(F(1), nullptr), "src_file && dep_file");
  EXPECT_INTERNAL_ERROR(g.add_dependent(2u, static_cast<VYR_SOURCE_FILE*>(nullptr)), "src_file");
  // The refused calls must leave no trace, not even an entry with an empty set for file 1 or id 2.
  EXPECT_TRUE(form_of(g) == GRAPH_FORM());
}

// ---------------------------------------------------------------------------------------
// Notification pair

TEST(DependencyPair, ModifiedSourceMarksItsTargetsOnce) {
  VYR_DEPENDENCY_TARGET t1, t2, t3;
  VYR_DEPENDENCY_SOURCE source;
  source.insert_dependent(&t1);
  source.insert_dependent(&t2);
  source.insert_dependent(&t1);
  source.insert_dependent(&t3);
  source.remove_dependent(&t1);  // both entries
  std::ostringstream dump;
  source.debug_dump(dump);
  // Four inserts went in with t1 twice. Removing t1 takes both, so t2 and t3 remain.
  EXPECT_EQ(" # dependents: 2", dump.str());

  source.set_modified(false);  // unchanged: nothing marked
  EXPECT_FALSE(t2.get_out_of_date());
  source.set_modified(true);
  EXPECT_TRUE(source.get_modified());
  EXPECT_FALSE(t1.get_out_of_date());
  EXPECT_TRUE(t2.get_out_of_date());
  EXPECT_TRUE(t3.get_out_of_date());
  // Clearing the mark by hand is what lets the next call show whether it marks the targets again.
  t2.set_out_of_date(false);
  source.set_modified(true);  // already modified: no second mark
  EXPECT_FALSE(t2.get_out_of_date());
  // Going back to unmodified leaves the targets as they are: t2 stays clear and t3 stays marked.
  source.set_modified(false);
  EXPECT_FALSE(t2.get_out_of_date());
  EXPECT_TRUE(t3.get_out_of_date());

  const VYR_DEPENDENCY_SOURCE copy(source);
  VYR_DEPENDENCY_SOURCE assigned;
  assigned = source;
  const VYR_DEPENDENCY_SOURCE& assigned_view = assigned;
  std::vector<VYR_DEPENDENCY_TARGET*> list(copy.begin_dependent(), copy.end_dependent());
  // Copies hold the same target pointers in insertion order, so the targets are shared and not
  // duplicated.
  EXPECT_EQ((std::vector<VYR_DEPENDENCY_TARGET*>{&t2, &t3}), list);
  EXPECT_EQ(std::distance(assigned_view.begin_dependent(), assigned_view.end_dependent()), 2);
  VYR_DEPENDENCY_TARGET tc(t3);
  EXPECT_TRUE(tc.get_out_of_date());
}
