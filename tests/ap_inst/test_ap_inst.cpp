// Instances: the tree that initialize_name_vector builds, the getters, reports, and the
// destruction of a populated instance.
#include <sstream>

#include "ap_inst_world.h"
#include "pyr_basics/pyr_basics.h"
#include "pyr_notes/pyr_msgs.h"
#include "vyr_asgn_sys.h"
#include "vyr_comp_schema_sys.h"
#include "vyr_options_sys.h"

namespace {

// Gives an empty text both for a name whose schema has no component and for an instance of the
// unnamed component, so "" does not tell the two apart.
std::string component_of(const VYR_INSTANCE_NAME* name) {
  const VYR_SOURCE_COMPONENT* comp = name->get_schema()->get_source_component();
  std::string text;
  if (comp) comp->get_component_name_str(&text);
  return text;
}

}  // namespace

// None of these paths is split, so the whole text becomes one component directly below the root,
// and the tree and the rooted-at name are the same name.
TEST_F(ApInstTest, CreatedInstances) {
  struct ROW {
    const char* path;
    const char* leaf;  // the rooted-at name's component
  };
  const ROW rows[] = {
      {"top", "top"},
      {"a*|b", "a*|b"},  // wildcards: not split
      {"top|", "top|"},  // a trailing bar: not split
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.path);
    // Has to exist before create(), because the first line checked below is written while the
    // instance is being made.
    VYR_DEBUG_CAPTURE capture;
    TEST_CAP* inst = create(row.path);
    // Both paths in this line are empty, which leaves two spaces in the middle and one at the end.
    EXPECT_EQ("hpath  has short hpath ", capture.lines().at(0));
    VYR_INAME_VEC* vec = inst->get_name_vector();
    ASSERT_GE(vec->size(), 3u);
    // Name IDs are indexes into this vector. Slot 0 stays null and the root has ID 1, so with the
    // rooted-at name there are at least three slots.
    EXPECT_EQ(nullptr, (*vec)[0]);
    VYR_INSTANCE_NAME* root = (*vec)[1];
    EXPECT_EQ(1u, root->get_name_id());
    EXPECT_EQ(nullptr, root->get_m_parent());
    VYR_INSTANCE_NAME* rooted = inst->get_rooted_at();
    ASSERT_NE(nullptr, rooted);
    EXPECT_EQ(INAME_AP_INST, rooted->get_iname_type());
    EXPECT_EQ(0x20081u, rooted->get_flag().m_flag);
    EXPECT_EQ(0x68u, rooted->get_schema()->get_flag());
    EXPECT_EQ(row.leaf, component_of(rooted));
    VYR_INSTANCE_NAME* tree = inst->get_action_pt_tree();
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(rooted, tree);
    EXPECT_EQ(root, rooted->get_m_parent());
    EXPECT_EQ(inst, inst->get_name_service()->get_ap_inst());
    EXPECT_TRUE(inst->complete_successfully());
  }
}

// The prefix of a split path is created below the root; the tree is its named level.
TEST_F(ApInstTest, CreatedInstanceWithAPrefix) {
  // Gives the chain root, top, leaf. The rooted-at name is the last level, and the tree starts one
  // level higher at top.
  TEST_CAP* inst = create("top|leaf");
  VYR_INSTANCE_NAME* rooted = inst->get_rooted_at();
  VYR_INSTANCE_NAME* tree = inst->get_action_pt_tree();
  EXPECT_EQ("leaf", component_of(rooted));
  EXPECT_EQ(tree, rooted->get_m_parent());
  EXPECT_EQ("top", component_of(tree));
  EXPECT_EQ((*inst->get_name_vector())[1], tree->get_m_parent());
  EXPECT_TRUE(tree->check_flag(VYR_INSTANCE_NAME_FLAG::USER_ENTERED));

  // Every level of a longer prefix is made. Below the top-level entity a level is an
  // instance of the unnamed component, where the walk to the tree stops.
  TEST_CAP* deep = create("top|mid|leaf");
  VYR_INSTANCE_NAME* leaf = deep->get_rooted_at();
  VYR_INSTANCE_NAME* mid = leaf->get_m_parent();
  ASSERT_NE(nullptr, mid);
  // The level's own name is read from the schema, as its component is the unnamed one and gives an
  // empty text.
  EXPECT_EQ(std::string("mid"), mid->get_schema()->schema_name()->c_str());
  EXPECT_EQ("", component_of(mid));
  ASSERT_NE(nullptr, mid->get_m_parent());
  EXPECT_EQ("top", component_of(mid->get_m_parent()));
  EXPECT_EQ((*deep->get_name_vector())[1], mid->get_m_parent()->get_m_parent());
  // The walk up from leaf meets mid, whose component has no name, and stops at once, so the tree
  // is leaf itself. With "top|leaf" the parent has a named component and the walk reaches it.
  EXPECT_EQ(leaf, deep->get_action_pt_tree());
}

