// Children maps, their orderings, the child iterators, the descendant walk and lookups
// among children, on the names of a real simulation instance.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "names_fixture.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_iname_map_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_test_support.h"
#include "vyr_vlt_containers.h"

namespace {

// Checks the maps that order a name's children, and the iterators, walks and lookups built on
// them. A map stores ids and turns them into names through a name service, so the tests create
// names in a simulation instance, insert their ids and compare the resulting order of keys. The
// fixture makes parents for the children, and its helpers flatten a range or a walk into a list of
// texts. Binding a map to another service empties it, because an id has a meaning just within its
// own service. Lookups by text are also compared with those of a search probe registered under a
// temporary id.
typedef VYR_INSTANCE_NAME_TYPE_ITERATOR TYPE_IT;

// The names' fixture (a simulation instance whose service makes the names), with the tree
// root and helpers that list keys.
class INAME_MAP_TEST : public NAME_TEST {
 protected:
  // A fatal failure in the base set-up merely returns from that function, so it has to be checked
  // here before m_inst is used.
  void SetUp() override {
    NAME_TEST::SetUp();
    if (HasFatalFailure()) return;
    m_root = m_inst->get_rooted_at()->get_m_parent();
    ASSERT_NE(nullptr, m_root);
  }

  // A fresh parent below the tree root.
  VYR_INSTANCE_NAME* parent() { return child(m_top, "p" + std::to_string(++m_parents)); }

  // The ordering key of a child: its schema's own identifier.
  static std::string unit(const VYR_INSTANCE_NAME* name) {
    // Ids without a name dereference to null; giving them a text lets them appear in a list of
    // keys and be compared like other entries.
    if (!name) return "<null>";
    const VYR_INSTANCE_SCHEMA* schema = name->get_schema();
    return schema ? schema->schema_name()->c_str() : "<no schema>";
  }
  // Takes any pair of iterators that dereference to a name, so the same helper lists maps,
  // children and type-filtered children in the order they yield them.
  template <class IT>
  static std::vector<std::string> keys(IT begin, IT end) {
    std::vector<std::string> out;
    for (; begin != end; ++begin) out.push_back(unit(*begin));
    return out;
  }
  // A default-constructed iterator marks the end of any walk. skip_hubs goes straight to the
  // iterator and decides whether debug hubs are left unentered.
  static std::vector<std::string> walk(const VYR_INSTANCE_NAME* start, bool skip_hubs) {
    std::vector<std::string> out;
    VYR_DESCENDANT_ITERATOR end;
    for (VYR_DESCENDANT_ITERATOR it(start, skip_hubs); it != end; ++it) out.push_back(unit(*it));
    return out;
  }
  // Lies 100 past the current size of the name vector, so no name stands behind it: with 40 names
  // the result is 140. Call it after creating the names of a test, since further names grow the
  // vector towards it.
  uint32_t unused_id() const { return uint32_t(m_inst->get_name_vector()->size()) + 100; }

