// The name tree on a real service: children maps, moving and removing children, schema
// changes, group members and their flags, HDL dimensions, the dump, and names made by
// level (buses, groups replacing names, ports).
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "names_fixture.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_iname_map_sys.h"
#include "vyr_options_sys.h"
#include "vyr_type_sys.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;
using NAME_TREE = NAME_TEST;

// The map takes its case rule from the parent's schema at the moment the first child goes in. The
// two halves of the test differ only in when the schema's bit is set: after the map exists for ci,
// before it for cs.
TEST_F(NAME_TREE, TheFirstChildMakesAMapOfTheParentsCase) {
  VYR_INSTANCE_NAME* ci = make(INAME_NORMAL, m_top, comp_schema("ci"));
  ASSERT_NE(nullptr, ci);
  EXPECT_FALSE(ci->get_schema()->get_is_case_sensitive()) << "create_child puts the bit back";
  child(ci, "a");
  ASSERT_NE(nullptr, ci->get_m_children());
  EXPECT_FALSE(ci->get_m_children()->is_case_sensitive());
  // A later change of the schema's bit leaves the map as it is.
  ci->set_is_case_sensitive(true);
  EXPECT_TRUE(ci->get_is_case_sensitive());
  child(ci, "b");
  EXPECT_FALSE(ci->get_m_children()->is_case_sensitive());

  VYR_COMP_INSTANCE_SCHEMA* cs_schema = comp_schema("cs");
  cs_schema->set_is_case_sensitive(true);
  VYR_INSTANCE_NAME* cs = make(INAME_NORMAL, m_top, cs_schema);
  child(cs, "a");
  EXPECT_TRUE(cs->get_m_children()->is_case_sensitive());
  // A map lists name ids ordered by key, so a new one is given the service that turns those ids
  // into names.
  EXPECT_EQ(m_service, cs->get_m_children()->get_name_service());
}

// insert_child is a move: it takes the child out of the old parent's map, files it in the new one
// and sets the parent link. remove_child works on the map alone, and succeeds only if this
// parent's map has the entry.
TEST_F(NAME_TREE, InsertingMovesAChildAndRemovingChecksTheEntry) {
  VYR_INSTANCE_NAME* p1 = child(m_top, "p1");
  VYR_INSTANCE_NAME* p2 = child(m_top, "p2");
  VYR_INSTANCE_NAME* c = child(p1, "c");
  EXPECT_TRUE(p2->insert_child(c));
  EXPECT_EQ(p2, c->get_m_parent());
  EXPECT_TRUE(children_of(p1).empty());
  EXPECT_EQ(std::vector<std::string>{"c"}, children_of(p2));
  // The same child again: already in the map.
  EXPECT_FALSE(p2->insert_child(c));
  EXPECT_EQ(std::vector<std::string>{"c"}, children_of(p2));

  VYR_DEBUG_CAPTURE debug;
  EXPECT_FALSE(p1->remove_child(c));
  EXPECT_FALSE(m_top->remove_child(c));
  // Two removals have failed by now, on p1 and on m_top, but only the first wrote its line, so the
  // text names p1.
  ASSERT_EQ(1u, debug.lines().size()) << "written once per process";
  EXPECT_EQ("<addr> ent:p|ent:p1 failed remove_child(<addr> ent:p|ent:p2|ent:c)",
            vyr_mask_addresses(debug.lines()[0]));
  EXPECT_FALSE(child(m_top, "leaf")->remove_child(c)) << "no map";
  // After this the child still points to a parent whose map no longer lists it. Code that removes
  // a child has to deal with the link itself.
  EXPECT_TRUE(p2->remove_child(c));
  EXPECT_EQ(p2, c->get_m_parent()) << "removing leaves the parent link";
  EXPECT_TRUE(children_of(p2).empty());
}

