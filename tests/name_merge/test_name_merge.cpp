// The name merge of a child compile instance into the open top instance.
#include <algorithm>

#include "merge_world.h"
#include "pyr_notes/pyr_msgs.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_design_unit_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_type_sys.h"

namespace {

typedef VYR_NAME_MGR::ID_MAP ID_MAP;

// Yields 0 for an id the map lacks, so a result of 0 reads as not merged. Where absence itself is
// the point, the tests ask ids.contains instead.
uint32_t mapped(const ID_MAP& map, uint32_t id) {
  const uint32_t* v = map.lookup(id);
  return v ? *v : 0;
}

// Gives an empty string for a null name, a name without schema and a schema without source
// component alike, so a comparison with "" does not tell these apart.
std::string component_of(const VYR_INSTANCE_NAME* name) {
  std::string text;
  const VYR_INSTANCE_SCHEMA* schema = name ? name->get_schema() : nullptr;
  const VYR_SOURCE_COMPONENT* sc = schema ? schema->get_source_component() : nullptr;
  if (sc) sc->get_component_name_str(&text);
  return text;
}

class NameMerge : public MergeWorld {
 protected:
  // Top: top with the partition instance part_ent:p. Child rooted at part_ent: sub:u1 with
  // the primitive leaf below it, the group grp:g with a member, and a name synthesized from
  // the leaf.
  void build() {
    // The order of the adds below fixes the child ids, and the first test expects the merged ids
    // to follow the same order.
    make_top_and_child();
    VYR_INSTANCE_NAME* croot = child->get_rooted_at();
    u1 = add(croot, "sub", "u1", VYR_INSTANCE_NAME_FLAG::USER_ENTERED);
    leaf = add(u1, "", "leaf", VYR_INSTANCE_NAME_FLAG::COMB);
    group = add(croot, "grp", "g", 0, INAME_GROUP);
    member = add(croot, "grp", "g[0]", 0, INAME_MEMBER);
    member->set_m_group(group);
    syn = add(u1, "", "leaf~1", 0, INAME_SYNTHESIZED);
    syn->set_m_syn_from(leaf);
    VYR_NAME_MGR_TEST_ACCESS::set_library(u1, "worklib");
    // Read after the last add. The count includes slot 0, so the child's ids run from 1 to
    // child_size - 1: tree root, child root and the five names above give a size of 8. The child
    // is then closed, and each test opens what it needs.
    child_size = uint32_t(child->get_name_vector()->size());
    close(child);
  }

