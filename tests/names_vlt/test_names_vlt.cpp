// Names, children maps, name records and schemas through a real archive file: each comes
// back with its fields (the read image equals the written one), children in their stored
// order and shared maps shared, with every hold counted.
#include <memory>
#include <string>
#include <vector>

#include "names_vlt_fixture.h"
#include "vyr_options_sys.h"

namespace {

// Each test hands heap objects to m_holder, sends the holder through round_trip() and checks the
// holder that comes back, first as a whole image and then through the public accessors. The
// vectors of the holder keep their order, so an object is found again by the index at which it was
// put in. Ids and names are mostly given out of sorted order, which makes a reader that sorts them
// visible. The last test needs no archive: it builds report locations directly and compares them
// with their clones.
typedef VYR_INSTANCE_NAME_FLAG FLAG;
typedef std::vector<uint32_t> IDS;

class StoredNames : public ::testing::Test {
 protected:
  // Writes and reads the holder; the read image must equal the written one.
  std::unique_ptr<STORE_HOLDER> round_trip() {
    // The holder that was read belongs to the caller through this pointer, which is null if the
    // read failed. The checks here are EXPECT ones because a fatal assertion cannot be used in a
    // function that returns a value, so each test asserts on the result before it uses it.
    std::unique_ptr<STORE_HOLDER> read(file_round_trip(m_dir.file("names"), &m_holder));
    EXPECT_NE(nullptr, read);
    if (read) {
      // The image also covers stored fields that a test does not look at one by one.
      EXPECT_EQ(image_of(&m_holder), image_of(read.get()));
    }
    return read;
  }
  uint32_t uint_data(const VYR_INSTANCE_NAME* name, VYR_INAME_UINT_DATA_MEMBER which) {
    // The start value 0xDEAD is no value the tests expect, so a getter that leaves it untouched
    // also fails the comparison in the caller.
    uint32_t value = 0xDEAD;
    EXPECT_TRUE(name->get_uint_data(which, &value)) << which;
    return value;
  }

  // The framework builds a new fixture object for each test, so the tests can all use the same
  // file name and start from a fresh holder.
  VYR_TEMP_DIR m_dir;
  STORE_HOLDER m_holder;
};

}  // namespace

TEST_F(StoredNames, FlagWordsKeepEveryBit) {
  // The values run from no bit over one and several flags to all 32 bits, so a bit that no
  // enumerator names has to survive too.
  const uint32_t words[] = {0, FLAG::USER_ENTERED, FLAG::INPUT | FLAG::REG | FLAG::GROUP,
                            FLAG::WUX_TAPPABLE, 0xFFFFFFFF};
  for (uint32_t word : words) m_holder.flags.push_back(FLAG(word));
  auto read = round_trip();
  ASSERT_NE(nullptr, read);
  ASSERT_EQ(m_holder.flags.size(), read->flags.size());
  // The comparison is with the plain numbers and not with m_holder.flags, so a bit lost while
  // building the FLAG shows up as well as one lost in the archive.
  for (size_t i = 0; i < m_holder.flags.size(); ++i)
    EXPECT_EQ(words[i], read->flags[i].m_flag) << i;
}