  // Names that have to lie directly under the tree root are created here; parent() hangs its names
  // below m_top instead.
  VYR_INSTANCE_NAME* m_root = nullptr;
  // Numbers the names made by parent() as p1, p2 and so on, so that several parents in one test do
  // not collide.
  int m_parents = 0;
};

typedef std::vector<std::string> KEYS;

// ---------------------------------------------------------------------------------------
// Orderings

TEST_F(INAME_MAP_TEST, MapsOrderChildrenByKeyInTheirCase) {
  // The children in creation order, then the key order expected from the case-sensitive and the
  // case-insensitive map.
  struct CASE {
    std::vector<std::string> children;
    KEYS cs;
    KEYS ci;
  };
  // Upper-case letters have the lower character codes, so "c", "B", "a" come out as B, a, c with
  // case and as a, B, c without. No row has two keys that differ in case alone, so both maps must
  // accept each id.
  const CASE cases[] = {
      {{"b", "A"}, {"A", "b"}, {"A", "b"}},
      {{"a", "B"}, {"B", "a"}, {"a", "B"}},
      {{"c", "B", "a"}, {"B", "a", "c"}, {"a", "B", "c"}},
  };
  for (const CASE& c : cases) {
    VYR_INSTANCE_NAME* p = parent();
    VYR_MAP_OF_INSTANCE_NAME_CS cs;
    VYR_MAP_OF_INSTANCE_NAME_CI ci;
    // Bound before the first insert, because placing a second id already compares names found
    // through the service.
    cs.set_name_service(m_service);
    ci.set_name_service(m_service);
    for (const std::string& text : c.children) {
      VYR_INSTANCE_NAME* name = child(p, text);
      EXPECT_TRUE(cs.insert(name->get_name_id()).second);
      EXPECT_TRUE(ci.insert(name->get_name_id()).second);
    }
    EXPECT_EQ(c.cs, keys(cs.begin(), cs.end()));
    EXPECT_EQ(c.ci, keys(ci.begin(), ci.end()));
    // child() has filled the parent's own children map along the way, and that map is
    // case-sensitive.
    EXPECT_EQ(c.cs, keys(p->begin_child(), p->end_child()));
  }
}

TEST_F(INAME_MAP_TEST, MissingNamesOrderLastByIdInAStrictWeakOrder) {
  VYR_INSTANCE_NAME* p = parent();
  uint32_t b = child(p, "b")->get_name_id();
  uint32_t a = child(p, "a")->get_name_id();
  uint32_t gone1 = unused_id(), gone2 = gone1 + 1;
  // The comparators take the address of a service pointer, not the service, so this variable has
  // to live as long as they do.
  VYR_NAME_SERVICE* service = m_service;
  VYR_INSTANCE_NAME_UNIT_NAME_LESS cs(&service);
  VYR_INSTANCE_NAME_UNIT_NAME_LESS_CI ci(&service);
  // Comparing an id that has no name writes a debug line; the capture collects those lines for the
  // check below.
  VYR_DEBUG_CAPTURE debug;
  for (uint32_t x : {a, b, gone1, gone2}) {
    // An id must not order before itself, even when it has no name to compare.
    EXPECT_FALSE(cs(x, x)) << x;
    EXPECT_FALSE(ci(x, x)) << x;
    for (uint32_t y : {a, b, gone1, gone2})
      if (x != y) {
        // For two different ids exactly one direction may hold. If both or neither did, the map
        // could misplace an id or take it for a duplicate.
        EXPECT_NE(cs(x, y), cs(y, x)) << x << " " << y;
      }
  }
  // An existing name goes before a missing one, and two missing ones go by id, so gone1 comes
  // before gone2.
  EXPECT_TRUE(cs(a, gone1));
  EXPECT_FALSE(cs(gone1, a));
  EXPECT_TRUE(cs(gone1, gone2));
  EXPECT_TRUE(ci(gone1, gone2));
  ASSERT_FALSE(debug.lines().empty());
  EXPECT_NE(std::string::npos, debug.lines()[0].find("Unexpected argument to IS_LESS(0x"));

  VYR_MAP_OF_INSTANCE_NAME_CS map;
  map.set_name_service(m_service);
  for (uint32_t x : {gone2, b, gone1, a}) EXPECT_TRUE(map.insert(x).second);
  std::vector<uint32_t> order;
  // Positions are read as ids because two of the four entries would dereference to null.
  for (VYR_NAME_ITERATOR it = map.begin(); it != map.end(); ++it) order.push_back(it.get_id());
  EXPECT_EQ((std::vector<uint32_t>{a, b, gone1, gone2}), order);
  EXPECT_EQ(nullptr, *map.find(gone1));
}

TEST_F(INAME_MAP_TEST, MapWithoutServiceOrdersThroughTheStaticService) {
  VYR_INSTANCE_NAME* p = parent();
  uint32_t b = child(p, "b")->get_name_id();
  uint32_t a = child(p, "a")->get_name_id();
  // Makes sure that the fallback service is the one that created these names; under another
  // service the two ids would mean something else.
  ASSERT_EQ(m_service, vyr_attach_to_static_name_service());
  VYR_MAP_OF_INSTANCE_NAME_CS map;
  map.insert(b);
  map.insert(a);
  std::vector<uint32_t> order;
  // get_id() works on a map without a service, whereas dereferencing such an iterator is an
  // internal error.
  for (VYR_NAME_ITERATOR it = map.begin(); it != map.end(); ++it) order.push_back(it.get_id());
  EXPECT_EQ((std::vector<uint32_t>{a, b}), order);
}

TEST_F(INAME_MAP_TEST, StoredPositionsOrderWhileTheReaderTableIsSet) {
  VYR_INSTANCE_NAME* p = parent();
  uint32_t a = child(p, "a")->get_name_id();
  uint32_t b = child(p, "b")->get_name_id();
  VYR_NAME_SERVICE* service = m_service;
  VYR_INSTANCE_NAME_UNIT_NAME_LESS less(&service);
  EXPECT_TRUE(less(a, b));
  {
    // The table is in force for the lifetime of this scope, and while it is, the comparator goes
    // by stored positions instead of names.
    VYR_POSITION_TABLE_SCOPE<VYR_INAME_POSITION_TABLE> scope(vyr_iname_key_to_position, "none");
    // The positions contradict the names: a gets 1 and b gets 0, so b now orders first.
    scope.table()[a] = 1;
    scope.table()[b] = 0;
    EXPECT_FALSE(less(a, b));
    EXPECT_TRUE(less(b, a));
  }
  // With the scope closed the names decide again; a table left in place would keep the reversed
  // order.
  EXPECT_TRUE(less(a, b));
}

// A comparison pins nothing: it works while a caller holds every pin a slice allows.
TEST_F(INAME_MAP_TEST, OrderingWorksWhileTheChildsSliceHoldsAllPins) {
  VYR_INSTANCE_NAME* p = parent();
  VYR_INSTANCE_NAME* a = child(p, "a");
  VYR_INSTANCE_NAME* b = child(p, "b");
  ZRK_OC_ID id = a->get_ischema_id();
  ASSERT_FALSE(id.is_none());
  // Each call with true takes one pin on the slice and has to be matched by an unlock at the end
  // of the test.
  for (int i = 0; i < 3; ++i) ASSERT_NE(nullptr, m_service->get_instance_schema(id, true));
  {
    VYR_THROWING_HANDLER_SCOPE throwing;
    // The lookup by text compares keys just as an insert does, so it too must manage without a pin
    // of its own.
    EXPECT_EQ(a, p->find_in_children(std::string_view("a")));
    VYR_MAP_OF_INSTANCE_NAME_CS map;
    map.set_name_service(m_service);
    map.insert(b->get_name_id());
    map.insert(a->get_name_id());
    EXPECT_EQ((KEYS{"a", "b"}), keys(map.begin(), map.end()));
  }
  // Gives back the three pins one by one, outside the scope of the throwing handler.
  for (int i = 0; i < 3; ++i) m_service->unlock(id);
}

// Simulation instances compare without the manager's lock: two threads order the children
// of their own instances at once, each through its own key buffers.
TEST_F(INAME_MAP_TEST, TwoThreadsOrderChildrenOfTheirOwnInstances) {
  VYR_SIM_ACTION_PT_INSTANCE second("sim2", "user", "", "t2");
  // The type database and then the name vector are set up before the service of the new instance
  // creates any name.
  second.create_type_db();
  second.initialize_name_vector("t2");
  VYR_NAME_SERVICE* services[2] = {m_service, second.get_name_service()};
  std::vector<uint32_t> ids[2];
  const KEYS expected = {"a", "b", "c", "d", "e", "f"};
  for (int i = 0; i < 2; ++i) {
    VYR_INSTANCE_NAME* top = second.get_rooted_at()->get_m_parent();
    if (i == 0) top = m_top;
    // Names are created from "f" down to "a", so the ids go into the maps in the opposite of the
    // expected order and each insert has to compare.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) {
      VYR_INSTANCE_NAME* name = services[i]->create_instance_name(*it, "ent", "work", top);
      ASSERT_NE(nullptr, name);
      ids[i].push_back(name->get_name_id());
    }
  }
  // Each thread writes its own element, and both are read after the join, so the flags need no
  // lock. The threads record a result here and leave the checks to the main thread.
  bool ordered[2] = {true, true};
  auto work = [&](int i) {
    for (int round = 0; round < 200; ++round) {
      // A new map in each round repeats the comparisons 200 times, so that the work of the two
      // threads overlaps.
      VYR_MAP_OF_INSTANCE_NAME_CI map;
      map.set_name_service(services[i]);
      for (uint32_t id : ids[i]) map.insert(id);
      if (keys(map.begin(), map.end()) != expected) ordered[i] = false;
    }
  };
  // The other thread takes the second instance while this one works on the fixture's, so they
  // share neither a map nor a service.
  std::thread other(work, 1);
  work(0);
  other.join();
  EXPECT_TRUE(ordered[0]);
  EXPECT_TRUE(ordered[1]);
}