TEST_F(NAME_TREE, AMemberKeepsTheMapItHoldsAndDropsOneItReplaces) {
  VYR_INSTANCE_NAME* group = make(INAME_GROUP, m_top, group_schema("mb", 1));
  VYR_INSTANCE_NAME* member = group->get_member(0);
  VYR_INSTANCE_NAME* c = child(member, "c");
  VYR_MAP_OF_INSTANCE_NAME* held = member->get_m_children();
  // Handing back the map already held must not free it. Dropping the old map before comparing the
  // pointers would destroy the one being set, along with the entry for c.
  member->set_m_children(held);
  EXPECT_EQ(held, member->get_m_children());
  EXPECT_EQ(c, member->find_in_children(c));
  // A new map replaces the held one, which goes (the sanitizers see a leak otherwise).
  VYR_MAP_OF_INSTANCE_NAME* fresh = held->alloc_clone(nullptr);
  // The clone comes without the old entries and, made with a null argument, is given the service
  // by hand.
  fresh->set_name_service(m_service);
  // The member deletes the map it held, so held must not be used after this call.
  member->set_m_children(fresh);
  EXPECT_EQ(fresh, member->get_m_children());
  EXPECT_TRUE(children_of(member).empty());
}

TEST_F(NAME_TREE, ANewSchemaRefilesTheNameAmongItsSiblings) {
  VYR_INSTANCE_NAME* a = child(m_top, "a");
  child(m_top, "m");
  // The key of a name comes from its schema, while the parent's map is sorted by key. The order a,
  // m has to become m, z; if the entry stayed where it was, a lookup of z would miss and one of a
  // would still hit.
  a->set_schema(comp_schema("z"));
  EXPECT_EQ(a, m_top->find_in_children(std::string_view("z")));
  EXPECT_EQ(nullptr, m_top->find_in_children(std::string_view("a")));
  std::vector<std::string> keys = children_of(m_top);
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ("z", keys.back());
  // A member's new schema replaces the old one in its group schema's list.
  VYR_INSTANCE_NAME* group = make(INAME_GROUP, m_top, group_schema("bus", 1));
  VYR_INSTANCE_NAME* member = group->get_member(0);
  VYR_INSTANCE_SCHEMA* old_schema = member->get_schema();
  VYR_COMP_INSTANCE_SCHEMA* renamed = comp_schema("bus[9]");
  // The member id is set to agree with the index in the text bus[9] before the member takes the
  // schema.
  renamed->set_member_id(9);
  member->set_schema(renamed);
  EXPECT_FALSE(group->get_schema()->is_member(old_schema));
  EXPECT_TRUE(group->get_schema()->is_member(renamed));
  EXPECT_TRUE(group->is_member(member));
}

