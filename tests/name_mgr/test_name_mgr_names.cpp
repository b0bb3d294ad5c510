// The name manager on a real compile instance: names of every kind, ids, schemas and their
// store, the record fallbacks and the entity-display switch of an open.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "name_mgr_access.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"
#include "vyr_src_comp_sys.h"
#include "vyr_syn_access.h"
#include "vyr_test_support.h"

// Checks how the name manager creates names, finds them by id and hands out record stores, using
// one compile instance built fresh for each test. Setup opens that instance on the manager before
// its name vector exists, then keeps the tree and the component stored under the empty name for
// the tests to build on. A test makes a schema through the fixture, turns it into a name and reads
// the name back through its id. Some tests close and reopen the manager without an instance, so
// the code that follows such a step sees different state from what setup left.
typedef VYR_NAME_MGR_TEST_ACCESS ACCESS;

namespace {

// The record caches are protected in the instance.
template <class BASE>
struct WITH_CACHES : BASE {
  using BASE::BASE;
  using VYR_ACTION_PT_INSTANCE::get_asgn_info_mgr;
  using VYR_ACTION_PT_INSTANCE::get_ischema_mgr;
  using VYR_ACTION_PT_INSTANCE::get_name_info_mgr;
};
typedef WITH_CACHES<VYR_CMP_ACTION_PT_INSTANCE> CAP;
typedef WITH_CACHES<VYR_SIM_ACTION_PT_INSTANCE> SIM;

// The instance owns the tree and the component; the two raw pointers are only valid between setup
// and the reset in teardown.
class NameMgrNames : public ::testing::Test {
 protected:
  void SetUp() override {
    m_inst.reset(new CAP("cap", "u", "", "top"));
    m_inst->create_type_db();
    // The instance must be open on the manager before the vector is initialized, and the tree can
    // only be fetched after that, so these steps keep their order.
    VYR_NAME_MGR::init(m_inst.get());
    m_inst->initialize_name_vector("top");
    m_tree = m_inst->get_action_pt_tree();
    m_comp = m_inst->get_source_components()->find("");
  }
  void TearDown() override {
    // Some tests end with the manager already closed, hence the check. The close comes before the
    // reset so that the manager does not outlive the instance it has open.
    if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
    m_inst.reset();
  }
  VYR_INSTANCE_SCHEMA* schema(const std::string& identifier) {
    return VYR_NAME_MGR::create_comp_inst_schema(identifier, nullptr, m_comp, nullptr);
  }
  std::unique_ptr<CAP> m_inst;
  VYR_INSTANCE_NAME* m_tree = nullptr;
  VYR_SOURCE_COMPONENT* m_comp = nullptr;
};

}  // namespace

TEST_F(NameMgrNames, CreateInameMakesEachKindWithAnIdAndItsParent) {
  struct ROW {
    VYR_INAME_TYPE kind;
    // The kind the name reports afterwards. It differs from the requested kind in one row:
    // INAME_INVALID falls back to INAME_NORMAL.
    VYR_INAME_TYPE made;
    bool under_parent;
  };
  const ROW rows[] = {
      {INAME_GROUP, INAME_GROUP, true},     {INAME_NORMAL, INAME_NORMAL, true},
      {INAME_AP_INST, INAME_AP_INST, true}, {INAME_MEMBER, INAME_MEMBER, true},
      {INAME_INVALID, INAME_NORMAL, true},
  };
  int n = 0;
  for (const ROW& row : rows) {
    SCOPED_TRACE(VYR_INAME_TYPE_STRINGS[row.kind]);
    // Ids are slots in the name vector, so the size before the call is the id the new name must
    // get. With 5 entries, the name gets id 5 and the next id becomes 6.
    uint32_t before = uint32_t(m_inst->get_name_vector()->size());
    VYR_INSTANCE_SCHEMA* s = schema("k" + std::to_string(n++));
    VYR_INSTANCE_NAME* name =
        ACCESS::create_iname(row.kind, m_tree, s, VYR_INSTANCE_NAME_FLAG::USER_ENTERED, 0);
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(row.made, name->get_iname_type());
    EXPECT_EQ(before, name->get_name_id());
    EXPECT_EQ(name, VYR_NAME_MGR::get_iname(before));
    EXPECT_EQ(s, name->get_schema());
    EXPECT_TRUE(name->get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::USER_ENTERED));
    EXPECT_EQ(before + 1, ACCESS::next_id(vyr_get_current_name_mgr()));
    // A member's parent is its group's; an action-point name has its own parent id.
    if (row.made != INAME_AP_INST && row.made != INAME_MEMBER) {
      EXPECT_EQ(m_tree, name->get_m_parent());
    }
  }
  // An explicit id above the next one raises it; a smaller one leaves it.
  uint32_t next = ACCESS::next_id(vyr_get_current_name_mgr());
  // If the next id is 7, this asks for 12 and the counter must move to 13, leaving 7 to 11 unused.
  // The null parent keeps the name out of the tree.
  ACCESS::create_iname(INAME_NORMAL, nullptr, schema("far"), 0, next + 5);
  EXPECT_EQ(next + 6, ACCESS::next_id(vyr_get_current_name_mgr()));
}

