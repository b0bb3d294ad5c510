// Collections of a name service: the keeping rule, the order of deletions, schema states,
// options of deleted sources, group lists, the debug lines, and a limited caching mode.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "service_fixture.h"
#include "vyr_asgn_sys.h"
#include "vyr_options_sys.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;
typedef VYR_INSTANCE_SCHEMA SCHEMA;

// The lines of one kind among the captured ones.
std::vector<std::string> lines_starting(const VYR_DEBUG_CAPTURE& capture, const std::string& head) {
  // compare clips the range to the line's own length, so a line shorter than the head is simply
  // unequal and does not throw.
  std::vector<std::string> out;
  for (const std::string& line : capture.lines())
    if (line.compare(0, head.size(), head) == 0) out.push_back(line);
  return out;
}

class CollectionTest : public NameServiceTest {
 protected:
  // Counts the null entry at id 0 too. The collection reports the slots that were empty before it
  // deleted anything, so a test has to take this count before it starts the collection.
  uint64_t empty_slots() const {
    uint64_t count = 0;
    for (VYR_INSTANCE_NAME* name : *m_inst->get_name_vector()) count += name == nullptr;
    return count;
  }
  // The vector size is read when this is called, which is after the collection, so a match also
  // shows that deleting names nulls their slots and leaves the vector's length alone.
  std::string vector_line(uint64_t empty, uint64_t names, uint64_t schemas) const {
    return "garbage_collect_vector(vec size " + std::to_string(m_inst->get_name_vector()->size()) +
           "): " + std::to_string(empty) + " empty slots, " + std::to_string(names) +
           " names deleted," + std::to_string(schemas) + " schemas deleted";
  }
  // A two-bit bus below top whose bit 0 is kept, which keeps the bus.
  struct BUS {
    VYR_INSTANCE_NAME *bus, *bit0, *bit1;
  };
  BUS bus_keeping_bit0(const std::string& base) {
    // Braced initializers are evaluated left to right, so the bus and its members exist before the
    // two lookups. The bits are looked up below top because members are siblings of their bus, not
    // its children.
    BUS made{prim(m_top, base + "[1:0]"), m_top->find_in_children(base + "[0]"),
             m_top->find_in_children(base + "[1]")};
    // A missing bit is left for the caller to assert on; the flag goes on bit 0 alone, so bit 1
    // has no reason of its own to stay.
    if (made.bit0) made.bit0->get_flags().set_flag(FLAG::USER_ENTERED);
    return made;
  }
};

