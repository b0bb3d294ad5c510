// Name services on a real instance: registration, names by kind and by level, groups and
// buses, stores, synonyms and the instance's own deletion.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "service_fixture.h"
#include "vyr_asgn_sys.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_options_sys.h"
#include "vyr_syn_access.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;

// ---------------------------------------------------------------------------------------
// Registration on the bare vector (only the null entry)

class RegistrationTest : public NameServiceTest {
 protected:
  // Without a tree m_top stays null, and the first registered name gets id 1.
  void SetUp() override { start(false); }
  // The name is not registered yet: it belongs to the caller until register_instance_name puts it
  // into the vector. That is why a name whose registration is meant to fail is held by a
  // unique_ptr.
  VYR_INSTANCE_NAME* fresh() { return new VYR_NORM_INSTANCE_NAME(m_service); }
};

TEST_F(RegistrationTest, IdsGrowTheVectorAndRefuseOccupiedSlots) {
  VYR_INSTANCE_NAME* a = nullptr;
  VYR_INSTANCE_NAME* b = nullptr;
  {
    a = fresh();
    b = fresh();
  }
  ASSERT_EQ(1u, names().size());
  // Without an explicit id a name takes the old vector size as its id, here 1.
  EXPECT_EQ(1u, m_service->register_instance_name(a));
  EXPECT_EQ(a, m_service->get_instance_name(1));
  EXPECT_EQ(m_service, a->get_name_service());
  EXPECT_EQ(2u, m_service->register_instance_name(nullptr));  // a null entry takes id 2
  ASSERT_EQ(3u, names().size());

  // An explicit id past the end grows the vector to id + 1 entries and fills the gap with nulls,
  // so id 10 on a vector of 3 gives size 11 with 3 to 9 empty.
  EXPECT_EQ(10u, m_service->register_instance_name(b, 10));
  ASSERT_EQ(11u, names().size());
  for (uint32_t id = 3; id < 10; ++id) EXPECT_EQ(nullptr, names()[id]) << id;
  EXPECT_EQ(10u, b->get_name_id());
  // The same name at its own id again changes nothing.
  EXPECT_EQ(10u, m_service->register_instance_name(b, 10));
  EXPECT_EQ(11u, names().size());

  // Both registrations below fail, so c never reaches the vector and has to be freed here.
  std::unique_ptr<VYR_INSTANCE_NAME> c(fresh());
  EXPECT_INTERNAL_ERROR(m_service->register_instance_name(c.get(), 10),
                        "Trying to insert name to a slot already occupied in the name vector.");
  // The last id would wrap id + 1 to 0.
  EXPECT_INTERNAL_ERROR(m_service->register_instance_name(c.get(), 0xFFFFFFFFu), "id < UINT_MAX");
  // A refused registration must leave the vector as it was; growing it before the checks would
  // show here.
  EXPECT_EQ(11u, names().size());
  // A lookup past the end answers null, unlike unregistering, which raises an internal error for
  // such an id.
  EXPECT_EQ(nullptr, m_service->get_instance_name(0xFFFFFFFFu));
}

TEST_F(RegistrationTest, UnregisteringShrinksOnlyForTheLastId) {
  VYR_INSTANCE_NAME* a = nullptr;
  VYR_INSTANCE_NAME* b = nullptr;
  {
    a = fresh();
    b = fresh();
  }
  m_service->register_instance_name(a);
  m_service->register_instance_name(b, 5);
  ASSERT_EQ(6u, names().size());

  // Unregistering hands the name back to the caller, who then owns it; the unique_ptr frees it if
  // the test stops early.
  std::unique_ptr<VYR_INSTANCE_NAME> last(m_service->unregister_instance_name(5));
  EXPECT_EQ(b, last.get());
  EXPECT_EQ(5u, names().size());  // one entry only, the nulls 2 to 4 stay

  // Id 1 is not the last entry, so its slot is nulled and the size stays 5; removing the entry
  // would shift the names behind it away from their ids.
  std::unique_ptr<VYR_INSTANCE_NAME> middle(m_service->unregister_instance_name(1));
  EXPECT_EQ(a, middle.get());
  EXPECT_EQ(5u, names().size());
  EXPECT_EQ(nullptr, m_service->get_instance_name(1));

  // The appended id after the last entry went is the old size again.
  EXPECT_EQ(5u, m_service->register_instance_name(last.release()));
  // The size is 6 after the registration above, which makes 6 the first id out of range.
  EXPECT_INTERNAL_ERROR(m_service->unregister_instance_name(6), "id < names->size()");
}