TEST_F(StoredNames, EveryKindComesBackWithItsFieldsAndChildren) {
  auto* concrete = new VYR_CONCRETE_INSTANCE_NAME();
  concrete->set_name_id(5);
  concrete->set_flag(FLAG(FLAG::OUTPUT | FLAG::COMB));
  concrete->set_ischema_id(ZRK_OC_ID(1, 2));

  auto* member = new VYR_MEMBER_INSTANCE_NAME();
  member->set_name_id(6);
  member->set_flag(FLAG(FLAG::BIDIR));
  member->set_ischema_id(ZRK_OC_ID(0, 7));
  member->set_uint_data(UINT_GROUP_ID, 9);
  // The ids are neither rising nor falling: a reader that sorted them would give 4, 12, 30 and
  // fail the order check below.
  member->set_m_children(map_of<VYR_MAP_OF_INSTANCE_NAME_CI>({12, 4, 30}));

  auto* group = new VYR_GROUP_INSTANCE_NAME();
  group->set_name_id(9);
  group->set_flag(FLAG(FLAG::GROUP | FLAG::USER_GROUP));
  group->set_ischema_id(ZRK_OC_ID(2, 0));
  // Id 6 stands in the list twice and id 8 is both a member and an exclude. The member size of 3
  // expected below shows that the duplicate is kept and that the exclude takes nothing out of the
  // member list.
  group->set_grp_members(VYR_NAME_ID_VEC{6, 8, 6});
  group->set_grp_excludes(VYR_NAME_ID_VEC{8});
  group->set_uint_data(INT_PARENT_ID, 3);
  // This setter has its getter under another name: the 4 is read back below as
  // UINT_SYN_FROM_COUNT.
  group->set_m_count_synthesized_from(4);

  auto* root = new VYR_ACTION_PT_INSTANCE_NAME();
  root->set_name_id(3);
  root->set_flag(FLAG(FLAG::ACTION_POINT_ROOT));
  // Both numbers are zero but set explicitly, while the normal name below keeps its default id,
  // which has to read back as none.
  root->set_ischema_id(ZRK_OC_ID(0, 0));
  root->set_uint_data(INT_PARENT_ID, 1);
  root->set_m_children(map_of<VYR_MAP_OF_INSTANCE_NAME_CS>({9, 5, 6}));

  // A normal name whose record id is no item.
  auto* normal = new VYR_NORM_INSTANCE_NAME();
  normal->set_name_id(10);

  m_holder.names = {concrete, member, group, root, normal};
  auto read = round_trip();
  ASSERT_NE(nullptr, read);
  ASSERT_EQ(5u, read->names.size());
  // The entries follow the order of m_holder.names. The first one only fills the place, since the
  // loop skips the kind check at index 0 and the casts after the loop check that object's class
  // instead.
  const VYR_INAME_TYPE kinds[] = {INAME_INVALID, INAME_MEMBER, INAME_GROUP, INAME_AP_INST,
                                  INAME_NORMAL};
  for (size_t i = 0; i < 5; ++i) {
    const VYR_INSTANCE_NAME* a = m_holder.names[i];
    const VYR_INSTANCE_NAME* b = read->names[i];
    if (i > 0) {
      EXPECT_EQ(kinds[i], b->get_iname_type()) << i;
    }
    EXPECT_EQ(a->get_name_id(), b->get_name_id()) << i;
    EXPECT_EQ(a->get_flag(), b->get_flag()) << i;
    EXPECT_EQ(a->get_ischema_id(), b->get_ischema_id()) << i;
  }
  EXPECT_NE(nullptr, dynamic_cast<VYR_CONCRETE_INSTANCE_NAME*>(read->names[0]));
  // An object of a derived class would pass the cast to the concrete class as well, so this second
  // cast rules out that a normal name was built in its place.
  EXPECT_EQ(nullptr, dynamic_cast<VYR_NORM_INSTANCE_NAME*>(read->names[0]));
  EXPECT_EQ(9u, uint_data(read->names[1], UINT_GROUP_ID));
  EXPECT_EQ(3u, uint_data(read->names[2], INT_PARENT_ID));
  EXPECT_EQ(4u, uint_data(read->names[2], UINT_SYN_FROM_COUNT));
  EXPECT_EQ(3u, read->names[2]->get_grp_member_size());
  EXPECT_EQ(1u, read->names[2]->get_grp_exclude_size());
  EXPECT_EQ(1u, uint_data(read->names[3], INT_PARENT_ID));
  EXPECT_TRUE(read->names[4]->get_ischema_id().is_none());

  // Children keep their stored order, in a map of the same case.
  const VYR_MAP_OF_INSTANCE_NAME* members = read->names[1]->get_m_children();
  const VYR_MAP_OF_INSTANCE_NAME* roots = read->names[3]->get_m_children();
  ASSERT_NE(nullptr, members);
  ASSERT_NE(nullptr, roots);
  EXPECT_FALSE(members->is_case_sensitive());
  EXPECT_TRUE(roots->is_case_sensitive());
  // The extra parentheses keep the commas of the list from splitting the macro's arguments.
  EXPECT_EQ((IDS{12, 4, 30}), ids_of(members));
  EXPECT_EQ((IDS{9, 5, 6}), ids_of(roots));
  EXPECT_EQ(nullptr, roots->get_name_service());
}

