// Schemas of a real compile instance: identifiers, members, renaming, case merging, the
// component schema's lists, index, collection and parameters.
#include <algorithm>
#include <string>
#include <vector>

#include "pyr_notes/pyr_msgs.h"
#include "schema_world.h"
#include "vyr_inst_name_sys.h"
#include "vyr_options_sys.h"
#include "vyr_primitive_sys.h"

namespace {

typedef VYR_INSTANCE_SCHEMA S;
typedef VYR_GROUP_INSTANCE_SCHEMA G;
typedef std::vector<std::pair<std::string, std::string>> PAIRS;

std::string identifier_of(const S* schema) {
  std::string text = "stale";
  schema->get_identifier(&text);
  return text;
}

// Works on its own copy, so option lists can be compared where the order of creation is not part
// of the test.
PAIRS sorted(PAIRS pairs) {
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// Copies the names in list order, so one vector comparison checks order, length and content
// together.
template <class IT>
std::vector<std::string> names_of(IT begin, IT end) {
  std::vector<std::string> out;
  for (IT it = begin; it != end; ++it) out.push_back((*it)->schema_name()->c_str());
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Identifiers and kinds

TEST_F(SCHEMA_WORLD, IdentifiersByKind) {
  VYR_SOURCE_COMPONENT* cnt = component("cnt", false);
  VYR_SOURCE_COMPONENT* dff = component("DFF", true);
  // type_bits holds just the bits under TYPE_MASK, so other flags on a schema do not disturb the
  // comparison.
  struct CASE {
    S* schema;
    const char* identifier;
    const char* unit_name;
    uint32_t type_bits;
  } cases[] = {
      {comp_ischema("u1", cnt), "cnt:u1", "cnt", S::MACROFUNCTION_TYPE},
      {comp_ischema("", cnt), "cnt", "cnt", S::MACROFUNCTION_TYPE},
      {comp_ischema("u1", dff), "u1", "DFF", S::PRIMITIVE_TYPE},
      // A named non-primitive component makes a group primitive, unlike an instance.
      {group_ischema("q", 1, cnt), "cnt:q", "q", S::GROUP_TYPE | S::PRIMITIVE_TYPE},
      {group_ischema("q", 2, dff), "q", "q", S::GROUP_TYPE | S::PRIMITIVE_TYPE},
      {group_ischema("q", 1, nullptr), "q", "q", S::GROUP_TYPE},
      {group_ischema("q", 2, nullptr), "q", "q", S::GROUP_TYPE},
      {m_service->create_port_instance_schema("p", nullptr, nullptr), "p", "p", S::PORT_TYPE},
  };
  for (const CASE& c : cases) {
    ASSERT_NE(nullptr, c.schema);
    EXPECT_EQ(c.identifier, identifier_of(c.schema));
    // Declared inside the loop because append_unit_name adds to the string; a shared one would
    // collect the names of earlier rows.
    std::string unit;
    EXPECT_EQ(c.unit_name, c.schema->append_unit_name(&unit));
    EXPECT_EQ(c.type_bits, c.schema->get_flag() & S::TYPE_MASK) << c.identifier;
    EXPECT_FALSE(c.schema->get_ischema_id().is_none());
    EXPECT_EQ(c.schema, stored(c.schema->get_ischema_id()));
  }
  // These checks address rows by position, so a new row belongs at the end of the table. Rows 0
  // and 1 differ in identifier but share a type; row 2 uses a primitive component and so differs
  // in type.
  EXPECT_TRUE(cases[0].schema->is_same_type(cases[1].schema));
  EXPECT_FALSE(cases[0].schema->is_same_type(cases[2].schema));
  EXPECT_FALSE(cases[7].schema->is_same_type(cases[6].schema));
  // The group type follows from two arguments: a component gives a group of components and nullptr
  // a group of ports, while 2 dimensions select the GROUP2 form.
  EXPECT_EQ(G::GROUP_OF_COMPONENTS,
            cases[3].schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()->get_type());
  EXPECT_EQ(G::GROUP2_OF_COMPONENTS,
            cases[4].schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()->get_type());
  EXPECT_EQ(G::GROUP_OF_PORTS,
            cases[5].schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()->get_type());
  EXPECT_EQ(G::GROUP2_OF_PORTS,
            cases[6].schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()->get_type());

  // The component resolves through the service; the IP block is a macrofunction.
  EXPECT_EQ(cnt, cases[0].schema->get_source_component());
  EXPECT_EQ(cnt, cases[0].schema->local_resolution());
  EXPECT_STREQ("cnt", cases[0].schema->get_component_name()->c_str());
  EXPECT_TRUE(cases[0].schema->is_macrofunction());
  EXPECT_FALSE(cases[0].schema->is_primitive());
  EXPECT_TRUE(cases[2].schema->is_primitive());
  EXPECT_FALSE(cases[2].schema->is_macrofunction());
  EXPECT_EQ(nullptr, cases[0].schema->component_schema());
  EXPECT_FALSE(cases[3].schema->is_macrofunction());  // the group has PRIMITIVE_TYPE

  // A port attaches to the static service on first use.
  EXPECT_EQ(m_service, cases[7].schema->get_name_service());
}

TEST_F(SCHEMA_WORLD, InstanceWithoutComponentHasNoIdentifier) {
  VYR_COMP_INSTANCE_SCHEMA* u = comp_ischema("u1", component("cnt", false));
  // The name "u1" is still set, yet the identifier becomes empty and appending leaves "x" as it
  // was. Without a component the instance also counts as primitive, although cnt had made it a
  // macrofunction.
  u->set_source_component(nullptr);
  EXPECT_EQ("", identifier_of(u));
  std::string text = "x";
  EXPECT_EQ("x", u->append_identifier(&text));
  EXPECT_EQ(nullptr, u->get_component_name());
  EXPECT_TRUE(u->is_primitive());
  EXPECT_INTERNAL_ERROR(u->get_identifier(nullptr), "name != 0");
}

TEST_F(SCHEMA_WORLD, SynthesizedSchemasComeFromTheService) {
  VYR_SOURCE_COMPONENT* cnt = component("cnt", false);
  VYR_COMPONENT_SCHEMA* cs = component_schema();
  // One source of each kind, all listed in cs, so the size checks at the end can tell whether a
  // copy was added to a list.
  S* sources[] = {cs->create_comp_ischema("u1", cnt, nullptr),
                  cs->create_port_ischema("p", nullptr),
                  cs->create_group_ischema("q", cnt, G::GROUP_OF_COMPONENTS, nullptr)};
  for (S* source : sources) {
    // KEEP and the member id are set to values that a new schema would not show by chance, which
    // proves that they were copied.
    source->set_flag(S::KEEP);
    source->set_member_id(4);
    S* syn = source->create_syn_ischema(nullptr, "x~1");
    ASSERT_NE(nullptr, syn);
    EXPECT_NE(source, syn);
    EXPECT_EQ(syn, stored(syn->get_ischema_id()));
    EXPECT_STREQ("x~1", syn->schema_name()->c_str());
    EXPECT_EQ(cs, syn->parent_component());
    // The instance swaps MACROFUNCTION_TYPE for PRIMITIVE_TYPE, the port gains PRIMITIVE_TYPE
    // beside PORT_TYPE, and the group, which has the bit already, stays the same.
    EXPECT_EQ((source->get_flag() & ~uint32_t(S::MACROFUNCTION_TYPE)) | S::PRIMITIVE_TYPE,
              syn->get_flag());
    EXPECT_EQ(4, syn->get_member_id());
    EXPECT_EQ(source->get_source_component(), syn->get_source_component());
  }
  // The copies stand in no list.
  EXPECT_EQ(1u, cs->size_comp_ischema());
  EXPECT_EQ(1u, cs->size_port_ischema());
  EXPECT_EQ(1u, cs->size_group_ischema());
}

// ---------------------------------------------------------------------------------------
// Members

TEST_F(SCHEMA_WORLD, MembersOfAParentlessGroup) {
  VYR_SOURCE_COMPONENT* cnt = component("cnt", false);
  // No component schema is involved here, so a repeated get_member has to find the member through
  // the group's own list.
  G* q = group_ischema("q", 2, cnt);
  ASSERT_EQ(G::GROUP2_OF_COMPONENTS, q->get_type());
  // No member list yet: the member is made.
  S* q3 = q->get_member(3);
  ASSERT_NE(nullptr, q3);
  EXPECT_STREQ("q[3]", q3->schema_name()->c_str());
  EXPECT_EQ(3, q3->get_member_id());
  EXPECT_TRUE(q->is_member(q3));
  EXPECT_EQ(q3, q->get_member(3));
  // Each get_member takes off one dimension and appends one index: the two-dimensional q gives the
  // group q[3], and that gives the instance q[3][0]. The component is handed down on the way.
  G* row = q3->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
  ASSERT_NE(nullptr, row);
  EXPECT_EQ(G::GROUP_OF_COMPONENTS, row->get_type());
  EXPECT_EQ(cnt, row->get_source_component());
  S* q30 = row->get_member(0);
  ASSERT_NE(nullptr, q30->dynamic_cast_to_VYR_COMP_INSTANCE_SCHEMA());
  EXPECT_STREQ("q[3][0]", q30->schema_name()->c_str());
  EXPECT_EQ("cnt:q[3][0]", identifier_of(q30));
  EXPECT_EQ(q30, row->get_member(0));
  EXPECT_NE(q30, row->get_member(1));
  // The group has no parent, and its members get none either.
  EXPECT_EQ(nullptr, q30->parent_component());

  // Members exist only for the indices asked for. The row was asked for 0 and 1, and the repeated
  // request for 0 added nothing, hence two entries in order of creation.
  VYR_ISCHEMA_VEC members;
  row->get_members(&members);
  EXPECT_EQ(2u, members.size());
  EXPECT_EQ(q30, members[0]);

  // The same descent without a component ends in ports: d is GROUP2_OF_PORTS, d[1] is
  // GROUP_OF_PORTS and d[1][0] is a port.
  G* ports = group_ischema("d", 2, nullptr);
  S* d1 = ports->get_member(1);
  ASSERT_NE(nullptr, d1->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA());
  EXPECT_EQ(G::GROUP_OF_PORTS, d1->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA()->get_type());
  EXPECT_TRUE(d1->get_member(0)->is_port());
}

TEST_F(SCHEMA_WORLD, MembersOfAGroupInAComponentSchema) {
  VYR_SOURCE_COMPONENT* cnt = component("cnt", false);
  VYR_COMPONENT_SCHEMA* cs = component_schema();
  G* q = cs->create_group_ischema("q", cnt, G::GROUP2_OF_COMPONENTS, nullptr);
  ASSERT_EQ(cs, q->parent_component());
  S* q3 = q->get_member(3);
  ASSERT_NE(nullptr, q3);
  EXPECT_EQ("cnt:q[3]", identifier_of(q3));
  // A member takes over the parent of its group, which also puts it in that component schema's
  // list for its kind.
  EXPECT_EQ(cs, q3->parent_component());
  // Found again in the component schema's list, whose texts carry the component.
  EXPECT_EQ(q3, q->get_member(3));
  EXPECT_EQ(q3, cs->find_group("cnt:q[3]"));
  EXPECT_EQ(nullptr, cs->find_group("q[3]"));
  // Component instances are looked up by plain schema name, unlike groups, so the text is
  // "q[3][0]" although the identifier of this instance is "cnt:q[3][0]".
  S* q30 = q3->get_member(0);
  EXPECT_EQ(q30, cs->find_component("q[3][0]"));
  EXPECT_EQ(q30, q3->get_member(0));
  // The groups are q and q[3] and the one instance is q[3][0]; asking again for the same members
  // made no duplicates.
  EXPECT_EQ(2u, cs->size_group_ischema());
  EXPECT_EQ(1u, cs->size_comp_ischema());

  G* bus = cs->create_group_ischema("b", G::GROUP_OF_PORTS, nullptr);
  S* b0 = bus->get_member(0);
  EXPECT_EQ(b0, cs->find_port("b[0]"));
  EXPECT_EQ(b0, bus->get_member(0));

  // A group of unknown type can be created and listed. It is refused only when a member is wanted,
  // because the type decides what kind of member to make.
  G* unknown = cs->create_group_ischema("z", G::GROUP_TYPE_UNKNOWN, nullptr);
  EXPECT_INTERNAL_ERROR(unknown->get_member(0), "Can't get member of unknown group type");
}

TEST_F(SCHEMA_WORLD, RenamingAGroupRenamesItsMembers) {
  VYR_COMPONENT_SCHEMA* cs = component_schema();
  G* a = cs->create_group_ischema("a", G::GROUP_OF_PORTS, nullptr);
  S* a0 = a->get_member(0);
  S* a1 = a->get_member(1);
  // The capture has to exist before the rename to receive its lines. They contain object addresses
  // that change from run to run, so these are masked before comparing.
  VYR_DEBUG_CAPTURE capture;
  // Each member keeps what follows the old group name: "a[0]" loses the leading "a", keeps "[0]"
  // and becomes "bus[0]".
  a->set_identifier("bus");
  EXPECT_STREQ("bus", a->schema_name()->c_str());
  EXPECT_STREQ("bus[0]", a0->schema_name()->c_str());
  EXPECT_STREQ("bus[1]", a1->schema_name()->c_str());
  std::vector<std::string> lines;
  for (const std::string& line : capture.lines()) lines.push_back(vyr_mask_addresses(line));
  EXPECT_EQ((std::vector<std::string>{"<addr> replaced member name (a) -> bus[0]",
                                      "<addr> replaced member name (a) -> bus[1]"}),
            lines);
  // The component schema finds them by their new texts only.
  EXPECT_EQ(a0, cs->find_port("bus[0]"));
  EXPECT_EQ(nullptr, cs->find_port("a[0]"));
  // Had the member kept its old text, this call would miss it and make a second bus[1].
  EXPECT_EQ(a1, a->get_member(1));

  // A two-dimensional bus renames down to its leaves.
  G* m = group_ischema("m", 2, nullptr);
  S* m2 = m->get_member(2);
  S* m20 = m2->get_member(0);
  m->set_identifier("mem");
  EXPECT_STREQ("mem[2]", m2->schema_name()->c_str());
  EXPECT_STREQ("mem[2][0]", m20->schema_name()->c_str());

  // A member must be longer than the group's identifier.
  G* y = group_ischema("long", 1, nullptr);
  // The old identifier "long" has 4 characters and "ab" only 2, so no index part is left to carry
  // over. The new name "z" plays no part in this check.
  y->insert_member(m_service->create_port_instance_schema("ab", nullptr, nullptr));
  EXPECT_INTERNAL_ERROR(y->set_identifier("z"), "bus_member_name.size() > bus_id_pos");
}

// ---------------------------------------------------------------------------------------
// Case merging of groups

TEST_F(SCHEMA_WORLD, CaseMergeKeepsOwnMembersAndAdoptsTheOthers) {
  VYR_COMPONENT_SCHEMA* cs = component_schema();
  G* upper = group_ischema("BUS", 1, nullptr);
  G* lower = group_ischema("bus", 1, nullptr);
  // Setting the parent of an existing group also lists it in cs. lower stays without a parent, so
  // that a member taken from it shows a visible change of parent.
  upper->set_parent_component(cs);
  ASSERT_EQ(1u, cs->size_group_ischema());
  // The two groups overlap in index 1 only: upper has 0 and 1, lower has 1 and 2. That gives one
  // member of each outcome: dropped, kept and adopted.
  S* own0 = upper->get_member(0);
  S* own1 = upper->get_member(1);
  S* src1 = lower->get_member(1);
  S* src2 = lower->get_member(2);

  VYR_INSTANCE_NAME* group_name = m_service->create_group_instance_name(upper, 0);
  VYR_INSTANCE_NAME* src_group = m_service->create_group_instance_name(lower, 0);
  // Both names start under the source group, so a later link to group_name can only come from the
  // merge.
  VYR_INSTANCE_NAME* n1 = m_service->create_member_instance_name(src_group, src1, 0);
  VYR_INSTANCE_NAME* n2 = m_service->create_member_instance_name(src_group, src2, 0);
  VYR_INAME_VEC names{n1, n2};
  upper->change_case_sensitivity(group_name, lower, &names);

  VYR_ISCHEMA_VEC members;
  upper->get_members(&members);
  // Member 1 stays this group's own; member 2 is adopted; member 0 has no source twin.
  EXPECT_EQ((VYR_ISCHEMA_VEC{own1, src2}), members);
  EXPECT_FALSE(upper->is_member(own0));
  EXPECT_EQ(cs, src2->parent_component());
  EXPECT_EQ(nullptr, src1->parent_component());
  // The adopted port keeps its own spelling: it is found as "bus[2]" although its new group is
  // called "BUS".
  EXPECT_EQ(src2, cs->find_port("bus[2]"));
  // Only the name of the adopted member moves to the new group. src1 gave way to own1, so n1 is
  // not linked to group_name and src1 received no parent.
  EXPECT_EQ(group_name, n2->get_group());
  EXPECT_NE(group_name, n1->get_group());
  // The source group keeps no list.
  EXPECT_FALSE(lower->remove_member(src1));
  EXPECT_FALSE(lower->is_member(src2));

  EXPECT_INTERNAL_ERROR(upper->change_case_sensitivity(group_name, nullptr, &names), "src");

  // A group of another instance cannot be absorbed.
  VYR_CMP_ACTION_PT_INSTANCE other("other", "other", "", "other");
  vyr_get_current_name_mgr()->open_cap_inst(&other);
  G* foreign = other.get_name_service()->create_group_instance_schema("Bus", 1, nullptr, nullptr);
  vyr_get_current_name_mgr()->close_cap_inst(&other);
  EXPECT_INTERNAL_ERROR(upper->change_case_sensitivity(group_name, foreign, &names),
                        "service == src->get_name_service()");
}

// ---------------------------------------------------------------------------------------
// Component-schema lists and index

TEST_F(SCHEMA_WORLD, ListsFindTheFirstMatchInListOrder) {
  VYR_SOURCE_COMPONENT* cnt = component("cnt", false);
  VYR_COMPONENT_SCHEMA* cs = component_schema();
  // Duplicate names are allowed within one kind, and each kind has its own lookup, so the port "u"
  // hides neither instance.
  VYR_COMP_INSTANCE_SCHEMA* u_first = cs->create_comp_ischema("u", cnt, nullptr);
  VYR_COMP_INSTANCE_SCHEMA* u_second = cs->create_comp_ischema("u", cnt, nullptr);
  VYR_PORT_INSTANCE_SCHEMA* p = cs->create_port_ischema("u", nullptr);
  EXPECT_EQ(u_first, cs->find_component("u"));
  EXPECT_EQ(p, cs->find_port("u"));
  EXPECT_EQ(nullptr, cs->find_group("u"));
  EXPECT_EQ(nullptr, cs->find_component("U"));  // byte for byte

  // Removal takes away only the list entry. Adding the instance again appends it, so the order
  // becomes u_second, u_first and the lookup result changes with it.
  cs->remove_instance_schema(u_first);
  EXPECT_EQ(u_second, cs->find_component("u"));
  EXPECT_EQ(cs, u_first->parent_component());  // the parent pointer is not touched
  cs->add_instance_schema(u_first);
  EXPECT_EQ(u_second, cs->find_component("u"));  // now last in the list

  // The rename has to move the lookup entry as well: "u" now leads to the next instance of that
  // name, and "v" to the renamed one.
  u_second->set_identifier("v");
  EXPECT_EQ(u_first, cs->find_component("u"));
  EXPECT_EQ(u_second, cs->find_component("v"));

  // Moving to another component schema moves the list entry.
  VYR_COMPONENT_SCHEMA* other = component_schema();
  u_second->set_parent_component(other);
  EXPECT_EQ(nullptr, cs->find_component("v"));
  EXPECT_EQ(u_second, other->find_component("v"));
  EXPECT_EQ((std::vector<std::string>{"u"}),
            names_of(cs->begin_comp_ischema(), cs->end_comp_ischema()));

  // Groups are found by their identifier with the component.
  G* g1 = cs->create_group_ischema("g", cnt, G::GROUP_OF_COMPONENTS, nullptr);
  G* g2 = cs->create_group_ischema("cnt:g", G::GROUP_OF_PORTS, nullptr);
  G* g3 = cs->create_group_ischema("", cnt, G::GROUP_OF_COMPONENTS, nullptr);
  EXPECT_EQ(g1, cs->find_group("cnt:g"));
  EXPECT_EQ(g3, cs->find_group("cnt"));
  EXPECT_EQ(nullptr, cs->find_group("g"));
  cs->remove_instance_schema(g1);
  EXPECT_EQ(g2, cs->find_group("cnt:g"));

  // destroy_comp_ischema unregisters whether listed or not.
  ZRK_OC_ID id = u_first->get_ischema_id();
  EXPECT_TRUE(cs->destroy_comp_ischema(u_first));
  EXPECT_EQ(nullptr, stored(id));
  EXPECT_EQ(nullptr, cs->find_component("u"));
  VYR_COMP_INSTANCE_SCHEMA* loose = comp_ischema("w", cnt);
  id = loose->get_ischema_id();
  // The result says whether the instance was in this component schema's list: true for u_first,
  // false for loose. Both are gone from the store afterwards.
  EXPECT_FALSE(cs->destroy_comp_ischema(loose));
  EXPECT_EQ(nullptr, stored(id));

  // Clearing empties the three lists and their lookups and resets the parent pointers, so no
  // schema goes on pointing at cs.
  cs->clear_ischemas();
  EXPECT_EQ(0u, cs->size_group_ischema() + cs->size_port_ischema() + cs->size_comp_ischema());
  EXPECT_EQ(nullptr, p->parent_component());
  EXPECT_EQ(nullptr, cs->find_port("u"));
}

TEST_F(SCHEMA_WORLD, DestroyedComponentSchemaDetachesItsSchemas) {
  // Made with new and not with component_schema(), because the test deletes it itself and the
  // fixture would delete it a second time.
  VYR_COMPONENT_SCHEMA* cs = new VYR_COMPONENT_SCHEMA(static_cast<YGT_ADD_NETLIST*>(nullptr));
  VYR_PORT_INSTANCE_SCHEMA* p = cs->create_port_ischema("p", nullptr);
  G* g = cs->create_group_ischema("g", G::GROUP_OF_PORTS, nullptr);
  // Gives the destructor a parameter to deal with in addition to the listed schemas.
  cs->create_parameter("WIDTH", "8", nullptr, MRV_VARIABLE_TYPE_HDL_PARAM, false);
  delete cs;
  EXPECT_EQ(nullptr, p->parent_component());
  EXPECT_EQ(nullptr, g->parent_component());
  EXPECT_EQ(p, stored(p->get_ischema_id()));  // the store keeps them
}

TEST_F(SCHEMA_WORLD, DetachingChecksTheParent) {
  VYR_COMPONENT_SCHEMA* cs = component_schema();
  VYR_COMPONENT_SCHEMA* other = component_schema();
  VYR_PORT_INSTANCE_SCHEMA* p = other->create_port_ischema("p", nullptr);
  // Adding lists p in cs but leaves other as its parent, which is the mismatch that the detaching
  // check looks for.
  cs->add_instance_schema(p);
  EXPECT_INTERNAL_ERROR(cs->clear_ischemas(), "ischema->parent_component() == this");
  // TearDown destroys cs, and destruction detaches whatever is still listed, so the foreign port
  // must be out of the list by then.
  cs->remove_instance_schema(p);
}

// ---------------------------------------------------------------------------------------
// Collection

TEST_F(SCHEMA_WORLD, CollectionKeepsMarkedSchemasInOrder) {
  VYR_SOURCE_COMPONENT* cnt = component("cnt", false);
  VYR_COMPONENT_SCHEMA* cs = component_schema();
  // Each row gives the flags to set, then whether the schema is still in the component schema's
  // list and still in the store after the collection.
  struct ROW {
    uint32_t flags;
    bool listed, stored;
  } rows[] = {
      {S::KEEP | S::OWN_BY_NAME, true, true},
      {S::OWN_BY_NAME, false, true},  // the name service erases it
      {S::KEEP, true, true},
      {0, false, false},  // unregistered here
  };
  std::vector<S*> schemas;
  // Three kinds times four rows make twelve schemas, named in order of creation: a to d are
  // groups, e to h instances and i to l ports. Index i therefore belongs to row i % 4, which the
  // check after the collection relies on.
  for (int kind = 0; kind < 3; ++kind) {
    for (const ROW& row : rows) {
      std::string id = std::string(1, char('a' + schemas.size()));
      S* s = kind == 0   ? static_cast<S*>(cs->create_group_ischema(id, G::GROUP_OF_PORTS, nullptr))
             : kind == 1 ? static_cast<S*>(cs->create_comp_ischema(id, cnt, nullptr))
                         : static_cast<S*>(cs->create_port_ischema(id, nullptr));
      // VISITED is set on every row, including those without KEEP, so that this mark alone is
      // shown not to save a schema.
      s->set_flag(row.flags | S::VISITED);
      schemas.push_back(s);
    }
  }
  // The ids are saved before the collection because it unregisters some schemas; afterwards the
  // test asks the store by id and does not go through the old pointers.
  std::vector<ZRK_OC_ID> ids;
  for (S* s : schemas) ids.push_back(s->get_ischema_id());
  // A kept group first collects its members.
  G* kept_group = schemas[0]->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
  // The members are ports of cs as well, so they join its port list behind i to l. That is why
  // a[0] comes last in the expected list, and why a[1], marked OWN_BY_NAME without KEEP, has to
  // leave both the group and the port list.
  S* member_kept = kept_group->get_member(0);
  S* member_dropped = kept_group->get_member(1);
  member_kept->set_flag(S::KEEP);
  member_dropped->set_flag(S::OWN_BY_NAME);
  cs->garbage_collect();
  EXPECT_TRUE(kept_group->is_member(member_kept));
  EXPECT_FALSE(kept_group->is_member(member_dropped));
  EXPECT_EQ((std::vector<std::string>{"a", "c"}),
            names_of(cs->begin_group_ischema(), cs->end_group_ischema()));
  EXPECT_EQ((std::vector<std::string>{"e", "g"}),
            names_of(cs->begin_comp_ischema(), cs->end_comp_ischema()));
  EXPECT_EQ((std::vector<std::string>{"i", "k", "a[0]"}),
            names_of(cs->begin_port_ischema(), cs->end_port_ischema()));
  for (size_t i = 0; i < schemas.size(); ++i) {
    const ROW& row = rows[i % 4];
    S* s = stored(ids[i]);
    EXPECT_EQ(row.stored, s != nullptr) << i;
    // Flags are read for listed rows only, since the lookup gives null for the row that was
    // unregistered.
    if (row.listed) {
      EXPECT_EQ(uint32_t(S::KEEP), s->get_flag() & (S::KEEP | 0x600)) << i;
    }
  }
  // The name lookup has to follow the lists: dropped ports are no longer found, and those that
  // stayed are.
  EXPECT_EQ(nullptr, cs->find_port("l"));
  EXPECT_NE(nullptr, cs->find_port("k"));
  EXPECT_EQ(member_kept, cs->find_port("a[0]"));
  EXPECT_EQ(nullptr, cs->find_port("a[1]"));
}

TEST_F(SCHEMA_WORLD, GroupCollectionDropsUnkeptMembers) {
  G* bus = group_ischema("bus", 1, nullptr);
  S* m0 = bus->get_member(0);
  S* m1 = bus->get_member(1);
  // m1 is marked and m0 is not, but the mark of the group itself decides first whether the member
  // list is touched.
  m1->set_flag(S::KEEP);
  bus->garbage_collect();  // without KEEP the list stays
  EXPECT_TRUE(bus->is_member(m0));
  bus->set_flag(S::KEEP);
  bus->garbage_collect();
  EXPECT_FALSE(bus->is_member(m0));
  EXPECT_TRUE(bus->is_member(m1));
  // A slice holds three pins at most: each collection releases the pin it takes.
  for (int i = 0; i < 4; ++i) bus->garbage_collect();
  EXPECT_TRUE(bus->is_member(m1));
}

// ---------------------------------------------------------------------------------------
// Components by name

TEST_F(SCHEMA_WORLD, ComponentsByNameLiveInTheInstanceCollection) {
  VYR_COMPONENT_SCHEMA* cs = component_schema();
  // The first call creates the component as "DFF". The second one differs only in case and must
  // find it; otherwise the case-sensitive lookup of "dff" below would succeed.
  VYR_COMP_INSTANCE_SCHEMA* u1 = cs->create_comp_ischema("DFF", "u1", nullptr);
  VYR_COMP_INSTANCE_SCHEMA* u2 = cs->create_comp_ischema("dff", "u2", nullptr);
  VYR_SOURCE_COMPONENT_COL* col = m_service->get_components();
  VYR_SOURCE_COMPONENT* dff = col->find("dff", "", VYR_SOURCE_COMPONENT_COL_BODY::CASE_INSENSITIVE);
  ASSERT_NE(nullptr, dff);
  EXPECT_STREQ("DFF", dff->get_component_name().c_str());
  EXPECT_TRUE(dff->is_primitive());
  // The schemas' ids name that component in the instance's collection.
  EXPECT_EQ(dff, u1->get_source_component());
  EXPECT_EQ(dff, u2->get_source_component());
  EXPECT_EQ(nullptr, col->find("dff", "", VYR_SOURCE_COMPONENT_COL_BODY::CASE_SENSITIVE));
  // The component is primitive, so the identifier is the bare instance name, without the "DFF:"
  // that an IP block would add.
  EXPECT_EQ("u1", identifier_of(u1));
  EXPECT_EQ(2u, cs->size_comp_ischema());

  // This name makes an IP component, not a primitive, so the instance becomes a macrofunction and
  // its identifier carries the component name.
  VYR_COMP_INSTANCE_SCHEMA* ip = cs->create_comp_ischema("my_core", "c1", nullptr);
  EXPECT_TRUE(ip->get_source_component()->is_ip());
  EXPECT_TRUE(ip->get_flag() & S::MACROFUNCTION_TYPE);
  EXPECT_EQ("my_core:c1", identifier_of(ip));

  G* g = cs->create_group_ischema("g", "", G::GROUP_OF_COMPONENTS, nullptr);
  ASSERT_NE(nullptr, g->get_source_component());
  EXPECT_TRUE(g->get_source_component()->is_primitive());
  // Groups resolve component names without regard to case too, so "DfF" leads to the component
  // already made as "DFF".
  G* h = cs->create_group_ischema("h", "DfF", G::GROUP_OF_COMPONENTS, nullptr);
  EXPECT_EQ(dff, h->get_source_component());
}

// ---------------------------------------------------------------------------------------
// Parameters

TEST_F(SCHEMA_WORLD, LpmHintExpandsIntoParameters) {
  VYR_COMPONENT_SCHEMA* cs = component_schema();
  // made lists the parameters expected from the value. In "x=1, y=2" the blank after the comma is
  // not part of the second name, and in the S forms the leading S and the quotes are stripped
  // before splitting.
  struct CASE {
    const char* value;
    PAIRS made;  // besides the lpm_hint parameter itself
    bool error;
  } cases[] = {
      {"a=b", {}, false},
      {"\"x=1, y=2\"", {{"x", "1"}, {"y", "2"}}, false},
      {"S\"w=3,v=4\"", {{"v", "4"}, {"w", "3"}}, false},
      {"\"S\"k=5\"\"", {{"k", "5"}}, false},
      {"x=1,y", {}, true},
      {"x=1,,y=2", {}, true},
      {"x==1,y=2", {}, true},
      {"=1,y=2", {}, true},
      {"abcdef", {}, false},
  };
  for (const CASE& c : cases) {
    // Each row gets a new instance, because options stay on their target and would otherwise add
    // up. Repeating the name "u" does no harm, as duplicates are allowed.
    VYR_COMP_INSTANCE_SCHEMA* u = cs->create_comp_ischema("u", component("cnt", false), nullptr);
    MSG_POST_CAPTURE capture;
    VYR_PARAMETER* hint =
        cs->create_parameter("LPM_HINT", c.value, u, nullptr, MRV_VARIABLE_TYPE_HDL_PARAM, true);
    ASSERT_NE(nullptr, hint) << c.value;
    // The hint itself is stored with its value unchanged, quotes included, even after a syntax
    // error. For "x=1,y" nothing else is made, not even x, although that part is well formed.
    PAIRS expected = c.made;
    expected.emplace_back("LPM_HINT", c.value);
    EXPECT_EQ(sorted(expected), sorted(options_of(u))) << c.value;
    if (c.error) {
      // The capture is new in each row, so a count of one means one message per value, however
      // many parts are malformed.
      ASSERT_EQ(1u, capture.posted().size()) << c.value;
      EXPECT_EQ(136001, capture.posted()[0].id);
      EXPECT_EQ(std::string("Value \"") + c.value +
                    "\" for LPM_HINT parameter contains syntax error(s)",
                capture.posted()[0].text);
    } else {
      EXPECT_TRUE(capture.posted().empty()) << c.value;
    }
  }
  EXPECT_EQ(0u, cs->size_parameter());  // instantiation parameters stand on the instances
}

TEST_F(SCHEMA_WORLD, ChainParametersArePairedWithTheirOptions) {
  VYR_COMPONENT_SCHEMA* cs = component_schema();
  // map switches the pairing on, second is the extra option expected from it, and warning marks a
  // value that has no counterpart.
  struct CASE {
    const char* name;
    const char* value;
    bool map;
    PAIRS second;
    bool warning;
  } cases[] = {
      {"carry_chain", "manual", true, {{"carry_links", "off"}}, false},
      {"CASCADE_CHAIN", "Ignore", true, {{"cascade_links", "on"}}, false},
      {"carry_chain", "fast", true, {}, true},
      {"carry_chain", "manual", false, {}, false},
      {"carry_links", "off", true, {{"carry_chain", "manual"}}, false},
      {"cascade_links", "on", true, {{"cascade_chain", "ignore"}}, false},
      {"carry_links", "auto", true, {{"carry_chain", "undefined"}}, false},
      {"WIDTH", "8", true, {}, false},
  };
  for (const CASE& c : cases) {
    // Pairs traced from the table: carry_chain "manual" adds carry_links "off", and carry_links
    // "off" adds carry_chain "manual". "Ignore" pairs with "on" in spite of its capital letter,
    // and "auto" gives "undefined". With map false, "manual" adds nothing.
    VYR_COMP_INSTANCE_SCHEMA* u = cs->create_comp_ischema("u", component("cnt", false), nullptr);
    // The instance takes ownership of the location, which is where the warning gets its
    // "top.v:12".
    u->set_location(new MSG_LOCATION_SCHEMA(MSG_LOCATION_SCHEMA::TYPE_FILE, "top.v", 12, ""));
    MSG_POST_CAPTURE capture;
    cs->create_instantiation_parameter(c.name, c.value, u, MRV_VARIABLE_TYPE_HDL_PARAM, c.map);
    // The first assignment maps a variable's name itself; the paired one is not mapped.
    PAIRS made = options_of(u);
    // The 1 is the parameter itself. It is created in each row, even when the value "fast" is
    // refused for pairing.
    EXPECT_EQ(1 + c.second.size(), made.size()) << c.name << "=" << c.value;
    for (const auto& pair : c.second)
      EXPECT_NE(made.end(), std::find(made.begin(), made.end(), pair)) << pair.first;
    // For a name that maps to a variable type the stored text may differ from c.name, so the
    // literal pair is looked for only when there is no such type.
    if (mrv_user_name_to_variable_type_enum(c.name) == MRV_VARIABLE_TYPE_NONE) {
      auto first = std::make_pair(std::string(c.name), std::string(c.value));
      EXPECT_NE(made.end(), std::find(made.begin(), made.end(), first)) << c.name;
    }
    if (c.warning) {
      ASSERT_EQ(1u, capture.posted().size());
      EXPECT_EQ(136004, capture.posted()[0].id);
      EXPECT_EQ("Ignored carry_chain logic option assignment--illegal setting \"fast\"",
                capture.posted()[0].text);
      EXPECT_EQ((std::vector<std::string>{"top.v:12"}), capture.posted()[0].locations);
    } else {
      EXPECT_TRUE(capture.posted().empty()) << c.name;
    }
  }
}

TEST_F(SCHEMA_WORLD, ParametersOfTheComponentSchema) {
  VYR_COMPONENT_SCHEMA* cs = component_schema();
  VYR_PARAMETER* width =
      cs->create_parameter("WIDTH", "8", nullptr, MRV_VARIABLE_TYPE_HDL_PARAM, false);
  VYR_PARAMETER* depth =
      cs->create_parameter("DEPTH", "4", nullptr, MRV_VARIABLE_TYPE_HDL_PARAM, false);
  ASSERT_EQ(2u, cs->size_parameter());
  // The parameter list keeps the order of creation, whereas the options on the target are compared
  // sorted.
  EXPECT_EQ(width, *cs->begin_parameter());
  EXPECT_EQ(depth, *std::next(cs->begin_parameter()));
  EXPECT_EQ(cs, width->get_target());
  EXPECT_EQ(sorted({{"DEPTH", "4"}, {"WIDTH", "8"}}), sorted(options_of(cs)));
  // An instance that goes first takes its options out of their assignments, which go with
  // the component schema (checked under AddressSanitizer).
  VYR_COMP_INSTANCE_SCHEMA* u = cs->create_comp_ischema("u", component("cnt", false), nullptr);
  cs->create_instantiation_parameter("carry_chain", "manual", u, MRV_VARIABLE_TYPE_HDL_PARAM, true);
  // One option is the parameter and the other its paired carry_links, so destroying the instance
  // has two assignments to detach from.
  EXPECT_EQ(2u, options_of(u).size());
  EXPECT_TRUE(cs->destroy_comp_ischema(u));
}

TEST_F(SCHEMA_WORLD, ParametersUseTheRecordsOfTheComponentElseOfTheInstance) {
  VYR_ASGN_INFO_MGR* instance_records = VYR_ASGN_INFO_UTIL::get_current_asgn_info_mgr();
  ASSERT_NE(nullptr, instance_records);
  VYR_SOURCE_COMPONENT* cnt = component("cnt", false);
  ASSERT_NE(nullptr, cnt->get_asgn_info_mgr());
  VYR_COMPONENT_SCHEMA* netlist_form = component_schema();
  // These two live on the stack and end with the test body, before TearDown closes the instance
  // whose records they use.
  VYR_COMPONENT_SCHEMA component_form(cnt);
  // The cast selects the source component constructor. With a null component it has no records of
  // its own, so its parameters go to those of the instance.
  VYR_COMPONENT_SCHEMA without_component(static_cast<VYR_SOURCE_COMPONENT*>(nullptr));
  struct CASE {
    VYR_COMPONENT_SCHEMA* schema;
    VYR_ASGN_INFO_MGR* records;
  } cases[] = {{netlist_form, instance_records},
               {&component_form, cnt->get_asgn_info_mgr()},
               {&without_component, instance_records}};
  for (const CASE& c : cases) {
    VYR_PARAMETER* p =
        c.schema->create_parameter("W", "1", nullptr, MRV_VARIABLE_TYPE_HDL_PARAM, false);
    ASSERT_NE(nullptr, p);
    // The assignment's manager shows where the parameter was recorded, which differs only for the
    // schema built on cnt.
    EXPECT_EQ(c.records, p->get_assignment()->get_mgr());
  }
}

// ---------------------------------------------------------------------------------------
// Destruction

TEST_F(SCHEMA_WORLD, ObsoleteClone) {
  VYR_COMPONENT_SCHEMA* cs = component_schema();
  EXPECT_INTERNAL_ERROR(cs->clone_opt_target(nullptr), "Obsolete function called.");
}

TEST_F(SCHEMA_WORLD, ANetlistLeftSetStopsTheDestructor) {
  // The int only lends a non-null address, and the test never reads it as a netlist.
  int netlist = 0;
  // The statement runs in a child process, so the abort in the destructor leaves this test and its
  // fixture running.
  EXPECT_DEATH(
      { VYR_COMPONENT_SCHEMA cs(reinterpret_cast<YGT_ADD_NETLIST*>(&netlist)); },
      "A component schema's netlist should be destroyed before deleting the component schema.");
  VYR_COMPONENT_SCHEMA cleared(reinterpret_cast<YGT_ADD_NETLIST*>(&netlist));
  EXPECT_EQ(reinterpret_cast<YGT_ADD_NETLIST*>(&netlist), cleared.get_netlist());
  // Without this the destructor at the closing brace would find the netlist still set and end the
  // test process with the message expected above.
  cleared.set_netlist(nullptr);
}