// Five names must go: inner, gone, gone_child, dropped and kb[1]. The others stay for different
// reasons: a flag of their own, a kept child (anc), a kept synonym partner (syn), a kept member
// (the bus) or being a macrofunction instance (ip).
TEST_F(CollectionTest, KeepingRuleKeepsFlaggedNamesAndWhatTheyNeed) {
  VYR_INSTANCE_NAME *keep = nullptr, *inner = nullptr, *gone = nullptr, *gone_child = nullptr;
  VYR_INSTANCE_NAME *machine = nullptr, *anc = nullptr, *leaf = nullptr, *syn = nullptr;
  VYR_INSTANCE_NAME *pre = nullptr, *group = nullptr, *ip = nullptr, *dropped = nullptr;
  VYR_INSTANCE_NAME *bus = nullptr, *bit0 = nullptr, *bit1 = nullptr;
  {
    keep = prim(m_top, "keep", FLAG::USER_ENTERED);
    // A kept parent does not keep its children: inner has no flag and goes, while keep stays.
    inner = prim(keep, "inner");
    gone = prim(m_top, "gone");
    gone_child = prim(gone, "gone_child");
    machine = prim(m_top, "machine", FLAG::MACHINE);
    anc = prim(m_top, "anc");
    leaf = prim(anc, "leaf", FLAG::USER_ENTERED);
    syn = prim(m_top, "syn");
    pre = prim(m_top, "pre", FLAG::PRE_SYNTHESIS);
    // The mask passed below is PRE_SYNTHESIS. pre carries that flag and stays; dropped carries
    // just POST_FITTING and goes.
    dropped = prim(m_top, "dropped", FLAG::POST_FITTING);
    ip = child(m_top, "ip", "ipcore");  // a macrofunction instance
    BUS made = bus_keeping_bit0("kb");
    bus = made.bus, bit0 = made.bit0, bit1 = made.bit1;
  }
  ASSERT_NE(nullptr, ip);
  ASSERT_NE(nullptr, bus);
  ASSERT_NE(nullptr, bit0);
  ASSERT_NE(nullptr, bit1);
  // syn has no flag, so being a synonym of keep is what saves it.
  m_service->add_synonym(keep, syn);
  VYR_GROUP_INSTANCE_SCHEMA* gschema =
      m_service->create_group_instance_schema("grp", 1, ip->get_source_component(), nullptr);
  group = m_service->create_group_instance_name(gschema, FLAG::USER_ENTERED);
  auto* as_group = static_cast<VYR_GROUP_INSTANCE_NAME*>(group);
  // Membership works one way: the kept group does not save gone or the excluded dropped, it loses
  // its entries for them.
  as_group->add_member(gone);
  as_group->add_member(keep);
  as_group->add_exclude(dropped);
  // An option on a kept name whose source dies.
  VYR_ASGN_INFO_MGR mgr;
  // The manager is declared before the assignment that is handed its address, so it is destroyed
  // after it. The option goes from gone to keep and is counted at its target.
  std::unique_ptr<VYR_ASSIGNMENT> asgn(new VYR_ASSIGNMENT(nullptr, nullptr, "gone", "keep", var(11),
                                                          nullptr, "1", nullptr, nullptr, &mgr));
  asgn->create_option(gone, keep);
  ASSERT_EQ(1u, keep->option_count());

  // Ids are saved because the pointers dangle once the names are deleted; afterwards a dead name
  // can be asked for by id alone.
  const uint32_t gone_ids[] = {inner->get_name_id(), gone->get_name_id(), gone_child->get_name_id(),
                               dropped->get_name_id(), bit1->get_name_id()};
  const ZRK_OC_ID gone_schema = gone->get_ischema_id();
  const size_t before = live_names();
  const uint64_t empty = empty_slots();

  VYR_DEBUG_CAPTURE capture;
  m_service->keep_obsv_names(FLAG::PRE_SYNTHESIS);

  for (uint32_t id : gone_ids) EXPECT_EQ(nullptr, m_service->get_instance_name(id)) << id;
  EXPECT_EQ(before - 5, live_names());
  for (VYR_INSTANCE_NAME* name : {keep, machine, anc, leaf, syn, pre, group, ip, bus, bit0, m_top})
    EXPECT_EQ(name, m_service->get_instance_name(name->get_name_id())) << key(name);
  // key reads through the name, so a stale entry for inner would show up here as an extra child or
  // as a read of freed memory.
  EXPECT_EQ((std::vector<std::string>{}), children(keep));
  EXPECT_EQ(std::vector<std::string>{"leaf"}, children(anc));
  for (const std::string& text : children(m_top))
    EXPECT_TRUE(text != "gone" && text != "dropped" && text != "kb[1]" && text != "<null>")
        << text;  // no entry of a deleted child is left
  EXPECT_EQ(nullptr, m_service->get_instance_schema(gone_schema, false));
  // Survivors' schemas end with KEEP only.
  for (VYR_INSTANCE_NAME* name : {keep, leaf, ip})
    EXPECT_EQ(uint32_t(SCHEMA::KEEP), name->get_schema()->get_flag() &
                                          (SCHEMA::KEEP | SCHEMA::VISITED | SCHEMA::OWN_BY_NAME))
        << key(name);
  // The option has to vanish at both ends, from the surviving target and from the assignment that
  // generated it; a leftover in either would point to a deleted name or option.
  EXPECT_EQ(0u, keep->option_count());
  EXPECT_EQ(0u, asgn->generated_option_count());
  // The size is asserted first because member 0 is read next. Of gone and keep just keep is left,
  // moved up to index 0.
  ASSERT_EQ(1u, group->get_grp_member_size());
  EXPECT_EQ(keep, group->get_grp_member(0));
  EXPECT_EQ(0u, group->get_grp_exclude_size());

  // Each of the five dead names had a schema to itself, hence five schemas as well. The empty
  // count is the one taken before, so the slots freed by this run are not in it.
  EXPECT_EQ(std::vector<std::string>{vector_line(empty, 5, 5)},
            lines_starting(capture, "garbage_collect_vector("));
  // The percentage is an integer division of 5 * 100 by the old count and is cut, not rounded:
  // with 18 names before, 500 / 18 prints 27.
  EXPECT_EQ(
      std::vector<std::string>{"total_names_before_garbage_collect: = " + std::to_string(before) +
                               ", total after = " + std::to_string(before - 5) +
                               " names removed = " + std::to_string(500 / before) + " %"},
      lines_starting(capture, "total_names_before"));
  std::vector<std::string> spent = lines_starting(capture, "Spent ");
  ASSERT_EQ(1u, spent.size());
  // Seconds and memory differ from run to run, so just the shape of these lines is checked; the
  // delta may carry a minus sign.
  EXPECT_TRUE(std::regex_match(spent[0], std::regex(R"(Spent \d+ secs in keep_obsv_name\(\)\.)")))
      << spent[0];
  std::vector<std::string> memory = lines_starting(capture, "keep_obsv_name: ");
  ASSERT_EQ(1u, memory.size());
  EXPECT_TRUE(std::regex_match(
      memory[0],
      std::regex(R"(keep_obsv_name: : Total memory before: \d+,  after: \d+, delta: -?\d+)")))
      << memory[0];
}

