// The test helpers: the owned instance held open on the name manager for the object's life,
// names from paths, component instances, and the assignments with their options.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_inst_schema_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_options_sys.h"
#include "vyr_section_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_stage_db_sys.h"
#include "vyr_test_helpers_sys.h"
#include "vyr_test_support.h"

namespace {

// The tests depend on how these two types treat a repeated request: kTargeted finds the existing
// assignment and replaces its value, while three values of kMulti give three assignments. Changing
// either number changes what the counts below mean.
const MRV_VARIABLE_TYPE_ENUM kTargeted = var(10);  // opt_effort: single-valued
const MRV_VARIABLE_TYPE_ENUM kMulti = var(60);     // macro_define: a new one per value

// The path is built in a local buffer and returned as a separate string, so it stays usable after
// the call.
std::string hpath(const VYR_INSTANCE_NAME* name) {
  std::string path;
  return name->get_short_hpath(&path, VYR_HPATH_FORMAT_TYPE(0));
}

// A snapshot of the section's pointers, which the section's owner keeps alive. Assignments made
// later are not in it, so a test that adds some has to call this again.
std::vector<VYR_ASSIGNMENT*> assignments_of(VYR_SECTION* section) {
  std::vector<VYR_ASSIGNMENT*> out;
  for (auto it = section->begin_assignment(); it != section->end_assignment(); ++it)
    out.push_back(*it);
  return out;
}

// Sets up what the helpers need around them. A test's VYR_TEST_HELPERS object is a local variable,
// so it is destroyed before TearDown() runs and while the variable manager still exists.
class TestHelpersTest : public ::testing::Test {
 protected:
  // Values of found assignments are checked against the variable tables' manager.
  void SetUp() override { MRV_MANAGER::init_mrv_manager(); }
  void TearDown() override {
    // Catches a test that leaves its instance open, which would make the next test's helpers fail
    // when they open theirs.
    EXPECT_FALSE(VYR_NAME_MGR::is_initialized());
    MRV_MANAGER::uninit_mrv_manager();
  }
  VYR_TEMP_CWD m_cwd;
};

}  // namespace

TEST_F(TestHelpersTest, OwnedInstanceStaysOpenUntilTheObjectGoes) {
  {
    // The inner scope ends this object's life before the check that the name manager is closed.
    VYR_TEST_HELPERS helpers("top");
    VYR_CMP_ACTION_PT_INSTANCE* cap = helpers.get_cap();
    ASSERT_NE(nullptr, cap);
    ASSERT_TRUE(VYR_NAME_MGR::is_initialized());
    EXPECT_EQ(cap, vyr_get_current_name_mgr()->get_cap_inst());
    VYR_INSTANCE_NAME* root = cap->get_rooted_at();
    ASSERT_NE(nullptr, root);
    // The default parent is the rooted-at name.
    VYR_INSTANCE_NAME* leaf = helpers.create_names_from_path("u", nullptr);
    EXPECT_EQ(root, leaf->get_m_parent());
    // The static lookups are given no instance, so the round trip from name to id and back goes
    // through the open name manager.
    EXPECT_EQ(leaf, VYR_NAME_MGR::get_iname(VYR_NAME_MGR::get_iname_id(leaf)));
  }
  EXPECT_FALSE(VYR_NAME_MGR::is_initialized());
  // A second object after the first is gone works as the first did.
  VYR_TEST_HELPERS again("top");
  EXPECT_NE(nullptr, again.create_names_from_path("a|b", nullptr));
}

