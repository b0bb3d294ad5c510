// The table of registered types, the record functions, traps and stubs.
#include <cstdio>
#include <map>
#include <memory>

#include "toy_persist.h"
#include "vyr_test_support.h"

// Rows without a record are only counted and printed, so a missing type does not fail the test;
// the checks after the `continue` apply to rows that have a record.
TEST(PersistRegistry, ListsEveryRowWithItsLayoutNumber) {
  size_t count = 0;
  const VYR_VLT_REGISTRY_ROW* rows = vyr_vlt_registry_rows(&count);
  ASSERT_EQ(count, 121u);
  std::vector<const VLT_THUNK_INFO*> registered = vlt_registered_records();
  size_t missing = 0, last_position = 0;
  for (size_t i = 0; i < count; ++i) {
    const VYR_VLT_REGISTRY_ROW& row = rows[i];
    EXPECT_EQ(row.order, static_cast<int>(i + 1));
    std::printf("%3d  0x%08X  %-12s %-46s %s\n", row.order, row.layout_number,
                row.kind == VYR_VLT_ABSTRACT      ? "abstract"
                : row.kind == VYR_VLT_POLYMORPHIC ? "polymorphic"
                                                  : "plain",
                row.type_name, row.record ? "registered" : "missing");
    if (!row.record) {
      ++missing;
      continue;
    }
    EXPECT_EQ(row.record->layout_number(), row.layout_number) << row.type_name;
    EXPECT_EQ(row.record->line(), row.line) << row.type_name;
    EXPECT_EQ(row.record->is_abstract(), row.kind == VYR_VLT_ABSTRACT) << row.type_name;
    // Compares addresses: looking a record up by its own key must give this very object, not one
    // with equal contents.
    EXPECT_EQ(vlt_find_record(row.record->key()), row.record) << row.type_name;
    // Present rows register in table order.
    size_t position = std::find(registered.begin(), registered.end(), row.record) -
                      registered.begin();
    // A record that is not in the list makes std::find return end(), so `position` equals
    // registered.size() and the test stops here.
    ASSERT_LT(position, registered.size()) << row.type_name;
    // Gaps are allowed, since other records may lie between two rows: positions 3, 7, 9 pass,
    // while 7 followed by 3 fails.
    EXPECT_GE(position, last_position) << row.type_name;
    last_position = position;
  }
  std::printf("%zu of %zu registered types still missing\n", missing, count);
  // A few fixed points of the table.
  EXPECT_STREQ(rows[0].type_name, "ZRK_OBJECT_CACHE<VYR_INSTANCE_SCHEMA>");
  // The index starts at 0 but `order` at 1, so rows[29] has order 30 and rows[120] is the last of
  // the 121 rows.
  EXPECT_EQ(rows[0].layout_number, 0x0Au);
  EXPECT_EQ(rows[29].layout_number, rows[35].layout_number);  // bool and time options share one
  EXPECT_STRNE(rows[29].type_name, rows[35].type_name);
  EXPECT_EQ(rows[87].kind, VYR_VLT_ABSTRACT);
  EXPECT_EQ(rows[107].layout_number, 0x00FF95ADu);
  EXPECT_EQ(rows[120].line, 532);
}

TEST(PersistRegistry, BasicTypeRecordsTransferTheirValues) {
  EXPECT_EQ(vyr_uint32_thunk.layout_number(), 0u);
  EXPECT_EQ(vyr_std_string_thunk.size(), sizeof(std::string));
  EXPECT_STREQ(vyr_std_string_thunk.source(), "vlt_classid_sys");
  // A string element through its record inside an array round trips.
  void* mem = vyr_std_string_thunk.m_create(&vyr_std_string_thunk, nullptr);
  // m_construct builds the string in the memory from m_create, and m_destruct has to run before
  // mem_free, which releases storage without calling a destructor.
  vyr_std_string_thunk.m_construct(mem);
  EXPECT_TRUE(static_cast<std::string*>(mem)->empty());
  vyr_std_string_thunk.m_destruct(mem);
  mem_free(mem);
}

