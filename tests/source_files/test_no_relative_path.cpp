// With vyr_disable_relative_path on, a source file's name is not searched.
#include <gtest/gtest.h>

#include <fstream>

#include "pyr_basics/pyr_basics.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_source_file_sys.h"
#include "vyr_test_support.h"

namespace {
// Checks that a bare source file name is left unresolved while the override is on, although a
// direct search finds the same file. The override is set in this initializer, so it is in place
// before the test body runs.
const bool g_switched_on = (cfg_set_override("vyr_disable_relative_path", "1"), true);
}

TEST(NoRelativePath, NamesStayAsStored) {
  ASSERT_TRUE(g_switched_on);
  VYR_TEMP_DIR lib;
  std::ofstream(lib.file("top.v")) << "module top; endmodule\n";
  gen_set_project_library_paths(lib.path().c_str());
  ASSERT_EQ(lib.file("top.v"), vyr_find_file("top.v").text());  // the search itself still works
  VYR_SOURCE_FILE sf("top.v", nullptr, VYR_SOURCE_FILE::TYPE(8));
  EXPECT_EQ("top.v", sf.get_filename());
  std::string out;
  EXPECT_FALSE(sf.get_fullpath(out));
  EXPECT_EQ("top.v", out);
  gen_set_project_library_paths("");
}
