// The name kinds on a real service: where each keeps its links and unsigned data, what
// the setters it does not own do, synthesized numbering, group lists, cloning, the
// dependency level and keeping for collection.
#include <memory>
#include <string>

#include "names_fixture.h"
#include "vyr_asgn_sys.h"
#include "vyr_iname_map_sys.h"
#include "vyr_options_sys.h"
#include "vyr_section_sys.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;

// Puts one name of each tested kind below m_top, so the tests can compare how the kinds treat the
// same call.
class NAME_KINDS : public NAME_TEST {
 protected:
  void SetUp() override {
    NAME_TEST::SetUp();
    if (IsSkipped()) return;
    m_norm = child(m_top, "n");
    m_group = make(INAME_GROUP, m_top, group_schema("bus", 1));
    ASSERT_NE(nullptr, m_group);
    // Asking the group for index 3 makes the member; its schema text becomes "bus[3]".
    m_member = m_group->get_member(3);
    ASSERT_NE(nullptr, m_member);
    m_ap = make(INAME_AP_INST, m_top, comp_schema("ap"));
    ASSERT_NE(nullptr, m_ap);
  }
  VYR_INSTANCE_NAME* m_norm = nullptr;
  VYR_INSTANCE_NAME* m_group = nullptr;
  VYR_INSTANCE_NAME* m_member = nullptr;
  VYR_INSTANCE_NAME* m_ap = nullptr;
};

// The two parent getters differ for the action point: get_parent() hides the name above it, while
// get_m_parent() gives the real link. A member belongs to its group, yet its parent is the group's
// parent, and it is listed among that parent's children beside the group.
TEST_F(NAME_KINDS, EachKindKeepsItsTreeLinksWhereItsTableSays) {
  struct ROW {
    VYR_INSTANCE_NAME* name;
    VYR_INAME_TYPE kind;
    VYR_INSTANCE_NAME* parent;  // get_parent
    VYR_INSTANCE_NAME* m_parent;
    VYR_INSTANCE_NAME* group;
  } rows[] = {
      {m_norm, INAME_NORMAL, m_top, m_top, nullptr},
      {m_group, INAME_GROUP, m_top, m_top, nullptr},
      {m_member, INAME_MEMBER, m_top, m_top, m_group},
      {m_ap, INAME_AP_INST, nullptr, m_top, nullptr},
  };
  for (const ROW& row : rows) {
    // Puts the name's text into any failure message, since the rows share the same checks.
    SCOPED_TRACE(key(row.name));
    EXPECT_EQ(row.kind, row.name->get_iname_type());
    EXPECT_EQ(row.parent, row.name->get_parent());
    EXPECT_EQ(row.m_parent, row.name->get_m_parent());
    EXPECT_EQ(row.group, row.name->get_m_group());
    EXPECT_EQ(nullptr, row.name->get_m_syn_from());
    EXPECT_EQ(row.name, m_top->find_in_children(row.name)) << "a child of its parent";
  }
  EXPECT_EQ("bus[3]", key(m_member));
  EXPECT_TRUE(m_group->is_group());
  EXPECT_FALSE(m_member->is_group());
  // The action point is where default lookups end; hierarchical ones go above it.
  EXPECT_EQ(m_ap, m_ap->default_resolution());
  EXPECT_EQ(m_top, m_ap->hierarchical_resolution());
  EXPECT_EQ(m_top, static_cast<VYR_ACTION_PT_INSTANCE_NAME*>(m_ap)->get_name_above_action_pt());
  // A normal name does not end the default lookup itself; it ends where its parent's lookup ends.
  EXPECT_EQ(m_top->default_resolution(), m_norm->default_resolution());
  // Children: normal names keep them in their record, members and action points in the name.
  for (VYR_INSTANCE_NAME* parent : {m_norm, m_member, m_ap}) {
    // The map does not exist until the first child is made, so callers must expect null here.
    EXPECT_EQ(nullptr, parent->get_m_children()) << key(parent);
    VYR_INSTANCE_NAME* c = child(parent, "c");
    EXPECT_EQ(parent, c->get_m_parent());
    EXPECT_EQ(std::vector<std::string>{"c"}, children_of(parent));
  }
  // A group has no children map at all, so the base getter stops instead of answering null. Its
  // members are children of the group's parent.
  EXPECT_INTERNAL_ERROR(m_group->get_m_children(),
                        "Error accessing data member.  Please declare virtual function");
  // Removal must cut both directions: the link up to the parent and the entry in the parent's map.
  static_cast<VYR_ACTION_PT_INSTANCE_NAME*>(m_ap)->remove_from_tree();
  EXPECT_EQ(nullptr, m_ap->get_m_parent());
  EXPECT_EQ(nullptr, m_top->find_in_children(m_ap));
}

