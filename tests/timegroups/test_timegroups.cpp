// Timegroups: group names below the rooted-at name made from the timegroup sections by mark
// and sweep, their member and exclude lists, name collisions, the messages, and the options
// whose source text names a timegroup.
#include <string>
#include <vector>

#include "open_cap_fixture.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_options_sys.h"

namespace {

typedef VYR_INSTANCE_NAME_FLAG FLAG;
// The exact flags a group made by process_timegroups() carries, and the least that a member node
// made on the way must have; VISITED is masked out before an exact comparison.
constexpr uint32_t kNew = FLAG::USER_ENTERED | FLAG::COMB | FLAG::PRE_SYNTHESIS;
const MRV_VARIABLE_TYPE_ENUM kMember = MRV_VARIABLE_TYPE_TGROUP_MEMBER;
const MRV_VARIABLE_TYPE_ENUM kExclude = MRV_VARIABLE_TYPE_TGROUP_EXCLUDE;

class TimegroupTest : public OpenCapTest {
 protected:
  // Makes the path below the rooted-at name. The default flag makes a node come from the sources,
  // so it does not count as existing through settings alone. A failure is reported with EXPECT,
  // since ASSERT cannot be used in a function that returns a value; callers may still get null.
  VYR_INSTANCE_NAME* node(const std::string& path, uint32_t flags = FLAG::FROM_SOURCE) {
    VYR_INSTANCE_NAME* name =
        VYR_INSTANCE_NAME::create_name(m_root, path, FLAG(flags), 0, nullptr, true);
    EXPECT_NE(name, nullptr) << path;
    return name;
  }
  VYR_INSTANCE_NAME* find(const std::string& path) const {
    return m_root->find_in_descendants(path, false);
  }
  // A missing name gives 0, the same value members() and excludes() use for a null entry, so
  // presence has to be checked separately where it matters.
  uint32_t id(const std::string& path) const {
    VYR_INSTANCE_NAME* name = find(path);
    return name ? name->get_name_id() : 0;
  }
  VYR_SECTION* timegroup(const char* name) {
    return m_inst->create_subsection(MRV_SECTION_TYPE_TIMEGROUP, name);
  }
  // Source and target stay empty: the node name travels in the value, and the type decides between
  // member and exclude.
  static VYR_ASSIGNMENT* add(VYR_SECTION* section, MRV_VARIABLE_TYPE_ENUM type, const char* value) {
    return section->create_assignment(nullptr, nullptr, "", "", type, nullptr, value, nullptr);
  }
  // Null means either no such child or a child that is not a group, so a null result alone does
  // not show that the name is gone. The is_group() test must come before the downcast.
  VYR_GROUP_INSTANCE_NAME* group(const char* name) const {
    VYR_INSTANCE_NAME* found = m_root->find_in_children(std::string_view(name));
    return found && found->is_group() ? static_cast<VYR_GROUP_INSTANCE_NAME*>(found) : nullptr;
  }
  // The ids of the member (exclude) list, in order.
  static std::vector<uint32_t> members(const VYR_INSTANCE_NAME* g) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < g->get_grp_member_size(); ++i)
      out.push_back(g->get_grp_member(i) ? g->get_grp_member(i)->get_name_id() : 0);
    return out;
  }
  static std::vector<uint32_t> excludes(const VYR_INSTANCE_NAME* g) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < g->get_grp_exclude_size(); ++i)
      out.push_back(g->get_grp_exclude(i) ? g->get_grp_exclude(i)->get_name_id() : 0);
    return out;
  }
  // Nodes a|b and a|b|c, and timegroup tg with a|b as member and a|b|c as exclude.
  VYR_SECTION* member_and_exclude() {
    node("a|b");
    node("a|b|c");
    VYR_SECTION* tg = timegroup("tg");
    add(tg, kMember, "a|b");
    // The exclude lies below the member, so the two lists name nested nodes.
    add(tg, kExclude, "a|b|c");
    return tg;
  }
};

