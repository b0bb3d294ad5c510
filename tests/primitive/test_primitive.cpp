// The primitive table: lookups by name and language, the row layout, the map's order, and
// the primitive kinds of the database services.
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lodesvc/lodesvc.h"
#include "vyr_primitive_sys.h"
#include "vyr_test_support.h"

namespace {

VYR_LANGUAGE_TYPE lang(int bits) { return static_cast<VYR_LANGUAGE_TYPE>(bits); }

struct LOOKUP_CASE {
  const char* name;
  int language;
  int primitive;               // get_primitive_enum (name)
  bool primitive_in_language;  // is_primitive (name, language)
  bool parameters;             // has_parameters (name)
  bool parameters_in_language;
};

const LOOKUP_CASE lookup_cases[] = {
    // Any case gives the row; only the case-sensitive language looks the name up as written.
    {"DFF", 0x1, 11, true, false, false},
    {"dff", 0x8, 11, true, false, false},
    {"Dff", 0x8, 11, false, false, false},
    {"Dff", 0x10, 11, true, false, false},
    {"Dff", 0x1F, 11, true, false, false},
    {"Dff", 0x0, 11, false, false, false},
    // Row 0 holds the empty name, which is still no primitive.
    {"", 0x1F, 0, false, false, false},
    {nullptr, 0x1F, 0, false, false, false},
    {"dff2", 0x1F, 0, false, false, false},
    {"dff ", 0x1F, 0, false, false, false},
    // Keywords of the text design language are primitives of that language only.
    {"input", 0x4, 869, true, false, false},
    {"INPUT", 0x1, 869, false, false, false},
    {"Constant", 0x14, 877, true, false, false},
    {"BOR2", 0x1, 880, false, false, false},
    {"band8", 0x4, 890, true, false, false},
    {"machine", 0x4, 878, true, false, false},
    {"carry_sum", 0x2, 868, true, false, false},
    {"AND12", 0x8, 815, false, false, false},
    {"and12", 0x8, 815, true, false, false},
    // Only the parameterized cell takes parameters; has_parameters lower-cases in every
    // language, so the case-sensitive one finds it in capitals.
    {"and", 0x1F, 1, true, false, false},
    {"tunable_block", 0x1, 879, true, true, true},
    {"TUNABLE_BLOCK", 0x8, 879, false, true, true},
    {"Tunable_Block", 0x0, 879, false, true, false},
    // Device cells.
    {"blackbox", 0x1F, 23, true, false, false},
    {"Brenn_Logic_Cell", 0x10, 25, true, false, false},
    {"uvell_user_flash", 0x2, 804, true, false, false},
};

void append_numbered(std::vector<std::string>& out, const char* stem, std::vector<int> counts) {
  for (int n : counts) out.push_back(stem + std::to_string(n));
}

}  // namespace

// First in this program, so that the threads race to build the map of the shared table.
TEST(PrimitiveTable, FirstCallsFromManyThreadsAgree) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&wrong, i] {
      for (const LOOKUP_CASE& c : lookup_cases)
        if (vyr_primitive_table.get_primitive_enum(c.name) != c.primitive) ++wrong[i];
    });
  }
  for (std::thread& th : threads) th.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
}

TEST(PrimitiveTable, LookupsByNameAndLanguage) {
  for (const LOOKUP_CASE& c : lookup_cases) {
    SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " language " +
                 std::to_string(c.language));
    EXPECT_EQ(vyr_primitive_table.get_primitive_enum(c.name), c.primitive);
    EXPECT_EQ(vyr_primitive_table.is_primitive(c.name), c.primitive != 0);
    EXPECT_EQ(vyr_primitive_table.is_primitive(c.name, lang(c.language)), c.primitive_in_language);
    EXPECT_EQ(vyr_primitive_table.has_parameters(c.name), c.parameters);
    EXPECT_EQ(vyr_primitive_table.has_parameters(c.name, lang(c.language)),
              c.parameters_in_language);
  }
  // A name longer than the lookup's local buffer.
  std::string long_name = "DFF" + std::string(200, 'D');
  EXPECT_EQ(vyr_primitive_table.get_primitive_enum(long_name.c_str()), 0);
}

