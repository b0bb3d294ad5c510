/*
 * Loads a small ini file and checks typed reads, defaults and case-blind names, then an override
 * that hides the file's value until it is cleared.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "pyr_settings/pyr_settings.h"
#include "vyr_test_support.h"

TEST(Settings, IniFileValuesAndOverrides) {
  VYR_TEMP_DIR dir;
  {
    // The inner block closes the stream, so the text is on disk before cfg_reload reads it.
    std::ofstream ini(dir.file("user.ini"));
    ini << "# comment\n[section]\nVyr_Show_Found_Option = on\nlimit=  120 \nname = \"a b\"\n"
           "bad_int = 12x\nuser_ini_51 = /lib/a;/lib/b\n";
  }
  cfg_reload(dir.file("user.ini").c_str());
  EXPECT_TRUE(cfg_is_on("vyr_show_found_option"));
  EXPECT_FALSE(cfg_is_on("missing"));
  EXPECT_TRUE(cfg_is_on("missing", true));
  EXPECT_EQ(120, cfg_get_int_value("LIMIT", 0));
  // "12x" is not wholly a number, so the caller's default comes back, not 12.
  EXPECT_EQ(7, cfg_get_int_value("bad_int", 7));
  EXPECT_EQ("a b", cfg_get_value("name"));
  EXPECT_TRUE(cfg_does_user_ini_variable_have_value(51));
  EXPECT_EQ("/lib/a;/lib/b", cfg_get_user_ini_value(51));

  cfg_set_override("limit", "5");
  EXPECT_EQ(5, cfg_get_int_value("limit", 0));
  cfg_clear_override("limit");
  EXPECT_EQ(120, cfg_get_int_value("limit", 0));
  cfg_reload("");
}
