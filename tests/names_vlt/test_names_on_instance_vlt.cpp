// Names and maps read with no service attach to the open instance's service on first use.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "names_vlt_fixture.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_name_service_sys.h"
#include "vyr_options_sys.h"

namespace {

typedef std::vector<uint32_t> IDS;

// A simulation instance for "top" under the name manager.
class StoredNamesOnAnInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    m_inst = new VYR_SIM_ACTION_PT_INSTANCE("sim", "user", "", "top");
    m_inst->create_type_db();
    VYR_NAME_MGR::init(m_inst);
    m_inst->initialize_name_vector("top");
    m_service = m_inst->get_name_service();
    m_top = m_inst->get_rooted_at();
    ASSERT_NE(nullptr, m_top);
  }
  void TearDown() override {
    delete m_inst;
    if (VYR_NAME_MGR::is_initialized()) VYR_NAME_MGR::uninit();
  }
  VYR_INSTANCE_NAME* child(const std::string& level) {
    VYR_INSTANCE_NAME* name = m_service->create_instance_name(level, "ent", "work", m_top);
    EXPECT_NE(nullptr, name) << level;
    return name;
  }

  VYR_TEMP_DIR m_dir;
  VYR_SIM_ACTION_PT_INSTANCE* m_inst = nullptr;
  VYR_NAME_SERVICE* m_service = nullptr;
  VYR_INSTANCE_NAME* m_top = nullptr;
};

}  // namespace

TEST_F(StoredNamesOnAnInstance, ReadNamesAndMapsAttachToTheOpenInstanceOnFirstUse) {
  VYR_INSTANCE_NAME* u2 = child("u2");
  VYR_INSTANCE_NAME* u1 = child("u1");
  STORE_HOLDER holder;
  auto* name = new VYR_CONCRETE_INSTANCE_NAME(u1->get_schema(),
                                              VYR_INSTANCE_NAME_FLAG(VYR_INSTANCE_NAME_FLAG::REG));
  name->set_name_id(u1->get_name_id());
  name->set_name_service(nullptr);
  auto* map = new VYR_MAP_OF_INSTANCE_NAME_CS();
  map->set_name_service(m_service);
  map->insert(u2->get_name_id());
  map->insert(u1->get_name_id());
  map->add_holder();
  map->set_name_service(nullptr);
  holder.names = {name};
  holder.maps = {map};
  const IDS by_key = {u1->get_name_id(), u2->get_name_id()};
  EXPECT_EQ(by_key, ids_of(map));

  std::unique_ptr<STORE_HOLDER> read(file_round_trip(m_dir.file("attach"), &holder));
  ASSERT_NE(nullptr, read);
  VYR_INSTANCE_NAME* copy = read->names.at(0);
  EXPECT_EQ(m_service, copy->get_name_service());
  EXPECT_EQ(u1->get_schema(), copy->get_schema());
  EXPECT_EQ(u1->get_ischema_id(), copy->get_ischema_id());
  // The map keeps the stored order and, without service, orders new children by their keys
  // through the open instance's.
  VYR_MAP_OF_INSTANCE_NAME* children = read->maps.at(0);
  EXPECT_EQ(by_key, ids_of(children));
  EXPECT_EQ(nullptr, children->get_name_service());
  VYR_INSTANCE_NAME* u0 = child("u0");
  EXPECT_TRUE(children->insert(u0->get_name_id()).second);
  EXPECT_EQ((IDS{u0->get_name_id(), u1->get_name_id(), u2->get_name_id()}), ids_of(children));
}