// A member is filed beside its group under the same parent, and reaches the group through its
// group link. A member that get_member has to make receives a filtered part of the group's flags,
// while one it finds again has its whole flag word overwritten.
TEST_F(NAME_TREE, MembersAreSiblingsNamedByIndexWithTheGroupsFlags) {
  // Of these six flags, COMPILER_DISCOVERED, FROM_SOURCE and WUX_TAPPABLE reach no new member in
  // the rows below; REG reaches each of them.
  const uint32_t group_flags = FLAG::GROUP | FLAG::USER_TYPE | FLAG::COMPILER_DISCOVERED |
                               FLAG::FROM_SOURCE | FLAG::REG | FLAG::WUX_TAPPABLE;
  struct ROW {
    uint32_t dimensions;
    bool with_component;
    uint32_t fresh;  // flag word of a new member
  } rows[] = {
      // One-dimensional groups drop GROUP and USER_TYPE.
      {1, true, FLAG::REG},
      {1, false, FLAG::REG},
      {2, true, FLAG::GROUP | FLAG::USER_TYPE | FLAG::REG},
  };
  int n = 0;
  for (const ROW& row : rows) {
    // Each row gets its own text, g0 to g2, so that no group finds the members of an earlier row
    // among its siblings.
    std::string text = "g" + std::to_string(n++);
    VYR_INSTANCE_NAME* group =
        make(INAME_GROUP, m_top, group_schema(text, row.dimensions, row.with_component));
    ASSERT_NE(nullptr, group);
    // The flags must be on the group before get_member, which copies them when it makes the
    // member.
    group->set_flag(FLAG(group_flags));
    VYR_INSTANCE_NAME* m1 = group->get_member(1);
    ASSERT_NE(nullptr, m1) << text;
    EXPECT_EQ(text + "[1]", key(m1));
    EXPECT_EQ(row.fresh, flags_of(m1)) << text;
    EXPECT_EQ(group, m1->get_m_group());
    EXPECT_EQ(m_top, m1->get_m_parent());
    EXPECT_EQ(1, m1->get_schema()->get_member_id());
    // Asked again, the sibling is reused with the group's word.
    m1->set_flag(FLAG(FLAG::MEMORY));
    EXPECT_EQ(m1, group->get_member(1));
    // MEMORY is gone, which shows an overwrite and not an OR. With one dimension only GROUP is
    // masked out, so USER_TYPE is now set although the new member lacked it.
    EXPECT_EQ(row.dimensions == 1 ? group_flags & ~FLAG::GROUP : group_flags, flags_of(m1));
    std::string buffer;
    // find_member only looks: it builds the member's text in the caller's buffer, g0[1] for the
    // first row, and searches for that. Index 5 therefore gives null and no new name.
    EXPECT_EQ(m1, group->find_member(1, &buffer));
    EXPECT_EQ(text + "[1]", buffer);
    EXPECT_EQ(nullptr, group->find_member(5, &buffer));
  }
  // create_member ORs the given flags into a reused member.
  VYR_INSTANCE_NAME* group = make(INAME_GROUP, m_top, group_schema("cm", 1));
  VYR_INSTANCE_NAME* m0 = group->create_member(0, FLAG(FLAG::INPUT | FLAG::GROUP));
  // GROUP is dropped from the given flags too, because cm has one dimension: INPUT | GROUP leaves
  // INPUT.
  EXPECT_EQ(FLAG::INPUT, flags_of(m0));
  EXPECT_EQ(m0, group->create_member(0, FLAG(FLAG::REG)));
  EXPECT_EQ(FLAG::INPUT | FLAG::REG, flags_of(m0));
  // Index 1 is left out on purpose of the checks below: members_at_least counts the members that
  // exist, 0 and 2, so 2 holds and 3 does not, whatever the highest index is.
  group->create_member(2, 0);
  VYR_INAME_VEC members;
  EXPECT_TRUE(group->get_members(&members));
  ASSERT_EQ(2u, members.size());
  EXPECT_EQ(m0, members[0]);
  EXPECT_EQ("cm[2]", key(members[1]));
  EXPECT_TRUE(group->members_at_least(0));
  EXPECT_TRUE(group->members_at_least(2));
  EXPECT_FALSE(group->members_at_least(3));
  // A failing call also empties the vector, which still held the two members of cm.
  EXPECT_FALSE(m0->get_members(&members));
  EXPECT_TRUE(members.empty());
  // Not a group: no member.
  EXPECT_EQ(nullptr, m_top->get_member(0));
  EXPECT_EQ(nullptr, m_top->create_member(0, 0));
  std::string buffer;
  // m_top is no group in either call, yet the null buffer is what gets reported here, so the
  // buffer is checked before the group.
  EXPECT_INTERNAL_ERROR(m_top->find_member(0, nullptr), "tmp_buffer != 0");
  EXPECT_INTERNAL_ERROR(m_top->find_member(0, &buffer), "group != 0");
}

