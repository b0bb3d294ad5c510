/*
 * Pins the results of the free helpers for comparing, converting, splitting and naming text on
 * literal inputs, many of them edge cases such as null, empty, malformed or overflowing text.
 * Tests with many cases run a table of rows through one function. The tests share no state, so
 * they can run in any order. The stored directory test writes below a fresh directory in /tmp and
 * removes it in its last step, so an ASSERT that fails earlier leaves it behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "pyr_basics/pyr_basics.h"

TEST(Basics, CompareFunctions) {
  EXPECT_EQ(0, gen_strcmp(nullptr, ""));
  EXPECT_LT(gen_strcmp("A", "a"), 0);
  EXPECT_EQ(0, gen_stricmp("AbC", "aBc"));
  EXPECT_LT(gen_stricmp("abc", "ABD"), 0);
  // Only ASCII letters fold.
  EXPECT_NE(0, gen_stricmp("\xc4", "\xe4"));
  // The limit of 11 stops just before the exclamation mark, the one character that makes the
  // second text longer.
  EXPECT_EQ(0, gen_strnicmp("HELLO world", "hello WORLD!", 11));
  EXPECT_EQ(3u, gen_strlen("abc"));
  EXPECT_EQ(0u, gen_strlen(nullptr));
  char buf[4];
  // Four bytes hold three characters and the terminator, so the copy is cut short but still
  // terminated.
  EXPECT_STREQ("abc", gen_strcpy(buf, sizeof buf, "abcdef"));
}

TEST(Basics, LexicalCompareOrdersDigitRunsByValue) {
  struct ROW {
    const char* a;
    const char* b;
    int sign;
  } rows[] = {
      {"9", "10", -1},   {"d9", "d10", -1}, {"d10", "d9", 1}, {"a", "b", -1},
      {"x2y", "x2y", 0}, {"07", "7", -1},   {"", "0", -1},    {"abc", "ab", 1},
  };
  for (const ROW& r : rows) {
    int c = gen_lexcmp(r.a, r.b);
    // The sign alone is compared, so the function may return any magnitude. Numeric order puts d9
    // before d10, and 07 still sorts before 7 although the values are equal.
    EXPECT_EQ(r.sign, (c > 0) - (c < 0)) << r.a << " vs " << r.b;
  }
}

TEST(Basics, IntegerConversionSaturatesAndChecks) {
  EXPECT_EQ(42, gen_atoi("  42abc"));
  EXPECT_EQ(-17, gen_atoi("-17"));
  // Twenty digits overflow 64 bits as well. Clamping to int64_t and then truncating to int would
  // give -1 here and 0 for the negative text.
  EXPECT_EQ(std::numeric_limits<int>::max(), gen_atoi("99999999999999999999"));
  EXPECT_EQ(std::numeric_limits<int>::min(), gen_atoi("-99999999999999999999"));
  EXPECT_EQ(std::numeric_limits<int64_t>::min(), gen_atol("-9223372036854775808"));
  EXPECT_EQ(std::numeric_limits<int64_t>::max(), gen_atol("9223372036854775808"));
  // The 5 is a marker: a rejected text must leave the output untouched.
  int32_t v = 5;
  EXPECT_FALSE(gen_parse_int32("2147483648", &v));
  EXPECT_FALSE(gen_parse_int32("12x", &v));
  EXPECT_FALSE(gen_parse_int32("", &v));
  EXPECT_EQ(5, v);
  EXPECT_TRUE(gen_parse_int32("-2147483648", &v));
  EXPECT_EQ(std::numeric_limits<int32_t>::min(), v);
  EXPECT_EQ("101", gen_itoa(5, 2));
  // Other bases print sign and magnitude, so -255 is -ff and not the two's complement ffffff01.
  EXPECT_EQ("-ff", gen_itoa(-255, 16));
}

TEST(Basics, RealConversionIgnoresLocaleAndSaturates) {
  EXPECT_DOUBLE_EQ(2.5, gen_local_atof(" 2.5ns"));
  EXPECT_DOUBLE_EQ(-1e3, gen_local_atof("-1e3"));
  EXPECT_DOUBLE_EQ(0.0, gen_local_atof("abc"));
  EXPECT_EQ(std::numeric_limits<double>::infinity(), gen_local_atof("1e999"));
}

TEST(Basics, StoredDatabaseNamesAreStableAndStayInTheirDirectory) {
  struct ROW {
    const char* name;
    const char* kind;
    const char* dir;
    const char* file;
  } rows[] = {
      {"top", "cmp", nullptr, "db/top.cmp"},
      {"top", "smart_action.txt", nullptr, "db/top.smart_action.txt"},
      {"../etc/x", "cmp", nullptr, "db/..%2Fetc%2Fx.cmp"},
      {"a%2Fb", "k", nullptr, "db/a%252fb.k"},
      {"a\nb", "k/", "out/", "out/a%0Ab.k%2F"},
      {"", "", "work", "work/."},
      {"Top", "CMP", nullptr, "db/top.cmp"},
      {"TOP_Ä", "cmp", "Out", "Out/top_\xc3\x84.cmp"},
  };
  // Names fold to lower case before they are escaped: a%2Fb becomes a%2fb and then a%252fb, while
  // the escape made for a real slash keeps its capital F. Escaping the percent sign keeps those
  // two kinds of name apart. The directory keeps its case, and null stands for db.
  for (const ROW& row : rows)
    EXPECT_EQ(row.file, gen_generate_vlt_filename(row.name, row.kind, row.dir));
}

TEST(Basics, StoredDatabaseDirectoryIsMadeWithItsParents) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char pattern[] = "/tmp/vyr_vltdir_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  std::string base = pattern;
  std::string file = gen_generate_vlt_filename("top", "cmp", (base + "/a/b").c_str());
  EXPECT_TRUE(gen_make_vlt_directory(file));
  struct stat st;
  ASSERT_EQ(0, stat((base + "/a/b").c_str(), &st));
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Success means that the directory exists, not that this call made it.
  EXPECT_TRUE(gen_make_vlt_directory(file));
  // A plain file where the directory should be.
  FILE* f = fopen((base + "/plain").c_str(), "w");
  ASSERT_NE(nullptr, f);
  fclose(f);
  EXPECT_FALSE(gen_make_vlt_directory(base + "/plain/x.cmp"));
  std::filesystem::remove_all(base);
}

TEST(Basics, GetlineTicksTimeTextAndGuiQuery) {
  std::istringstream in("first\r\nsecond\n\nlast");
  std::vector<std::string> lines;
  std::string line;
  while (gen_getline(in, line)) lines.push_back(line);
  EXPECT_EQ((std::vector<std::string>{"first", "second", "", "last"}), lines);
  uint64_t t0 = gen_get_tick_count();
  // Two readings can fall into the same tick, so equality must pass.
  EXPECT_GE(gen_get_tick_count(), t0);
  std::string text = gen_time_text(0);
  ASSERT_EQ(19u, text.size());
  EXPECT_EQ(':', text[13]);
  EXPECT_EQ(19u, gen_current_time_text().size());
  EXPECT_FALSE(gen_get_is_qt());
}

TEST(GenPathTexts, SplitSimplifyAndAbsolute) {
  // Empty pieces are dropped, so leading, doubled and trailing separators add nothing.
  EXPECT_EQ((std::vector<std::string>{"/a", "b"}), gen_split_text("::/a::b:", ':'));
  EXPECT_TRUE(gen_split_text("", ':').empty());
  EXPECT_TRUE(gen_split_text("///", '/').empty());
  struct ROW {
    const char* path;
    const char* simplified;
  } rows[] = {
      {"a/./b//c/", "a/b/c"}, {"a/../../b", "../b"}, {"/x/../..", "/"}, {"./", "."}, {"", ""},
      {"/a/b/", "/a/b"}};
  // A .. that climbs above the root is dropped, but one that climbs above a relative start has to
  // stay.
  for (const ROW& row : rows) EXPECT_EQ(row.simplified, gen_simplify_path(row.path)) << row.path;
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  EXPECT_EQ(std::string(cwd) + "/b", gen_absolute_path("a/../b"));
  EXPECT_EQ("/b", gen_absolute_path("/a/../b"));
  EXPECT_EQ("", gen_absolute_path(""));
}