  VYR_INSTANCE_NAME* u1 = nullptr;
  VYR_INSTANCE_NAME* leaf = nullptr;
  VYR_INSTANCE_NAME* group = nullptr;
  VYR_INSTANCE_NAME* member = nullptr;
  VYR_INSTANCE_NAME* syn = nullptr;
  uint32_t child_size = 0;
};

TEST_F(NameMerge, SingleRootChildLandsBelowThePartitionRootAndASecondMergeCreatesNone) {
  build();
  // Child ids are read up front because they are the keys of the id map. An id counts only within
  // its own instance, so the same number may name something else in the top.
  const uint32_t u1_id = u1->get_name_id(), leaf_id = leaf->get_name_id();
  const uint32_t group_id = group->get_name_id(), member_id = member->get_name_id();
  const uint32_t syn_id = syn->get_name_id();
  open(top);
  // Must be read before the merge: the vector's size is the first id that a created name gets.
  const uint32_t top_size = uint32_t(top->get_name_vector()->size());
  ID_MAP ids;
  VYR_NAME_MGR::ROOT_VEC roots(1, part);
  ASSERT_TRUE(VYR_NAME_MGR_TEST_ACCESS::merge_names(roots, child, &ids, false, false));

  // Tree root and child root both map onto the partition root; every other name is new,
  // numbered past the end of the top vector in child vector order.
  EXPECT_EQ(child_size - 1, ids.size());
  // Two child ids share one top id here, so the map holds 7 entries although only five names are
  // created.
  EXPECT_EQ(part->get_name_id(), mapped(ids, 1));
  EXPECT_EQ(part->get_name_id(), mapped(ids, 2));
  // Lists the ids in the order in which build added the names, which makes the expected result a
  // plain run upward from top_size.
  std::vector<uint32_t> created;
  for (uint32_t id : {u1_id, leaf_id, group_id, member_id, syn_id})
    created.push_back(mapped(ids, id));
  EXPECT_EQ((std::vector<uint32_t>{top_size, top_size + 1, top_size + 2, top_size + 3,
                                   top_size + 4}),
            created);
  EXPECT_EQ(top_size + 5, top->get_name_vector()->size());

  // get_iname resolves in the instance that is open, so these lookups rely on top being the open
  // one again after the merge.
  VYR_INSTANCE_NAME* t_u1 = VYR_NAME_MGR::get_iname(mapped(ids, u1_id));
  VYR_INSTANCE_NAME* t_leaf = VYR_NAME_MGR::get_iname(mapped(ids, leaf_id));
  VYR_INSTANCE_NAME* t_group = VYR_NAME_MGR::get_iname(mapped(ids, group_id));
  VYR_INSTANCE_NAME* t_member = VYR_NAME_MGR::get_iname(mapped(ids, member_id));
  VYR_INSTANCE_NAME* t_syn = VYR_NAME_MGR::get_iname(mapped(ids, syn_id));
  ASSERT_TRUE(t_u1 && t_leaf && t_group && t_member && t_syn);
  EXPECT_EQ(part, t_u1->get_parent());
  EXPECT_EQ(t_u1, t_leaf->get_parent());
  EXPECT_EQ(t_u1, part->find_in_children(std::string_view("sub:u1")));
  EXPECT_EQ(t_leaf, t_u1->find_in_children(std::string_view("leaf")));
  EXPECT_EQ("sub", component_of(t_u1));
  EXPECT_EQ("", component_of(t_leaf));
  EXPECT_EQ(INAME_GROUP, t_group->get_iname_type());
  EXPECT_EQ(INAME_MEMBER, t_member->get_iname_type());
  // The group link, like the link to the synthesis source below, has to lead to the top's copy. A
  // pointer carried over unchanged would still lead into the child.
  EXPECT_EQ(t_group, t_member->get_m_group());
  EXPECT_EQ(INAME_SYNTHESIZED, t_syn->get_iname_type());
  EXPECT_EQ(t_leaf, t_syn->get_m_syn_from());
  EXPECT_TRUE(t_u1->get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::USER_ENTERED));
  EXPECT_TRUE(t_leaf->get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::COMB));
  EXPECT_EQ("worklib", VYR_NAME_MGR_TEST_ACCESS::library(t_u1));
  // The created component records that it came from a merge.
  VYR_SOURCE_COMPONENT* sub = top->get_source_components()->find("sub");
  ASSERT_NE(nullptr, sub);
  EXPECT_TRUE(sub->was_extracted());

  // Again, with a fresh map: the same names, none created; found names gain the flags.
  open(child);
  // Set only after the first merge, so the check on t_u1 at the end can pass only if the second
  // merge brings flags to a name it found rather than created.
  u1->get_flag().set_flag(VYR_INSTANCE_NAME_FLAG::POST_FITTING);
  close(child);
  ID_MAP again;
  ASSERT_TRUE(VYR_NAME_MGR_TEST_ACCESS::merge_names(roots, child, &again, false, false));
  EXPECT_EQ(top_size + 5, top->get_name_vector()->size());
  // The loop starts at 1 because slot 0 stands for no name.
  for (uint32_t id = 1; id < child_size; ++id) EXPECT_EQ(mapped(ids, id), mapped(again, id)) << id;
  EXPECT_TRUE(t_u1->get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::POST_FITTING));
}