TEST_F(TimegroupTest, MembersAndExcludesAreTheNamedNodes) {
  VYR_SECTION* tg = member_and_exclude();
  add(tg, kMember, "x|y");  // not there yet: made with the timegroup flags
  // Must be alive before the call below, as its lines are compared with the wanted messages.
  VYR_DEBUG_CAPTURE debug;
  EXPECT_TRUE(m_inst->process_timegroups());

  VYR_GROUP_INSTANCE_NAME* g = group("tg");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->get_parent(), m_root);
  EXPECT_EQ(members(g), (std::vector<uint32_t>{id("a|b"), id("x|y")}));
  EXPECT_EQ(excludes(g), std::vector<uint32_t>{id("a|b|c")});
  // Equality, not a subset test: a group that picked up FROM_SOURCE, for example, would fail here.
  EXPECT_EQ(g->get_flag().m_flag & ~uint32_t(FLAG::VISITED), kNew);
  ASSERT_NE(find("x|y"), nullptr);
  EXPECT_EQ(find("x|y")->get_flag().m_flag & kNew, kNew);
  // Made with FROM_SOURCE only; being named by a timegroup adds USER_ENTERED to a node that
  // already existed.
  EXPECT_TRUE(find("a|b")->get_flag().test_flag(FLAG::USER_ENTERED));
  // The group's schema stands for the undefined primitive.
  ASSERT_NE(g->get_schema(), nullptr);
  VYR_SOURCE_COMPONENT_COL_BODY* body = m_inst->get_source_components()->get_body();
  EXPECT_EQ(g->get_schema()->get_source_component(), body->m_undefined_primitive);
  // Without this check the comparison above would also pass if the schema's component and the
  // body's primitive were both null.
  ASSERT_NE(body->m_undefined_primitive, nullptr);

  // Phase 1 comes before phase 2, and both members come before the exclude, although x|y was added
  // to the section after a|b|c.
  std::vector<std::string> wanted = {"Phase 1 processing timegroup: tg",
                                     "Phase 2 processing timegroup: tg", "group tg adds member a|b",
                                     "group tg adds member x|y", "group tg adds exclude a|b|c"};
  // Keeps lines that mention a timegroup or start with "group tg"; rfind with position 0 matches
  // only at the start of the line.
  std::vector<std::string> seen;
  for (const std::string& line : debug.lines())
    if (line.find("timegroup") != std::string::npos || line.rfind("group tg", 0) == 0)
      seen.push_back(line);
  EXPECT_EQ(seen, wanted);
}

TEST_F(TimegroupTest, RerunKeepsTheGroupAndRefillsItsLists) {
  VYR_SECTION* tg = member_and_exclude();
  m_inst->process_timegroups();
  VYR_GROUP_INSTANCE_NAME* first = group("tg");
  ASSERT_NE(first, nullptr);
  uint32_t first_id = first->get_name_id();
  m_inst->process_timegroups();
  VYR_GROUP_INSTANCE_NAME* second = group("tg");
  ASSERT_EQ(second, first);
  EXPECT_EQ(second->get_name_id(), first_id);
  // One entry after two runs shows that the lists are emptied before they are filled; appending
  // would give a|b twice.
  EXPECT_EQ(members(second), std::vector<uint32_t>{id("a|b")});
  EXPECT_EQ(excludes(second), std::vector<uint32_t>{id("a|b|c")});

  // A changed section changes the lists, not the name.
  add(tg, kMember, "a|b|c");
  m_inst->process_timegroups();
  EXPECT_EQ(group("tg"), first);
  EXPECT_EQ(members(first), (std::vector<uint32_t>{id("a|b"), id("a|b|c")}));
}

// Groups without a section go and the collection frees them: a dropped section, then no
// timegroup collection at all.
TEST_F(TimegroupTest, GroupsWithoutASectionAreRemovedAndCollected) {
  node("a");
  add(timegroup("keep"), kMember, "a");
  add(timegroup("gone"), kMember, "a");
  m_inst->process_timegroups();
  ASSERT_NE(group("keep"), nullptr);
  ASSERT_NE(group("gone"), nullptr);
  // Ids are taken while both groups exist. After the sweep the pointers may dangle, so only an id
  // can be used to ask the name service whether a group is gone.
  uint32_t gone_id = group("gone")->get_name_id();
  uint32_t keep_id = group("keep")->get_name_id();

  ASSERT_TRUE(m_inst->destroy_subsection(MRV_SECTION_TYPE_TIMEGROUP, "gone"));
  m_inst->process_timegroups();
  EXPECT_EQ(group("gone"), nullptr);
  EXPECT_EQ(m_inst->get_name_service()->get_instance_name(gone_id), nullptr);
  ASSERT_NE(group("keep"), nullptr);
  EXPECT_EQ(group("keep")->get_name_id(), keep_id);
  // The member node outlives the group that listed it.
  EXPECT_NE(find("a"), nullptr);

  ASSERT_TRUE(m_inst->destroy_sections(MRV_SECTION_TYPE_TIMEGROUP));
  // With no timegroup section left the run must still sweep, or the last group would stay behind.
  m_inst->process_timegroups();
  EXPECT_EQ(group("keep"), nullptr);
  EXPECT_EQ(m_inst->get_name_service()->get_instance_name(keep_id), nullptr);
  EXPECT_NE(find("a"), nullptr);
}