// The member differs from the others because its place comes from the group: it answers the group
// id but neither a parent id nor a count. None of the four answers the synthesized-from id, and
// the invalid selector is refused by all of them.
TEST_F(NAME_KINDS, UnsignedDataAnswersTheSelectorsOfEachKind) {
  const VYR_INAME_UINT_DATA_MEMBER selectors[] = {UINT_NAME_ID,     UINT_SYN_FROM_COUNT,
                                                  UINT_SYN_FROM_ID, INT_PARENT_ID,
                                                  UINT_GROUP_ID,    INAME_UINT_INVALID};
  // Per kind, which selectors answer (in the order above).
  struct ROW {
    VYR_INSTANCE_NAME* name;
    bool answers[6];
  } rows[] = {
      {m_norm, {true, true, false, true, false, false}},
      {m_member, {true, false, false, false, true, false}},
      {m_group, {true, true, false, true, false, false}},
      {m_ap, {true, false, false, true, false, false}},
  };
  for (const ROW& row : rows) {
    for (int i = 0; i < 6; ++i) {
      // A recognizable value shows that a refused selector leaves the caller's variable untouched.
      uint32_t value = 0xDEAD;
      EXPECT_EQ(row.answers[i], row.name->get_uint_data(selectors[i], &value))
          << key(row.name) << " " << VYR_INAME_UINT_DATA_MEMBER_STRINGS[selectors[i]];
      if (!row.answers[i]) {
        EXPECT_EQ(0xDEADu, value);
      }
    }
  }
  uint32_t value = 0;
  ASSERT_TRUE(m_norm->get_uint_data(INT_PARENT_ID, &value));
  EXPECT_EQ(m_top->get_name_id(), value);
  ASSERT_TRUE(m_member->get_uint_data(UINT_GROUP_ID, &value));
  EXPECT_EQ(m_group->get_name_id(), value);
  // Writing the parent id moves the link; a kind that lacks the selector writes nothing.
  EXPECT_TRUE(m_norm->set_uint_data(INT_PARENT_ID, m_group->get_name_id()));
  EXPECT_EQ(m_group, m_norm->get_m_parent());
  // The link is written as an id and resolved back to a name when read; this puts the name back
  // under m_top.
  EXPECT_TRUE(m_norm->set_uint_data(INT_PARENT_ID, m_top->get_name_id()));
  EXPECT_TRUE(m_group->set_uint_data(UINT_SYN_FROM_COUNT, 7));
  EXPECT_EQ(7, m_group->get_synthesized_count());
  EXPECT_FALSE(m_ap->set_uint_data(UINT_SYN_FROM_COUNT, 7));
  EXPECT_FALSE(m_member->set_uint_data(INT_PARENT_ID, 0));
  // The refused write changed nothing, because a member's parent is reached through its group.
  EXPECT_EQ(m_top, m_member->get_m_parent());
  // A bare concrete name refuses even the name id, which the four kinds above all answer.
  VYR_CONCRETE_INSTANCE_NAME plain;
  EXPECT_FALSE(plain.get_uint_data(UINT_NAME_ID, &value));
  EXPECT_FALSE(plain.set_uint_data(UINT_NAME_ID, 1));
}