TEST_F(NameMgrNames, SynthesizedIdComesFromTheIdentifierSuffix) {
  // The largest 32-bit value stands for "no usable suffix", so it can never be a valid result
  // itself.
  const uint32_t kNone = 4294967295u;
  struct ROW {
    const char* identifier;
    uint32_t id;
  };
  // Digits must fill the whole suffix: "1x" and an empty suffix are rejected. 4294967294 is the
  // largest number accepted; one more would equal the marker, and 99999999999 does not fit in 32
  // bits and must not wrap to a smaller id.
  const ROW rows[] = {{"u1~17", 17},
                      {"u1~1x", kNone},
                      {"u1~", kNone},
                      {"u1", kNone},
                      {"u1~4294967294", 4294967294u},
                      {"u1~4294967295", kNone},
                      {"u1~99999999999", kNone}};
  for (const ROW& row : rows) {
    EXPECT_EQ(row.id, ACCESS::synthesized_id_of(row.identifier)) << row.identifier;
  }
  VYR_INSTANCE_NAME* name = ACCESS::create_iname(INAME_SYNTHESIZED, nullptr, schema("u1~17"), 0, 0);
  EXPECT_EQ(INAME_SYNTHESIZED, name->get_iname_type());
  // The suffix supplies the synthesized number, 17, which is kept apart from the name id used for
  // the lookup below.
  EXPECT_EQ(17, VYR_SYN_INSTANCE_NAME_TEST_ACCESS::number(name));
  EXPECT_EQ(name, VYR_NAME_MGR::get_iname(name->get_name_id()));
}

TEST_F(NameMgrNames, IdsAndDestroyMarks) {
  VYR_INSTANCE_NAME* a = VYR_INSTANCE_NAME::create_normal_name(nullptr, m_tree, schema("a"), 0);
  EXPECT_EQ(a->get_name_id(), VYR_NAME_MGR::get_iname_id(a));
  EXPECT_TRUE(VYR_NAME_MGR::destroy_iname(a->get_name_id()));
  // Destroying by id only sets a mark here; the name object is still there to be asked for its
  // flag.
  EXPECT_TRUE(a->get_flag().test_flag(VYR_INSTANCE_NAME_FLAG::DESTROY));
  // Valid ids end at size - 1, so the size itself is both the next id to hand out and the first
  // one that finds nothing.
  uint32_t size = uint32_t(m_inst->get_name_vector()->size());
  EXPECT_EQ(size, vyr_get_current_name_mgr()->get_next_iname_id());
  EXPECT_EQ(nullptr, VYR_NAME_MGR::get_iname(size));
  EXPECT_FALSE(vyr_get_current_name_mgr()->is_legal_id(size));
}