// ---------------------------------------------------------------------------------------
// Names by kind

TEST_F(NameServiceTest, NamesOfEveryKindOnAServiceSchema) {
  struct CASE {
    VYR_INAME_TYPE kind;
    VYR_INAME_TYPE made;
  };
  // The requested kind and the one actually made differ in the last row alone: INAME_INVALID falls
  // back to a normal name.
  const CASE cases[] = {{INAME_GROUP, INAME_GROUP},
                        {INAME_AP_INST, INAME_AP_INST},
                        {INAME_MEMBER, INAME_MEMBER},
                        {INAME_NORMAL, INAME_NORMAL},
                        {INAME_INVALID, INAME_NORMAL}};
  VYR_SOURCE_COMPONENT* comp = nullptr;
  comp = m_service->create_source_component("kinds", "work");
  ASSERT_NE(nullptr, comp);
  for (const CASE& c : cases) {
    SCOPED_TRACE(VYR_INAME_TYPE_STRINGS[c.kind]);
    VYR_INSTANCE_SCHEMA* schema = nullptr;
    VYR_INSTANCE_NAME* name = nullptr;
    {
      schema = m_service->create_component_instance_schema(
          std::string("k~") + VYR_INAME_TYPE_STRINGS[c.kind], comp, nullptr, nullptr);
      // A null parent is accepted, and id 0 asks for the next free id.
      name = m_service->create_instance_name(c.kind, schema, FLAG::USER_ENTERED, nullptr, 0);
    }
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(c.made, name->get_iname_type());
    EXPECT_EQ(schema, name->get_schema());
    EXPECT_TRUE(name->check_flag(FLAG::USER_ENTERED));
    EXPECT_EQ(name, m_service->get_instance_name(name->get_name_id()));
  }
  // An explicit id beyond the vector.
  uint32_t id = uint32_t(names().size()) + 4;
  VYR_INSTANCE_SCHEMA* schema =
      m_service->create_component_instance_schema("at", comp, nullptr, nullptr);
  VYR_INSTANCE_NAME* at = m_service->create_instance_name(INAME_NORMAL, schema, 0, m_top, id);
  ASSERT_NE(nullptr, at);
  EXPECT_EQ(id, at->get_name_id());
  // Giving a parent also files the name among the parent's children under its schema's text.
  EXPECT_EQ(at, m_top->find_in_children("at"));

  EXPECT_INTERNAL_ERROR(m_service->create_instance_name(INAME_NORMAL, nullptr, 0, m_top, 0),
                        "ischema");
}

