// The two record-cache managers: stored whole, and paging their slices out to slice files
// and back under a limited caching mode.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "names_vlt_fixture.h"

namespace {

typedef std::vector<uint32_t> IDS;

// A schema of each kind with a location, identified by its number; no component schema
// lists them, so they may leave memory.
VYR_INSTANCE_SCHEMA* numbered_schema(int n) {
  VYR_INSTANCE_SCHEMA* schema;
  switch (n % 3) {
    case 0: schema = new ID_COMP_SCHEMA(); break;
    case 1: schema = new ID_PORT_SCHEMA(); break;
    default: {
      auto* group = new ID_GROUP_SCHEMA();
      group->set_identifier("s" + std::to_string(n));  // renames members once it has some
      group->set_type(VYR_GROUP_INSTANCE_SCHEMA::GROUP_OF_COMPONENTS);
      ID_COMP_SCHEMA member;
      member.set_ischema_id(ZRK_OC_ID(9, uint16_t(n)));
      group->insert_member(&member);
      schema = group;
    }
  }
  if (n % 3 != 2) schema->set_identifier("s" + std::to_string(n));
  schema->set_member_id(n);
  schema->set_location(location("f" + std::to_string(n) + ".v", n));
  return schema;
}

// Inserts and gives each schema its own id, as the service does.
ZRK_OC_ID add_schema(VYR_ISCHEMA_MGR& mgr, VYR_INSTANCE_SCHEMA* schema) {
  ZRK_OC_ID id = mgr.cache().insert(schema);
  set_schema_id(schema, id);
  return id;
}

void expect_numbered(const VYR_INSTANCE_SCHEMA* schema, int n, ZRK_OC_ID id) {
  ASSERT_NE(nullptr, schema) << n;
  EXPECT_EQ("s" + std::to_string(n), schema->schema_name()->c_str());
  EXPECT_EQ(n, schema->get_member_id());
  EXPECT_EQ(id, schema->get_ischema_id());
  ASSERT_NE(nullptr, schema->get_location());
  EXPECT_EQ(n, schema->get_location()->get_line());
  EXPECT_EQ((n % 3) == 1, schema->is_port()) << n;
  if (n % 3 == 2) {
    const VYR_GROUP_INSTANCE_SCHEMA* group = schema->dynamic_cast_to_VYR_GROUP_INSTANCE_SCHEMA();
    ASSERT_NE(nullptr, group) << n;
    ID_COMP_SCHEMA member;
    member.set_ischema_id(ZRK_OC_ID(9, uint16_t(n)));
    EXPECT_TRUE(group->is_member(&member)) << n;
  }
}

VYR_NAME_INFO* numbered_record(int n) {
  auto* record = new VYR_NAME_INFO();
  record->m_parent_id = uint32_t(100 + n);
  record->m_count_synthesized_from = n;
  if (n % 2 == 0) record->m_children = map_of<VYR_MAP_OF_INSTANCE_NAME_CI>({uint32_t(n + 9), 1});
  return record;
}

void expect_record(const VYR_NAME_INFO* record, int n) {
  ASSERT_NE(nullptr, record) << n;
  EXPECT_EQ(uint32_t(100 + n), record->get_parent_id());
  EXPECT_EQ(n, record->m_count_synthesized_from);
  if (n % 2 == 0) {
    ASSERT_NE(nullptr, record->m_children) << n;
    EXPECT_EQ((IDS{uint32_t(n + 9), 1}), ids_of(record->m_children)) << n;
    // The record is the map's only holder.
    EXPECT_TRUE(record->m_children->release_holder()) << n;
    record->m_children->add_holder();
  } else {
    EXPECT_EQ(nullptr, record->m_children) << n;
  }
}

class StoredRecordCaches : public ::testing::Test {
 protected:
  VYR_TEMP_DIR m_dir;
};

}  // namespace

TEST_F(StoredRecordCaches, ManagersComeBackWithEveryRecordAndSlice) {
  STORE_HOLDER holder;
  holder.ischema_mgr = new VYR_ISCHEMA_MGR("", 2, VYR_ISCHEMA_MGR::CACHE::NO_CACHING);
  holder.name_info_mgr = new VYR_NAME_INFO_MGR("", 3, VYR_NAME_INFO_MGR::CACHE::NO_CACHING);
  std::vector<ZRK_OC_ID> schema_ids, record_ids;
  for (int n = 0; n < 5; ++n)
    schema_ids.push_back(add_schema(*holder.ischema_mgr, numbered_schema(n)));
  for (int n = 0; n < 7; ++n)
    record_ids.push_back(holder.name_info_mgr->cache().insert(numbered_record(n)));
  // An erased record leaves its slot empty.
  holder.name_info_mgr->cache().erase(record_ids[3]);
  std::unique_ptr<STORE_HOLDER> read(file_round_trip(m_dir.file("mgrs"), &holder));
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(image_of(&holder), image_of(read.get()));
  ASSERT_NE(nullptr, read->ischema_mgr);
  ASSERT_NE(nullptr, read->name_info_mgr);
  EXPECT_EQ(3u, read->ischema_mgr->cache().slice_count());
  EXPECT_EQ(3u, read->name_info_mgr->cache().slice_count());
  for (int n = 0; n < 5; ++n)
    expect_numbered(read->ischema_mgr->cache().get_const(schema_ids[n]), n, schema_ids[n]);
  for (int n = 0; n < 7; ++n) {
    const VYR_NAME_INFO* record = read->name_info_mgr->cache().get_const(record_ids[n]);
    if (n == 3)
      EXPECT_EQ(nullptr, record);
    else
      expect_record(record, n);
  }
}

TEST_F(StoredRecordCaches, SlicesPageOutAndBackUnderALimitedCachingMode) {
  VYR_ISCHEMA_MGR schemas(m_dir.file("ischema"), 2, 1);
  VYR_NAME_INFO_MGR records(m_dir.file("name_info"), 2, 1);
  std::vector<ZRK_OC_ID> schema_ids, record_ids;
  for (int n = 0; n < 6; ++n) {
    schema_ids.push_back(add_schema(schemas, numbered_schema(n)));
    record_ids.push_back(records.cache().insert(numbered_record(n)));
  }
  // One slice of each stays; the others went to their slice files.
  EXPECT_EQ(1u, schemas.cache().slices_loaded());
  EXPECT_EQ(1u, records.cache().slices_loaded());
  for (uint16_t slice = 0; slice < 2; ++slice) {
    EXPECT_TRUE(std::filesystem::exists(schemas.cache().slice_file_name(slice))) << slice;
    EXPECT_TRUE(std::filesystem::exists(records.cache().slice_file_name(slice))) << slice;
  }
  // Every record comes back from its file, in any order, as often as it is asked for.
  for (int round = 0; round < 2; ++round) {
    for (int n : {0, 5, 2, 3, 1, 4}) {
      expect_numbered(schemas.cache().get_const(schema_ids[n]), n, schema_ids[n]);
      expect_record(records.cache().get_const(record_ids[n]), n);
    }
  }
  EXPECT_EQ(0u, schemas.cache().write_failures());
  EXPECT_EQ(0u, records.cache().write_failures());
}