// With one slice of schemas in memory, each comparison may page the other key's slice out.
TEST_F(INAME_MAP_TEST, OrderingHoldsWhileSchemaSlicesPageOut) {
  // The slice files go to the working directory. It is declared first so that it is destroyed
  // last, after no_paging has read the slices back.
  VYR_TEMP_CWD cwd;

  VYR_INSTANCE_NAME* p = parent();
  // The map takes every 16th child, drawn from every slice: each paged comparison costs a
  // slice write and read.
  std::vector<uint32_t> ids;
  KEYS expected;
  for (int i = 0; i < 5000; ++i) {
    // 7 and 5000 share no factor, so the 5000 numbers are all different and come in scattered
    // order: n10000, n10007, n10014. Adding 10000 keeps them at five digits, which makes text
    // order equal to number order.
    std::string text = "n" + std::to_string((i * 7) % 5000 + 10000);
    uint32_t id = child(p, text)->get_name_id();
    // Keeps i = 0, 16, 32 up to 4992, which is 313 of the 5000 children.
    if (i % 16) continue;
    ids.push_back(id);
    expected.push_back(text);
  }
  // Plain string order is the order expected of the case-sensitive map.
  std::sort(expected.begin(), expected.end());
  VYR_ISCHEMA_MGR* mgr = vyr_get_current_name_mgr()->get_ischema_mgr(m_inst);
  ASSERT_NE(nullptr, mgr);
  // With fewer slices, keeping a single one loaded would hardly force any paging.
  ASSERT_GT(mgr->cache().slice_count(), 2u);
  // Allows one slice in memory, but nothing is written out until a pin is released.
  mgr->cache().set_caching_mode(1);
  // Every slice back in memory before the working directory with their files goes.
  struct NO_PAGING {
    VYR_ISCHEMA_MGR* mgr;
    ~NO_PAGING() { mgr->cache().read_all_from_disk(); }
  } no_paging{mgr};
  // A release applies the mode: all but one slice go to their files.
  ZRK_OC_ID first = m_service->get_instance_name(ids[0])->get_ischema_id();
  // The pin is taken just to be released again; the unlock is what applies the limit set above.
  m_service->get_instance_schema(first, true);
  m_service->unlock(first);
  // Counts the loaded slices to prove that paging is really in force before the ordering is
  // tested.
  uint32_t loaded = 0;
  for (uint32_t n = 0; n < mgr->cache().slice_count(); ++n)
    loaded += mgr->cache().slice(uint16_t(n)).m_loaded;
  EXPECT_EQ(1u, loaded);
  VYR_MAP_OF_INSTANCE_NAME_CS map;
  map.set_name_service(m_service);
  for (uint32_t id : ids) map.insert(id);
  // The parent's own map was built before paging began; its lookups must still reach schemas that
  // now lie in files.
  EXPECT_EQ(p->get_m_children()->find(ids[17]).get_id(), ids[17]);
  std::vector<uint32_t> order;
  for (VYR_NAME_ITERATOR it = map.begin(); it != map.end(); ++it) order.push_back(it.get_id());
  KEYS sorted;
  for (uint32_t id : order) sorted.push_back(unit(m_service->get_instance_name(id)));
  EXPECT_EQ(expected, sorted);
}

// ---------------------------------------------------------------------------------------
// Maps

TEST_F(INAME_MAP_TEST, MapFindsInsertsAndErasesByTheChildsName) {
  VYR_INSTANCE_NAME* p = parent();
  VYR_INSTANCE_NAME* a = child(p, "a");
  VYR_INSTANCE_NAME* b = child(p, "b");
  // A name of the same text elsewhere orders equal to the child.
  VYR_INSTANCE_NAME* other_a = child(m_root, "a");
  VYR_MAP_OF_INSTANCE_NAME_CS map;
  map.set_name_service(m_service);
  // As with standard maps, the result pairs the position with whether the id went in.
  auto first = map.insert(a->get_name_id());
  EXPECT_TRUE(first.second);
  EXPECT_EQ(a, *first.first);
  // Equal text makes the two ids equal keys: the second one is refused, and the position returned
  // is that of the child already held.
  auto again = map.insert(other_a->get_name_id());
  EXPECT_FALSE(again.second);
  EXPECT_EQ(a, *again.first);
  EXPECT_EQ(a, *map.find(other_a->get_name_id()));
  EXPECT_TRUE(map.find(b->get_name_id()) == map.end());
  map.insert(b->get_name_id());
  // Erasing goes by key as well, so the id of the namesake removes a, and erasing a itself then
  // finds nothing.
  EXPECT_EQ(1u, map.erase(other_a->get_name_id()));
  EXPECT_EQ(0u, map.erase(a->get_name_id()));
  map.erase(map.find(b->get_name_id()));
  EXPECT_TRUE(map.begin() == map.end());
}