// Leaving the scope is part of the test: the destructors have to cope with an instance that has
// neither a name service nor names, and with two that were given a path but never built their name
// vector.
TEST_F(ApInstTest, DefaultInstanceHasNoTreeAndGoesQuietly) {
  VYR_SIM_ACTION_PT_INSTANCE sim;
  EXPECT_EQ(nullptr, sim.get_name_service());
  EXPECT_EQ(nullptr, sim.get_action_pt_tree());
  EXPECT_EQ(nullptr, sim.get_rooted_at());
  EXPECT_TRUE(sim.get_name_vector()->empty());
  EXPECT_FALSE(sim.complete_successfully());
  EXPECT_FALSE(sim.remove_segment(nullptr));
  VYR_SIM_ACTION_PT_INSTANCE sap("sap", "u", "v", "top");
  EXPECT_EQ(MRV_SECTION_TYPE_SIMULATION_INSTANCE, sap.get_section_type());
  VYR_FRM_ACTION_PT_INSTANCE frm("frm", "u", "v", "top");
  EXPECT_EQ(MRV_SECTION_TYPE_COMPILE_INSTANCE, frm.get_section_type());
  EXPECT_EQ("u", frm.get_user_name());
  EXPECT_EQ("v", frm.get_variation_name());
}

TEST_F(ApInstTest, SetDataTakesOneAndTwoOnly) {
  TEST_CAP* inst = create("top");
  VYR_INSTANCE_NAME* root = (*inst->get_name_vector())[1];
  // The root has ID 1, so if the value 3 were taken for the tree, the tree would now be the root.
  inst->set_data(VYR_AP_INST_DATA(3), 1);
  EXPECT_NE(root, inst->get_action_pt_tree());
  // The stored number is an ID that is resolved through the name vector, so 1 gives the root for
  // both entries.
  inst->set_data(VYR_AP_INST_TREE_ID, 1);
  inst->set_data(VYR_AP_INST_ROOTED_AT_ID, 1);
  EXPECT_EQ(root, inst->get_action_pt_tree());
  EXPECT_EQ(root, inst->get_rooted_at());
  inst->set_trees_null();
  EXPECT_EQ(nullptr, inst->get_action_pt_tree());
}

// A given source location supplies the text of the report's location. Without one the instance
// names a file instead, number 1 for a compile instance and number 2 for a simulation instance,
// even one built by the default constructor.
TEST_F(ApInstTest, LocateToReport) {
  TEST_CAP* inst = create("top");
  MSG_POST_CAPTURE capture;
  MSG_E message;
  message.fill_args("x/Ex");
  {
    MSG_POST post(message);
    MSG_LOCATION_SCHEMA source(MSG_LOCATION_SCHEMA::TYPE_SOURCE, "a.v", 3, "assign a = b;");
    inst->locate_to_report(&post, &source);
    post.post();
  }
  {
    MSG_POST post(message);
    inst->locate_to_report(&post, nullptr);
    post.post();
  }
  {
    VYR_SIM_ACTION_PT_INSTANCE sim;
    MSG_POST post(message);
    sim.locate_to_report(&post, nullptr);
    post.post();
  }
  ASSERT_EQ(3u, capture.posted().size());
  EXPECT_EQ((std::vector<std::string>{"assign a = b;"}), capture.posted()[0].locations);
  EXPECT_EQ((std::vector<std::string>{gen_get_okt_filename(1)}), capture.posted()[1].locations);
  EXPECT_EQ((std::vector<std::string>{gen_get_okt_filename(2)}), capture.posted()[2].locations);
  EXPECT_INTERNAL_ERROR(inst->locate_to_report(nullptr, nullptr), "message != 0");
}