TEST_F(TestHelpersTest, NamesFromPathCreateEveryLevelOnceWithFlagsZero) {
  VYR_TEST_HELPERS helpers("top");
  VYR_INSTANCE_NAME* root = helpers.get_cap()->get_rooted_at();
  // The bar separates levels: a is created below the root and b below a, and the call returns the
  // last one.
  VYR_INSTANCE_NAME* leaf = helpers.create_names_from_path("a|b", nullptr);
  ASSERT_NE(nullptr, leaf);
  VYR_INSTANCE_NAME* a = leaf->get_m_parent();
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(root, a->get_m_parent());
  // Both levels are also found by path from the root, so the intermediate name is a full member of
  // the tree.
  EXPECT_EQ(a, root->find_in_descendants("a", false));
  EXPECT_EQ(leaf, root->find_in_descendants("a|b", false));
  // Flags 0 asked of create_name: the names carry what it gives for them.
  VYR_INSTANCE_NAME* reference =
      VYR_INSTANCE_NAME::create_name(root, "ref", VYR_INSTANCE_NAME_FLAG(0), 0, nullptr, true);
  for (VYR_INSTANCE_NAME* name : {a, leaf}) {
    SCOPED_TRACE(hpath(name));
    EXPECT_EQ(reference->get_flags().m_flag, name->get_flags().m_flag);
  }
  // A second call creates nothing and finds the same leaf.
  const uint32_t next_id = vyr_get_current_name_mgr()->get_next_iname_id();
  EXPECT_EQ(leaf, helpers.create_names_from_path("a|b", nullptr));
  // Ids are handed out as names are created, so an unchanged next id proves that the second call
  // made none, not even an intermediate one.
  EXPECT_EQ(next_id, vyr_get_current_name_mgr()->get_next_iname_id());
  // Below an explicit parent.
  VYR_INSTANCE_NAME* c = helpers.create_names_from_path("c", a);
  EXPECT_EQ(a, c->get_m_parent());
  // The vector receives what create_name reports: here the members of a range.
  std::vector<VYR_INSTANCE_NAME*> created;
  // The range stands for two names, bus[0] and bus[1]. Only these are reported in the vector.
  helpers.create_instance("bus[0:1]", nullptr, &created);
  std::vector<std::string> made;
  for (VYR_INSTANCE_NAME* name : created) made.push_back(hpath(name));
  // Sorted so that the test does not depend on the order in which the members were created.
  std::sort(made.begin(), made.end());
  ASSERT_EQ(2u, made.size());
  EXPECT_NE(std::string::npos, made[0].find("bus[0]"));
  EXPECT_NE(std::string::npos, made[1].find("bus[1]"));
}

TEST_F(TestHelpersTest, ComponentInstanceSharesItsComponentAndIsVisited) {
  VYR_TEST_HELPERS helpers("top");
  VYR_CMP_ACTION_PT_INSTANCE* cap = helpers.get_cap();
  VYR_INSTANCE_NAME* u1 = helpers.create_component_instance("adder", "u1", nullptr);
  // The second instance of the same component sits below the first, so sharing is checked across
  // levels of the hierarchy.
  VYR_INSTANCE_NAME* u2 = helpers.create_component_instance("adder", "u2", u1);
  ASSERT_NE(nullptr, u1);
  ASSERT_NE(nullptr, u2);
  EXPECT_EQ(cap->get_rooted_at(), u1->get_m_parent());
  EXPECT_EQ(u1, u2->get_m_parent());
  // Found by its name in the instance's own list, and both names must point to this one object.
  VYR_SOURCE_COMPONENT* comp = cap->get_source_components()->find("adder");
  ASSERT_NE(nullptr, comp);
  EXPECT_EQ(VYR_SOURCE_COMPONENT::TYPE(0), comp->get_type());
  for (VYR_INSTANCE_NAME* name : {u1, u2}) {
    EXPECT_EQ(comp, name->get_source_component());
    // An exact comparison: the names carry this flag and no other. Callers that need more flags
    // add them afterwards.
    EXPECT_EQ(uint32_t(VYR_INSTANCE_NAME_FLAG::VISITED), name->get_flags().m_flag);
  }
  // A component instance is an ordinary level of a path, so asking for the path finds it and
  // creates no second name.
  EXPECT_EQ(u2, helpers.create_names_from_path("u1|u2", nullptr));
}