// get_groups goes from the member's schema to its parent component schema, picks the group schemas
// there that list the member's schema, and turns each into its group name.
TEST_F(NAME_TREE, AMembersGroupsAreTheGroupsOfItsComponentSchemaThatCountIt) {
  // Held here: the instance does not delete the component schemas of its service.
  std::unique_ptr<VYR_COMPONENT_SCHEMA> held(new VYR_COMPONENT_SCHEMA(component()));
  VYR_COMPONENT_SCHEMA* parent = held.get();
  VYR_GROUP_INSTANCE_SCHEMA* schema = parent->create_group_ischema(
      "gb", component(), VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_COMPONENTS, nullptr);
  VYR_INSTANCE_NAME* group = make(INAME_GROUP, m_top, schema);
  VYR_INSTANCE_NAME* member = group->get_member(1);
  ASSERT_NE(nullptr, member);
  // The search starts from this link, so without it the group schema made on parent would not be
  // found.
  ASSERT_EQ(parent, member->get_schema()->parent_component());
  // The vector starts with an unrelated name, so the comparison below also shows that get_groups
  // clears it before filling it.
  VYR_INAME_VEC groups{m_top};
  EXPECT_TRUE(member->get_groups(&groups));
  EXPECT_EQ(VYR_INAME_VEC{group}, groups);
  EXPECT_FALSE(group->get_groups(&groups));
  EXPECT_TRUE(groups.empty());
  EXPECT_INTERNAL_ERROR(member->get_groups(nullptr), "groups != 0");
  // A group schema that counts the member but has no name is a broken tree.
  VYR_GROUP_INSTANCE_SCHEMA* orphan = parent->create_group_ischema(
      "lost", component(), VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_COMPONENTS, nullptr);
  // No name was ever made for this group schema. get_groups now meets it on the way and stops with
  // an internal error instead of leaving it out of the result.
  orphan->insert_member(member->get_schema());
  EXPECT_INTERNAL_ERROR(member->get_groups(&groups), "group_iname != 0");
}

TEST_F(NAME_TREE, AMemberOfAnotherGroupStops) {
  VYR_INSTANCE_NAME* first = make(INAME_GROUP, m_top, group_schema("x", 1));
  VYR_INSTANCE_NAME* member = first->get_member(0);
  // A second group of the same text finds the sibling, which belongs to the first.
  VYR_INSTANCE_NAME* second = make(INAME_GROUP, child(m_top, "other"), group_schema("x", 1));
  ASSERT_NE(nullptr, second);
  ASSERT_EQ(first, member->get_m_group());
  // The second group was made under another parent, away from the first group's text, and only its
  // parent link is turned to m_top. Its search for x[0] now runs among m_top's children and meets
  // the first group's member.
  second->set_m_parent(m_top);
  VYR_DEBUG_CAPTURE debug;
  // get_member compares the group link of the sibling it found with the group that asks. A
  // mismatch is an internal error, so one member is never handed out by two groups.
  EXPECT_INTERNAL_ERROR(second->get_member(0), "result->get_group() == this");
  ASSERT_EQ(1u, debug.lines().size());
  // Both groups print the same path, so the addresses, masked here, are the only thing in the
  // message that tells them apart.
  EXPECT_EQ(
      "bad group pointer, member = <addr> ent:p|ent:x[0] has incorrect group ptr,expected: "
      "<addr> ent:p|ent:x, but group is <addr> ent:p|ent:x.",
      vyr_mask_addresses(debug.lines()[0]));
}