TEST_F(ApInstTest, AdoptionChecks) {
  TEST_CAP* inst = create("top");
  // An instance from the default constructor has no name service, so it passes the null check and
  // fails at the next one.
  VYR_SIM_ACTION_PT_INSTANCE sim;
  EXPECT_INTERNAL_ERROR(inst->adopt_action_pt_tree(nullptr), "action_pt != 0");
  EXPECT_INTERNAL_ERROR(inst->adopt_action_pt_tree(&sim), "service");
}

// A populated instance goes whole (the sanitizer build finds what leaks) and leaves the
// skip switch off; an instance that adopted another's tree leaves the other whole.
TEST_F(ApInstTest, PopulatedInstanceIsDestroyedWholeAndAnAdopterLeavesTheOther) {
  TEST_CAP* other = create("top");
  TEST_CAP* inst = create("top");
  // The names, synonyms and options below are made while the manager is open on inst; create() had
  // closed it again.
  open(inst);
  VYR_INSTANCE_NAME* tree = inst->get_action_pt_tree();
  VYR_INSTANCE_NAME* a = child(inst, tree, "a");
  VYR_INSTANCE_NAME* b = child(inst, a, "b");
  // From here on the instance is given one or more of many kinds of content, so that its
  // destruction has something of each to release.
  inst->add_synonym(a, b);
  inst->set_iname_library(a, "work");
  inst->set_partition_md5(VYR_PARTITION_POST_MAP, "p", "d41d8cd9");
  VYR_SOURCE_COMPONENT* comp =
      inst->get_source_components()->create("cnt", VYR_SOURCE_COMPONENT::TYPE_IP);
  inst->get_name_service()->create_component_schema(comp);
  VYR_NAME_MGR::create_port_inst_schema("p", nullptr, nullptr);
  VYR_SECTION* section = inst->create_subsection(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "s");
  VYR_ASSIGNMENT* on_name =
      section->create_assignment(nullptr, nullptr, "", "top|a", var(10), nullptr, "low", nullptr);
  ASSERT_NE(nullptr, on_name);
  on_name->create_option(a);
  // The same assignment gets a second option on another name, so its options are spread over two
  // names when the instance goes.
  on_name->create_option(b, a);
  comp->create_assignment("opt_effort", "high", nullptr);
  inst->get_clocks()->create_clock("clk", inst);
  // The manager is open on inst, so it is removed before inst is erased below.
  VYR_NAME_MGR::uninit();

  inst->adopt_action_pt_tree(other);
  EXPECT_EQ(other->get_action_pt_tree(), inst->get_action_pt_tree());
  size_t other_names = 0;
  // The comparison adds 1 for a filled slot and 0 for a null one, so this counts names and not
  // slots.
  for (VYR_INSTANCE_NAME* n : *other->get_name_vector()) other_names += n != nullptr;
  for (auto it = m_insts.begin(); it != m_insts.end(); ++it) {
    if (it->get() == inst) {
      // Erasing the owning pointer runs the instance's destructor. It also invalidates the
      // iterator, so the loop has to stop here.
      m_insts.erase(it);
      break;
    }
  }
  EXPECT_FALSE(VYR_ASSIGNMENT_TARGET::get_skip_individual_asgn_removal());
  size_t left = 0;
  for (VYR_INSTANCE_NAME* n : *other->get_name_vector()) left += n != nullptr;
  EXPECT_EQ(other_names, left);
  ASSERT_NE(nullptr, other->get_action_pt_tree());
  std::ostringstream dump;
  // Equal counts only show that the pointers are still set. The dump reads the names themselves,
  // so a sanitizer build would notice one that had been deleted.
  other->get_action_pt_tree()->debug_dump(dump);
  EXPECT_FALSE(dump.str().empty());
}

