/*
 * Covers path handling, a few file system calls and the lookup of a file type by extension. Most
 * path tests work on text alone: they split it into levels, simplify it, swap its file name or
 * express it relative to a base. Expected values for absolute paths are built from getcwd, since
 * relative paths resolve against the working directory. The file system test works in a temporary
 * directory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "pyr_files/pyr_files.h"
#include "vyr_test_support.h"

TEST(FioPath, LevelsLegalityAndExtensions) {
  FIO_PATH p("/proj//src/./top.vhd");
  EXPECT_TRUE(p.absolute());
  // Levels follow the text as written: the doubled slash adds none but the dot counts, giving
  // proj, src, . and top.vhd, numbered from 0.
  EXPECT_EQ(4, p.levels());
  EXPECT_EQ("src", p.level(1));
  EXPECT_EQ("", p.level(4));
  EXPECT_TRUE(p.legal(0));
  EXPECT_FALSE(p.legal(4));
  EXPECT_FALSE(p.legal(-1));
  // One level may have at most 255 characters.
  EXPECT_FALSE(FIO_PATH(std::string(256, 'x')).legal(0));
  EXPECT_TRUE(FIO_PATH(std::string(255, 'x')).legal(0));
  EXPECT_EQ("vhd", p.extension());
  // Cutting the extension does not simplify the rest of the text.
  EXPECT_EQ("/proj//src/./top", p.no_extension().text());
  // A dot that starts the name, or one in a directory part, does not begin an extension.
  EXPECT_EQ("", FIO_PATH("dir.d/.hidden").extension());
  EXPECT_EQ("", FIO_PATH("dir.d/name").extension());
  EXPECT_EQ(0, FIO_PATH("").levels());
}

TEST(FioPath, FullpathSimplifiesAndKeepsARelativePathRelative) {
  EXPECT_EQ("/a/c", FIO_PATH("/a/b/../c/").fullpath());
  FIO_PATH rel("x/../y.v");
  // become_simplified changes the object itself, while fullpath returns the simplified text.
  rel.become_simplified();
  EXPECT_EQ("y.v", rel.text());
  EXPECT_EQ("y.v", FIO_PATH("./y.v").fullpath());
  EXPECT_EQ("../lib/y.v", FIO_PATH("../lib/./y.v").fullpath());
  EXPECT_EQ("", FIO_PATH().fullpath());
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  EXPECT_EQ(std::string(cwd) + "/y.v", FIO_PATH("./y.v").absolute_fullpath());
  EXPECT_EQ("/a/c", FIO_PATH("/a/b/../c").absolute_fullpath());
  // An empty path stays empty and does not turn into the working directory.
  EXPECT_EQ("", FIO_PATH().absolute_fullpath());
  // Equality compares where the paths lead.
  EXPECT_TRUE(FIO_PATH("y.v") == FIO_PATH(std::string(cwd) + "/sub/../y.v"));
  EXPECT_FALSE(FIO_PATH("/a/Y.v") == FIO_PATH("/a/y.v"));
  EXPECT_NE(0, FIO_PATH::os_specific_comparison("Top.v", "top.v"));
}

TEST(FioPath, DirectoryAndFileNameParts) {
  struct ROW {
    const char* path;
    const char* directory;
    const char* filename;
  } rows[] = {{"src/top.v", "src", "top.v"}, {"top.v", "", "top.v"}, {"/top.v", "/", "top.v"},
              {"/a/b/c.v", "/a/b", "c.v"},   {"dir/", "dir", ""},    {"", "", ""}};
  // A file in the root reports / as its directory, which keeps it distinct from a bare name, whose
  // directory is empty.
  for (const ROW& row : rows) {
    EXPECT_EQ(row.directory, FIO_PATH(row.path).get_directory()) << row.path;
    EXPECT_EQ(row.filename, FIO_PATH(row.path).get_filename()) << row.path;
  }
}

TEST(FioPath, BuildingANameBelowABaseDirectory) {
  struct ROW {
    const char* base;
    const char* given;
    const char* built;
  } rows[] = {
      {"/proj", "top.v", "/proj/top.v"},
      {"/proj", "rtl/top.v", "/proj/rtl/top.v"},
      {"/proj/", "rtl/top.v", "/proj/rtl/top.v"},
      {"/proj/a", "../common/x.v", "/proj/common/x.v"},
      {"/proj", "/abs/x.v", "/abs/x.v"},
      {"proj", "./rtl/top.v", "proj/rtl/top.v"},
      {"", "rtl/top.v", "rtl/top.v"},
  };
  for (const ROW& row : rows) {
    FIO_PATH given(row.given);
    FIO_PATH built(row.base);
    // This call matters even when the given name has no directory. Without it set_filename would
    // take the last level of the base for a file name and replace it, as it does with /proj/old.v
    // below, and /proj with top.v would lose proj. An absolute directory replaces the base
    // altogether.
    built.cd(given.get_directory());
    built.set_filename(given.get_filename());
    // Simplifying comes last so that the .. in ../common/x.v is resolved against the base: /proj/a
    // gives /proj/common/x.v.
    built.become_simplified();
    EXPECT_EQ(row.built, built.text()) << row.base << " + " << row.given;
  }
  FIO_PATH p("/proj/old.v");
  p.set_filename("new.v");
  EXPECT_EQ("/proj/new.v", p.text());
  FIO_PATH plain("old.v");
  plain.set_filename("new.v");
  EXPECT_EQ("new.v", plain.text());
}

TEST(FioPath, RelativeToABase) {
  struct ROW {
    const char* path;
    const char* base;
    const char* relative;
  } rows[] = {{"/proj/rtl/top.v", "/proj", "rtl/top.v"},
              {"/proj/rtl/top.v", "/proj/", "rtl/top.v"},
              {"/proj/common/x.v", "/proj/a", "../common/x.v"},
              {"/proj", "/proj", "."},
              {"/other/x.v", "/proj/a", "../../other/x.v"}};
  // Each base level that is not shared costs one .. step, so /other/x.v seen from /proj/a starts
  // with two. A trailing slash on the base adds no level.
  for (const ROW& row : rows)
    EXPECT_EQ(row.relative, FIO_PATH(row.path).get_relative_to(row.base)) << row.path;
  // A relative path and an empty base are taken from the working directory.
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  EXPECT_EQ("rtl/top.v", FIO_PATH("rtl/./top.v").get_relative_to(""));
  EXPECT_EQ("rtl/top.v", FIO_PATH(std::string(cwd) + "/rtl/top.v").get_relative_to(cwd));
  // Both sides start from the same working directory, so it cancels out.
  EXPECT_EQ("top.v", FIO_PATH("rtl/top.v").get_relative_to("rtl"));
}

TEST(FioFileSystem, ExistsStatusTouchAndRemove) {
  VYR_TEMP_DIR dir;
  FIO_PATH file(dir.file("a.txt"));
  FIO_STAT st;
  // The 77 is a marker that shows a failed status call leaves the output alone.
  st.size = 77;
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(file));
  EXPECT_FALSE(FIO_FILE_SYSTEM::status(file, &st));
  EXPECT_EQ(77u, st.size);
  ASSERT_TRUE(FIO_FILE_SYSTEM::touch(file));
  ASSERT_TRUE(FIO_FILE_SYSTEM::status(file, &st));
  EXPECT_EQ(0u, st.size);
  EXPECT_GT(st.modification_time, 0);
  EXPECT_FALSE(st.is_directory);
  { std::ofstream(file.text()) << "keep"; }
  ASSERT_TRUE(FIO_FILE_SYSTEM::touch(file));  // existing content stays
  ASSERT_TRUE(FIO_FILE_SYSTEM::status(file, &st));
  // These are the four bytes of keep; the stream was closed at the end of its block, so they were
  // written out before the touch.
  EXPECT_EQ(4u, st.size);
  EXPECT_TRUE(FIO_FILE_SYSTEM::remove_if_exists(file));
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(file));
  // A file that is already gone counts as removed.
  EXPECT_TRUE(FIO_FILE_SYSTEM::remove_if_exists(file));
  // touch does not create missing parent directories.
  EXPECT_FALSE(FIO_FILE_SYSTEM::touch(FIO_PATH(dir.file("missing/b.txt"))));
  ASSERT_TRUE(FIO_FILE_SYSTEM::status(FIO_PATH(dir.path()), &st));
  EXPECT_TRUE(st.is_directory);
}

TEST(FioFileType, FromExtensionIgnoringCase) {
  // An unknown, missing or empty extension gives 0. The name .v is a hidden file without an
  // extension, so it does not get the type of n.v.
  struct ROW {
    const char* path;
    FIO_FILE_TYPE type;
  } rows[] = {{"a/top.VHD", 5}, {"x.hox", 18}, {"lib.a", 47}, {"n.v", 6}, {"q.yub", 153},
              {"x.uzt", 0},     {"noext", 0},  {"x.zzz", 0},  {"x.", 0},  {".v", 0}};
  for (const ROW& row : rows)
    EXPECT_EQ(row.type, FIO_FILE_TYPE_INFO::get_file_type(FIO_PATH(row.path))) << row.path;
}