// size_dimension uses the type when there is one and otherwise the kind of group: 1 or 2 for a
// group, one less for its member, 0 for a plain name.
TEST_F(NAME_TREE, DimensionsComeFromTheTypeOrTheGroupKind) {
  VYR_INSTANCE_NAME* one = make(INAME_GROUP, m_top, group_schema("one", 1));
  VYR_INSTANCE_NAME* two = make(INAME_GROUP, m_top, group_schema("two", 2));
  EXPECT_EQ(1u, one->size_dimension());
  EXPECT_EQ(2u, two->size_dimension());
  EXPECT_EQ(FLAG::GROUP, flags_of(two) & FLAG::GROUP) << "two-dimensional groups are GROUP";
  EXPECT_EQ(0u, one->get_member(0)->size_dimension());
  EXPECT_EQ(0u, m_top->size_dimension());
  EXPECT_TRUE(m_top->is_basic_type());
  EXPECT_FALSE(m_top->has_type());
  // Asking for a dimension that is not there gives the range 0 to 0 instead of an error.
  EXPECT_EQ(VYR_RANGE(0, 0, false), m_top->get_dimension(0));
  EXPECT_EQ(VYR_RANGE(0, 0, false), m_top->get_constrained_integer_range());

  // A typed two-dimensional group: its members see the inner dimension.
  VYR_RANGE_VEC bounds{VYR_RANGE(1, 0, true), VYR_RANGE(3, 0, true)};
  VYR_ARRAY_TYPE type(VYR_TYPE_BASIC_INFO(), bounds, false);
  // Setting a type also turns on USER_TYPE in the name's flags.
  two->set_type(&type);
  EXPECT_TRUE(two->get_flag().test_flag(FLAG::USER_TYPE));
  EXPECT_TRUE(two->has_type());
  EXPECT_TRUE(two->is_array());
  EXPECT_EQ(2u, two->size_dimension());
  VYR_INSTANCE_NAME* row = two->get_member(1);
  // Clearing the word removes the USER_TYPE a member can copy from its group, so the size has to
  // come from the group's type. The bounds are 1:0 and 3:0; the member uses up the outer one,
  // which leaves one dimension, 3:0, at index 0 and nothing at index 1.
  row->set_flag(0);
  EXPECT_EQ(1u, row->size_dimension());
  EXPECT_EQ(VYR_RANGE(3, 0, true), row->get_dimension(0));
  EXPECT_EQ(VYR_RANGE(0, 0, false), row->get_dimension(1));
  // The type is a local of this test, so it is taken off the name before it goes out of scope; the
  // schema's pointer is cleared as well.
  two->set_type(nullptr);
  EXPECT_EQ(nullptr, two->get_schema()->get_vyr_type());
  // An untyped member of a one-dimensional typed group has no dimension left.
  VYR_ARRAY_TYPE line(VYR_TYPE_BASIC_INFO(), VYR_RANGE(7, 0, true), false);
  one->set_type(&line);
  EXPECT_EQ(1u, one->size_dimension());
  VYR_INSTANCE_NAME* bit = one->get_member(2);
  bit->set_flag(0);
  // The type 7:0 has one dimension and the member uses it up: 1 - 1 = 0.
  EXPECT_EQ(0u, bit->size_dimension());
  one->set_type(nullptr);
}

TEST_F(NAME_TREE, TheDumpIndentsEachLevelByOne) {
  VYR_INSTANCE_NAME* a = child(m_top, "a");
  a->set_flag(FLAG(FLAG::USER_ENTERED | FLAG::COMB));
  VYR_INSTANCE_NAME* b = child(a, "b");
  b->set_flag(0);
  child(a, "c")->set_flag(FLAG(FLAG::REG));
  std::ostringstream out;
  a->debug_dump(out);
  // Indentation counts from the dumped name, so a starts at column zero although it has a parent.
  // A flag word of zero still prints the label and its trailing space.
  EXPECT_EQ("ent:a flag: USER_ENTERED, COMB\n ent:b flag: \n ent:c flag: REG\n", out.str());
}

// A level whose text holds a range makes the group and, in the same call, a name for each index. A
// second range makes the group two-dimensional.
TEST_F(NAME_TREE, BusLevelsMakeGroupsAndTheirMembers) {
  VYR_INSTANCE_NAME* bus = child(m_top, "bus[3:0]");
  ASSERT_NE(nullptr, bus);
  VYR_GROUP_INSTANCE_SCHEMA* schema =
      bus->get_schema()->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
  ASSERT_NE(nullptr, schema);
  EXPECT_EQ(VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_COMPONENTS, schema->get_type());
  for (const char* text : {"bus[3]", "bus[2]", "bus[1]", "bus[0]"}) {
    // find_in_children creates nothing, so a hit proves that the call for bus[3:0] had already
    // made this member.
    VYR_INSTANCE_NAME* member = m_top->find_in_children(std::string_view(text));
    ASSERT_NE(nullptr, member) << text;
    EXPECT_EQ(bus, member->get_m_group()) << text;
  }
  // Asking for a member by its text returns the existing name and makes no second one.
  EXPECT_EQ(m_top->find_in_children(std::string_view("bus[2]")), child(m_top, "bus[2]"));
  VYR_INSTANCE_NAME* matrix = child(m_top, "m[1:0][3:0]");
  ASSERT_NE(nullptr, matrix);
  EXPECT_EQ(VYR_GROUP_INSTANCE_SCHEMA::GROUP2_OF_COMPONENTS,
            matrix->get_schema()->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()->get_type());
  EXPECT_EQ(2u, matrix->size_dimension());
}