TEST_F(StoredNames, EmptyGroupListsAndEmptyMapsStayEmpty) {
  auto* group = new VYR_GROUP_INSTANCE_NAME();
  group->set_name_id(2);
  auto* root = new VYR_ACTION_PT_INSTANCE_NAME();
  root->set_m_children(map_of<VYR_MAP_OF_INSTANCE_NAME_CS>({}));
  // These are three different kinds of empty: group lists that were never set, a map without
  // entries and no map at all. The last two must not be mixed up: the root has to come back with a
  // map that is there but empty, the member with a null pointer.
  m_holder.names = {group, root, new VYR_MEMBER_INSTANCE_NAME()};
  auto read = round_trip();
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(0u, read->names[0]->get_grp_member_size());
  EXPECT_EQ(0u, read->names[0]->get_grp_exclude_size());
  ASSERT_NE(nullptr, read->names[1]->get_m_children());
  EXPECT_EQ(IDS{}, ids_of(read->names[1]->get_m_children()));
  EXPECT_EQ(nullptr, read->names[2]->get_m_children());
}

// Clones share their children map: it comes back as one map that counts every holder, so
// the last holder to let go deletes it (ASan sees a wrong count).
TEST_F(StoredNames, SharedMapsComeBackSharedWithEveryHoldCounted) {
  VYR_MAP_OF_INSTANCE_NAME* shared = map_of<VYR_MAP_OF_INSTANCE_NAME_CS>({7, 2});
  auto* first = new VYR_ACTION_PT_INSTANCE_NAME();
  first->set_m_children(shared);
  auto* copy = new VYR_ACTION_PT_INSTANCE_NAME(*first);
  // The copy holds the same map pointer as the first name, and its hold is added by hand here. Two
  // names then stand for two holds, which is the count the read map is tested for.
  shared->add_holder();
  VYR_MAP_OF_INSTANCE_NAME* records_map = map_of<VYR_MAP_OF_INSTANCE_NAME_CI>({3});
  auto* record = new VYR_NAME_INFO();
  record->m_children = records_map;
  record->m_parent_id = 4;
  // This is 4294967294, which needs the top bit of the 32, so storing the count in a narrower
  // field would change it.
  record->m_count_synthesized_from = 0xFFFFFFFEu;
  auto* record_clone = new VYR_NAME_INFO();
  record_clone->m_children = records_map;
  records_map->add_holder();
  m_holder.names = {first, copy};
  m_holder.infos = {record, record_clone};

  auto read = round_trip();
  ASSERT_NE(nullptr, read);
  VYR_MAP_OF_INSTANCE_NAME* names_map = read->names[0]->get_m_children();
  ASSERT_NE(nullptr, names_map);
  // Comparing the pointers is what proves sharing: two separate maps with the ids 7 and 2 would
  // pass a comparison of the contents.
  EXPECT_EQ(names_map, read->names[1]->get_m_children());
  EXPECT_EQ((IDS{7, 2}), ids_of(names_map));
  VYR_MAP_OF_INSTANCE_NAME* infos_map = read->infos[0]->m_children;
  ASSERT_NE(nullptr, infos_map);
  EXPECT_EQ(infos_map, read->infos[1]->m_children);
  EXPECT_EQ(4u, read->infos[0]->get_parent_id());
  EXPECT_EQ(0xFFFFFFFEu, read->infos[0]->m_count_synthesized_from);
  EXPECT_EQ((IDS{3}), ids_of(infos_map));
  // Two holds each: one release leaves the map to the other holder.
  EXPECT_FALSE(names_map->release_holder());
  // The release above took the count from two to one, and this puts the second hold back. Without
  // it, deleting the first name below would drop the last hold and the final check would read a
  // deleted map.
  names_map->add_holder();
  EXPECT_FALSE(infos_map->release_holder());
  infos_map->add_holder();
  delete read->names[0];
  // The entry has to go along with the object, or the holder would be left with a dangling
  // pointer. The former second name moves to index 0, and its map must still be alive with one
  // hold left.
  read->names.erase(read->names.begin());
  EXPECT_EQ((IDS{7, 2}), ids_of(read->names[0]->get_m_children()));
}

TEST_F(StoredNames, MapsOnTheirOwnKeepTheirCaseAndOrder) {
  m_holder.maps = {map_of<VYR_MAP_OF_INSTANCE_NAME_CS>({40, 1, 22, 3}),
                   map_of<VYR_MAP_OF_INSTANCE_NAME_CI>({5, 4}),
                   map_of<VYR_MAP_OF_INSTANCE_NAME_CI>({})};
  auto read = round_trip();
  ASSERT_NE(nullptr, read);
  ASSERT_EQ(3u, read->maps.size());
  EXPECT_EQ((IDS{40, 1, 22, 3}), ids_of(read->maps[0]));
  EXPECT_EQ((IDS{5, 4}), ids_of(read->maps[1]));
  EXPECT_EQ(IDS{}, ids_of(read->maps[2]));
  EXPECT_TRUE(read->maps[0]->is_case_sensitive());
  EXPECT_FALSE(read->maps[1]->is_case_sensitive());
  // The reader's table is gone: the maps order by their names again.
  EXPECT_EQ(nullptr, vyr_iname_key_to_position);
}