// A timegroup named like an existing child: only a name that exists through settings alone
// (and has no children) becomes the group, under its own id.
TEST_F(TimegroupTest, ANameCollisionIsRefusedUnlessTheNameComesFromSettingsOnly) {
  struct CASE {
    const char* label;
    uint32_t flags;
    bool with_child;
    bool becomes_group;
  };
  // Each refused row breaks the rule in one way: a source flag, a stage flag, USER_ENTERED
  // missing, or a child below the name. Only USER_ENTERED | COMB without a child passes.
  const CASE cases[] = {
      {"from the sources", FLAG::FROM_SOURCE | FLAG::USER_ENTERED, false, false},
      {"settings only", FLAG::USER_ENTERED | FLAG::COMB, false, true},
      {"netlist stage", FLAG::USER_ENTERED | FLAG::POST_FITTING, false, false},
      {"after synthesis", FLAG::USER_ENTERED | FLAG::POST_SYNTHESIS, false, false},
      {"before synthesis", FLAG::USER_ENTERED | FLAG::PRE_SYNTHESIS, false, false},
      {"not user entered", FLAG::COMB, false, false},
      {"settings only with a child", FLAG::USER_ENTERED, true, false},
  };
  int n = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh name per round, n0 to n6, because the nodes of earlier rounds stay below the root.
    std::string name = "n" + std::to_string(n++);
    VYR_INSTANCE_NAME* existing = node(name, c.flags);
    ASSERT_NE(existing, nullptr);
    // Overwrites whatever flags creation left, so the row alone decides the outcome.
    existing->get_flag().m_flag = c.flags;
    if (c.with_child) node(name + "|below");
    // The id is kept because a name that becomes a group may be a new object; the id is what both
    // outcomes must preserve.
    uint32_t existing_id = existing->get_name_id();
    node("m");
    VYR_SECTION* tg = timegroup(name.c_str());
    add(tg, kMember, "m");

    // Created anew in each round, so the expected count of one message covers this round only.
    MSG_POST_CAPTURE capture;
    VYR_DEBUG_CAPTURE debug;
    m_inst->process_timegroups();
    VYR_INSTANCE_NAME* now = m_root->find_in_children(std::string_view(name));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->get_name_id(), existing_id);
    if (c.becomes_group) {
      EXPECT_TRUE(now->is_group());
      // The lookup by the old id must lead to the group, not to the name it took over from.
      EXPECT_EQ(m_inst->get_name_service()->get_instance_name(existing_id), now);
      EXPECT_EQ(members(now), std::vector<uint32_t>{id("m")});
      EXPECT_TRUE(capture.posted().empty());
    } else {
      EXPECT_EQ(now, existing);
      EXPECT_FALSE(now->is_group());
      // A collection of an earlier round marks the survivors VISITED.
      EXPECT_EQ(now->get_flag().m_flag & ~uint32_t(FLAG::VISITED), c.flags);
      ASSERT_EQ(capture.posted().size(), 1u);
      EXPECT_EQ(capture.posted()[0].id, 136006);
      EXPECT_EQ(capture.posted()[0].text, "Found illegal assignment group name \"" + name +
                                              "\" -- conflicts with top-level node name");
      bool collision = false;
      for (const std::string& line : debug.lines())
        collision |= line == "Encounter name collision. Timegroup is ignored " + name;
      EXPECT_TRUE(collision);
    }
    // Otherwise the next round would process this section too and post its collision again, giving
    // two messages instead of one.
    ASSERT_TRUE(m_inst->destroy_sections(MRV_SECTION_TYPE_TIMEGROUP));
  }
}

TEST_F(TimegroupTest, RefusedMembersPost136021AndTheOthersGoOn) {
  node("a");
  VYR_SECTION* tg = timegroup("tg");
  add(tg, kMember, "tg");  // the group itself
  add(tg, kMember, "a");
  add(tg, kExclude, "");  // names nothing
  MSG_POST_CAPTURE capture;
  VYR_DEBUG_CAPTURE debug;
  m_inst->process_timegroups();
  VYR_GROUP_INSTANCE_NAME* g = group("tg");
  ASSERT_NE(g, nullptr);
  // The refused "tg" leaves no null slot: the list holds just the id of a.
  EXPECT_EQ(members(g), std::vector<uint32_t>{id("a")});
  EXPECT_TRUE(excludes(g).empty());
  // One message per refused assignment, the member's before the exclude's; the valid member posts
  // none.
  ASSERT_EQ(capture.posted().size(), 2u);
  EXPECT_EQ(capture.posted()[0].id, 136021);
  EXPECT_EQ(capture.posted()[0].text,
            "Ignored assignment tgroup_member which contains an invalid node name \"tg\"");
  EXPECT_EQ(capture.posted()[1].text,
            "Ignored assignment tgroup_exclude which contains an invalid node name \"\"");
  int illegal = 0;
  for (const std::string& line : debug.lines()) illegal += line == "group tg has illegal member tg";
  EXPECT_EQ(illegal, 1);
}