TEST_F(NameMgrNames, RecreateAsGroupKeepsIdSlotAndParent) {
  VYR_INSTANCE_NAME* a = VYR_INSTANCE_NAME::create_normal_name(nullptr, m_tree, schema("a"), 0);
  VYR_INSTANCE_NAME::create_normal_name(nullptr, a, schema("b"), 0);
  VYR_GROUP_INSTANCE_NAME* group = nullptr;
  // The refusal must leave the output pointer untouched, which is why it starts as null and is
  // checked afterwards.
  EXPECT_FALSE(VYR_NAME_MGR_TEST_ACCESS::recreate(a, &group));  // has a child
  EXPECT_EQ(nullptr, group);
  VYR_INSTANCE_NAME* leaf = VYR_INSTANCE_NAME::create_normal_name(nullptr, m_tree, schema("c"), 0);
  // The id is saved before the call because the group takes the leaf's place; the later checks go
  // through the id and the group, not through the leaf.
  uint32_t id = leaf->get_name_id();
  ASSERT_TRUE(VYR_NAME_MGR_TEST_ACCESS::recreate(leaf, &group));
  EXPECT_EQ(id, group->get_name_id());
  EXPECT_EQ(group, VYR_NAME_MGR::get_iname(id));
  EXPECT_EQ(m_tree, group->get_m_parent());
  EXPECT_EQ(group, m_tree->find_in_children(static_cast<VYR_INSTANCE_NAME*>(group)));
}

TEST_F(NameMgrNames, SchemasGoToTheOpenInstancesStoreAndDestroyErasesThem) {
  VYR_PORT_INSTANCE_SCHEMA* port = VYR_NAME_MGR::create_port_inst_schema("p", nullptr, nullptr);
  VYR_GROUP_INSTANCE_SCHEMA* group = VYR_NAME_MGR::create_group_inst_schema(
      "g", nullptr, m_comp, VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_COMPONENTS, nullptr);
  VYR_INSTANCE_SCHEMA* comp = schema("c");
  VYR_ISCHEMA_MGR* store = vyr_get_current_name_mgr()->get_ischema_mgr(nullptr);
  // The casts give the list a single element type, which a braced list in a range loop needs.
  for (VYR_INSTANCE_SCHEMA* s :
       {static_cast<VYR_INSTANCE_SCHEMA*>(port), static_cast<VYR_INSTANCE_SCHEMA*>(group), comp}) {
    ASSERT_FALSE(s->get_ischema_id().is_none());
    EXPECT_EQ(s, store->cache().get(s->get_ischema_id()));
  }
  EXPECT_EQ(VYR_INSTANCE_SCHEMA::PORT_TYPE, port->get_flag() & VYR_INSTANCE_SCHEMA::PORT_TYPE);
  // The id is copied out first, since the schema cannot be asked for it once it is destroyed.
  ZRK_OC_ID id = port->get_ischema_id();
  VYR_NAME_MGR::destroy_inst_schema(port);
  EXPECT_EQ(nullptr, store->cache().get(id));
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::destroy_inst_schema(nullptr), "Ischema ID was not set");
  // swap_ischema exchanges the schemas of two names.
  VYR_INSTANCE_NAME* a = VYR_INSTANCE_NAME::create_normal_name(nullptr, m_tree, schema("a"), 0);
  VYR_INSTANCE_NAME* b = VYR_INSTANCE_NAME::create_normal_name(nullptr, m_tree, schema("b"), 0);
  VYR_INSTANCE_SCHEMA* sa = a->get_schema();
  VYR_INSTANCE_SCHEMA* sb = b->get_schema();
  vyr_get_current_name_mgr()->swap_ischema(a, b);
  EXPECT_EQ(sb, a->get_schema());
  EXPECT_EQ(sa, b->get_schema());
  // Without an instance there is no store.
  VYR_NAME_MGR::uninit();
  // An init without an instance leaves a manager that has no schema store and no components, so
  // these calls fail on the missing instance. After the next uninit the same creation call fails
  // earlier, on the missing manager.
  VYR_NAME_MGR::init();
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::create_comp_inst_schema("x", nullptr, m_comp, nullptr),
                        "ischema_mgr != 0");
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::get_source_component(1),
                        "Illegal name mgr state: compilation or simulation inst is not set.");
  VYR_NAME_MGR::uninit();
  EXPECT_INTERNAL_ERROR(VYR_NAME_MGR::create_comp_inst_schema("x", nullptr, m_comp, nullptr),
                        "Name manager has not been initialized yet.  Cannot create name.");
}