// A children set that holds an id naming no name is traced while a debug sink listens.
TEST_F(NameMerge, ChildIdNamingNoNameIsTracedToTheDebugChannel) {
  build();
  open(child);
  VYR_INSTANCE_NAME* gone = add(u1, "", "gone");
  const uint32_t gone_id = gone->get_name_id();
  // Emptying the slot leaves the id in the children set of u1 while the vector no longer has a
  // name for it. The pointer kept in gone goes back into the slot after the merge.
  VYR_INAME_VEC* names = child->get_name_vector();
  (*names)[gone_id] = nullptr;
  close(child);
  open(top);
  VYR_NAME_MGR::ROOT_VEC roots(1, part);
  ID_MAP ids;
  std::vector<std::string> traced;
  {
    // The inner block ends the capture before the vector is repaired and the assertions run, so
    // only output from the merge is collected.
    VYR_DEBUG_CAPTURE capture;
    VYR_NAME_MGR_TEST_ACCESS::merge_names(roots, child, &ids, false, false);
    for (const std::string& line : capture.lines())
      if (line.find("has a null child!") != std::string::npos) traced.push_back(line);
  }
  (*names)[gone_id] = gone;
  ASSERT_EQ(1u, traced.size());
  // The trace has to name the parent, since the missing child has no name to print.
  EXPECT_NE(std::string::npos, traced[0].find("u1 has a null child!")) << traced[0];
  EXPECT_FALSE(ids.contains(gone_id));
  // The leaf is another child of u1, so its mapping shows that the null child is passed over and
  // does not end the walk through the set.
  EXPECT_NE(0u, mapped(ids, leaf->get_name_id()));
}

// The child's collection mark stays in the child: the top's own name keeps living.
TEST_F(NameMerge, ExistingTopNameGainsTheChildFlagsButNotItsCollectionMark) {
  build();
  open(top);
  // Added at the place where the child's sub:u1 will land, without asking for USER_ENTERED, so
  // that flag can be seen arriving from the child.
  VYR_INSTANCE_NAME* t_u1 = add(part, "sub", "u1");
  close(top);
  open(child);
  u1->get_flag().set_flag(VYR_INSTANCE_NAME_FLAG::DESTROY);
  close(child);
  open(top);
  ID_MAP ids;
  VYR_NAME_MGR::ROOT_VEC roots(1, part);
  VYR_NAME_MGR_TEST_ACCESS::merge_names(roots, child, &ids, false, false);
  EXPECT_EQ(t_u1->get_name_id(), mapped(ids, u1->get_name_id()));
  EXPECT_TRUE(t_u1->get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::USER_ENTERED));
  EXPECT_FALSE(t_u1->get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::DESTROY));
  // The id is taken before the collection, because afterwards t_u1 may be compared but could not
  // be read if the name had been deleted.
  const uint32_t id = t_u1->get_name_id();
  VYR_NAME_MGR::garbage_collect(top);
  EXPECT_EQ(t_u1, VYR_NAME_MGR::get_iname(id));
}