TEST_F(NAME_KINDS, SettersOfLinksAKindDoesNotOwnStop) {
  const std::string not_owner = "Error accessing data member.  Not data member owner";
  // Clearing a group link that the kind does not have is accepted; the calls below stop because
  // they pass a real group.
  for (VYR_INSTANCE_NAME* name : {m_norm, m_group, m_ap}) name->set_m_group(nullptr);
  VYR_DEBUG_CAPTURE debug;
  EXPECT_INTERNAL_ERROR(m_norm->set_m_group(m_group), not_owner);
  EXPECT_INTERNAL_ERROR(m_group->set_m_group(m_norm), not_owner);
  EXPECT_INTERNAL_ERROR(m_ap->set_m_group(m_group),
                        "Action point instance names can't be a member of a bus");
  EXPECT_INTERNAL_ERROR(m_group->set_m_children(nullptr), not_owner);
  EXPECT_INTERNAL_ERROR(m_ap->set_m_count_synthesized_from(1), not_owner);
  EXPECT_INTERNAL_ERROR(m_ap->get_next_synthesized_id(), not_owner);
  EXPECT_INTERNAL_ERROR(m_member->set_m_count_synthesized_from(1), not_owner);
  // The service hands out the id at run time, so the expected message has to be put together here.
  std::string id = std::to_string(m_norm->get_name_id());
  EXPECT_INTERNAL_ERROR(m_norm->set_m_syn_from(nullptr),
                        "set_m_syn_from() not implemented on VYR_INSTANCE_NAME. Bad name has id " +
                            id);
  // Of the eight calls since the capture began, three write a debug line before stopping:
  // set_m_group() on the normal name and on the group, and the count setter on the member. The
  // others stop without one.
  ASSERT_EQ(3u, debug.lines().size());
  // Addresses change from run to run, so they are masked before the comparison.
  EXPECT_EQ("trying to set_m_group on normal iname: <addr> ent:p|ent:n",
            vyr_mask_addresses(debug.lines()[0]));
  EXPECT_EQ("trying to set_m_group on group iname: <addr> ent:p|ent:bus",
            vyr_mask_addresses(debug.lines()[1]));
  EXPECT_EQ("Illegal call to set_m_count_synthesized_from: <addr> ent:p|ent:bus[3].",
            vyr_mask_addresses(debug.lines()[2]));
  // What the base answers for a kind that lacks the member.
  VYR_CONCRETE_INSTANCE_NAME plain;
  const std::string declare = "Error accessing data member.  Please declare virtual function";
  EXPECT_INTERNAL_ERROR(plain.get_m_children(), declare);
  EXPECT_INTERNAL_ERROR(plain.get_m_count_synthesized_from(), declare);
  EXPECT_INTERNAL_ERROR(plain.set_m_parent(nullptr), declare);
  EXPECT_INTERNAL_ERROR(plain.set_m_children(nullptr), declare);
  EXPECT_INTERNAL_ERROR(plain.set_m_count_synthesized_from(0), declare);
  // The message ends in id 0 because this name was never registered with a service.
  EXPECT_INTERNAL_ERROR(plain.set_m_group(nullptr),
                        "set_m_group() not implemented on VYR_INSTANCE_NAME. Bad name has id 0");
  EXPECT_INTERNAL_ERROR(plain.clone_default_name(nullptr),
                        "Please declare clone_default_name in subclass for cloning.");
  EXPECT_INTERNAL_ERROR(plain.simple_clone(nullptr),
                        "Please declare simple clone for the name subclass");
  // An action point can be copied with clone(), but it has no simple clone and falls through to
  // the base error.
  EXPECT_INTERNAL_ERROR(m_ap->simple_clone(nullptr),
                        "Please declare simple clone for the name subclass");
  EXPECT_INTERNAL_ERROR(plain.set_synthesized_from(nullptr, false),
                        "set_synthesized_from is never to be called for non-synthesized names");
  std::string text;
  EXPECT_INTERNAL_ERROR(plain.append_synthesized_text(&text),
                        "Illegal function called on non synthesized iname.");
  // Unlike the children getter, the base parent getter answers null instead of stopping.
  EXPECT_EQ(nullptr, plain.get_m_parent());
  EXPECT_EQ(nullptr, plain.get_schema());
  EXPECT_EQ(&plain, plain.get_original_iname());
}