// The new thread has to see the switch off although this one has turned it on. other starts as
// true, so the check passes only if the thread really wrote its own value, and join() makes that
// value ready to read.
TEST_F(ApInstTest, SkipSwitchIsPerThread) {
  VYR_ASSIGNMENT_TARGET::set_skip_individual_asgn_removal(true);
  bool other = true;
  std::thread([&] { other = VYR_ASSIGNMENT_TARGET::get_skip_individual_asgn_removal(); }).join();
  EXPECT_FALSE(other);
  // Turned off again, as later tests in this thread would otherwise run with it on.
  VYR_ASSIGNMENT_TARGET::set_skip_individual_asgn_removal(false);
}

TEST_F(ApInstTest, DebugDumpHeadsAndTheMissingTree) {
  VYR_SIM_ACTION_PT_INSTANCE sim;
  std::ostringstream empty;
  // The base's own dump; each concrete instance writes its head line first.
  sim.VYR_ACTION_PT_INSTANCE::debug_dump(empty);
  // The instance has no name, so the line break follows the heading's space directly; the one made
  // by create() prints "cap" there.
  EXPECT_EQ(0u, empty.str().find("Action Pt Instance: \n Action Pt's tree is unavailable!\n"
                                 "======clocks =======\n"));
  EXPECT_NE(std::string::npos, empty.str().find("======m_source_comps (")) << empty.str();
  TEST_CAP* inst = create("top");
  std::ostringstream out;
  inst->VYR_ACTION_PT_INSTANCE::debug_dump(out);
  EXPECT_EQ(0u, out.str().find("Action Pt Instance: cap\n"));
  EXPECT_EQ(std::string::npos, out.str().find("unavailable"));
  EXPECT_NE(std::string::npos, out.str().find("\nsc ")) << "the undefined primitive";
}

// Options of the topmost name whose assignment has no target text get it as target (begin)
// and lose it (end); others stay.
TEST_F(ApInstTest, TargetPointersOfTheTopmostName) {
  // Both options sit on the same name, so only the target text of their assignments, empty or "x",
  // can make the difference.
  TEST_CAP* inst = create("top");
  open(inst);
  VYR_INSTANCE_NAME* top = (*inst->get_name_vector())[1];
  VYR_SECTION* section = inst->create_subsection(MRV_SECTION_TYPE_INSTANCE_OPTIONS, "s");
  VYR_ASSIGNMENT* global =
      section->create_assignment(nullptr, nullptr, "", "", var(10), nullptr, "low", nullptr);
  VYR_ASSIGNMENT* pathed =
      section->create_assignment(nullptr, nullptr, "", "x", var(11), nullptr, "on", nullptr);
  VYR_OPTION* g = global->create_option(top);
  VYR_OPTION* p = pathed->create_option(top);
  inst->end_establish_target_pointers();
  EXPECT_EQ(nullptr, g->get_target());
  // No begin call has been made yet, so this target was set when the option was created and the
  // end call left it in place.
  EXPECT_EQ(top, p->get_target());
  inst->begin_establish_target_pointers();
  EXPECT_EQ(top, g->get_target());
}

TEST_F(ApInstTest, DeleteTreeFromMgrCollectsTheTree) {
  TEST_CAP* inst = create("top");
  open(inst);
  VYR_INSTANCE_NAME* tree = inst->get_action_pt_tree();
  // Adds two levels below the tree, so the deletion has to reach descendants as well as the tree's
  // own name.
  child(inst, child(inst, tree, "a"), "b");
  VYR_DEBUG_CAPTURE capture;
  inst->delete_tree_from_mgr();
  EXPECT_EQ("VYR_ACTION_PT_INSTANCE::delete_tree_from_mgr.  Experiment mode.",
            capture.lines().at(0));
  size_t left = 0;
  for (VYR_INSTANCE_NAME* n : *inst->get_name_vector()) left += n != nullptr;
  // The count covers the whole vector, so the root above the tree has to be gone too. A slot set
  // to null and a slot taken out both count as gone.
  EXPECT_EQ(0u, left);
  EXPECT_EQ(nullptr, inst->get_action_pt_tree());
}