// Each lookup leaves the place it reached for the next insert; a place that no longer fits
// (other ids inserted or erased since, a lookup of another key) must neither misorder the
// map nor admit a duplicate.
TEST_F(INAME_MAP_TEST, InsertsAfterLookupsKeepTheOrderWhateverHappenedBetween) {
  VYR_INSTANCE_NAME* p = parent();
  std::vector<VYR_INSTANCE_NAME*> n;
  // n[0] to n[4] stand for "a" to "e"; the ids are picked by index below.
  for (const char* text : {"a", "b", "c", "d", "e"}) n.push_back(child(p, text));
  VYR_INSTANCE_NAME* other_c = child(m_root, "c");
  VYR_MAP_OF_INSTANCE_NAME_CS map;
  map.set_name_service(m_service);
  // Starts with "a" and "e" alone, which leaves a gap where several keys can go.
  for (size_t i : {0u, 4u}) map.insert(n[i]->get_name_id());
  // Found place of "c", then the neighbours change before "c" goes in.
  EXPECT_TRUE(map.find(n[2]->get_name_id()) == map.end());
  // "b" lands in the same gap, so the place found for "c", directly after "a", is no longer right:
  // "c" now belongs after "b".
  map.insert(n[1]->get_name_id());
  EXPECT_TRUE(map.insert(n[2]->get_name_id()).second);
  // The lookup found "c" itself; an id of equal text is refused.
  EXPECT_EQ(n[2], *map.find(other_c->get_name_id()));
  EXPECT_FALSE(map.insert(other_c->get_name_id()).second);
  // The place reached is erased, then a key far from it goes in.
  EXPECT_TRUE(map.find(n[3]->get_name_id()) == map.end());
  // "e" is the entry before which "d" would have gone, so the place remembered for "d" has lost
  // its neighbour.
  EXPECT_EQ(1u, map.erase(n[4]->get_name_id()));
  EXPECT_TRUE(map.find(n[4]->get_name_id()) == map.end());
  map.erase(map.find(n[1]->get_name_id()));
  EXPECT_TRUE(map.insert(n[3]->get_name_id()).second);
  EXPECT_TRUE(map.insert(n[4]->get_name_id()).second);
  EXPECT_TRUE(map.find(n[1]->get_name_id()) == map.end());
  // The map holds a, c, d, e here and the last lookup ended between a and c. Clearing removes both
  // neighbours, so the next insert must not start from that place.
  map.clear();
  EXPECT_TRUE(map.insert(n[1]->get_name_id()).second);
  EXPECT_TRUE(map.insert(n[0]->get_name_id()).second);
  EXPECT_EQ(KEYS({"a", "b"}), keys(map.begin(), map.end()));
  // "e", "c", "d" go in out of order and without lookups before them, and must still end up
  // sorted.
  for (size_t i : {4u, 2u, 3u}) EXPECT_TRUE(map.insert(n[i]->get_name_id()).second);
  EXPECT_EQ(KEYS({"a", "b", "c", "d", "e"}), keys(map.begin(), map.end()));
}

TEST_F(INAME_MAP_TEST, CopiesCloneAndRebindingOfMaps) {
  VYR_INSTANCE_NAME* p = parent();
  VYR_INSTANCE_NAME* a = child(p, "a");
  VYR_INSTANCE_NAME* b = child(p, "b");
  // Allocated on its own so that it can be deleted while its copies are still in use.
  auto* original = new VYR_MAP_OF_INSTANCE_NAME_CI();
  original->set_name_service(m_service);
  original->insert(b->get_name_id());
  original->insert(a->get_name_id());

  VYR_MAP_OF_INSTANCE_NAME_CI copy(*original);
  VYR_MAP_OF_INSTANCE_NAME_CI assigned;
  assigned = *original;
  VYR_MAP_OF_INSTANCE_NAME* clone = original->alloc_clone(nullptr);
  // The copies order through their own service field, not the deleted original's.
  delete original;
  // A third child forces new comparisons in the copies. A comparator still pointing at the service
  // field of the deleted map would read freed memory here.
  VYR_INSTANCE_NAME* c = child(p, "c");
  EXPECT_TRUE(copy.insert(c->get_name_id()).second);
  EXPECT_TRUE(assigned.insert(c->get_name_id()).second);
  EXPECT_EQ((KEYS{"a", "b", "c"}), keys(copy.begin(), copy.end()));
  EXPECT_EQ((KEYS{"a", "b", "c"}), keys(assigned.begin(), assigned.end()));

  // Unlike a copy, a clone takes over just the kind of ordering: it has no ids and, having been
  // given null, no service.
  ASSERT_NE(nullptr, clone);
  EXPECT_FALSE(clone->is_case_sensitive());
  EXPECT_EQ(nullptr, clone->get_name_service());
  EXPECT_TRUE(clone->begin() == clone->end());
  // The clone belongs to the caller, who has to delete it.
  delete clone;

  // Only a different service clears a bound map.
  copy.set_name_service(m_service);
  // Unbinding keeps the ids, and binding the same service again finds them still valid.
  copy.set_name_service(nullptr);
  copy.set_name_service(m_service);
  EXPECT_EQ((KEYS{"a", "b", "c"}), keys(copy.begin(), copy.end()));
  VYR_SIM_ACTION_PT_INSTANCE* second = new VYR_SIM_ACTION_PT_INSTANCE("sim2", "user", "", "t2");
  second->create_type_db();
  second->initialize_name_vector("t2");
  // The ids name children in the first instance and would stand for other names in this one, so
  // the map has to drop them.
  copy.set_name_service(second->get_name_service());
  EXPECT_TRUE(copy.begin() == copy.end());
  EXPECT_EQ(second->get_name_service(), copy.get_name_service());
  delete second;
}

// release_holder() returns true when no hold remains, including on a map that never had one. It
// does not delete the map: this one is a local object and is used again after a true result.
TEST(INAME_MAP, HoldersReleaseTheMapOnceTheLastHoldGoes) {
  VYR_MAP_OF_INSTANCE_NAME_CS map;
  EXPECT_TRUE(map.release_holder());
  map.add_holder();
  map.add_holder();
  EXPECT_FALSE(map.release_holder());
  EXPECT_TRUE(map.release_holder());
  // A copy starts without holders.
  map.add_holder();
  VYR_MAP_OF_INSTANCE_NAME_CS copy(map);
  EXPECT_TRUE(copy.release_holder());
}