// Unlike an invalid node name, which is posted and skipped, a type other than member or exclude
// raises an internal error.
TEST_F(TimegroupTest, AnotherVariableTypeInATimegroupIsAnInternalError) {
  VYR_SECTION* tg = timegroup("tg");
  add(tg, var(10), "high");
  EXPECT_INTERNAL_ERROR(m_inst->process_timegroups(), "Unexpected asgn type found in timegroup.");
}

// Options of assignments whose source text names a timegroup move to the group's source list,
// from a named old source or from none, also when the group is the option's target; the
// collection of the group then destroys them with it.
TEST_F(TimegroupTest, OptionsNamingATimegroupMoveOntoTheGroup) {
  node("a");
  VYR_INSTANCE_NAME* dest = node("d");
  VYR_INSTANCE_NAME* old = node("old");
  add(timegroup("tg"), kMember, "a");
  // This first run makes the group, which must exist before an option can have it as target.
  m_inst->process_timegroups();
  VYR_GROUP_INSTANCE_NAME* g = group("tg");
  ASSERT_NE(g, nullptr);

  // The assignments go on the instance itself, not into the timegroup section, where their type
  // would be an internal error.
  VYR_SECTION* own = m_inst;
  VYR_ASSIGNMENT* from_old =
      own->create_assignment(nullptr, nullptr, "tg", "d", var(20), nullptr, "1 ns", nullptr);
  VYR_ASSIGNMENT* onto_group =
      own->create_assignment(nullptr, nullptr, "tg", "tg", var(20), nullptr, "2 ns", nullptr);
  VYR_ASSIGNMENT* unrelated =
      own->create_assignment(nullptr, nullptr, "old", "d", var(20), nullptr, "3 ns", nullptr);
  // The option's source differs from its assignment's text, "tg", on purpose: the next run has to
  // replace old by the group.
  VYR_OPTION* o1 = from_old->create_option(old, dest);
  VYR_OPTION* o2 = onto_group->create_option(nullptr, g);
  // The control case: same ends as the first option, but its text names an ordinary node, so it
  // must stay put.
  VYR_OPTION* o3 = unrelated->create_option(old, dest);

  m_inst->process_timegroups();
  // The rerun has to keep the same object, as the checks below go on using g.
  ASSERT_EQ(group("tg"), g);
  EXPECT_EQ(o1->get_source(), g);
  EXPECT_EQ(o2->get_source(), g);
  EXPECT_EQ(o2->get_target(), g);
  EXPECT_EQ(o3->get_source(), old);
  auto list = [](VYR_OPTION_TARGET::iterator b, VYR_OPTION_TARGET::iterator e) {
    return std::vector<VYR_OPTION*>(b, e);
  };
  // The moved option must also leave the list of its old source, not just change its source
  // pointer.
  EXPECT_EQ(list(old->begin_source_option(), old->end_source_option()),
            std::vector<VYR_OPTION*>{o3});
  std::vector<VYR_OPTION*> group_sources = list(g->begin_source_option(), g->end_source_option());
  EXPECT_EQ(group_sources.size(), 2u);
  // This is the list of options that target the group. The second option is now in both of the
  // group's lists.
  EXPECT_EQ(list(g->begin_option(), g->end_option()), std::vector<VYR_OPTION*>{o2});
  EXPECT_TRUE(dest->is_src_dest_of(g, from_old));

  // Again: nothing moves twice.
  m_inst->process_timegroups();
  EXPECT_EQ(list(g->begin_source_option(), g->end_source_option()).size(), 2u);

  // The group goes; its options go with it and nothing points at it.
  ASSERT_TRUE(m_inst->destroy_sections(MRV_SECTION_TYPE_TIMEGROUP));
  m_inst->process_timegroups();
  EXPECT_EQ(group("tg"), nullptr);
  // From here on the checks go through the assignments and the surviving nodes, since the group
  // and its two options no longer exist.
  EXPECT_EQ(from_old->generated_option_count(), 0u);
  EXPECT_EQ(onto_group->generated_option_count(), 0u);
  EXPECT_EQ(unrelated->generated_option_count(), 1u);
  EXPECT_FALSE(dest->is_target_of(from_old));
  EXPECT_TRUE(dest->is_src_dest_of(old, unrelated));
}

}  // namespace