// What an existing top name's schema becomes.
TEST_F(NameMerge, ExistingSchemaIsKeptOnlyForTheSameComponentAndKind) {
  // Each row pairs the child's sub:u1 with a top name u1 of a chosen component and kind. A
  // top_kind_bits of 0 leaves the kind as add made it, and ignore_component is passed on as the
  // last merge argument. In the trace the top's component comes first, hence other != sub.
  struct CASE {
    const char* label;
    const char* top_component;
    uint32_t top_kind_bits;  // replaces the schema type bits of the top schema
    bool ignore_component;
    bool schema_kept;
    const char* trace;  // expected trace, "" none
  } cases[] = {
      {"same component, same kind", "sub", 0, false, true, ""},
      {"other component", "other", 0, false, false, "source component differs other != sub"},
      {"other component ignored", "other", 0, true, true, ""},
      {"same component, other kind", "sub", VYR_INSTANCE_SCHEMA::PRIMITIVE_TYPE, false, false,
       "schema type differs"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.label);
    // Both instances are built anew for each row, since the merge and the flag changes below would
    // otherwise carry into the next one.
    restart();
    build();
    open(child);
    // Makes the child's schema flags differ from those of a schema just added to the top, so the
    // flag comparison after the merge has something to show.
    u1->get_schema()->set_flag(VYR_INSTANCE_SCHEMA::FROM_ENCRYPTED_FILE);
    const uint32_t child_flags = u1->get_schema()->get_flag();
    close(child);
    open(top);
    VYR_INSTANCE_NAME* t_u1 = add(part, c.top_component, "u1");
    if (c.top_kind_bits) {
      // The old type bits are cleared first, because set_flag alone would leave two kinds set at
      // once.
      t_u1->get_schema()->clear_flag(VYR_INSTANCE_SCHEMA::TYPE_MASK);
      t_u1->get_schema()->set_flag(c.top_kind_bits);
    }
    // Keeping the schema is judged by pointer: the same object after the merge means kept, another
    // one means replaced.
    VYR_INSTANCE_SCHEMA* before = t_u1->get_schema();
    cfg_set_override("zel_vlt_debug_merge_names", "on");
    VYR_DEBUG_CAPTURE capture;
    ID_MAP ids;
    VYR_NAME_MGR::ROOT_VEC roots(1, part);
    VYR_NAME_MGR_TEST_ACCESS::merge_names(roots, child, &ids, false, c.ignore_component);
    // The override is cleared straight after the merge so that later rows and tests do not run
    // with it.
    cfg_clear_override("zel_vlt_debug_merge_names");
    EXPECT_EQ(t_u1->get_name_id(), mapped(ids, u1->get_name_id()));
    EXPECT_EQ(c.schema_kept, t_u1->get_schema() == before);
    // Holds in every row, also where the schema object is kept: a kept schema still takes over the
    // child's flags.
    EXPECT_EQ(child_flags, t_u1->get_schema()->get_flag());
    // A row without an expected trace starts out as satisfied and makes no demand on the captured
    // lines.
    bool traced = !*c.trace;
    for (const std::string& line : capture.lines())
      if (*c.trace && line.find(c.trace) != std::string::npos) traced = true;
    EXPECT_TRUE(traced) << c.trace;
  }
}

// Created schemas carry the location of the top entity named like the first root's
// component for a lower-level import, their own otherwise.
TEST_F(NameMerge, LowerLevelImportGivesCreatedSchemasTheTopEntityLocation) {
  for (bool lower_level : {false, true}) {
    SCOPED_TRACE(lower_level ? "lower-level import" : "plain");
    restart();
    build();
    open(child);
    // Only u1 gets a location and the leaf stays without one, so the two names show both cases: a
    // location replaced and a location supplied.
    u1->get_schema()->set_location(new MSG_LOCATION_SCHEMA(1, "child.v", 3, ""));
    close(child);
    open(top);
    // The entity is called PART_ENT while the root's component is part_ent, so the lookup has to
    // match across upper and lower case.
    top->insert_entity(new VYR_ENTITY(nullptr, new MSG_LOCATION_SCHEMA(1, "part.v", 7, ""),
                                      "PART_ENT", nullptr, VYR_DESIGN_UNIT::VHDL_ENTITY));
    ID_MAP ids;
    VYR_NAME_MGR::ROOT_VEC roots(1, part);
    VYR_NAME_MGR_TEST_ACCESS::merge_names(roots, child, &ids, lower_level, false);
    VYR_INSTANCE_NAME* t_u1 = VYR_NAME_MGR::get_iname(mapped(ids, u1->get_name_id()));
    VYR_INSTANCE_NAME* t_leaf = VYR_NAME_MGR::get_iname(mapped(ids, leaf->get_name_id()));
    ASSERT_TRUE(t_u1 && t_leaf && t_u1->get_location());
    EXPECT_EQ(lower_level ? "part.v" : "child.v", t_u1->get_location()->get_file());
    // In the plain merge the leaf keeps its own lack of a location. In the lower-level import it
    // gets the entity's.
    EXPECT_EQ(lower_level, t_leaf->get_location() != nullptr);
  }
}