TEST_F(NAME_KINDS, MembersOfABusDrawFromTheGroupsOneCounter) {
  // The counter is raised before it is handed out, so the first number is 1 and the count equals
  // the last number given.
  EXPECT_EQ(1, m_norm->get_next_synthesized_id());
  EXPECT_EQ(2, m_norm->get_next_synthesized_id());
  VYR_INSTANCE_NAME* other = m_group->get_member(2);
  EXPECT_EQ(1, m_group->get_next_synthesized_id());
  // The group has just taken 1, so bus[3] gets 2 and bus[2] gets 3. With separate counters, two
  // members could receive the same number.
  EXPECT_EQ(2, m_member->get_next_synthesized_id());
  EXPECT_EQ(3, other->get_next_synthesized_id());
  EXPECT_EQ(3, m_group->get_synthesized_count());
  EXPECT_EQ(3, m_member->get_synthesized_count());
  // Adopting replaces the count: the normal name stood at 2 and now has the group's 3, not the
  // sum.
  m_norm->adopt_synthesized_count(m_group);
  EXPECT_EQ(3, m_norm->get_synthesized_count());
  // A member without a group has no parent and no count, and cannot number.
  VYR_INSTANCE_NAME* lone = make(INAME_MEMBER, nullptr, comp_schema("lone"));
  ASSERT_NE(nullptr, lone);
  EXPECT_EQ(nullptr, lone->get_m_parent());
  EXPECT_EQ(0, lone->get_synthesized_count());
  // The number would have to come from the group's counter, so numbering without a group stops.
  EXPECT_INTERNAL_ERROR(lone->get_next_synthesized_id(), "group");
}

TEST_F(NAME_KINDS, GroupListsKeepOrderAndRepeatsAndCheckTheirIds) {
  VYR_GROUP_INSTANCE_NAME* group = static_cast<VYR_GROUP_INSTANCE_NAME*>(m_group);
  VYR_CONCRETE_INSTANCE_NAME unnumbered;
  EXPECT_INTERNAL_ERROR(group->add_member(nullptr), "iname");
  // The list stores ids, not pointers, and id 0 could not be resolved back to a name, so members
  // must be registered.
  EXPECT_INTERNAL_ERROR(group->add_member(&unnumbered), "name_id != 0");
  EXPECT_INTERNAL_ERROR(group->add_exclude(nullptr), "iname");
  group->add_member(m_member);
  group->add_member(m_norm);
  group->add_member(m_member);
  // Excludes are checked for null but not for id 0, so this entry is stored and later resolves to
  // null.
  group->add_exclude(&unnumbered);
  ASSERT_EQ(3u, group->get_grp_member_size());
  EXPECT_EQ(m_member, group->get_grp_member(0));
  EXPECT_EQ(m_norm, group->get_grp_member(1));
  EXPECT_EQ(m_member, group->get_grp_member(2));
  ASSERT_EQ(1u, group->get_grp_exclude_size());
  EXPECT_EQ(nullptr, group->get_grp_exclude(0));
  // Index 3 equals the size and is already out of range; the valid ones are 0 to 2.
  EXPECT_INTERNAL_ERROR(group->get_grp_member(3), "out of bound access into members collection.");
  EXPECT_INTERNAL_ERROR(group->get_grp_exclude(1), "out of bound access into excludes collection.");
  // Setting the list replaces the three earlier entries. The ids need not belong to members of the
  // bus, as this action point shows.
  group->set_grp_members(VYR_NAME_ID_VEC{m_ap->get_name_id()});
  EXPECT_EQ(1u, group->get_grp_member_size());
  EXPECT_EQ(m_ap, group->get_grp_member(0));
  group->clear_excludes();
  EXPECT_EQ(0u, group->get_grp_exclude_size());
  // Other kinds have no lists.
  EXPECT_EQ(0u, m_norm->get_grp_member_size());
  // On a kind without lists an index is answered with null, not with the out-of-bound error a
  // group raises.
  EXPECT_EQ(nullptr, m_norm->get_grp_member(0));
}