// ---------------------------------------------------------------------------------------
// Schemas

TEST_F(StoredNames, EverySchemaKindComesBackWithItsFields) {
  auto* comp = new ID_COMP_SCHEMA();
  comp->set_identifier("u1");
  comp->set_flag(VYR_INSTANCE_SCHEMA::PRIMITIVE_TYPE | VYR_INSTANCE_SCHEMA::KEEP);
  comp->set_member_id(3);
  comp->set_location(location("top.vhd", 12));
  comp->set_ischema_id(ZRK_OC_ID(0, 1));
  comp->set_source_component_id(44);

  auto* port = new ID_PORT_SCHEMA();
  port->set_identifier("clk");
  port->set_flag(VYR_INSTANCE_SCHEMA::PORT_TYPE);
  port->set_ischema_id(ZRK_OC_ID(3, 9));

  ID_COMP_SCHEMA members[3];
  // The members differ in their ids alone, (1, 0), (1, 1) and (1, 2), so the later check with (1,
  // 3) shows that the group tells members apart by id.
  for (uint16_t i = 0; i < 3; ++i) members[i].set_ischema_id(ZRK_OC_ID(1, i));
  auto* bus = new ID_GROUP_SCHEMA();
  bus->set_identifier("bus");
  bus->set_type(VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_COMPONENTS);
  bus->set_flag(VYR_INSTANCE_SCHEMA::GROUP_TYPE);
  bus->set_ischema_id(ZRK_OC_ID(0, 2));
  bus->set_source_component_id(7);
  for (ID_COMP_SCHEMA& m : members) bus->insert_member(&m);
  // A group without members stores no list.
  auto* empty = new ID_GROUP_SCHEMA();
  empty->set_type(VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_PORTS);
  auto* search = new VYR_SEARCH_INST_SCHEMA("u7");

  m_holder.schemas = {comp, port, bus, empty, search};
  auto read = round_trip();
  ASSERT_NE(nullptr, read);
  ASSERT_EQ(5u, read->schemas.size());
  for (size_t i = 0; i < 5; ++i) {
    const VYR_INSTANCE_SCHEMA* a = m_holder.schemas[i];
    const VYR_INSTANCE_SCHEMA* b = read->schemas[i];
    EXPECT_STREQ(a->schema_name()->c_str(), b->schema_name()->c_str()) << i;
    EXPECT_EQ(a->get_flag(), b->get_flag()) << i;
    EXPECT_EQ(a->get_member_id(), b->get_member_id()) << i;
    EXPECT_EQ(a->get_ischema_id(), b->get_ischema_id()) << i;
    // No schema in this test was given a parent component, so none may appear through the read.
    EXPECT_EQ(nullptr, b->parent_component()) << i;
  }
  const VYR_INSTANCE_SCHEMA* c = read->schemas[0];
  ASSERT_NE(nullptr, c->dynamic_cast_to_VYR_COMP_INSTANCE_SCHEMA());
  ASSERT_NE(nullptr, c->get_location());
  EXPECT_EQ(*comp->get_location(), *c->get_location());
  // Equal contents at a different address: the schema that was read has a location object of its
  // own.
  EXPECT_NE(comp->get_location(), c->get_location());
  EXPECT_NE(nullptr, read->schemas[1]->dynamic_cast_to_VYR_PORT_INSTANCE_SCHEMA());
  EXPECT_EQ(nullptr, read->schemas[1]->get_location());

  const VYR_GROUP_INSTANCE_SCHEMA* g =
      read->schemas[2]->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
  ASSERT_NE(nullptr, g);
  EXPECT_EQ(VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_COMPONENTS, g->get_type());
  // The group was built from the archive, yet it has to recognise the test's own local objects, so
  // membership cannot depend on their addresses.
  for (const ID_COMP_SCHEMA& m : members) EXPECT_TRUE(g->is_member(&m));
  ID_COMP_SCHEMA other;
  other.set_ischema_id(ZRK_OC_ID(1, 3));
  EXPECT_FALSE(g->is_member(&other));
  const VYR_GROUP_INSTANCE_SCHEMA* e =
      read->schemas[3]->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_PORTS, e->get_type());
  // A group that has no list must answer false here.
  EXPECT_FALSE(e->is_member(&members[0]));
  EXPECT_NE(nullptr, dynamic_cast<const VYR_SEARCH_INST_SCHEMA*>(read->schemas[4]));
  // The owned members are the stored ones: a group with and one without its list differ in
  // the image by the list alone.
  STORE_HOLDER with_list, without_list;
  with_list.schemas = {new ID_GROUP_SCHEMA()};
  without_list.schemas = {new ID_GROUP_SCHEMA()};
  // Inserting a member and removing it again leaves a list that exists but is empty. The two
  // groups then have the same members, none, and still must give images of different size.
  static_cast<ID_GROUP_SCHEMA*>(with_list.schemas[0])->insert_member(&members[0]);
  static_cast<ID_GROUP_SCHEMA*>(with_list.schemas[0])->remove_member(&members[0]);
  EXPECT_GT(image_of(&with_list).size(), image_of(&without_list).size());
}