TEST(INAME_MAP, SharedEmptyMapHasNoServiceAndNoIds) {
  // Callers share this one object, so nobody may bind it to a service or insert into it.
  VYR_MAP_OF_INSTANCE_NAME_CS& empty = vyr_empty_iname_map();
  EXPECT_TRUE(empty.is_case_sensitive());
  EXPECT_EQ(nullptr, empty.get_name_service());
  EXPECT_TRUE(empty.begin() == empty.end());
  EXPECT_EQ(&empty, &vyr_empty_iname_map());
}

TEST(INAME_MAP, DereferencingWithoutServiceIsAnInternalError) {
  VYR_MAP_OF_INSTANCE_NAME_CS map;
  {
    VYR_POSITION_TABLE_SCOPE<VYR_INAME_POSITION_TABLE> scope(vyr_iname_key_to_position, "none");
    // A stored position orders id 7 without looking up a name, which lets the insert work although
    // the map has no service.
    scope.table()[7] = 0;
    map.insert(7);
  }
  VYR_NAME_ITERATOR it = map.begin();
  // The id is kept in the map itself and can be read without a service; turning it into a name is
  // what needs one.
  EXPECT_EQ(7u, it.get_id());
  EXPECT_INTERNAL_ERROR(*it, "m_name_service");
}

// ---------------------------------------------------------------------------------------
// Children and walks

TEST_F(INAME_MAP_TEST, NameWithoutChildrenHasAnEmptyRangeAndWalksItselfOnly) {
  VYR_INSTANCE_NAME* leaf = child(m_root, "leaf");
  // Const and non-const names have separate calls for their children, and both must cope with a
  // name that has no children map yet.
  const VYR_INSTANCE_NAME* const_leaf = leaf;
  EXPECT_TRUE(leaf->begin_child() == leaf->end_child());
  EXPECT_TRUE(const_leaf->begin_child() == const_leaf->end_child());
  EXPECT_TRUE(leaf->begin_child(TYPE_IT::INC_PORT) == leaf->end_child(TYPE_IT::INC_PORT));
  // The start belongs to its own walk, so even a leaf yields one name.
  EXPECT_EQ((KEYS{"leaf"}), walk(leaf, false));
  EXPECT_TRUE(leaf->end_descendant() == VYR_DESCENDANT_ITERATOR());
  VYR_DESCENDANT_ITERATOR it = leaf->begin_descendant();
  EXPECT_EQ(leaf, *it);
  ++it;
  // Stepping past the last name gives an iterator that equals the end and dereferences to null.
  EXPECT_EQ(nullptr, *it);
  EXPECT_TRUE(it == leaf->end_descendant());
}

TEST_F(INAME_MAP_TEST, WalkIsBreadthFirstFromTheStart) {
  VYR_INSTANCE_NAME* r = child(m_root, "r");
  VYR_INSTANCE_NAME* b = child(r, "b");
  VYR_INSTANCE_NAME* a = child(r, "a");
  child(b, "b1");
  child(a, "a2");
  child(a, "a1");
  // Whole levels come in turn, each sorted among siblings: r, then a and b, then the children of a
  // before those of b.
  EXPECT_EQ((KEYS{"r", "a", "b", "a1", "a2", "b1"}), walk(r, false));
  std::vector<std::string> through_begin;
  for (auto it = r->begin_descendant(); it != r->end_descendant(); ++it)
    through_begin.push_back(unit(*it));
  EXPECT_EQ(walk(r, false), through_begin);
  // A copy walks on from where it was made.
  VYR_DESCENDANT_ITERATOR it(r, false);
  ++it;
  ++it;
  // The iterator stands on "b" after two steps. The copy moves on to "a1" while the original
  // stays, so the names still to be visited must not be shared between them.
  VYR_DESCENDANT_ITERATOR copy = it;
  EXPECT_TRUE(copy == it);
  ++copy;
  EXPECT_FALSE(copy == it);
  EXPECT_EQ("a1", unit(*copy));
  EXPECT_EQ("b", unit(*it));
}

TEST_F(INAME_MAP_TEST, DebugHubsUnderTheTreeRootAreYieldedNotEntered) {
  // entered tells whether the children below the hub are expected in the walk; the hub itself is
  // expected in each row.
  struct CASE {
    const char* entity;
    bool primitive;
    bool skip;
    bool entered;
  };
  // The entity matches in any case but must match whole, so "wux_hubs" is entered. A hub whose
  // component is a primitive is entered too, as is any hub when skipping is off.
  const CASE cases[] = {
      {"WUX_HUB", false, true, false},        {"wux_Hub", false, true, false},
      {"wux_probewatch", false, true, false}, {"WUX_HUB", false, false, true},
      {"wux_hubs", false, true, true},        {"wux_hub", true, true, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.entity) + (c.skip ? " skip" : " walk"));
    // The row number keeps the names apart, because the rows all add their hubs to the same tree
    // root.
    std::string n = std::to_string(&c - cases);
    // The primitive component must exist before the instance is created, so that the instance
    // finds it in "prim" instead of getting an ordinary one.
    if (c.primitive) {
      ASSERT_NE(nullptr, m_service->get_components()->create(c.entity, "prim",
                                                             VYR_SOURCE_COMPONENT::TYPE_PRIMITIVE));
    }
    VYR_INSTANCE_NAME* hub =
        m_service->create_instance_name("hub" + n, c.entity, c.primitive ? "prim" : "work", m_root);
    ASSERT_NE(nullptr, hub);
    ASSERT_EQ(c.primitive, hub->get_source_component()->is_primitive());
    child(hub, "inner" + n);
    // The walk covers the whole tree, with hubs of earlier rows in it, so the names are searched
    // for and the list is not compared as a whole.
    KEYS seen = walk(m_root, c.skip);
    EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), "hub" + n));
    EXPECT_EQ(c.entered, std::find(seen.begin(), seen.end(), "inner" + n) != seen.end());
    // Below another name the same hub is entered.
    VYR_INSTANCE_NAME* p = child(m_root, "p" + n);
    VYR_INSTANCE_NAME* deep = child(p, "hub" + n, c.entity);
    child(deep, "deep" + n);
    // This parent has nothing but the one chain below it, so here the complete walk can be
    // compared.
    EXPECT_EQ((KEYS{"p" + n, "hub" + n, "deep" + n}), walk(p, c.skip));
  }
}