TEST_F(NAME_KINDS, ANormalCloneSharesTheChildrenMapWhichGoesOnceWithTheLastHolder) {
  VYR_INSTANCE_NAME* c = child(m_norm, "c");
  m_norm->set_m_count_synthesized_from(4);
  // The test object serves merely as a recognizable pointer to find again in the copy.
  m_norm->set_cross_ref(this);
  VYR_INSTANCE_NAME* copy = m_norm->clone(nullptr);
  ASSERT_NE(nullptr, copy);
  EXPECT_NE(0u, copy->get_name_id());
  EXPECT_NE(m_norm->get_name_id(), copy->get_name_id());
  EXPECT_EQ(INAME_NORMAL, copy->get_iname_type());
  // The pointers are equal, so the map is shared and not duplicated. It must therefore outlive
  // whichever holder is deleted first, and both orders are tried below.
  EXPECT_EQ(m_norm->get_m_children(), copy->get_m_children());
  EXPECT_EQ(m_top, copy->get_m_parent());
  EXPECT_EQ(4, copy->get_synthesized_count());
  EXPECT_EQ(m_norm->get_schema(), copy->get_schema());
  EXPECT_EQ(this, copy->get_cross_ref());
  // The copy goes first: the original keeps a working map.
  destroy(copy);
  // If deleting the copy had freed the map, this lookup would read freed memory.
  EXPECT_EQ(c, m_norm->find_in_children(c));
  VYR_INSTANCE_NAME* copy2 = m_norm->clone(nullptr);
  // Now the original goes first, and the copy must keep the map alive.
  destroy(m_norm);
  EXPECT_EQ(c, copy2->find_in_children(c));
  // The last holder takes the map with it (a second delete shows under the sanitizers).
  destroy(copy2);

  VYR_INSTANCE_NAME* plain = m_member->simple_clone(nullptr);
  EXPECT_EQ(INAME_MEMBER, plain->get_iname_type());
  // A simple clone of a member loses its group, and with it the way to its parent; the full clone
  // keeps the group.
  EXPECT_EQ(nullptr, plain->get_m_group());
  EXPECT_EQ(m_member->get_schema(), plain->get_schema());
}

TEST_F(NAME_KINDS, SimpleClonesKeepIdentityButNotThePlaceInTheTree) {
  // Without this child the null map checked on the copy would prove nothing.
  child(m_norm, "c");
  m_norm->set_m_count_synthesized_from(2);
  m_norm->set_flag(FLAG(FLAG::USER_ENTERED | FLAG::REG));
  VYR_INSTANCE_NAME* copy = m_norm->simple_clone(nullptr);
  EXPECT_EQ(nullptr, copy->get_m_parent());
  EXPECT_EQ(nullptr, copy->get_m_children());
  EXPECT_EQ(2, copy->get_synthesized_count());
  EXPECT_EQ(FLAG::USER_ENTERED | FLAG::REG, flags_of(copy));
  EXPECT_EQ(m_norm->get_schema(), copy->get_schema());

  m_group->set_m_count_synthesized_from(5);
  // The list needs an entry so that the size of 0 below shows that even a full clone starts with
  // no members.
  static_cast<VYR_GROUP_INSTANCE_NAME*>(m_group)->add_member(m_member);
  VYR_INSTANCE_NAME* simple_group = m_group->simple_clone(nullptr);
  EXPECT_EQ(nullptr, simple_group->get_m_parent());
  EXPECT_EQ(5, simple_group->get_synthesized_count());
  VYR_INSTANCE_NAME* group_copy = m_group->clone(nullptr);
  EXPECT_EQ(m_top, group_copy->get_m_parent());
  EXPECT_EQ(5, group_copy->get_synthesized_count());
  EXPECT_EQ(0u, group_copy->get_grp_member_size());
  EXPECT_EQ(m_group->get_schema(), group_copy->get_schema());

  VYR_INSTANCE_NAME* member_copy = m_member->clone(nullptr);
  EXPECT_EQ(m_group, member_copy->get_m_group());
}

// An action point holds its children map in the name itself, so the sharing seen with normal names
// is checked here separately.
TEST_F(NAME_KINDS, AnActionPointCopySharesItsMapAndTheMapGoesOnce) {
  VYR_INSTANCE_NAME* c = child(m_ap, "c");
  m_ap->set_flag(FLAG(FLAG::ACTION_POINT_ROOT));
  VYR_INSTANCE_NAME* copy = m_ap->clone(nullptr);
  EXPECT_EQ(INAME_AP_INST, copy->get_iname_type());
  EXPECT_EQ(m_ap->get_m_children(), copy->get_m_children());
  EXPECT_EQ(m_top, copy->get_m_parent());
  EXPECT_EQ(FLAG::ACTION_POINT_ROOT, flags_of(copy));
  EXPECT_EQ(m_ap->get_schema(), copy->get_schema());
  destroy(m_ap);
  // The original is gone, so this lookup works through the map the copy still holds.
  EXPECT_EQ(c, copy->find_in_children(c));
  destroy(copy);
}