// An HDL type goes with the name; a typed name whose schema holds none gives none.
TEST_F(NameMerge, ArrayTypeIsCopiedAndAMissingTypeGivesNone) {
  build();
  open(child);
  VYR_INSTANCE_NAME* typed = add(child->get_rooted_at(), "", "bus", 0, INAME_GROUP);
  typed->set_type(
      child->get_type_db()->add_type(new VYR_ARRAY_TYPE(VYR_RANGE(7, 0, true), nullptr, false)));
  // Carries the USER_TYPE flag but never gets a set_type call, which makes it a typed name with no
  // type in its schema.
  VYR_INSTANCE_NAME* untyped =
      add(child->get_rooted_at(), "", "word", VYR_INSTANCE_NAME_FLAG::USER_TYPE);
  close(child);
  open(top);
  ID_MAP ids;
  VYR_NAME_MGR::ROOT_VEC roots(1, part);
  VYR_NAME_MGR_TEST_ACCESS::merge_names(roots, child, &ids, false, false);
  VYR_INSTANCE_NAME* t_typed = VYR_NAME_MGR::get_iname(mapped(ids, typed->get_name_id()));
  VYR_INSTANCE_NAME* t_untyped = VYR_NAME_MGR::get_iname(mapped(ids, untyped->get_name_id()));
  ASSERT_TRUE(t_typed && t_untyped);
  ASSERT_TRUE(t_typed->is_array());
  // The type must belong to the top's own database and, by the next check, be a different object
  // from the child's. Sharing the pointer would tie the top to the child's type database.
  EXPECT_NE(nullptr, top->get_type_db()->find_in_db(t_typed->get_schema()->get_vyr_type()));
  EXPECT_NE(typed->get_schema()->get_vyr_type(), t_typed->get_schema()->get_vyr_type());
  EXPECT_EQ(nullptr, t_untyped->get_schema()->get_vyr_type());
}

// Component that marks an instance as a dummy above a partition root. The number at the end of the
// instance name picks the root: what lies below dummy1 goes to roots[1].
const char* const kDummy = "tavrin_reserved_zel_dummy_entity";

// Fixture for a child that serves two partition roots at once. Unlike the build of NameMerge, this
// one leaves top open, so a test can merge right away.
class MultiHierarchy : public MergeWorld {
 protected:
  // Top with the roots pa:x and pb:y. Child: dummy instances below its root, the partition
  // roots below them and a name below each partition root.
  void build(const char* second_dummy = "dummy1", bool with_dummy_component = true) {
    top = make_cap("top", "top");
    open(top);
    r0 = add(top->get_rooted_at(), "pa", "x");
    r1 = add(top->get_rooted_at(), "pb", "y");
    close(top);
    child = make_cap("child", "mh");
    open(child);
    const char* dummy = with_dummy_component ? kDummy : "not_the_dummy";
    d0 = add(child->get_rooted_at(), dummy, "dummy0");
    d1 = add(child->get_rooted_at(), dummy, second_dummy);
    // p0 and p1 repeat the component and instance names of r0 and r1 but sit one level deeper,
    // below the dummies.
    p0 = add(d0, "pa", "x");
    p1 = add(d1, "pb", "y");
    n0 = add(p0, "", "r0");
    n1 = add(p1, "", "r1");
    close(child);
    open(top);
  }
  // A stop inside the merge leaves the child open.
  void close_child() {
    // The check makes this harmless when the merge stopped before it opened the child, since
    // closing an instance that is not open is itself an internal error.
    if (mgr()->get_cap_inst() == child) mgr()->close_cap_inst(child);
  }

  VYR_INSTANCE_NAME *r0 = nullptr, *r1 = nullptr, *d0 = nullptr, *d1 = nullptr;
  VYR_INSTANCE_NAME *p0 = nullptr, *p1 = nullptr, *n0 = nullptr, *n1 = nullptr;
};