TEST_F(CollectionTest, MarkedNamesGoChildrenFirstAndUnmarkedOnesStay) {
  VYR_INSTANCE_NAME *parent = nullptr, *kid = nullptr, *grandkid = nullptr, *stays = nullptr;
  {
    parent = prim(m_top, "parent");
    kid = prim(parent, "kid");
    grandkid = prim(kid, "grandkid");
    stays = prim(m_top, "stays");
  }
  const uint32_t ids[] = {parent->get_name_id(), kid->get_name_id(), grandkid->get_name_id()};
  // Marked in parent-first order; deletion must still go bottom-up (ASan).
  for (uint32_t id : ids) EXPECT_TRUE(m_service->mark_for_garbage_collection(id));
  VYR_DEBUG_CAPTURE capture;
  m_service->garbage_collect();
  for (uint32_t id : ids) EXPECT_EQ(nullptr, m_service->get_instance_name(id));
  EXPECT_EQ(stays, m_top->find_in_children("stays"));
  EXPECT_EQ(nullptr, m_top->find_in_children("parent"));
  EXPECT_EQ(std::vector<std::string>{"Garbage collected 3 names"},
            lines_starting(capture, "Garbage collected"));
  // Marking needs a living name: the id was valid before the collection, but its slot is null now,
  // which is an internal error and not a quiet false.
  EXPECT_INTERNAL_ERROR(m_service->mark_for_garbage_collection(ids[0]), "iname");

  // Nothing marked: nothing deleted, schemas kept.
  capture.clear();
  // With no marks the sweep still runs and prints its line with a count of 0, and the schema of a
  // living name must come out of it in the same state as before.
  m_service->garbage_collect();
  EXPECT_EQ(std::vector<std::string>{"Garbage collected 0 names"},
            lines_starting(capture, "Garbage collected"));
  EXPECT_EQ(uint32_t(SCHEMA::KEEP), stays->get_schema()->get_flag() &
                                        (SCHEMA::KEEP | SCHEMA::VISITED | SCHEMA::OWN_BY_NAME));
}

