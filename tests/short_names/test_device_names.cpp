// Device-name conversion: levels and full names both ways, malformed converted text and the
// level-length limit.
#include <gtest/gtest.h>

#include <string>

#include "vyr_short_name_sys.h"
#include "vyr_test_support.h"

namespace {

std::string unit(const std::string& name) {
  std::string out = "old";
  vyr_convert_unit_name_to_zvok(&out, name.c_str(), false);
  return out;
}

std::string revert_unit(const std::string& name, bool* ok) {
  std::string out = "old";
  *ok = vyr_revert_zvok_unit_name(&out, name.c_str(), false);
  return out;
}

std::string revert_full(const std::string& name, bool* ok) {
  std::string out;
  *ok = vyr_revert_zvok_full_name(&out, name.c_str(), false);
  return out;
}

}  // namespace

TEST(DeviceNames, LevelsConvertAndRevert) {
  struct CASE {
    const char* level;
    const char* converted;
  };
  const CASE cases[] = {
      {"Abc_d", "q_abc__d"}, {"data.x", "data_46_x"}, {"qa", "qqa"},
      {"1x", "q1x"},         {"a[3]", "a[3]"},        {"*abc", "*abc"},
      {"?b", "?b"},          {"\xc8", "q_200_"},      {"", ""},
      {"_", "q__"},          {"a b", "a_32_b"},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(c.converted, unit(c.level)) << c.level;
    bool ok = false;
    EXPECT_EQ(c.level, revert_unit(c.converted, &ok)) << c.converted;
    EXPECT_TRUE(ok) << c.converted;
  }
  std::string out = "x|";
  vyr_convert_unit_name_to_zvok(&out, "B", true);
  EXPECT_EQ("x|q_b", out);
}

TEST(DeviceNames, FullNamesDropEntityPrefixesAndAddSuffixes) {
  std::string out = "old";
  vyr_convert_pin_name_to_zvok(&out, "top|sub:u1|Out", false, false);
  EXPECT_EQ("\\top/u1/q_out", out);
  vyr_convert_net_name_to_zvok(&out, "top|sub:u1|Out", false, false);
  EXPECT_EQ("\\top/u1/q_out_1", out);
  vyr_convert_cell_name_to_zvok(&out, "top|c", 256, true, false);
  EXPECT_EQ("top/c_2", out);
  vyr_convert_cell_name_to_zvok(&out, "top|c", 255, true, false);
  EXPECT_EQ("top/c", out);
  vyr_convert_pin_name_to_zvok(&out, "a|", true, false);
  EXPECT_EQ("a/", out);
  vyr_convert_pin_name_to_zvok(&out, "a||b", true, false);
  EXPECT_EQ("a//b", out);
  vyr_convert_pin_name_to_zvok(&out, "+z", true, true);
  EXPECT_EQ("a//bq_43_z", out);

  bool ok = false;
  EXPECT_EQ("top|u1|Out", revert_full("\\top/u1/q_out", &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ("top|u1|Out", revert_full("\\top/u1/q_out_1", &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ("top|c", revert_full("top/c_2", &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ("", revert_full("\\", &ok));
  EXPECT_TRUE(ok);
  // At most one backslash is skipped.
  EXPECT_EQ("\\\\a", revert_full("\\\\\\a", &ok));
  EXPECT_TRUE(ok);
}

TEST(DeviceNames, MalformedTextRevertsToFalse) {
  struct CASE {
    const char* converted;
    const char* produced;
    bool ok;
  };
  const CASE cases[] = {
      {"_1a", "A", true},                           // digits dropped when a letter ends the escape
      {"ab_", "ab", false},                         // a single final underscore
      {"x_A1_", "x", false},                        // a non-digit in a numeric escape
      {"x_3", "x", false},                          // a final escape other than 1 or 2
      {"x_12", "x", false},                         // 12 is not a suffix
      {"x_2", "x", true},    {"_321_", "A", true},  // 321 modulo 256
  };
  for (const CASE& c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(c.produced, revert_unit(c.converted, &ok)) << c.converted;
    EXPECT_EQ(c.ok, ok) << c.converted;
  }
  // A digit escape of any length reduces as it goes: 10^300 + 65 modulo 256 is 65.
  std::string long_escape = "_1" + std::string(299, '0') + "65_";
  bool ok = false;
  std::string out;
  ok = vyr_revert_zvok_unit_name(&out, long_escape.c_str(), false);
  EXPECT_TRUE(ok);
  ASSERT_EQ(1u, out.size());
  // 10^k mod 256 is 0 for k >= 8, so only the last digits count: 65.
  EXPECT_EQ('A', out[0]);
  // A bad level fails the full name, and the later levels are still reverted.
  EXPECT_EQ("a|b|C", revert_full("a/b_/_c", &ok));
  EXPECT_FALSE(ok);
}

TEST(DeviceNames, LevelLimitIsCheckedBeforeWriting) {
  std::string fits(1023, 'a');
  std::string out;
  vyr_convert_pin_name_to_zvok(&out, ("t|" + fits).c_str(), true, false);
  EXPECT_EQ("t/" + fits, out);
  bool ok = false;
  EXPECT_EQ("t|" + fits, revert_full("t/" + fits, &ok));
  EXPECT_TRUE(ok);

  std::string too_long(1024, 'a');
  EXPECT_INTERNAL_ERROR(vyr_convert_pin_name_to_zvok(&out, too_long.c_str(), true, false),
                        "Increase buffer limit for VYR_NAME_CONVERTER.");
  EXPECT_INTERNAL_ERROR(vyr_revert_zvok_full_name(&out, ("t/" + too_long).c_str(), false),
                        "Increase buffer limit for VYR_NAME_CONVERTER.");
}