TEST_F(NAME_KINDS, ACloneHasOptionsOfItsOwn) {
  // Declared outside the inner block so that the record manager outlives the section using it.
  std::unique_ptr<VYR_ASGN_INFO_MGR> records(new VYR_ASGN_INFO_MGR());
  MRV_MANAGER::init_mrv_manager();
  {
    // The inner block ends the section before the manager started above is shut down.
    OPTION_SOURCE source(records.get());
    VYR_ASSIGNMENT* asgn = source.create_assignment("opt_effort", "low", nullptr);
    ASSERT_NE(nullptr, asgn);
    VYR_OPTION* option = asgn->create_option(nullptr, m_norm);
    ASSERT_NE(nullptr, option);
    VYR_INSTANCE_NAME* copy = m_norm->clone(nullptr);
    ASSERT_EQ(1u, copy->option_count());
    // Both the vector and the option in it must be new, or deleting one name would destroy what
    // the other still uses.
    EXPECT_NE(m_norm->options_vec(), copy->options_vec());
    EXPECT_NE(option, *copy->begin_option());
    // The original's options go with it; the copy's stay its own.
    destroy(m_norm);
    ASSERT_EQ(1u, copy->option_count());
    // The copied option points at the copy; a target still naming m_norm would now dangle.
    EXPECT_EQ(copy, (*copy->begin_option())->get_target());
    // The copied option stays tied to the assignment, so destroying the assignments also takes it
    // off the copy.
    source.destroy_all_assignments();
    EXPECT_EQ(0u, copy->option_count());
  }
  MRV_MANAGER::uninit_mrv_manager();
}

TEST_F(NAME_KINDS, TheDependencyLevelCountsMarkedLinksOnly) {
  // Reads the word, changes one bit and writes it back, so the name's other flags stay as they
  // were.
  auto mark = [](VYR_INSTANCE_NAME* name, bool on) {
    FLAG f = name->get_flag();
    f.switch_flag(FLAG::DESTROY, on);
    name->set_flag(f);
  };
  // Unmarked names count 0; a marked name without links too.
  EXPECT_EQ(0u, m_norm->get_dependent_level(false, false));
  VYR_INSTANCE_NAME* loose = m_service->create_normal_instance_name(comp_schema("loose"), 0);
  mark(loose, true);
  EXPECT_EQ(0u, loose->get_dependent_level(false, false));
  // A marked name over an unmarked parent is 1; over a marked parent one more.
  mark(m_norm, true);
  EXPECT_EQ(1u, m_norm->get_dependent_level(false, false));
  mark(m_top, true);
  // m_top is marked below an unmarked root and counts 1, so the name below it counts 1 + 1 = 2.
  EXPECT_EQ(2u, m_norm->get_dependent_level(false, false));
  // A member counts its parent and its group.
  mark(m_group, true);
  mark(m_member, true);
  EXPECT_EQ(2u, m_group->get_dependent_level(false, false));
  // The larger link decides, not the sum: m_top gives 1 and the group gives 2, so the member is 2
  // + 1 = 3.
  EXPECT_EQ(3u, m_member->get_dependent_level(false, false));
  mark(m_top, false);
  // With m_top unmarked, the group drops to 1 and the member to 2.
  EXPECT_EQ(2u, m_member->get_dependent_level(false, false));
  // Counting all ignores the marks.
  EXPECT_GE(m_member->get_dependent_level(true, false), 3u);
  // The cached level stays until the collection resets it; 0 is cached too.
  EXPECT_EQ(1u, m_norm->get_dependent_level(false, true));
  mark(m_top, true);
  // m_top is marked again, so the true level is 2, but the cached call still answers the 1 stored
  // before the change.
  EXPECT_EQ(1u, m_norm->get_dependent_level(false, true));
  // Passing false for the second argument computes afresh and leaves the cached 1 in place, as the
  // clone at the end of this test shows.
  EXPECT_EQ(2u, m_norm->get_dependent_level(false, false));
  EXPECT_EQ(0u, m_ap->get_dependent_level(false, true));
  mark(m_ap, true);
  // The level follows the real parent link, although get_parent() answers null for an action
  // point.
  EXPECT_EQ(2u, m_ap->get_dependent_level(false, false));
  VYR_INSTANCE_NAME* copy = m_norm->simple_clone(nullptr);
  EXPECT_EQ(1u, copy->get_dependent_level(false, true)) << "simple clones keep the cache";
}

