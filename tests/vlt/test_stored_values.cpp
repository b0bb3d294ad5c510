/*
 * Writes values to stored images in a temporary directory, reads them back and compares the result
 * with what was written. HOLDER gathers embedded values, containers keyed by basic records and an
 * optional vector in one object, so a single round trip takes them all through their transfer
 * functions. Other tests store an identifier or a flag word as the root object itself, or call the
 * array functions of the basic thunks with no image at all. Objects made by a read belong to the
 * test, which frees them through unique_ptr or delete.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "stored_support.h"
#include "vyr_identifier_sys.h"
#include "vyr_test_support.h"
#include "vyr_vlt_basic.h"
#include "vyr_vlt_flag_word.h"

namespace {

enum TEST_COLOR { TEST_RED = 0, TEST_TOP = 31 };
enum TEST_SHAPE { TEST_ROUND = 0 };

}  // namespace

VYR_VLT_DEFINE_FLAG_WORD(TEST_COLOR, );
VYR_VLT_DEFINE_FLAG_WORD(TEST_SHAPE, );

namespace {

typedef std::vector<int32_t, VYR_STL_ALLOCATOR<int32_t>> INT_VEC;

// Embeds each value class and uses the basic records as container keys.
struct HOLDER {
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<HOLDER> s_thunk;
  VYR_IDENTIFIER m_id;
  VYR_GEN_ENUM_FLAG<TEST_COLOR> m_colors;
  VYR_GEN_ENUM_FLAG<MRV_ARGUMENT_TYPE_ENUM> m_arguments;
  VYR_IDENTIFIER_STRING_PAIR m_pair;
  std::map<VYR_IDENTIFIER_STRING_PAIR, int32_t> m_by_pair;
  std::map<MRV_VARIABLE_TYPE_ENUM, std::string> m_by_type;
  INT_VEC* m_synonyms = nullptr;

  // The vector is built by placement new in memory from vyr_mem_alloc, so it is taken down in the
  // same two steps: destructor first, then vyr_mem_free. A plain delete would not pair with that
  // allocation.
  ~HOLDER() {
    if (m_synonyms) {
      m_synonyms->~INT_VEC();
      vyr_mem_free(m_synonyms);
    }
  }
  // HOLDER has no separate reader, so this one sequence serves both directions. The order of the
  // transfers is the order of the data, and each field call names and numbers the transfer that
  // follows it.
  void operator<<(VYR_VLT_SEGMENT& s) {
    vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
    vyr_vlt_scope::field(s, "m_id", 1);
    m_id << s;
    vyr_vlt_scope::field(s, "m_colors", 2);
    m_colors << s;
    vyr_vlt_scope::field(s, "m_arguments", 3);
    m_arguments << s;
    vyr_vlt_scope::field(s, "m_pair", 4);
    vyr_xfr_pair(m_pair, s, VYR_XFR_EMBEDDED{}, VYR_XFR_STRING{});
    vyr_vlt_scope::field(s, "m_by_pair", 5);
    // The key's transfer is itself a pair of transfers, one for each half of the key, followed by
    // the transfer of the mapped value.
    vyr_xfr_keyed(m_by_pair, s, &vyr_identifier_string_pair_thunk, "size == (UINT)_map.size()",
                  VYR_XFR_PAIR<VYR_XFR_EMBEDDED, VYR_XFR_STRING>{}, VYR_XFR_INT{});
    vyr_vlt_scope::field(s, "m_by_type", 6);
    vyr_xfr_keyed(m_by_type, s, &vyr_mrv_variable_type_thunk, "size == (UINT)_map.size()",
                  VYR_XFR_ENUM{}, VYR_XFR_STRING{});
    vyr_vlt_scope::field(s, "m_synonyms", 7);
    vyr_xfr_optional_int_vector(m_synonyms, s);
  }
};
VLT_CLASS_THUNK<HOLDER> HOLDER::s_thunk(VYR_VLT_PLAIN_RECORD(HOLDER, 0x5A0E0001, 1));

// Allocates in the way ~HOLDER frees, so the result can be handed to m_synonyms.
INT_VEC* new_vec(std::initializer_list<int32_t> values) {
  return new (vyr_mem_alloc(sizeof(INT_VEC))) INT_VEC(values);
}

}  // namespace

TEST(StoredValues, IdentifiersRoundTripAndAReadTextIsOwned) {
  VYR_TEMP_DIR dir;
  // The null text stands for an identifier without text. EXPECT_STREQ takes two null pointers as
  // equal but a null and an empty string as different, so the read must give back the same form of
  // c_str().
  const char* texts[] = {nullptr, "a", "top|cnt:u1|reg[3]~syn", "text with \xc3\xa9 and spaces"};
  for (const char* text : texts) {
    VYR_IDENTIFIER id(text);
    std::unique_ptr<VYR_IDENTIFIER> read(stored_round_trip(dir.file("id"), &id));
    ASSERT_TRUE(read);
    EXPECT_EQ(id.empty(), read->empty());
    EXPECT_STREQ(id.c_str(), read->c_str());
    // The read text behaves as the identifier's own: it is replaced and freed normally.
    read->set_string("replaced");
    EXPECT_STREQ("replaced", read->c_str());
  }
}

TEST(StoredValues, EmbeddedValuesAndBasicKeysRoundTrip) {
  VYR_TEMP_DIR dir;
  HOLDER h;
  h.m_id = "name";
  h.m_colors.set_flags(0xFFFFFFFFu);
  h.m_arguments.set_flag(MRV_ARGUMENT_TYPE_LIBRARY);
  // The explicit length 7 keeps the zero byte and the x after it. Built from the bare literal the
  // string would end after "value", and a transfer that stopped at a zero byte would go unnoticed.
  h.m_pair = {VYR_IDENTIFIER("key"), std::string("value\0x", 7)};
  h.m_by_pair[{VYR_IDENTIFIER("b"), "2"}] = 2;
  h.m_by_pair[{VYR_IDENTIFIER(), ""}] = 0;
  h.m_by_pair[{VYR_IDENTIFIER("a"), "9"}] = -1;
  h.m_by_type[MRV_VARIABLE_TYPE_PIN_SITE] = "pin";
  h.m_by_type[MRV_VARIABLE_TYPE_NONE] = "";
  h.m_synonyms = new_vec({3, -1, 2147483647});
  std::unique_ptr<HOLDER> read(stored_round_trip(dir.file("holder"), &h));
  ASSERT_TRUE(read);
  EXPECT_STREQ("name", read->m_id.c_str());
  EXPECT_EQ(0xFFFFFFFFu, read->m_colors.get_flags());
  EXPECT_TRUE(read->m_arguments.test_flag(MRV_ARGUMENT_TYPE_LIBRARY));
  EXPECT_EQ(h.m_arguments, read->m_arguments);
  EXPECT_EQ(h.m_pair, read->m_pair);
  EXPECT_EQ(h.m_by_pair, read->m_by_pair);
  EXPECT_EQ(h.m_by_type, read->m_by_type);
  ASSERT_TRUE(read->m_synonyms);
  EXPECT_EQ(*h.m_synonyms, *read->m_synonyms);
  std::string dump = vlt_dump_file(dir.file("holder.vyr").c_str());
  EXPECT_NE(dump.find("int -1"), std::string::npos) << dump;  // all 32 flags set

  // An absent vector stores the flag alone; reading it frees the vector held before.
  h.m_synonyms->~INT_VEC();
  vyr_mem_free(h.m_synonyms);
  // Cleared before the write and before h is destroyed: a pointer left here would be followed by
  // the transfer and freed again by ~HOLDER.
  h.m_synonyms = nullptr;
  VLT_ARCHIVE archive(dir.file("holder").c_str());
  ASSERT_TRUE(vlt_write_ptr(archive, "", "vyr", vyr_xfr_root_ptr<HOLDER>, &h));
  std::vector<unsigned char> bytes;
  VLT_IO::read_file(dir.file("holder.vyr"), bytes);
  HOLDER* again = nullptr;
  ASSERT_TRUE(
      vlt_read_ptr_from_buffer(bytes.data(), bytes.size(), vyr_xfr_root_ptr<HOLDER>, again));
  std::unique_ptr<HOLDER> owner(again);
  EXPECT_EQ(nullptr, again->m_synonyms);
}

TEST(StoredValues, FlagWordsShareALayoutButAreReadAsTheirOwnClass) {
  VYR_TEMP_DIR dir;
  EXPECT_EQ(0x70AE5B6Fu, VYR_GEN_ENUM_FLAG<TEST_COLOR>::s_thunk.layout_number());
  EXPECT_EQ(0x70AE5B6Fu, VYR_GEN_ENUM_FLAG<MRV_ARGUMENT_TYPE_ENUM>::s_thunk.layout_number());
  EXPECT_STREQ("vyrcore__vlt.h", VYR_GEN_ENUM_FLAG<TEST_SHAPE>::s_thunk.source());
  VYR_GEN_ENUM_FLAG<TEST_COLOR> colors(0x80000001u);
  VLT_ARCHIVE archive(dir.file("flags").c_str());
  ASSERT_TRUE(
      vlt_write_ptr(archive, "", "vyr", vyr_xfr_root_ptr<VYR_GEN_ENUM_FLAG<TEST_COLOR>>, &colors));
  VYR_GEN_ENUM_FLAG<TEST_COLOR>* read = nullptr;
  ASSERT_TRUE(
      vlt_read_ptr(archive, "", "vyr", vyr_xfr_root_ptr<VYR_GEN_ENUM_FLAG<TEST_COLOR>>, read));
  ASSERT_TRUE(read);
  EXPECT_EQ(colors, *read);
  delete read;
  VYR_GEN_ENUM_FLAG<TEST_SHAPE>* shape = nullptr;
  // The file holds a TEST_COLOR word. Asking for the TEST_SHAPE word must throw rather than return
  // the same 32 bits under another type.
  EXPECT_THROW(vlt_read_ptr(archive, "", "vyr", vyr_xfr_root_ptr<VYR_GEN_ENUM_FLAG<TEST_SHAPE>>,
                            shape),
               VLT_DATABASE_EXCEPTION);
}

TEST(StoredValues, ArraysOfBasicTypesWithDestructorsAreConstructed) {
  VLT_CHUNK_ALLOCATOR chunks;
  for (const VLT_THUNK_INFO* record : {&vyr_std_string_thunk, &vyr_identifier_string_pair_thunk}) {
    char* first = static_cast<char*>(record->m_create_array(record, 3, &chunks));
    ASSERT_TRUE(first);
    EXPECT_FALSE(chunks.owns(first));
    uint64_t count = 0;
    std::memcpy(&count, first - 8, 8);
    EXPECT_EQ(3u, count);
    for (int i = 0; i < 3; ++i) record->m_destruct(first + i * record->size());
    // The element count sits in the 8 bytes before the first element, so the block to free starts
    // at first - 8. The elements are destructed first, because freeing the block runs no
    // destructors.
    mem_free(first - 8);
  }
  char* pairs = static_cast<char*>(vyr_identifier_string_pair_thunk.m_create_array(
      &vyr_identifier_string_pair_thunk, 1, nullptr));
  auto* pair = reinterpret_cast<VYR_IDENTIFIER_STRING_PAIR*>(pairs);
  EXPECT_TRUE(pair->first.empty() && pair->second.empty());
  // A text of this length has its own heap memory, which only a real destructor call on the pair
  // releases.
  pair->second = "a string long enough to leave the small buffer";
  vyr_identifier_string_pair_thunk.m_destruct(pair);
  mem_free(pairs - 8);
}