TEST_F(CollectionTest, MaskZeroDeletesEveryNameAndSchema) {
  {
    VYR_INSTANCE_NAME* a = prim(m_top, "a");
    prim(a, "b");
    // The range adds a group and its members, so the full deletion also has to take apart names
    // that refer to each other.
    child(m_top, "bus[1:0]");
  }
  // Both counts are taken before the call, since the report speaks of the vector as the collection
  // found it.
  const size_t live = live_names();
  const uint64_t empty = empty_slots();
  VYR_DEBUG_CAPTURE capture;
  // Mask 0 spares nothing, not even top and the tree root, so m_top and every other name pointer
  // dangle from here on.
  m_service->keep_obsv_names(0);
  EXPECT_EQ(0u, live_names());
  std::vector<std::string> all = lines_starting(capture, "garbage_collect_all(");
  ASSERT_EQ(1u, all.size());
  std::string head =
      "garbage_collect_all(vec size " + std::to_string(m_inst->get_name_vector()->size()) +
      "): " + std::to_string(empty) + " empty slots, " + std::to_string(live) + " names deleted, ";
  // The comparison stops before the number of schemas, which this test leaves open.
  EXPECT_EQ(head, all[0].substr(0, head.size()));
  EXPECT_EQ(1u, lines_starting(capture, "garbage_collect_vector(").size());
}

// Schemas page through slice files while the collection runs (ASan/LSan-clean).
TEST_F(CollectionTest, LimitedCachingModeCollectsThroughPagedSlices) {
  VYR_TEMP_CWD cwd;

  std::vector<uint32_t> marked;
  VYR_ISCHEMA_MGR* mgr = nullptr;
  {
    mgr = vyr_get_current_name_mgr()->get_ischema_mgr(m_inst);
    // Every third name is marked: n0, n3 and so on to n4998, 1667 of the 5000. n1 is not among
    // them and is looked up as a survivor below.
    for (int i = 0; i < 5000; ++i) {
      VYR_INSTANCE_NAME* name = prim(m_top, "n" + std::to_string(i));
      if (i % 3 == 0) marked.push_back(name->get_name_id());
    }
    child(m_top, "bus[7:0]");
  }
  ASSERT_NE(nullptr, mgr);
  // The mode changes after the schemas were made without a limit, so writing slices out and
  // reading them back falls into the marking and the collection.
  mgr->cache().set_caching_mode(1);
  for (uint32_t id : marked) m_service->mark_for_garbage_collection(id);
  m_service->garbage_collect();
  // Slices went to their files on the way.
  uint32_t written = 0;
  // Adds up the on-disk flags; one written slice is enough to show that the limit took effect and
  // the test did not run in memory alone.
  for (uint32_t n = 0; n < mgr->cache().slice_count(); ++n)
    written += mgr->cache().slice(uint16_t(n)).m_on_disk;
  EXPECT_LT(0u, written);
  for (uint32_t id : marked) EXPECT_EQ(nullptr, m_service->get_instance_name(id));
  EXPECT_NE(nullptr, m_top->find_in_children("n1"));
  EXPECT_NE(nullptr, m_top->find_in_children("bus[3]"));
  // Caching is switched back before the full deletion, which then has to cope with schemas whose
  // slices went to files earlier.
  mgr->cache().set_caching_mode(VYR_ISCHEMA_MGR::CACHE::NO_CACHING);
  m_service->keep_obsv_names(0);
  EXPECT_EQ(0u, live_names());
}

// The sweep drops a surviving parent's entries when it moves on to another parent's names;
// children of two parents in alternating ids meet each parent again after that.
TEST_F(CollectionTest, ParentsMetAgainLoseEveryDeletedChild) {
  // The two parents carry no flag; they stay because each has kept children.
  VYR_INSTANCE_NAME* left = prim(m_top, "left");
  VYR_INSTANCE_NAME* right = prim(m_top, "right");
  std::vector<std::string> left_kept, right_kept;
  for (int i = 0; i < 12; ++i) {
    // Of c0 to c11 this keeps c0, c5 and c10 below each parent. Making left's and right's child in
    // turn gives them alternating ids, so a sweep by id changes parent at each step.
    bool kept = i % 5 == 0;
    uint32_t flags = kept ? uint32_t(FLAG::USER_ENTERED) : 0u;
    std::string text = "c" + std::to_string(i);
    prim(left, text, flags);
    prim(right, text, flags);
    if (kept) left_kept.push_back(text), right_kept.push_back(text);
  }
  // Pushed as c0, c5, c10, the texts sort to c0, c10, c5, the order in which children returns
  // them.
  std::sort(left_kept.begin(), left_kept.end());  // maps order by text
  std::sort(right_kept.begin(), right_kept.end());
  m_service->keep_obsv_names(FLAG::PRE_SYNTHESIS);
  EXPECT_EQ(left_kept, children(left));
  EXPECT_EQ(right_kept, children(right));
  for (VYR_INSTANCE_NAME* parent : {left, right}) {
    EXPECT_EQ(nullptr, parent->find_in_children("c1"));
    EXPECT_NE(nullptr, parent->find_in_children("c10"));
  }
}