TEST_F(MultiHierarchy, EachPartitionRootLandsOnTheRootOfItsNumber) {
  build();
  VYR_DEBUG_CAPTURE capture;
  ID_MAP ids;
  // The order matters: r0 has index 0 and so belongs to dummy0, r1 has index 1 and belongs to
  // dummy1.
  VYR_NAME_MGR::ROOT_VEC roots = {r0, r1};
  ASSERT_TRUE(VYR_NAME_MGR_TEST_ACCESS::merge_names(roots, child, &ids, false, false));
  EXPECT_EQ(r0->get_name_id(), mapped(ids, p0->get_name_id()));
  EXPECT_EQ(r1->get_name_id(), mapped(ids, p1->get_name_id()));
  VYR_INSTANCE_NAME* t_n0 = VYR_NAME_MGR::get_iname(mapped(ids, n0->get_name_id()));
  VYR_INSTANCE_NAME* t_n1 = VYR_NAME_MGR::get_iname(mapped(ids, n1->get_name_id()));
  ASSERT_TRUE(t_n0 && t_n1);
  EXPECT_EQ(r0, t_n0->get_parent());
  EXPECT_EQ(r1, t_n1->get_parent());
  // Neither the tree root, the child's root nor the dummies are merged.
  EXPECT_EQ(4u, ids.size());
  // The literal 1 is the id of the child's tree root.
  for (uint32_t id :
       {1u, child->get_rooted_at()->get_name_id(), d0->get_name_id(), d1->get_name_id()})
    EXPECT_FALSE(ids.contains(id)) << id;
  int traced = 0;
  for (const std::string& line : capture.lines())
    traced += line.find("is a multi-hierarchy partition root") != std::string::npos;
  // One trace line for each partition root, p0 and p1.
  EXPECT_EQ(2, traced);
}

TEST_F(MultiHierarchy, BrokenLayoutsStopWithTheirTexts) {
  // The first row has no instance of the dummy component, so its lookup fails. In the second,
  // dummyX ends in no number. In the third, dummy2 yields index 2 while two roots allow only 0 and
  // 1.
  struct CASE {
    const char* second_dummy;
    bool dummy_component;
    const char* text;
  } cases[] = {
      {"dummy1", false, "dummy_src_comp"},
      {"dummyX", true, "m_root_index >= 0"},
      {"dummy2", true, "ni->m_root_index >= 0 && ni->m_root_index < (int)roots.size()"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text);
    restart();
    build(c.second_dummy, c.dummy_component);
    ID_MAP ids;
    VYR_NAME_MGR::ROOT_VEC roots = {r0, r1};
    EXPECT_INTERNAL_ERROR(VYR_NAME_MGR_TEST_ACCESS::merge_names(roots, child, &ids, false, false),
                          c.text);
    // Without this the child would still be open when the next row restarts.
    close_child();
  }
}

TEST_F(MultiHierarchy, MergeArgumentsAreChecked) {
  build();
  ID_MAP ids;
  VYR_NAME_MGR::ROOT_VEC roots = {r0, r1};
  VYR_NAME_MGR::ROOT_VEC none;
  // Each call spoils exactly one argument and leaves the others valid, so the expected text can
  // come only from the check meant.
  EXPECT_INTERNAL_ERROR(mgr()->zel_merge_child_cap(roots, nullptr, &ids, "", true, false, false),
                        "child_cap");
  EXPECT_INTERNAL_ERROR(mgr()->zel_merge_child_cap(roots, child, nullptr, "", true, false, false),
                        "id_map");
  EXPECT_INTERNAL_ERROR(mgr()->zel_merge_child_cap(none, child, &ids, "", true, false, false),
                        "!roots.empty()");
  // With top closed no instance is open to merge into, although all arguments are valid.
  close(top);
  EXPECT_INTERNAL_ERROR(mgr()->zel_merge_child_cap(roots, child, &ids, "", true, false, false),
                        "m_cap_inst");
  // The checks come before any name is mapped, so a refused call leaves the caller's map empty.
  EXPECT_EQ(0u, ids.size());
}

}  // namespace