// ---------------------------------------------------------------------------------------
// Type iterator

TEST_F(INAME_MAP_TEST, TypeIteratorSelectsBySchemaKindAndNameFlags) {
  VYR_INSTANCE_NAME* p = parent();
  // The initial letters run from c to k, so the children map keeps the order of this table and the
  // expected lists can follow it.
  struct CHILD {
    const char* text;
    uint32_t schema_type;
    uint32_t flags;
  };
  const CHILD children[] = {
      {"c_prim", VYR_INSTANCE_SCHEMA::PRIMITIVE_TYPE, 0},
      {"d_prim_in", VYR_INSTANCE_SCHEMA::PRIMITIVE_TYPE, VYR_INSTANCE_NAME_FLAG::INPUT},
      {"e_macro_reg", VYR_INSTANCE_SCHEMA::MACROFUNCTION_TYPE, VYR_INSTANCE_NAME_FLAG::REG},
      {"f_port_in", VYR_INSTANCE_SCHEMA::PORT_TYPE, VYR_INSTANCE_NAME_FLAG::INPUT},
      {"g_port_out_comb", VYR_INSTANCE_SCHEMA::PORT_TYPE,
       VYR_INSTANCE_NAME_FLAG::OUTPUT | VYR_INSTANCE_NAME_FLAG::COMB},
      {"h_group_mem", VYR_INSTANCE_SCHEMA::GROUP_TYPE, VYR_INSTANCE_NAME_FLAG::MEMORY},
      {"i_unknown_user", VYR_INSTANCE_SCHEMA::UNKNOWN_TYPE,
       VYR_INSTANCE_NAME_FLAG::USER_ENTERED | VYR_INSTANCE_NAME_FLAG::MACHINE},
      {"j_unknown_bidir", VYR_INSTANCE_SCHEMA::UNKNOWN_TYPE,
       VYR_INSTANCE_NAME_FLAG::BIDIR | VYR_INSTANCE_NAME_FLAG::PRE_SYNTHESIS},
      {"k_unknown_late", VYR_INSTANCE_SCHEMA::UNKNOWN_TYPE,
       VYR_INSTANCE_NAME_FLAG::COMPILER_DISCOVERED | VYR_INSTANCE_NAME_FLAG::POST_FITTING},
  };
  for (const CHILD& c : children) {
    VYR_INSTANCE_NAME* name = child(p, c.text);
    VYR_INSTANCE_SCHEMA* schema = name->get_schema();
    // The kind sits in a group of bits. Setting one without clearing the group first could leave a
    // schema with two kinds.
    schema->clear_flag(VYR_INSTANCE_SCHEMA::TYPE_MASK);
    schema->set_flag(c.schema_type);
    name->set_flag(VYR_INSTANCE_NAME_FLAG(c.flags));
  }
  struct SELECT {
    uint32_t options;
    KEYS expected;
  };
  const KEYS all = {"c_prim",         "d_prim_in",       "e_macro_reg",
                    "f_port_in",      "g_port_out_comb", "h_group_mem",
                    "i_unknown_user", "j_unknown_bidir", "k_unknown_late"};
  // Kinds widen the selection among each other, while a name flag narrows it: primitive, port and
  // input together give d_prim_in and f_port_in but not c_prim. Group with input gives nothing,
  // since the one group has no input flag. 0 and 0x1 filter nothing.
  const SELECT table[] = {
      {0, all},
      {0x1, all},
      {TYPE_IT::INC_PRIMITIVE, {"c_prim", "d_prim_in"}},
      {TYPE_IT::INC_MACROFUNCTION, {"e_macro_reg"}},
      {TYPE_IT::INC_PORT, {"f_port_in", "g_port_out_comb"}},
      {TYPE_IT::INC_GROUP, {"h_group_mem"}},
      {TYPE_IT::INC_PRIMITIVE | TYPE_IT::INC_PORT,
       {"c_prim", "d_prim_in", "f_port_in", "g_port_out_comb"}},
      {TYPE_IT::INC_PRIMITIVE | TYPE_IT::INC_PORT | TYPE_IT::INC_INPUT, {"d_prim_in", "f_port_in"}},
      {TYPE_IT::INC_USER_ENTERED, {"i_unknown_user"}},
      {TYPE_IT::INC_COMPILER_DISCOVERED, {"k_unknown_late"}},
      {TYPE_IT::INC_INPUT, {"d_prim_in", "f_port_in"}},
      {TYPE_IT::INC_OUTPUT, {"g_port_out_comb"}},
      {TYPE_IT::INC_BIDIR, {"j_unknown_bidir"}},
      {TYPE_IT::INC_REG_OR_COMB, {"e_macro_reg", "g_port_out_comb"}},
      {TYPE_IT::INC_MEMORY, {"h_group_mem"}},
      {TYPE_IT::INC_REG, {"e_macro_reg"}},
      {TYPE_IT::INC_COMB, {"g_port_out_comb"}},
      {TYPE_IT::INC_PRE_SYNTHESIS, {"j_unknown_bidir"}},
      {TYPE_IT::INC_POST_FITTING, {"k_unknown_late"}},
      {TYPE_IT::INC_MACHINE, {"i_unknown_user"}},
      {TYPE_IT::INC_GROUP | TYPE_IT::INC_INPUT, {}},
  };
  for (const SELECT& s : table) {
    SCOPED_TRACE(s.options);
    // Combined options such as a primitive-or-port mask have no enumerator of their own, hence the
    // cast.
    TYPE_IT::INC_OPTION options = static_cast<TYPE_IT::INC_OPTION>(s.options);
    EXPECT_EQ(s.expected, keys(p->begin_child(options), p->end_child(options)));
  }
}