TEST_F(StoredNames, ComponentSchemaListsItsSchemasInOrder) {
  auto* owner = new VYR_COMPONENT_SCHEMA();
  for (const char* id : {"u2", "u1"}) {
    auto* schema = new ID_COMP_SCHEMA();
    schema->set_identifier(id);
    // The test never touches the owner's lists itself. Setting the parent is the only link made,
    // and the owner is expected to list the schemas in the order of these calls, u2 before u1.
    schema->set_parent_component(owner);
    m_holder.schemas.push_back(schema);
  }
  auto* port = new ID_PORT_SCHEMA();
  port->set_identifier("d");
  port->set_parent_component(owner);
  auto* bus = new ID_GROUP_SCHEMA();
  bus->set_identifier("b");
  bus->set_parent_component(owner);
  m_holder.schemas.push_back(port);
  m_holder.schemas.push_back(bus);
  // The owner goes into the same holder as its schemas, so the archive meets each schema both in
  // the schema vector and through the owner.
  m_holder.comp_schemas = {owner};
  auto read = round_trip();
  ASSERT_NE(nullptr, read);
  VYR_COMPONENT_SCHEMA* c = read->comp_schemas.at(0);
  std::vector<std::string> children;
  for (auto it = c->begin_comp_ischema(); it != c->end_comp_ischema(); ++it) {
    children.push_back((*it)->schema_name()->c_str());
    // The parent must be the component schema that was read and not the one that was written.
    EXPECT_EQ(c, (*it)->parent_component());
  }
  EXPECT_EQ((std::vector<std::string>{"u2", "u1"}), children);
  ASSERT_EQ(1u, c->size_port_ischema());
  // Index 2 is the port, pushed after the two component schemas. The pointers must be equal, so
  // the owner may not come back with a second copy of it.
  EXPECT_EQ(read->schemas[2], *c->begin_port_ischema());
  ASSERT_EQ(1u, c->size_group_ischema());
  EXPECT_EQ(read->schemas[3], *c->begin_group_ischema());
  EXPECT_EQ(nullptr, c->get_netlist());
}

// ---------------------------------------------------------------------------------------
// Locations of the report file

TEST(ReportFileLocation, NamesTheFileWithTheLineOfTheLocationGiven) {
  MSG_LOCATION_SCHEMA source(MSG_LOCATION_SCHEMA::TYPE_SOURCE, "top.v", 7, "u1 : cell");
  struct CASE {
    const MSG_LOCATION_SCHEMA* location;
    int line;
  } cases[] = {{&source, 7}, {nullptr, 0}};
  // The report path is expected in both cases. Only the line comes from the given location: 7 from
  // the source location, whose own file top.v must not show, and 0 when there is none.
  for (const CASE& c : cases) {
    MSG_OKT_LOCATION_SCHEMA okt("/work/out/top.okt", c.location);
    EXPECT_EQ(MSG_LOCATION_SCHEMA::TYPE_REPORT, okt.get_location_type());
    EXPECT_EQ("/work/out/top.okt", okt.get_file());
    EXPECT_EQ("/work/out/top.okt", okt.get_unmodified_source());
    EXPECT_EQ(c.line, okt.get_line());
    // The clone is owned here through its base class, and the cast below checks that it kept the
    // derived class.
    std::unique_ptr<MSG_LOCATION_SCHEMA> copy(okt.clone());
    EXPECT_NE(nullptr, dynamic_cast<MSG_OKT_LOCATION_SCHEMA*>(copy.get()));
    EXPECT_EQ(okt, *copy);
  }
}