TEST(PrimitiveTable, RowsFollowTheLayout) {
  // The named rows, in enum order.
  std::vector<std::string> named = {"and",   "nand",   "or",    "nor",   "xor",  "xnor",
                                    "not",   "inv",    "jkff",  "jkffe", "dff",  "dffe",
                                    "dffea", "srff",   "srffe", "tff",   "tffe", "latch",
                                    "gnd",   "opndrn", "vcc",   "tri"};
  std::vector<int> two_to_twelve = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::vector<int> buffered_widths = {2, 3, 4, 6, 8, 12};
  std::vector<std::string> wide;
  append_numbered(wide, "and", two_to_twelve);
  append_numbered(wide, "bnand", buffered_widths);
  append_numbered(wide, "nand", two_to_twelve);
  append_numbered(wide, "or", two_to_twelve);
  append_numbered(wide, "bnor", buffered_widths);
  append_numbered(wide, "nor", two_to_twelve);
  for (const char* n :
       {"carry", "cascade", "exp", "global", "row_global", "lcell", "soft", "carry_sum"})
    wide.push_back(n);
  std::vector<std::string> keywords = {"input", "output", "outputc", "param",   "sclk",
                                       "title", "wire",   "bidir",   "constant"};
  std::vector<std::string> buffered;
  append_numbered(buffered, "bor", buffered_widths);
  append_numbered(buffered, "band", {2, 3, 4, 6, 8});

  struct RUN {
    int first;
    const std::vector<std::string>* names;
    int mask;
  };
  std::vector<std::string> machine = {"machine"};
  const RUN runs[] = {{1, &named, 0x1F},
                      {805, &wide, 0x1F},
                      {869, &keywords, 0x4},
                      {878, &machine, 0x1F},
                      {880, &buffered, 0x4}};
  for (const RUN& r : runs)
    for (size_t i = 0; i < r.names->size(); ++i) {
      const VYR_PRIMITIVE_ENTRY& row = VYR_PRIMITIVE_STRINGS[r.first + i];
      EXPECT_EQ(row.m_name, (*r.names)[i]) << "row " << r.first + i;
      EXPECT_EQ(row.m_language_mask, r.mask) << "row " << r.first + i;
    }
  ASSERT_EQ(NUMBER_OF_VYR_PRIMITIVE, 891);
  EXPECT_STREQ(VYR_PRIMITIVE_STRINGS[0].m_name, "");
  EXPECT_EQ(VYR_PRIMITIVE_STRINGS[0].m_language_mask, 0);
  EXPECT_EQ(VYR_PRIMITIVE_STRINGS[VYR_PRIM_DFF].m_name, std::string("dff"));

  // Our rows: lower-case device cells of every language, and the parameterized cell, which
  // alone takes parameters. No name appears twice, so none of ours shadows a named row.
  std::set<std::string> names;
  for (int v = 0; v < NUMBER_OF_VYR_PRIMITIVE; ++v) {
    const VYR_PRIMITIVE_ENTRY& row = VYR_PRIMITIVE_STRINGS[v];
    EXPECT_TRUE(names.insert(row.m_name).second) << "row " << v << " repeats " << row.m_name;
    EXPECT_EQ(row.m_has_parameters, v == 879 ? 1 : 0) << "row " << v;
    if ((v >= 23 && v <= 804) || v == 879) {
      EXPECT_EQ(row.m_language_mask, 0x1F) << "row " << v;
      EXPECT_NE(row.m_name[0], '\0') << "row " << v;
      for (const char* p = row.m_name; *p; ++p) {
        EXPECT_FALSE(*p >= 'A' && *p <= 'Z') << "row " << v;
      }
    }
  }
}

TEST(PrimitiveTable, MapHoldsEachDistinctNameInByteOrder) {
  // A table of its own builds its map on the first walk and frees it when it goes.
  VYR_PRIMITIVE_TABLE table;
  std::set<std::string> distinct;
  for (int v = 0; v < NUMBER_OF_VYR_PRIMITIVE; ++v)
    distinct.insert(VYR_PRIMITIVE_STRINGS[v].m_name);

  size_t size = 0;
  const VYR_STRING* previous = nullptr;
  for (auto it = table.begin(); it != table.end(); ++it, ++size) {
    if (previous) {
      EXPECT_LT(std::strcmp(previous->c_str(), it->first.c_str()), 0) << it->first;
    }
    previous = &it->first;
    EXPECT_STREQ(VYR_PRIMITIVE_STRINGS[it->second].m_name, it->first.c_str());
  }
  EXPECT_EQ(size, distinct.size());
  EXPECT_EQ(table.begin()->first, "");
  auto find = [&table](const char* name) {
    for (auto it = table.begin(); it != table.end(); ++it)
      if (it->first == name) return it;
    return table.end();
  };
  auto and_at = find("and"), dff_at = find("dff");
  ASSERT_NE(and_at, table.end());
  ASSERT_NE(dff_at, table.end());
  EXPECT_LT(std::distance(table.begin(), and_at), std::distance(table.begin(), dff_at));
}

TEST(PrimitiveTable, DefinedDatabaseKindsNamePrimitivesOfEveryLanguage) {
  for (int type = 0; type < DB_PRIMITIVE_TYPE_COUNT; ++type) {
    const char* text = DB_PRIMITIVE_TYPE_STRING[type];
    ASSERT_NE(text, nullptr) << type;
    if (type == DB_PRIMITIVE_UNDEFINED || type == DB_PRIMITIVE_UNRESOLVED) {
      EXPECT_STREQ(text, "") << type;
      continue;
    }
    for (int bit : {0x1, 0x2, 0x4, 0x8, 0x10})
      EXPECT_TRUE(vyr_primitive_table.is_primitive(text, lang(bit))) << text << " " << bit;
  }
  EXPECT_EQ(DB_PRIMITIVE_TYPE_COUNT, 89);
  EXPECT_STREQ(DB_PRIMITIVE_TYPE_STRING[DB_PRIMITIVE_DFF], "dff");
}
