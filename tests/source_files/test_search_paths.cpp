// Library search paths and the search for a file, in a temporary tree of real files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "pyr_basics/pyr_basics.h"
#include "pyr_settings/pyr_settings.h"
#include "vyr_source_file_sys.h"
#include "vyr_test_support.h"

namespace {

// A tree below a temporary working directory:
//   here.v                      (also in proj: the working directory comes first)
//   proj/{here.v,shared.v,p.v}  user/{shared.v,u.v}  dflt/{shared.v,d.v}
//   plain.txt (a file, not a directory)   proj/sub (a directory, not a file)
class SearchPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    ASSERT_NE(nullptr, getcwd(buf, sizeof buf));
    m_cwd = buf;
    for (const char* dir : {"proj", "proj/sub", "user", "dflt"}) ASSERT_EQ(0, mkdir(dir, 0755));
    for (const char* file : {"here.v", "plain.txt", "proj/here.v", "proj/shared.v", "proj/p.v",
                             "user/shared.v", "user/u.v", "dflt/shared.v", "dflt/d.v"})
      std::ofstream(file) << file;
  }
  void TearDown() override {
    gen_set_project_library_paths("");
    gen_set_user_library_paths("");
    gen_set_default_library_paths("");
    cfg_clear_override("user_ini_51");
  }
  std::string at(const std::string& relative) const { return m_cwd + "/" + relative; }
  // Project "proj", user "user" (through ini variable 51), default "dflt".
  void set_all() {
    cfg_set_override("user_ini_51", "user");
    EXPECT_TRUE(vyr_init_libraries("not used", "proj"));
    gen_set_default_library_paths("dflt");
  }

  VYR_TEMP_CWD m_tree;
  std::string m_cwd;
};

std::vector<std::string> texts(const std::vector<FIO_PATH>& paths) {
  std::vector<std::string> out;
  for (const FIO_PATH& p : paths) out.push_back(p.text());
  return out;
}

}  // namespace

TEST_F(SearchPaths, InitSetsProjectAndUserPaths) {
  EXPECT_TRUE(vyr_get_default_lib_paths().empty());
  cfg_set_override("user_ini_51", "/u1:/u2");
  EXPECT_TRUE(vyr_init_libraries("ignored", "/p1::/p2:"));
  // The "user" paths of the interface are the project paths.
  EXPECT_EQ((std::vector<std::string>{"/p1", "/p2"}), texts(vyr_get_user_lib_paths()));
  EXPECT_EQ((std::vector<std::string>{"/p1", "/p2"}), texts(gen_project_lib_fio_paths()));
  gen_set_default_library_paths("/d");
  EXPECT_EQ((std::vector<std::string>{"/d"}), texts(vyr_get_default_lib_paths()));
}

TEST_F(SearchPaths, FirstMatchAlongWorkingDirectoryProjectUserAndDefaultPaths) {
  set_all();
  struct ROW {
    const char* name;
    const char* found;  // below the working directory
  } rows[] = {{"here.v", "here.v"},
              {"shared.v", "proj/shared.v"},
              {"p.v", "proj/p.v"},
              {"u.v", "user/u.v"},
              {"d.v", "dflt/d.v"},
              {"./sub/../p.v", "proj/p.v"},
              {"proj/shared.v", "proj/shared.v"}};
  for (const ROW& row : rows) {
    EXPECT_EQ(at(row.found), vyr_find_file(row.name).text()) << row.name;
    EXPECT_EQ(at(row.found), gen_find_file(row.name).text()) << row.name;
  }
  // Without the project paths the user paths come first.
  EXPECT_TRUE(vyr_init_libraries("", ""));
  EXPECT_EQ(at("user/shared.v"), vyr_find_file("shared.v").text());
  EXPECT_EQ("", vyr_find_file("p.v").text());
}

TEST_F(SearchPaths, AbsoluteNamesAreNotSearched) {
  set_all();
  EXPECT_EQ(at("user/u.v"), vyr_find_file(at("user/./u.v")).text());
  EXPECT_EQ("", vyr_find_file(at("u.v")).text());  // only below user/
  EXPECT_EQ("", vyr_find_file("/u.v").text());
}

TEST_F(SearchPaths, BadPathsGiveAnEmptyPath) {
  // Missing and non-directory entries are skipped; the good entry after them still counts.
  gen_set_project_library_paths("missing:plain.txt:proj/sub:user");
  EXPECT_EQ(at("user/u.v"), vyr_find_file("u.v").text());
  struct ROW {
    const char* name;
  } rows[] = {{""}, {"proj"}, {"sub"}, {"nothing.v"}, {"plain.txt/x"}};
  for (const ROW& row : rows) {
    EXPECT_EQ("", vyr_find_file(row.name).text()) << row.name;
    VYR_SOURCE_FILE sf(row.name, nullptr, VYR_SOURCE_FILE::TYPE_NONE);
    std::string out = "x";
    EXPECT_FALSE(sf.get_fullpath(out)) << row.name;
    EXPECT_EQ(sf.get_unmodified_filename(), out) << row.name;
    EXPECT_EQ(sf.get_unmodified_filename(), sf.get_filename()) << row.name;
  }
  // An entry that cannot be read is skipped (not checkable as root, which reads anything).
  if (geteuid() != 0) {
    ASSERT_EQ(0, chmod("dflt", 0));
    gen_set_project_library_paths("dflt");
    EXPECT_EQ("", vyr_find_file("d.v").text());
    chmod("dflt", 0755);
  }
  // Searching made nothing.
  struct stat st;
  EXPECT_NE(0, stat("nothing.v", &st));
  EXPECT_NE(0, stat("missing", &st));
}

TEST_F(SearchPaths, SourceFilesResolveTheirNames) {
  set_all();
  VYR_SOURCE_FILE found("u.v", nullptr, VYR_SOURCE_FILE::TYPE(8));
  EXPECT_EQ(at("user/u.v"), found.get_filename());
  std::string out;
  EXPECT_TRUE(found.get_fullpath(out));
  EXPECT_EQ(at("user/u.v"), out);
  EXPECT_EQ("u.v", found.get_unmodified_filename());  // the stored name stays as given

  VYR_SOURCE_FILE absolute(at("dflt/d.v"), nullptr, VYR_SOURCE_FILE::TYPE(8));
  EXPECT_EQ(at("dflt/d.v"), absolute.get_filename());
  EXPECT_TRUE(absolute.get_fullpath(out));

  VYR_SOURCE_FILE absent("gone.v", nullptr, VYR_SOURCE_FILE::TYPE(8));
  EXPECT_EQ("gone.v", absent.get_filename());
  EXPECT_FALSE(absent.get_fullpath(out));
  EXPECT_EQ("gone.v", out);
}