// A dying name's schema goes with the name only when nothing else needs it: a schema two
// dying names share goes once, one a survivor shares stays, and a kept group's dying member is
// left to the group's own pass (which needs it).
TEST_F(CollectionTest, SchemasGoWithTheirNamesOnlyWhenAlone) {
  VYR_INSTANCE_SCHEMA* shared = nullptr;
  VYR_INSTANCE_SCHEMA* kept_shared = nullptr;
  VYR_INSTANCE_NAME *first = nullptr, *second = nullptr, *survivor = nullptr;
  VYR_INSTANCE_NAME *bus = nullptr, *bit0 = nullptr, *bit1 = nullptr;
  {
    VYR_INSTANCE_NAME* a = prim(m_top, "a");
    VYR_INSTANCE_NAME* b = prim(m_top, "b");
    // twin's schema is used by two names, first below a and second below b. Neither is kept, so
    // the schema has to go exactly once.
    first = prim(a, "twin");
    shared = first->get_schema();
    // By text b0 and z1 lie on either side of twin, so twin's entry sits in the middle of b's
    // children.
    prim(b, "b0");
    second = m_service->create_instance_name(INAME_NORMAL, shared, 0, b, 0);
    prim(b, "z1");
    kept_shared = prim(a, "pair")->get_schema();
    // pair below a dies, but this flagged name below top uses the same schema, which therefore has
    // to stay.
    survivor =
        m_service->create_instance_name(INAME_NORMAL, kept_shared, FLAG::USER_ENTERED, m_top, 0);
    BUS made = bus_keeping_bit0("g");
    bus = made.bus, bit0 = made.bit0, bit1 = made.bit1;
  }
  for (VYR_INSTANCE_NAME* name : {first, second, survivor, bus, bit0, bit1})
    ASSERT_NE(nullptr, name);
  // The ids are read now because the schemas and names behind them are gone after the collection.
  const ZRK_OC_ID shared_id = shared->get_ischema_id(), bit1_schema = bit1->get_ischema_id();
  const uint32_t second_id = second->get_name_id();

  m_service->keep_obsv_names(FLAG::PRE_SYNTHESIS);
  EXPECT_EQ(nullptr, m_service->get_instance_name(second_id));
  EXPECT_EQ(nullptr, m_service->get_instance_schema(shared_id, false));
  EXPECT_EQ(kept_shared, survivor->get_schema());
  // Reading the unit name goes through the shared schema, so this would touch freed memory if the
  // schema had gone with pair.
  EXPECT_EQ("pair", key(survivor));
  EXPECT_EQ(nullptr, m_service->get_instance_schema(bit1_schema, false));
  ASSERT_EQ(bus, m_service->get_instance_name(bus->get_name_id()));
  VYR_GROUP_INSTANCE_SCHEMA* group = bus->get_schema()->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
  ASSERT_NE(nullptr, group);
  VYR_ISCHEMA_VEC members;
  // bit1's schema had to last until the bus removed it from its members; afterwards the list holds
  // bit0's schema alone, with no stale or null entry.
  group->get_members(&members);
  EXPECT_EQ(VYR_ISCHEMA_VEC{bit0->get_schema()}, members);
}

}  // namespace