TEST(PersistRegistry, CreateArrayForms) {
  VLT_CHUNK_ALLOCATOR chunks;
  // Through a chunk allocator: a 64-bit count before the objects, also for zero objects.
  char* zero = static_cast<char*>(TOY_LEAF::s_thunk.m_create_array(&TOY_LEAF::s_thunk, 0, &chunks));
  uint64_t stored = 99;
  // The returned pointer is the first object, so the count is in the eight bytes just before it.
  std::memcpy(&stored, zero - 8, 8);
  EXPECT_EQ(stored, 0u);
  TOY_LEAF* leaves =
      static_cast<TOY_LEAF*>(TOY_LEAF::s_thunk.m_create_array(&TOY_LEAF::s_thunk, 3, &chunks));
  std::memcpy(&stored, reinterpret_cast<char*>(leaves) - 8, 8);
  EXPECT_EQ(stored, 3u);
  EXPECT_EQ(leaves[2].kind(), 1);
  // Only the destructors are run by hand: the storage belongs to `chunks` and must not go to
  // mem_free.
  for (int i = 0; i < 3; ++i) leaves[i].~TOY_LEAF();
  // Tracked allocation: a count word for types with a destructor.
  TOY_ASGN* asgns =
      static_cast<TOY_ASGN*>(TOY_ASGN::s_thunk.m_create_array(&TOY_ASGN::s_thunk, 2, nullptr));
  std::memcpy(&stored, reinterpret_cast<char*>(asgns) - 8, 8);
  EXPECT_EQ(stored, 2u);
  for (int i = 0; i < 2; ++i) asgns[i].~TOY_ASGN();
  // The tracked block starts at the count word, eight bytes before the first object, and that
  // address is the one to free.
  mem_free(reinterpret_cast<char*>(asgns) - 8);
  // Basic types: neither count nor initialization; an impossible size gives null.
  void* ints = vyr_uint32_thunk.m_create_array(&vyr_uint32_thunk, 4, &chunks);
  // This record does not take its array from `chunks` even when given it, so the test frees the
  // array itself, from the first element.
  EXPECT_FALSE(chunks.owns(ints));
  mem_free(ints);
  // SIZE_MAX / 2 elements of more than two bytes each exceed what size_t can hold.
  EXPECT_EQ(TOY_ASGN::s_thunk.m_create_array(&TOY_ASGN::s_thunk, SIZE_MAX / 2, nullptr), nullptr);
}

TEST(PersistRegistry, AbstractTrapsAndAutoMatchStubs) {
  // Makes an internal error arrive as an exception for the rest of this test, so its text, module,
  // file and line can be checked.
  VYR_THROWING_HANDLER_SCOPE handler;
  const VLT_THUNK_INFO& node = TOY_NODE::s_thunk;
  // The texts differ only at the end (nothing, 2 or 3), which tells the three entry points apart.
  struct CASE {
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {[&] { node.m_create(&node, nullptr); }, "Class was declared abstract, but it is not.\n"},
      {[&] { node.m_create_array(&node, 1, nullptr); },
       "Class was declared abstract, but it is not 2.\n"},
      {[&] { node.m_construct(nullptr); }, "Class was declared abstract, but it is not 3.\n"},
  };
  for (const CASE& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no trap";
    } catch (const MSG_INTERNAL_ERROR_THROWN& e) {
      EXPECT_EQ(e.condition(), c.text);
      EXPECT_EQ(e.module(), "VYR");
      EXPECT_EQ(e.file(), "vyrcore__vlt");
      EXPECT_EQ(e.line(), 1);
    }
  }
  size_t count = 0;
  const VYR_VLT_STUB_ROW* stubs = vyr_vlt_auto_match_stub_rows(&count);
  ASSERT_EQ(count, 89u);
  std::map<std::string, int> lines;
  for (size_t i = 0; i < count; ++i) lines[stubs[i].class_name] = stubs[i].line;
  EXPECT_EQ(lines.size(), 89u);
  EXPECT_EQ(lines["VYR_RANGE"], 17);
  EXPECT_EQ(lines["VYR_LOCATION_OPTION"], 161);
  EXPECT_EQ(lines["VYR_SIM_ACTION_PT_INSTANCE"], 497);
  EXPECT_EQ(lines["VYR_MAP_OF_INSTANCE_NAME_CI"], 545);
  EXPECT_EQ(lines["VYR_WILDCARD_MANAGER"], 605);
  try {
    vyr_vlt_auto_match_stub("VYR_TIME_OPTION");
  } catch (const MSG_INTERNAL_ERROR_THROWN& e) {
    EXPECT_EQ(e.condition(),
              "Auto-generation of VYR_TIME_OPTION::is_auto_match_vlt_xfr is not enabled");
    EXPECT_EQ(e.file(), "vyrcore__vltg");
    EXPECT_EQ(e.line(), 155);
  }
}

TEST(PersistRegistryDeathTest, AbstractCreateStopsTheProcess) {
  // With no throwing handler in place the trap ends the process; EXPECT_DEATH runs the call in a
  // child process and searches its error output for the text.
  EXPECT_DEATH(TOY_NODE::s_thunk.m_construct(nullptr),
               "Class was declared abstract, but it is not 3");
}