TEST_F(TestHelpersTest, InstanceAssignmentsAndTheirOptions) {
  VYR_TEST_HELPERS helpers("top");
  VYR_CMP_ACTION_PT_INSTANCE* cap = helpers.get_cap();
  VYR_INSTANCE_NAME* name = helpers.create_names_from_path("a", nullptr);

  // A single-valued type: the second request finds the first and takes its value.
  VYR_ASSIGNMENT* first = helpers.create_assignment(cap->get_rooted_at(), nullptr, nullptr,
                                                    VYR_TEST_HELPERS::INSTANCE_SECTION_TYPE,
                                                    kTargeted, "low", nullptr);
  // Differs from the first request only in its value.
  VYR_ASSIGNMENT* second = helpers.create_assignment(cap->get_rooted_at(), nullptr, nullptr,
                                                     VYR_TEST_HELPERS::INSTANCE_SECTION_TYPE,
                                                     kTargeted, "high", nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(cap, first->get_section());
  EXPECT_EQ(0u, first->generated_option_count());  // the request makes no option itself
  std::string value;
  // Read through the first pointer: "low" was replaced by "high" in the existing assignment.
  EXPECT_EQ("high", first->get_value_str(value));

  // Asks for the same type and value again, so the existing assignment is reused and only an
  // option that targets the name is added.
  helpers.create_instance_assignment(kTargeted, "high", name);
  // The count has to be checked first, because the next line dereferences the first option.
  ASSERT_EQ(1u, name->option_count());
  VYR_OPTION* option = *name->begin_option();
  EXPECT_EQ(first, option->get_assignment());
  EXPECT_EQ(name, option->get_target());
  EXPECT_EQ(nullptr, option->get_source());
}

TEST_F(TestHelpersTest, MultivaluedAssignmentsGoToTheInstanceSubsection) {
  VYR_TEST_HELPERS helpers("top");
  VYR_CMP_ACTION_PT_INSTANCE* cap = helpers.get_cap();
  VYR_INSTANCE_NAME* name = helpers.create_names_from_path("a", nullptr);
  // The number says how many values follow. Each becomes an assignment of its own with one option
  // on the name.
  helpers.create_multivalued_instance_assignment(name, kMulti, 3, "A=1", "B=2", "C=3");

  // Multi-valued assignments are kept in a subsection found by type and name, whereas the
  // single-valued ones of the test above belong directly to the instance.
  VYR_SECTION* sub = cap->find_section(VYR_TEST_HELPERS::INSTANCE_SECTION_TYPE, "SECTION");
  ASSERT_NE(nullptr, sub);
  std::vector<VYR_ASSIGNMENT*> asgns = assignments_of(sub);
  ASSERT_EQ(3u, asgns.size());
  std::vector<std::string> values;
  for (VYR_ASSIGNMENT* asgn : asgns) {
    std::string value;
    values.push_back(asgn->get_value_str(value));
    ASSERT_EQ(1u, asgn->generated_option_count());
    EXPECT_EQ(name, (*asgn->begin_generated_option())->get_target());
  }
  // Only the set of values matters here, not their order in the section.
  std::sort(values.begin(), values.end());
  EXPECT_EQ((std::vector<std::string>{"A=1", "B=2", "C=3"}), values);
  // The name lists one option for each of the three assignments.
  EXPECT_EQ(3u, name->option_count());

  // The wildcard form makes the leaf of its path first, the path taken as it is.
  helpers.create_multivalue_wildcard_assignment("b|c*", kMulti, 2, "D=4", "E=5");
  VYR_INSTANCE_NAME* leaf = helpers.create_names_from_path("b|c*", nullptr);
  // Asking for the path again returns the name made by the call above, now with its two options.
  // The star is an ordinary character in it.
  EXPECT_EQ(2u, leaf->option_count());
  // The two new assignments join the three earlier ones in the same subsection: 3 + 2 = 5.
  EXPECT_EQ(5u, assignments_of(sub).size());
}

TEST_F(TestHelpersTest, WildcardAssignmentTargetsTheLeafOfItsPath) {
  VYR_TEST_HELPERS helpers("top");
  // Creates x and below it a name spelled y*. No matching takes place, so the name need not
  // correspond to anything that exists.
  helpers.make_wildcard_assignment("x|y*", kTargeted, "low");
  VYR_INSTANCE_NAME* leaf = helpers.create_names_from_path("x|y*", nullptr);
  ASSERT_EQ(1u, leaf->option_count());
  VYR_OPTION* option = *leaf->begin_option();
  EXPECT_EQ(leaf, option->get_target());
  // With a single-valued type the assignment belongs to the instance itself, not to the subsection
  // used for multi-valued ones.
  EXPECT_EQ(helpers.get_cap(), option->get_assignment()->get_section());
}

TEST_F(TestHelpersTest, GlobalAssignmentHasAnOptionWithoutTarget) {
  VYR_TEST_HELPERS helpers("top");
  VYR_CMP_ACTION_PT_INSTANCE* cap = helpers.get_cap();
  helpers.make_global_assignment(kTargeted, "high");
  helpers.make_global_assignment(kTargeted, "high");  // forced new each time

  VYR_SECTION* sub = cap->find_section(VYR_TEST_HELPERS::GLOBAL_SECTION_TYPE, "");
  ASSERT_NE(nullptr, sub);
  EXPECT_EQ("", sub->get_name());
  std::vector<VYR_ASSIGNMENT*> asgns = assignments_of(sub);
  // Two identical requests give two assignments, unlike create_assignment, which finds the
  // existing one for this type.
  ASSERT_EQ(2u, asgns.size());
  for (VYR_ASSIGNMENT* asgn : asgns) {
    // At least one option must exist, or stepping back from the end in the next line would be
    // invalid.
    ASSERT_LE(1u, asgn->generated_option_count());
    // Only the last option is examined, so the test does not claim that it is the only one.
    VYR_OPTION* last = *std::prev(asgn->end_generated_option());
    EXPECT_EQ(nullptr, last->get_target());
    EXPECT_EQ(nullptr, last->get_source());
  }
  // Destruction with the targetless options is the fixture's end (clean under ASan).
}

// The option without target stays listed on the topmost name, in the stored database too.
TEST_F(TestHelpersTest, GlobalAssignmentSurvivesTheStageDatabase) {
  // The same kind string is needed for reading as follows from the type used for writing, so it is
  // derived from that type and not spelled out.
  const char* kind = vyr_vlt_type_to_db_type(VYR_ACTION_PT_INSTANCE::VLT_CMP);
  {
    // The scope destroys the writing instance first, so everything checked below comes from the
    // database and not from objects still in memory.
    VYR_TEST_HELPERS helpers("top");
    helpers.make_global_assignment(kTargeted, "high");
    ASSERT_TRUE(helpers.get_cap()->write_vlt(FIO_PATH(), VYR_ACTION_PT_INSTANCE::VLT_CMP));
  }
  VYR_CMP_ACTION_PT_INSTANCE* read = vyr_read_cap_vlt_file("top", kind);
  ASSERT_NE(nullptr, read);
  VYR_SECTION* sub = read->find_section(VYR_TEST_HELPERS::GLOBAL_SECTION_TYPE, "");
  ASSERT_NE(nullptr, sub);
  std::vector<VYR_ASSIGNMENT*> asgns = assignments_of(sub);
  ASSERT_EQ(1u, asgns.size());
  // The count above is of assignments, and the option itself is taken as the last one, as in the
  // test before.
  VYR_OPTION* last = *std::prev(asgns[0]->end_generated_option());
  EXPECT_EQ(nullptr, last->get_target());
  // Climbs from the instance's tree to the name without a parent, because an option without a
  // target has no name of its own to be listed on.
  VYR_INSTANCE_NAME* top = read->get_action_pt_tree();
  while (top->get_m_parent()) top = top->get_m_parent();
  // Compares pointers: the list must hold the very option that the assignment refers to, not a
  // second one with equal contents.
  EXPECT_NE(top->end_option(), std::find(top->begin_option(), top->end_option(), last));
  // The reader hands over ownership, so the test deletes the instance itself.
  delete read;
}

TEST_F(TestHelpersTest, WrappedInstanceOpensAndDeletesNothing) {
  VYR_CMP_ACTION_PT_INSTANCE* cap = VYR_CMP_ACTION_PT_INSTANCE::create("mine", "mine", "u", "v");
  // The instance is opened before it is wrapped, since the constructor that takes an existing
  // instance does not do so.
  VYR_NAME_MGR::init(cap);
  {
    // The wrapper ends with this scope, and the instance must remain usable after it.
    VYR_TEST_HELPERS helpers(cap);
    EXPECT_EQ(cap, helpers.get_cap());
    EXPECT_NE(nullptr, helpers.create_names_from_path("p|q", nullptr));
  }
  // Still open and alive.
  EXPECT_EQ(cap, vyr_get_current_name_mgr()->get_cap_inst());
  EXPECT_NE(nullptr, cap->get_rooted_at());
  // The wrapper left creation and opening to the test, so the test undoes both here. TearDown()
  // then expects a name manager that is no longer initialized.
  delete cap;
  vyr_get_current_name_mgr()->close_cap_inst_for_delete(nullptr);
  VYR_NAME_MGR::uninit();
}

TEST_F(TestHelpersTest, RefusedOwners) {
  EXPECT_INTERNAL_ERROR(VYR_TEST_HELPERS(""), "!cap_name.empty() && !hpath_to_root.empty()");
  // A refused constructor must not leave the name manager open, or the valid object created next
  // could not open its own instance.
  EXPECT_FALSE(VYR_NAME_MGR::is_initialized());
  VYR_TEST_HELPERS first("top");
  // Only one instance can be open on the name manager, so a second owning object is refused while
  // the first one lives.
  EXPECT_INTERNAL_ERROR(VYR_TEST_HELPERS("other"),
                        "Name Manager has not been uninitialized before calling init");
  // The first object is untouched.
  EXPECT_EQ(first.get_cap(), vyr_get_current_name_mgr()->get_cap_inst());
  EXPECT_NE(nullptr, first.create_names_from_path("a", nullptr));
}