TEST_F(INAME_MAP_TEST, TypeIteratorMovesComparesAndSkipsNamelessIds) {
  VYR_INSTANCE_NAME* p = parent();
  VYR_INSTANCE_NAME* a = child(p, "a");
  VYR_INSTANCE_NAME* b = child(p, "b");
  a->set_flag(VYR_INSTANCE_NAME_FLAG(VYR_INSTANCE_NAME_FLAG::INPUT));
  b->set_flag(VYR_INSTANCE_NAME_FLAG(VYR_INSTANCE_NAME_FLAG::OUTPUT));
  // Working on the parent's own map makes the nameless id visible through begin_child() as well.
  VYR_MAP_OF_INSTANCE_NAME* map = p->get_m_children();
  ASSERT_NE(nullptr, map);
  // An id without a name orders last; dereferencing it gives null, the type iterator skips it.
  uint32_t gone = unused_id();
  ASSERT_TRUE(map->insert(gone).second);
  VYR_NAME_ITERATOR last = map->find(gone);
  EXPECT_EQ(nullptr, *last);
  const TYPE_IT::INC_OPTION any = static_cast<TYPE_IT::INC_OPTION>(0);
  // The plain iterator yields the nameless id as null, so code that walks children this way has to
  // expect it.
  EXPECT_EQ((KEYS{"a", "b", "<null>"}), keys(p->begin_child(), p->end_child()));
  EXPECT_EQ((KEYS{"a", "b"}), keys(p->begin_child(any), p->end_child(any)));

  // The first position must already satisfy the option: "a" is an input and is passed over, so the
  // iterator starts on "b".
  TYPE_IT outputs = p->begin_child(TYPE_IT::INC_OUTPUT);
  EXPECT_EQ(b, *outputs);
  // The old position is returned and the iterator moves on; the nameless id after "b" is skipped,
  // which leaves it at the end.
  TYPE_IT before = outputs++;
  EXPECT_EQ(b, *before);
  EXPECT_TRUE(outputs == p->end_child(TYPE_IT::INC_OUTPUT));
  // Another step at the end must stay there and not run past the map.
  ++outputs;
  EXPECT_TRUE(outputs == p->end_child(TYPE_IT::INC_OUTPUT));
  // Name-flag masks are not compared; schema-kind masks are.
  TYPE_IT at_b_any(map->find(b->get_name_id()), map->end(), any);
  EXPECT_TRUE(before == at_b_any);
  TYPE_IT at_b_ports(map->find(b->get_name_id()), map->end(), TYPE_IT::INC_PRIMITIVE);
  EXPECT_FALSE(at_b_any == at_b_ports);
  // Takes the nameless id out again so that it does not stay behind in the children of this
  // parent.
  map->erase(gone);
}

// ---------------------------------------------------------------------------------------
// Lookups among children

TEST_F(INAME_MAP_TEST, FindInChildrenByLevelTextNameAndSchema) {
  VYR_INSTANCE_NAME* p = parent();
  // The next child differs from this one in case alone, so a lookup that ignored case could return
  // the wrong one.
  VYR_INSTANCE_NAME* inst = child(p, "inst", "ent");
  child(p, "Inst");
  child(p, "other");
  // Taken before the lookups, to show below that they add nothing to the name vector.
  size_t names = m_inst->get_name_vector()->size();
  struct CASE {
    const char* text;
    const char* found;
  };
  // The part before ':' names an entity and is left out of the key, so "ent:inst" finds "inst".
  // The empty text matches no child.
  const CASE cases[] = {
      {"inst", "inst"},  {"ent:inst", "inst"}, {"Inst", "Inst"}, {"other", "other"},
      {"INST", nullptr}, {"missing", nullptr}, {"", nullptr},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text);
    VYR_INSTANCE_NAME* found = p->find_in_children(std::string_view(c.text));
    if (c.found)
      EXPECT_EQ(c.found, unit(found));
    else
      EXPECT_EQ(nullptr, found);
  }
  EXPECT_EQ(inst, p->find_in_children(std::string_view("ent:inst")));
  // The probe leaves no trace in the name vector.
  EXPECT_EQ(names, m_inst->get_name_vector()->size());
  // Looks for a probe left registered; empty slots pass too, because a dynamic_cast of null gives
  // null.
  for (VYR_INSTANCE_NAME* name : *m_inst->get_name_vector())
    EXPECT_EQ(nullptr, dynamic_cast<VYR_SEARCH_INSTANCE_NAME*>(name));

  // Under a case-insensitive children map the probe matches in any case.
  VYR_INSTANCE_NAME* ci_parent = parent();
  auto* ci = new VYR_MAP_OF_INSTANCE_NAME_CI();
  ci->set_name_service(m_service);
  // One hold for the parent that keeps the map.
  ci->add_holder();
  // Installed before the parent has any child, so that the child created next goes into this map.
  ci_parent->set_m_children(ci);
  VYR_INSTANCE_NAME* ci_inst = child(ci_parent, "inst", "ent");
  EXPECT_EQ(ci_inst, ci_parent->find_in_children(std::string_view("INST")));
  EXPECT_EQ(ci_inst, ci_parent->find_in_children(std::string_view("ent:iNsT")));
  EXPECT_EQ(nullptr, ci_parent->find_in_children(std::string_view("inst2")));

  // Lies elsewhere in the tree and shares just the text: the lookups by name and by schema go by
  // that text, not by the object.
  VYR_INSTANCE_NAME* namesake = child(m_root, "inst");
  EXPECT_EQ(inst, p->find_in_children(namesake));
  EXPECT_EQ(inst, p->find_in_children(namesake->get_schema()));
  // The namesake has no children, so the lookups have no map to search and must return null.
  EXPECT_EQ(nullptr, namesake->find_in_children(std::string_view("inst")));
  EXPECT_EQ(nullptr, namesake->find_in_children(inst));
}

}  // namespace

namespace {

// The lookup by level text as the search probe makes it: the probe registered for the
// lookup, its id searched in the map, then unregistered.
VYR_INSTANCE_NAME* probe_find(VYR_NAME_SERVICE* service, VYR_INSTANCE_NAME* parent,
                              std::string_view text) {
  VYR_MAP_OF_INSTANCE_NAME* map = parent->get_m_children();
  // Without a children map there is nothing to search, which is the same answer as a child not
  // found.
  if (!map) return nullptr;
  VYR_SEARCH_INSTANCE_NAME probe(text);
  uint32_t id = service->register_instance_name(&probe, 0);
  EXPECT_NE(0u, id);
  // The map compares ids through its service, so the probe has to be registered before its text
  // can take part in the search.
  VYR_NAME_ITERATOR pos = map->find(id);
  VYR_INSTANCE_NAME* found = pos != map->end() ? *pos : nullptr;
  // The probe is a local object, so its id has to go before this function returns; otherwise the
  // service would keep a pointer to it.
  service->unregister_instance_name(id);
  return found;
}

}  // namespace