TEST_F(NAME_KINDS, KeepingMarksTheNameWhatItNeedsAndItsSynonymsOnce) {
  VYR_INSTANCE_NAME* syn = child(m_top, "syn");
  VYR_INSTANCE_NAME* names[] = {m_top, m_norm, m_group, m_member, m_ap, syn};
  // Replaces each whole word; REG is there to show that keeping a name leaves unrelated bits
  // alone.
  for (VYR_INSTANCE_NAME* name : names) name->set_flag(FLAG(FLAG::DESTROY | FLAG::REG));
  VYR_NAME_ID_VEC* synonyms = new VYR_NAME_ID_VEC{syn->get_name_id()};
  m_service->set_internal_synonyms(m_member->get_name_id(), synonyms);
  // Keeping the member reaches its group, its parent and its synonym. Each of them trades DESTROY
  // for VISITED.
  m_member->keep_obsv_name();
  for (VYR_INSTANCE_NAME* name : {m_member, m_group, m_top, syn})
    EXPECT_EQ(FLAG::VISITED | FLAG::REG, flags_of(name)) << key(name);
  // The member does not depend on these two, so they stay marked for removal.
  for (VYR_INSTANCE_NAME* name : {m_norm, m_ap})
    EXPECT_EQ(FLAG::DESTROY | FLAG::REG, flags_of(name)) << key(name);
  // A visited name is not walked again, even when marked since.
  m_group->set_flag(FLAG(FLAG::VISITED | FLAG::DESTROY));
  // The walk stops at names already visited, so the DESTROY bit just set on the group is not
  // cleared. The collection has to reset VISITED before names can be walked afresh.
  m_member->keep_obsv_name();
  EXPECT_EQ(FLAG::VISITED | FLAG::DESTROY, flags_of(m_group));
  m_norm->keep_obsv_name();
  EXPECT_EQ(FLAG::VISITED | FLAG::REG, flags_of(m_norm));
  // An id equal to UINT_MAX is not a valid synonym, and the walk stops on it with an internal
  // error.
  m_service->set_internal_synonyms(m_ap->get_name_id(), new VYR_NAME_ID_VEC{0xFFFFFFFFu});
  EXPECT_INTERNAL_ERROR(m_ap->keep_obsv_name(), "cur_synonym_id < UINT_MAX");
}