TEST_F(NAME_TREE, AGroupReplacesAChildlessNormalNameOfItsText) {
  std::unique_ptr<VYR_ASGN_INFO_MGR> records(new VYR_ASGN_INFO_MGR());
  OPTION_SOURCE source(records.get());
  VYR_ASSIGNMENT* asgn = source.create_assignment("opt_effort", "low", nullptr);
  VYR_INSTANCE_NAME* plain = child(m_top, "dup");
  VYR_OPTION* option = asgn->create_option(nullptr, plain);
  ASSERT_NE(nullptr, option);
  // The id is saved now because plain is replaced by the next call and must not be read
  // afterwards.
  uint32_t id = plain->get_name_id();
  VYR_INSTANCE_NAME* group = make(INAME_GROUP, m_top, comp_schema("dup"));
  ASSERT_NE(nullptr, group);
  // Names refer to each other by id, so the group takes over the old id and whatever stored it now
  // reaches the group.
  EXPECT_EQ(id, group->get_name_id());
  ASSERT_EQ(1u, group->option_count()) << "the options move to the group";
  EXPECT_EQ(option, *group->begin_option());
  // The link runs both ways: the group lists the option, and the option's target has to be changed
  // from the old name to the group.
  EXPECT_EQ(group, option->get_target());
  EXPECT_EQ(INAME_GROUP, group->get_iname_type());
  EXPECT_EQ(group, m_top->find_in_children(std::string_view("dup")));
  EXPECT_EQ(group, m_service->get_instance_name(id));
  // A name with children stays; the newcomer is marked for collection.
  VYR_INSTANCE_NAME* parent = child(m_top, "busy");
  child(parent, "c");
  size_t before = m_inst->get_name_vector()->size();
  // The caller gets null, but the refused group has already taken a slot at the end of the
  // instance's name vector. It stays there with DESTROY set and is not deleted on the spot.
  EXPECT_EQ(nullptr, make(INAME_GROUP, m_top, comp_schema("busy")));
  ASSERT_EQ(before + 1, m_inst->get_name_vector()->size());
  VYR_INSTANCE_NAME* loser = m_inst->get_name_vector()->back();
  EXPECT_TRUE(loser->get_flag().test_flag(FLAG::DESTROY));
  EXPECT_EQ(parent, m_top->find_in_children(std::string_view("busy")));
  // This runs while the group that the option targets still exists.
  source.destroy_all_assignments();
}

TEST_F(NAME_TREE, APortIsNotReboundToAnotherComponent) {
  VYR_PORT_INSTANCE_SCHEMA* port = m_service->create_port_instance_schema("pt", nullptr, nullptr);
  VYR_INSTANCE_NAME* name = make(INAME_NORMAL, m_top, port);
  ASSERT_NE(nullptr, name);
  // The text and parent match the port's name, so the call finds that name, refuses to give it a
  // component and returns null.
  EXPECT_EQ(nullptr, m_service->create_instance_name("pt", "other", "work", m_top));
  EXPECT_EQ(port, name->get_schema());
  // A component instance is rebound.
  VYR_INSTANCE_NAME* inst = child(m_top, "u", "ent");
  // The same name object comes back; only its source component changes, from ent to ent2.
  EXPECT_EQ(inst, child(m_top, "u", "ent2"));
  EXPECT_EQ(component("ent2"), inst->get_source_component());
}

}  // namespace