// A component schema's parameters come back with it, their assignments owned.
TEST_F(StoredNamesOnAnInstance, ComponentSchemaParametersComeBack) {
  STORE_HOLDER holder;
  auto* owner = new VYR_COMPONENT_SCHEMA(static_cast<YGT_ADD_NETLIST*>(nullptr));
  holder.comp_schemas = {owner};
  ASSERT_NE(nullptr,
            owner->create_parameter("WIDTH", "8", nullptr, MRV_VARIABLE_TYPE_HDL_PARAM, false));
  ASSERT_NE(nullptr,
            owner->create_parameter("DEPTH", "4", nullptr, MRV_VARIABLE_TYPE_HDL_PARAM, false));
  std::unique_ptr<STORE_HOLDER> read(file_round_trip(m_dir.file("parameters"), &holder));
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(image_of(&holder), image_of(read.get()));
  VYR_COMPONENT_SCHEMA* copy = read->comp_schemas.at(0);
  ASSERT_EQ(2u, copy->size_parameter());
  std::set<const VYR_ASSIGNMENT*> assignments;
  for (auto it = copy->begin_parameter(); it != copy->end_parameter(); ++it)
    assignments.insert((*it)->get_assignment());
  EXPECT_EQ(2u, assignments.size());
  ASSERT_EQ(0u, assignments.count(nullptr));
  // The record manager the assignments refer to belongs to the instance; here, to the test.
  std::unique_ptr<VYR_ASGN_INFO_MGR> records((*assignments.begin())->get_mgr());
  read.reset();
}

// An option whose assignment nothing owns makes the read fail after every object is made.
// The discard frees names that link to parents and groups, and a component schema with lists
// and parameters, without looking for a service; the instance whose ids the names carry is
// left as it was.
TEST_F(StoredNamesOnAnInstance, AFailedReadFreesLinkedNamesWithoutAService) {
  VYR_INSTANCE_NAME* u1 = child("u1");
  VYR_INSTANCE_NAME* u2 = child("u2");
  const IDS before = ids_of(m_top->get_m_children());
  STORE_HOLDER holder;
  auto* member = new VYR_MEMBER_INSTANCE_NAME();
  member->set_name_id(u1->get_name_id());
  member->set_uint_data(UINT_GROUP_ID, u2->get_name_id());
  member->set_name_service(nullptr);
  auto* group = new VYR_GROUP_INSTANCE_NAME();
  group->set_name_id(u2->get_name_id());
  group->set_uint_data(INT_PARENT_ID, m_top->get_name_id());
  group->set_name_service(nullptr);
  auto* root = new VYR_ACTION_PT_INSTANCE_NAME();
  root->set_name_id(m_top->get_name_id());
  root->set_uint_data(INT_PARENT_ID, u1->get_name_id());
  root->set_name_service(nullptr);
  holder.names = {member, group, root};
  auto* owner = new VYR_COMPONENT_SCHEMA(static_cast<YGT_ADD_NETLIST*>(nullptr));
  auto* schema = new ID_COMP_SCHEMA();
  schema->set_identifier("u9");
  schema->set_parent_component(owner);
  holder.schemas.push_back(schema);
  holder.comp_schemas = {owner};
  ASSERT_NE(nullptr,
            owner->create_parameter("WIDTH", "8", nullptr, MRV_VARIABLE_TYPE_HDL_PARAM, false));
  std::unique_ptr<VYR_ASSIGNMENT> stray(new VYR_ASSIGNMENT(
      nullptr, nullptr, "", "", MRV_VARIABLE_TYPE_HDL_PARAM, "DEPTH", "4", nullptr, nullptr,
      VYR_ASGN_INFO_UTIL::get_current_asgn_info_mgr(), false, false));
  ASSERT_NE(nullptr, stray->create_option(owner));

  // Read with no instance open, as a file is read before any instance exists.
  std::string error;
  VYR_NAME_MGR::uninit();
  std::unique_ptr<STORE_HOLDER> read(file_round_trip(m_dir.file("failed"), &holder, &error));
  VYR_NAME_MGR::init(m_inst);
  EXPECT_EQ(nullptr, read);
  EXPECT_NE(std::string::npos, error.find("object that nothing owns")) << error;
  EXPECT_EQ(before, ids_of(m_top->get_m_children()));
  EXPECT_EQ(u1, m_service->get_instance_name(u1->get_name_id()));
  EXPECT_EQ(m_top, u1->get_parent());
}