TEST_F(NAME_KINDS, OnlyMacrofunctionNormalsAndActionPointsUseTheResolutionCache) {
  m_service->enable_asgn_cache();
  VYR_ASGN_RESOLUTION_CACHE* cache = m_service->get_asgn_cache();
  ASSERT_NE(nullptr, cache);
  const MRV_VARIABLE_TYPE_ENUM type = var(12);
  ASSERT_TRUE(m_norm->is_macrofunction()) << "an instance of an IP entity";
  VYR_INSTANCE_SCHEMA* plain_schema = comp_schema("plain");
  // Names made on the test entity count as macrofunctions, so the flag is cleared on this schema
  // to get a plain normal name.
  plain_schema->clear_flag(VYR_INSTANCE_SCHEMA::MACROFUNCTION_TYPE);
  VYR_INSTANCE_NAME* plain = make(INAME_NORMAL, m_top, plain_schema);
  ASSERT_FALSE(plain->is_macrofunction());
  // Throughout this test the variable is preset to the opposite of the expected answer, or to true
  // where the call must leave it alone.
  bool hit = true;
  // Another normal name neither reads nor writes and leaves the flag alone.
  plain->write_cache(type, nullptr);
  EXPECT_EQ(nullptr, plain->read_cache(type, &hit));
  EXPECT_TRUE(hit);
  hit = false;
  // Asking the cache directly shows that the plain name's write stored nothing, since its own read
  // does not report a miss.
  cache->read_cache(plain->get_name_id(), type, &hit);
  EXPECT_FALSE(hit);
  // A macrofunction instance reads and writes; erasing clears every name's entries.
  m_norm->write_cache(type, nullptr);
  m_ap->write_cache(type, nullptr);
  hit = false;
  // The stored value is null, so the returned pointer alone cannot tell a hit from a miss; callers
  // need the flag.
  EXPECT_EQ(nullptr, m_norm->read_cache(type, &hit));
  EXPECT_TRUE(hit);
  // The answer is true even though nothing is erased, so it does not tell whether entries were
  // cleared.
  EXPECT_TRUE(plain->erase_cache(type, nullptr));
  hit = false;
  m_ap->read_cache(type, &hit);
  EXPECT_TRUE(hit) << "a plain name's erase keeps the cache";
  // The erase goes through m_norm, yet the entry of m_ap is gone as well.
  EXPECT_TRUE(m_norm->erase_cache(type, nullptr));
  hit = true;
  m_ap->read_cache(type, &hit);
  EXPECT_FALSE(hit);
  // The action point always reads and writes; its erase clears only for a macrofunction.
  m_ap->get_schema()->clear_flag(VYR_INSTANCE_SCHEMA::MACROFUNCTION_TYPE);
  m_ap->write_cache(type, nullptr);
  EXPECT_TRUE(m_ap->erase_cache(type, nullptr));
  hit = false;
  // The erase just before also answered true, but the entry is still found.
  EXPECT_EQ(nullptr, m_ap->read_cache(type, &hit));
  EXPECT_TRUE(hit);
  VYR_OPTION_LIST none;
  // Point-to-point results have their own write and read calls, and an empty list also counts as a
  // stored result.
  m_ap->write_pt_to_pt_cache(type, &none);
  hit = false;
  m_ap->read_pt_to_pt_cache(type, &hit);
  EXPECT_TRUE(hit);
  // Members keep the option target's behaviour.
  hit = true;
  EXPECT_EQ(nullptr, m_member->read_cache(type, &hit));
  // A member reports a miss by setting the flag to false, whereas the plain normal name left it
  // untouched.
  EXPECT_FALSE(hit);
  m_service->disable_asgn_cache();
  hit = true;
  // With the cache disabled even the action point misses, and the flag is set to false instead of
  // being left stale.
  EXPECT_EQ(nullptr, m_ap->read_cache(type, &hit));
  EXPECT_FALSE(hit);
}

TEST_F(NAME_KINDS, AGroupWithoutParentIsDeletedWithoutLookingUpIdZero) {
  VYR_INSTANCE_NAME* loose = m_service->create_group_instance_name(group_schema("lb", 1), 0);
  ASSERT_NE(nullptr, loose);
  EXPECT_EQ(nullptr, loose->get_m_parent());
  // Its members have no siblings to reuse: the missing parent is told once.
  VYR_DEBUG_CAPTURE debug;
  VYR_INSTANCE_NAME* first = loose->get_member(0);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(loose, first->get_m_group());
  // Members are normally found again among the children of the group's parent. Without a parent
  // there is nowhere to look, so asking twice for index 0 makes two names, while the message is
  // written once.
  EXPECT_NE(first, loose->get_member(0));
  EXPECT_EQ(std::vector<std::string>{"iname::get_member() m_parent is NULL"}, debug.lines());
  // Deleting this group must cope with having no parent to leave.
  destroy(loose);
  // A group whose parent went first leaves no stale entry behind.
  VYR_INSTANCE_NAME* q = child(m_top, "q");
  VYR_INSTANCE_NAME* g = make(INAME_GROUP, q, group_schema("gb", 1));
  EXPECT_EQ(std::vector<std::string>{"gb"}, children_of(q));
  // q is still alive here, so deleting the group has to take its entry out of q's map; otherwise
  // the map would keep a pointer to a deleted name.
  destroy(g);
  EXPECT_TRUE(children_of(q).empty());
}

}  // namespace