// The lookup without probe finds what the probe finds, in both cases of maps, for entity
// parts, case differences, escapes, wildcards, bus members, NULs and missing names.
TEST_F(INAME_MAP_TEST, LevelLookupAgreesWithTheSearchProbe) {
  VYR_INSTANCE_NAME* cs_parent = parent();
  VYR_INSTANCE_NAME* ci_parent = parent();
  auto* ci = new VYR_MAP_OF_INSTANCE_NAME_CI();
  ci->set_name_service(m_service);
  ci->add_holder();
  ci_parent->set_m_children(ci);
  // "inst" precedes "Inst" on purpose for the case-insensitive map: the keys are equal there, the
  // first one holds the place, and each spelling finds "inst".
  const char* children[] = {"a",           "B",       "inst", "Inst",        "bus[1:0]",
                            "m[1:0][1:0]", "e2:leaf", "x_1",  "\\esc:aped ", "a*"};
  for (VYR_INSTANCE_NAME* p : {cs_parent, ci_parent})
    for (const char* level : children) child(p, level, "ent");
  // An entry whose name is gone orders last in both maps.
  uint32_t gone = unused_id();
  cs_parent->get_m_children()->insert(gone);
  ci->insert(gone);

  // The key each map finds (null: none), and the probe's result must be the same.
  struct CASE {
    // A std::string and not a C string, because some texts contain a NUL.
    std::string text;
    const char* cs;
    const char* ci;
  };
  // A child created as "e2:leaf" keeps the whole text as its key, while a lookup splits it and
  // searches for "leaf", so it is not found. The bus created as "bus[1:0]" can be found as the bus
  // and as each of its members. Texts with a NUL are given a length, and the key ends at the NUL:
  // the second one is empty after its separator and finds nothing.
  const CASE cases[] = {
      {"a", "a", "a"},
      {"A", nullptr, "a"},
      {"b", nullptr, "B"},
      {"INST", nullptr, "inst"},
      {"ent:inst", "inst", "inst"},
      {"other:Inst", "Inst", "inst"},
      {"ENT:INST", nullptr, "inst"},
      {":inst", "inst", "inst"},
      {"x[1]:inst", "inst", "inst"},
      {"ent:", nullptr, nullptr},
      {"e2:leaf", nullptr, nullptr},
      {"bus", "bus", "bus"},
      {"BUS", nullptr, "bus"},
      {"bus[1]", "bus[1]", "bus[1]"},
      {"bus[0]", "bus[0]", "bus[0]"},
      {"m[1][0]", "m[1][0]", "m[1][0]"},
      // Escaped and wildcard texts are not split at their separator.
      {"\\esc:aped ", "\\esc:aped ", "\\esc:aped "},
      {"esc:aped ", nullptr, nullptr},
      {"a*", "a*", "a*"},
      {"ent:a*", nullptr, nullptr},
      {"in?t", nullptr, nullptr},
      // Keys compare as C strings.
      {std::string("inst\0x", 6), "inst", "inst"},
      {std::string("ent:\0inst", 9), nullptr, nullptr},
      {"", nullptr, nullptr},
      {"missing", nullptr, nullptr},
      {"zzz", nullptr, nullptr},
  };
  for (const CASE& c : cases)
    for (VYR_INSTANCE_NAME* p : {cs_parent, ci_parent}) {
      const char* key = p == cs_parent ? c.cs : c.ci;
      SCOPED_TRACE((p == cs_parent ? "CS " : "CI ") + c.text);
      VYR_INSTANCE_NAME* found = p->find_in_children(std::string_view(c.text));
      // Covers the expected misses as well, since unit() turns a null result into the same
      // "<null>".
      EXPECT_EQ(key ? key : "<null>", unit(found));
      // Compares the names themselves and not their texts, so two children with equal keys could
      // not pass for each other.
      EXPECT_EQ(probe_find(m_service, p, c.text), found);
    }
  // Both maps give up the nameless id once the comparisons are done.
  cs_parent->get_m_children()->erase(gone);
  ci->erase(gone);
}

// A children map resolves its ids through its own service: a lookup by text finds a child
// of a map bound to another instance's service, where a probe registered with the parent's
// own service would stand for some other id there.
TEST_F(INAME_MAP_TEST, LevelLookupGoesThroughTheMapsOwnService) {
  // Destroyed at the end of this test body, while the parent and its map belong to the fixture's
  // instance and live on; that is why the map is rebound below.
  VYR_SIM_ACTION_PT_INSTANCE second("sim2", "user", "", "t2");
  second.create_type_db();
  second.initialize_name_vector("t2");
  VYR_NAME_SERVICE* other = second.get_name_service();
  VYR_INSTANCE_NAME* there =
      other->create_instance_name("x", "ent", "work", second.get_rooted_at()->get_m_parent());
  ASSERT_NE(nullptr, there);
  VYR_INSTANCE_NAME* p = parent();
  // Bound to the other service before it is handed to the parent, so that the id inserted next is
  // resolved there.
  auto* map = new VYR_MAP_OF_INSTANCE_NAME_CS();
  map->set_name_service(other);
  map->add_holder();
  p->set_m_children(map);
  // This id counts in the other instance's name vector; looked up through the parent's own service
  // it could belong to an unrelated name.
  map->insert(there->get_name_id());
  EXPECT_EQ(there, p->find_in_children(std::string_view("x")));
  // A text that is not in the map must give null here too, without falling back on the parent's
  // own service.
  EXPECT_EQ(nullptr, p->find_in_children(std::string_view("y")));
  // Rebinding to this instance's service empties the map before the other instance goes.
  map->set_name_service(m_service);
  EXPECT_TRUE(children_of(p).empty());
}