TEST_F(NameMgrNames, RecordFallbacksAndComponents) {
  VYR_NAME_MGR* mgr = vyr_get_current_name_mgr();
  // This instance is never opened on the manager, so its stores are reached only by passing it
  // explicitly; a null argument falls back to the open instance.
  SIM other("sap", "u", "", "top");
  EXPECT_EQ(m_inst->get_ischema_mgr(), mgr->get_ischema_mgr(nullptr));
  EXPECT_EQ(other.get_ischema_mgr(), mgr->get_ischema_mgr(&other));
  EXPECT_EQ(m_inst->get_name_info_mgr(), mgr->get_name_info_mgr(nullptr));
  EXPECT_EQ(m_inst->get_asgn_info_mgr(), mgr->get_asgn_info_mgr(nullptr));
  EXPECT_EQ(m_inst->get_asgn_info_mgr(), VYR_ASGN_INFO_UTIL::get_current_asgn_info_mgr());
  // The assignment context redirects only the current assignment records. Schema lookups with null
  // keep following the open instance.
  mgr->open_asgn_context(&other);
  EXPECT_EQ(other.get_asgn_info_mgr(), VYR_ASGN_INFO_UTIL::get_current_asgn_info_mgr());
  EXPECT_EQ(m_inst->get_ischema_mgr(), mgr->get_ischema_mgr(nullptr));  // not by context
  mgr->close_asgn_context(&other);
  EXPECT_EQ(m_comp, VYR_NAME_MGR::get_source_component(m_comp->get_id()));
  // An unknown id gives null instead of an error, and in the other direction a null component
  // gives id 0.
  EXPECT_EQ(nullptr, VYR_NAME_MGR::get_source_component(100000));
  EXPECT_EQ(m_comp->get_id(), VYR_NAME_MGR::get_source_component_id(m_comp));
  EXPECT_EQ(0u, VYR_NAME_MGR::get_source_component_id(nullptr));
  VYR_NAME_MGR::uninit();
  EXPECT_INTERNAL_ERROR(VYR_ASGN_INFO_UTIL::get_current_asgn_info_mgr(), "name_mgr != 0");
  VYR_NAME_MGR::init();
  EXPECT_INTERNAL_ERROR(VYR_ASGN_INFO_UTIL::get_current_asgn_info_mgr(), "asgn_mgr != 0");
  EXPECT_EQ(nullptr, mgr->get_name_info_mgr(nullptr));
}

TEST_F(NameMgrNames, AnOpenReadsTheEntityDisplayOfTheFlowSwitches) {
  // The switch is read when an instance is opened, so the open made by setup has to end before the
  // option is added.
  VYR_NAME_MGR::uninit();
  VYR_SECTION* flow = m_inst->create_subsection(MRV_SECTION_TYPE_FLOW_SWITCHES, "flow");
  VYR_ASSIGNMENT* a = flow->create_assignment(nullptr, nullptr, "", "",
                                              MRV_VARIABLE_TYPE_PATH_ENTITY_DISPLAY, nullptr, "off",
                                              nullptr);
  a->create_option(flow);
  bool before = vyr_show_entity_default_flag;
  // Starting from true makes the "off" of the option visible as a change, and makes the restored
  // value distinguishable after the close.
  vyr_show_entity_default_flag = true;
  VYR_NAME_MGR::init(m_inst.get());
  EXPECT_FALSE(vyr_show_entity_default_flag);
  VYR_NAME_MGR::uninit();  // the close puts the value of the open back
  EXPECT_TRUE(vyr_show_entity_default_flag);
  // The flag is global, so the value found at the start is put back for the tests that run later.
  vyr_show_entity_default_flag = before;
}