TEST_F(NameServiceTest, SynthesizedKindTakesTheSchemasNumber) {
  VYR_SOURCE_COMPONENT* comp = m_service->create_source_component("syn", "work");
  // The number is what follows the tilde, provided that it is numeric: ~12 gives 12, while ~a3 and
  // a bare tilde give -1. The name is made in all three cases.
  const struct {
    const char* text;
    int32_t number;
  } rows[] = {{"u1~12", 12}, {"u1~a3", -1}, {"u1~", -1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    VYR_INSTANCE_SCHEMA* schema =
        m_service->create_component_instance_schema(row.text, comp, nullptr, nullptr);
    VYR_INSTANCE_NAME* name =
        m_service->create_instance_name(INAME_SYNTHESIZED, schema, FLAG::MACHINE, nullptr, 0);
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(INAME_SYNTHESIZED, name->get_iname_type());
    EXPECT_EQ(schema, name->get_schema());
    EXPECT_TRUE(name->check_flag(FLAG::MACHINE));
    EXPECT_EQ(row.number, VYR_SYN_INSTANCE_NAME_TEST_ACCESS::number(name));
    EXPECT_EQ(name, m_service->get_instance_name(name->get_name_id()));
  }
}

TEST_F(NameServiceTest, SchemaOfAnotherServiceIsRefused) {
  VYR_SIM_ACTION_PT_INSTANCE* other = nullptr;
  other = new VYR_SIM_ACTION_PT_INSTANCE("other", "user", "", "top");
  // The second instance goes at the end of the test body, before TearDown deletes the fixture's
  // instance and the manager.
  std::unique_ptr<VYR_SIM_ACTION_PT_INSTANCE> owner(other);
  VYR_NAME_SERVICE* theirs = other->get_name_service();
  VYR_SOURCE_COMPONENT* comp = theirs->create_source_component("x", "work");
  VYR_INSTANCE_SCHEMA* schema =
      theirs->create_component_instance_schema("x", comp, nullptr, nullptr);
  // The schema is valid in itself; it is refused because it was made by the other instance's
  // service.
  EXPECT_INTERNAL_ERROR(m_service->create_instance_name(INAME_NORMAL, schema, 0, nullptr, 0),
                        "ischema->get_name_service() == this");
}

TEST_F(NameServiceTest, GroupReplacesAChildlessNormalChildTakingItsIdAndOptions) {
  VYR_INSTANCE_NAME* plain = nullptr;
  plain = child(m_top, "g");
  ASSERT_NE(nullptr, plain);
  // The id is saved because plain is replaced below and its pointer must not be used after that.
  uint32_t id = plain->get_name_id();
  VYR_ASGN_INFO_MGR mgr;
  std::unique_ptr<VYR_ASSIGNMENT> asgn(
      new VYR_ASSIGNMENT(nullptr, nullptr, "", "g", var(11), nullptr, "3", nullptr, nullptr, &mgr));
  // The option targets the plain name, so that the replacement has something to carry over.
  VYR_OPTION* option = asgn->create_option(nullptr, plain);

  VYR_INSTANCE_NAME* group = nullptr;
  // A normal child without children gives way: the group takes over its slot in the vector, its
  // entry below top and its options, so ids held elsewhere now lead to the group.
  group = m_service->create_group_instance_name("g", m_top);
  ASSERT_NE(nullptr, group);
  EXPECT_TRUE(group->is_group());
  EXPECT_EQ(id, group->get_name_id());
  EXPECT_EQ(group, m_service->get_instance_name(id));
  EXPECT_EQ(group, m_top->find_in_children("g"));
  // The option object is the same one with its target moved, and the group counts it as its own.
  EXPECT_EQ(option->get_target(), group);
  EXPECT_EQ(1u, group->option_count());
}

TEST_F(NameServiceTest, GroupLosesToAChildWithChildrenAndIsMarked) {
  VYR_INSTANCE_NAME* holder = nullptr;
  {
    holder = child(m_top, "h");
    // This child is what makes the difference from the test above: a holder with children is not
    // replaced.
    child(holder, "x");
  }
  size_t before = names().size();
  VYR_INSTANCE_NAME* group = nullptr;
  group = m_service->create_group_instance_name("h", m_top);
  EXPECT_EQ(nullptr, group);
  EXPECT_EQ(holder, m_top->find_in_children("h"));
  // The group had already been registered when it lost to h, so the vector is one longer although
  // the call returned null.
  ASSERT_EQ(before + 1, names().size());
  VYR_INSTANCE_NAME* loser = names().back();
  ASSERT_NE(nullptr, loser);
  // The loser is not deleted on the spot; it keeps its slot and waits for a collection with the
  // DESTROY flag.
  EXPECT_TRUE(loser->check_flag(FLAG::DESTROY));
}

// ---------------------------------------------------------------------------------------
// Names per level with entity and library

TEST_F(NameServiceTest, ScalarLevelFindsOrRebindsTheExistingChild) {
  VYR_INSTANCE_NAME* u1 = nullptr;
  u1 = child(m_top, "u1", "alpha");
  ASSERT_NE(nullptr, u1);
  const VYR_SOURCE_COMPONENT* alpha = u1->get_source_component();
  ASSERT_NE(nullptr, alpha);
  EXPECT_EQ("alpha", std::string(alpha->get_component_name().c_str()));
  // The same level, entity and library give back the existing name and make no second one.
  EXPECT_EQ(u1, child(m_top, "u1", "alpha"));
  // Another entity rebinds the same name.
  EXPECT_EQ(u1, child(m_top, "u1", "beta"));
  // The name stays and its source component changes, so pointers and ids held for u1 remain valid
  // across a rebind.
  EXPECT_EQ("beta", std::string(u1->get_source_component()->get_component_name().c_str()));
  EXPECT_EQ(std::vector<std::string>{"u1"}, children(m_top));
  // Not one level.
  EXPECT_EQ(nullptr, m_service->create_instance_name("a|b", "alpha", "work", m_top));
}

TEST_F(NameServiceTest, RangeLevelMakesAGroupWithItsMembers) {
  VYR_INSTANCE_NAME* bus = nullptr;
  bus = prim(m_top, "bus[3:0]");
  ASSERT_NE(nullptr, bus);
  // The group's own name drops the range; the indices live on in the members.
  EXPECT_EQ("bus", key(bus));
  VYR_GROUP_INSTANCE_SCHEMA* schema =
      bus->get_schema()->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
  ASSERT_NE(nullptr, schema);
  EXPECT_EQ(VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_COMPONENTS, schema->get_type());
  std::vector<std::string> made = children(m_top);
  // Group and members are all children of top, side by side; a bit's tie to its bus is
  // get_m_group, not the parent. The set leaves the order of children out of the check.
  EXPECT_EQ((std::set<std::string>{"bus", "bus[3]", "bus[2]", "bus[1]", "bus[0]"}),
            std::set<std::string>(made.begin(), made.end()));
  VYR_INSTANCE_NAME* bit = m_top->find_in_children("bus[2]");
  ASSERT_NE(nullptr, bit);
  // Asking for a single element of an existing bus finds the member, and the size check below
  // shows that no further child was made.
  EXPECT_EQ(bit, prim(m_top, "bus[2]"));
  EXPECT_EQ(bus, bit->get_m_group());
  EXPECT_EQ(made.size(), children(m_top).size());
}

TEST_F(NameServiceTest, MembersOfANonPrimitiveBusAreFoundByTheirLevelText) {
  // Unlike prim, this gives the bus an entity, so its members have a real component, yet each must
  // still be found by the plain text of its level.
  VYR_INSTANCE_NAME* bus = child(m_top, "nb[1:0]", "ent");
  ASSERT_NE(nullptr, bus);
  VYR_INSTANCE_NAME* bit = m_top->find_in_children("nb[1]");
  ASSERT_NE(nullptr, bit);
  EXPECT_EQ("nb[1]", key(bit));
  EXPECT_EQ(bit, child(m_top, "nb[1]", "ent"));
}

TEST_F(NameServiceTest, VectorLevelGivesTheElementAndTwoDimensionsMakeType3) {
  VYR_INSTANCE_NAME* element = nullptr;
  // A single index on an unknown name makes the group v as well, but the call returns the element,
  // whereas a range returns the group.
  element = prim(m_top, "v[5]");
  ASSERT_NE(nullptr, element);
  EXPECT_EQ("v[5]", key(element));
  VYR_INSTANCE_NAME* v = m_top->find_in_children("v");
  ASSERT_NE(nullptr, v);
  EXPECT_NE(nullptr, v->get_schema()->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA());

  // Two ranges nest: m groups the rows and each row groups its cells. From m[1][3] the group links
  // lead to m[1] and from there to m.
  VYR_INSTANCE_NAME* m = prim(m_top, "m[1:0][3:0]");
  ASSERT_NE(nullptr, m);
  VYR_GROUP_INSTANCE_SCHEMA* schema = m->get_schema()->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
  ASSERT_NE(nullptr, schema);
  EXPECT_EQ(VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_COMPONENTS, schema->get_type());
  VYR_INSTANCE_NAME* row = m_top->find_in_children("m[1]");
  VYR_INSTANCE_NAME* cell = m_top->find_in_children("m[1][3]");
  ASSERT_NE(nullptr, row);
  ASSERT_NE(nullptr, cell);
  EXPECT_EQ(cell, prim(m_top, "m[1][3]"));
  EXPECT_EQ(row, cell->get_m_group());
  EXPECT_EQ(m, row->get_m_group());
}

TEST_F(NameServiceTest, PortIsNotReboundAndAHugeRangeMakesNothing) {
  VYR_INSTANCE_NAME* port = nullptr;
  {
    // A port's schema has no source component; binding q to an entity is therefore refused with
    // null and the schema stays a port's.
    VYR_INSTANCE_SCHEMA* schema = m_service->create_port_instance_schema("q", nullptr, nullptr);
    port = m_service->create_instance_name(INAME_NORMAL, schema, 0, m_top, 0);
  }
  ASSERT_NE(nullptr, port);
  EXPECT_EQ(nullptr, m_service->create_instance_name("q", "ent", "work", m_top));
  EXPECT_TRUE(port->get_schema()->is_port());

  // 2^32 members cannot be numbered: nothing is made, the count does not wrap.
  size_t before = names().size();
  // The range spans 2147483647 + 2147483648 + 1 = 4294967296 members, which 32 bits would turn
  // into 0. The refusal has to come before the group itself is registered, as the unchanged size
  // shows.
  EXPECT_EQ(nullptr,
            m_service->create_instance_name("w[2147483647:-2147483648]", "ent", "work", m_top));
  EXPECT_EQ(nullptr, m_top->find_in_children("w"));
  EXPECT_EQ(before, names().size());
}

TEST_F(NameServiceTest, GroupSchemaTypeFollowsDimensionsAndComponent) {
  typedef VYR_GROUP_INSTANCE_SCHEMA G;
  struct CASE {
    uint32_t dims;
    bool component;
    G::TYPE type;
  };
  // The dimension count picks the plain or the GROUP2 type, and the component decides between
  // components and ports. Any other count, here 0 and 3, gives the unknown type.
  const CASE cases[] = {{1, true, G::GROUP_OF_COMPONENTS},  {1, false, G::GROUP_OF_PORTS},
                        {2, true, G::GROUP2_OF_COMPONENTS}, {2, false, G::GROUP2_OF_PORTS},
                        {0, true, G::GROUP_TYPE_UNKNOWN},   {3, false, G::GROUP_TYPE_UNKNOWN}};
  VYR_SOURCE_COMPONENT* comp = nullptr;
  comp = m_service->create_source_component("groups", "work");
  for (const CASE& c : cases) {
    G* schema =
        m_service->create_group_instance_schema("g", c.dims, c.component ? comp : nullptr, nullptr);
    ASSERT_NE(nullptr, schema);
    EXPECT_EQ(c.type, schema->get_type()) << c.dims << " " << c.component;
    // A schema of unknown type is stored like the others and can be fetched by its id.
    EXPECT_EQ(schema, m_service->get_instance_schema(schema->get_ischema_id(), false));
    EXPECT_EQ(m_service, schema->get_name_service());
  }
}

// ---------------------------------------------------------------------------------------
// Stores, components, synonyms and the resolution cache

TEST_F(NameServiceTest, SchemaPinsAreCountedPerSlice) {
  VYR_SOURCE_COMPONENT* comp = nullptr;
  comp = m_service->create_source_component("pins", "work");
  VYR_INSTANCE_SCHEMA* schema =
      m_service->create_component_instance_schema("p", comp, nullptr, nullptr);
  ZRK_OC_ID id = schema->get_ischema_id();
  // An id outside the store, by its first or its second part, answers null and raises no error.
  EXPECT_EQ(nullptr, m_service->get_instance_schema(ZRK_OC_ID(65535, 0), true));
  EXPECT_EQ(nullptr, m_service->get_instance_schema(ZRK_OC_ID(0, 65535), false));
  // The flag true pins the schema's slice. The counter holds three pins at most, so these three
  // fill it and the next request is an internal error.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(schema, m_service->get_instance_schema(id, true));
  EXPECT_INTERNAL_ERROR(m_service->get_instance_schema(id, true),
                        "slice->m_locks != (1<<ZRK_OC_LOCK_BITS) - 1");
  EXPECT_TRUE(m_service->unlock(id));
  // One unlock makes room for exactly one pin, so the count is back at three and the loop below
  // releases them all. The refused request must not have counted.
  EXPECT_EQ(schema, m_service->get_instance_schema(id, true));
  for (int i = 0; i < 3; ++i) m_service->unlock(id);

  ZRK_OC_ID record;
  // The new id comes back both as the result and through the pointer.
  ZRK_OC_ID made = m_service->create_name_info(&record);
  EXPECT_EQ(made, record);
  VYR_NAME_INFO* info = m_service->get_name_info(record, true);
  ASSERT_NE(nullptr, info);
  // A fresh record has parent id 0, the id of the null entry, so it has no parent.
  EXPECT_EQ(0u, info->get_parent_id());
  // The pin taken by the lookup is given back before the record is erased, and the last lookup
  // asks without pinning.
  m_service->unlock_name_info(record);
  m_service->erase_name_info(record);
  EXPECT_EQ(nullptr, m_service->get_name_info(record, false));
}

TEST_F(NameServiceTest, SourceComponentsAndComponentSchemas) {
  VYR_SOURCE_COMPONENT* comp = nullptr;
  comp = m_service->create_source_component("Core", "lib");
  ASSERT_NE(nullptr, comp);
  EXPECT_TRUE(comp->get_is_case_sensitive());
  // Creating the same name and library again returns null and not the existing component;
  // find_source_component is the way to get that one.
  EXPECT_EQ(nullptr, m_service->create_source_component("Core", "lib"));
  EXPECT_EQ(comp, m_service->find_source_component("Core", "lib"));
  EXPECT_EQ(comp, m_service->get_source_component(comp->get_id()));
  EXPECT_EQ(nullptr, m_service->get_source_component(100000));

  // The instance frees them with itself (LeakSanitizer).
  VYR_COMPONENT_SCHEMA* first = m_service->create_component_schema(comp);
  VYR_COMPONENT_SCHEMA* second = m_service->create_component_schema(comp);
  // Component schemas are numbered from 0 in order of creation. Id 2 is the next one to be given
  // out, and asking for it is an internal error, where an unknown source component id just gives
  // null.
  EXPECT_EQ(first, m_service->get_component_schema(0));
  EXPECT_EQ(second, m_service->get_component_schema(1));
  EXPECT_INTERNAL_ERROR(m_service->get_component_schema(2), "id < m_next_cs_id");
}

TEST_F(NameServiceTest, SynonymsInternalAndExternal) {
  VYR_INSTANCE_NAME* a = nullptr;
  VYR_INSTANCE_NAME* b = nullptr;
  {
    a = child(m_top, "a");
    b = child(m_top, "b");
  }
  EXPECT_FALSE(m_service->has_synonyms(a));
  EXPECT_TRUE(m_service->add_synonym(a, b));
  EXPECT_TRUE(m_service->has_synonyms(a));
  // The list is filled beforehand to show that get_synonyms replaces its content: appending would
  // leave four entries.
  VYR_INAME_VEC found{b, b, b};
  EXPECT_TRUE(m_service->get_synonyms(a, &found));
  EXPECT_EQ(VYR_INAME_VEC{b}, found);
  // The name takes the other's synonyms.
  VYR_INSTANCE_NAME* c = child(m_top, "c");
  EXPECT_TRUE(m_service->adopt_synonyms(c, a));
  EXPECT_TRUE(m_service->get_synonyms(c, &found));
  EXPECT_EQ(VYR_INAME_VEC{b}, found);
  // Adopting copied the list, so a still has its entry for b, and removing it leaves a with no
  // synonyms.
  EXPECT_TRUE(m_service->remove_synonym(a, b));
  EXPECT_FALSE(m_service->has_synonyms(a));

  // External: one map per kind, an entry is overwritten.
  EXPECT_EQ(nullptr, m_service->get_external_synonym(a->get_name_id(), 1));
  // The synonym's id comes first and the id it stands for second: b is now what a lookup of a's id
  // under kind 1 returns.
  EXPECT_TRUE(m_service->set_external_synonym(m_service, b->get_name_id(), a->get_name_id(), 1));
  EXPECT_EQ(b, m_service->get_external_synonym(a->get_name_id(), 1));
  // The entry was made under kind 1, so the map of kind 2 knows nothing of it.
  EXPECT_EQ(nullptr, m_service->get_external_synonym(a->get_name_id(), 2));
  EXPECT_TRUE(m_service->set_external_synonym(m_service, c->get_name_id(), a->get_name_id(), 1));
  EXPECT_EQ(c, m_service->get_external_synonym(a->get_name_id(), 1));
  // The result is the number of entries removed, so a second removal gives 0 and is no error.
  EXPECT_EQ(1u, m_service->remove_external_synonym(a->get_name_id(), 1));
  EXPECT_EQ(0u, m_service->remove_external_synonym(a->get_name_id(), 1));
  EXPECT_INTERNAL_ERROR(m_service->set_external_synonym(m_service, 1, 2,
                                                        VYR_EXTERNAL_SYNONYM_INVALID_ENUM),
                        "m_type != VYR_EXTERNAL_SYNONYM_INVALID_ENUM");
  // Kinds index the three maps.
  EXPECT_INTERNAL_ERROR(m_service->get_external_synonym(a->get_name_id(), 3),
                        "kind < EXTERNAL_SYNONYM_KINDS");
}

TEST_F(NameServiceTest, ResolutionCacheLivesBetweenEnableAndDisable) {
  m_service->get_ap_inst();
  EXPECT_EQ(nullptr, m_service->get_asgn_cache());
  m_service->enable_asgn_cache();
  VYR_ASGN_RESOLUTION_CACHE* cache = m_service->get_asgn_cache();
  ASSERT_NE(nullptr, cache);
  // Enabling twice keeps the first cache, so pointers to it and its entries survive.
  m_service->enable_asgn_cache();
  EXPECT_EQ(cache, m_service->get_asgn_cache());
  // Enabling is not counted: one disable ends the cache after two enables.
  m_service->disable_asgn_cache();
  EXPECT_EQ(nullptr, m_service->get_asgn_cache());
  // The service's destructor frees a cache left enabled (LeakSanitizer).
  m_service->enable_asgn_cache();
}

TEST_F(NameServiceTest, TreeRootAndTheStaticService) {
  m_service->get_root();
  // The service's root is the rooted-at name top, while get_tree leads to the tree root, the one
  // for which is_root holds.
  EXPECT_EQ(m_top, m_service->get_root());
  ASSERT_NE(nullptr, m_service->get_tree());
  EXPECT_TRUE(m_service->get_tree()->is_root());
  EXPECT_EQ(m_inst->get_source_components(), m_service->get_components());
  EXPECT_EQ(m_inst, m_service->get_ap_inst());
  EXPECT_EQ(nullptr, m_service->get_cmp_ap_inst());
  // The manager was initialized with the fixture's instance, so the static service is that
  // instance's own.
  EXPECT_EQ(m_service, vyr_attach_to_static_name_service());
}

TEST(StaticNameService, NeedsANameManager) {
  // This test has no fixture and hence no manager of its own; the check also catches an earlier
  // test that left one initialized, which would make the expected error fail to appear.
  ASSERT_FALSE(VYR_NAME_MGR::is_initialized());
  EXPECT_INTERNAL_ERROR(vyr_attach_to_static_name_service(), "VYR_NAME_MGR::is_initialized()");
}

// ---------------------------------------------------------------------------------------
// The service deletes the instance that owns it

TEST(NameServiceOwner, DeleteApInstDeletesTheOwnerWithoutTouchingItself) {
  // The instance is held by a raw pointer because the service deletes it below; a unique_ptr would
  // delete it a second time. The service goes with its owner, so neither pointer may be used after
  // the call.
  VYR_SIM_ACTION_PT_INSTANCE* inst = new VYR_SIM_ACTION_PT_INSTANCE("gone", "user", "", "top");
  VYR_NAME_SERVICE* service = inst->get_name_service();
  ASSERT_NE(nullptr, service);
  EXPECT_EQ(inst, service->get_ap_inst());
  // Under AddressSanitizer a write after the delete is a heap-use-after-free.
  service->delete_ap_inst();
}

}  // namespace
