#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "pyr_files/pyr_files.h"
#include "vyr_test_support.h"

TEST(FioPath, LevelsLegalityAndExtensions) {
  FIO_PATH p("/proj//src/./top.vhd");
  EXPECT_TRUE(p.absolute());
  EXPECT_EQ(4, p.levels());
  EXPECT_EQ("src", p.level(1));
  EXPECT_EQ("", p.level(4));
  EXPECT_TRUE(p.legal(0));
  EXPECT_FALSE(p.legal(4));
  EXPECT_FALSE(p.legal(-1));
  EXPECT_FALSE(FIO_PATH(std::string(256, 'x')).legal(0));
  EXPECT_TRUE(FIO_PATH(std::string(255, 'x')).legal(0));
  EXPECT_EQ("vhd", p.extension());
  EXPECT_EQ("/proj//src/./top", p.no_extension().text());
  EXPECT_EQ("", FIO_PATH("dir.d/.hidden").extension());
  EXPECT_EQ("", FIO_PATH("dir.d/name").extension());
  EXPECT_EQ(0, FIO_PATH("").levels());
}

TEST(FioPath, FullpathSimplifiesAndEqualityIsCaseSensitive) {
  EXPECT_EQ("/a/c", FIO_PATH("/a/b/../c/").fullpath());
  FIO_PATH rel("x/../y.v");
  rel.become_simplified();
  EXPECT_EQ("y.v", rel.text());
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  EXPECT_EQ(std::string(cwd) + "/y.v", FIO_PATH("./y.v").fullpath());
  EXPECT_TRUE(FIO_PATH("y.v") == FIO_PATH(std::string(cwd) + "/sub/../y.v"));
  EXPECT_FALSE(FIO_PATH("/a/Y.v") == FIO_PATH("/a/y.v"));
  EXPECT_NE(0, FIO_PATH::os_specific_comparison("Top.v", "top.v"));
  EXPECT_EQ("", FIO_PATH().fullpath());
}

TEST(FioFileSystem, ExistsStatusTouchAndRemove) {
  VYR_TEMP_DIR dir;
  FIO_PATH file(dir.file("a.txt"));
  FIO_STAT st;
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
  EXPECT_EQ(4u, st.size);
  EXPECT_TRUE(FIO_FILE_SYSTEM::remove_if_exists(file));
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(file));
  EXPECT_TRUE(FIO_FILE_SYSTEM::remove_if_exists(file));
  EXPECT_FALSE(FIO_FILE_SYSTEM::touch(FIO_PATH(dir.file("missing/b.txt"))));
  ASSERT_TRUE(FIO_FILE_SYSTEM::status(FIO_PATH(dir.path()), &st));
  EXPECT_TRUE(st.is_directory);
}

TEST(FioFileType, FromExtensionIgnoringCase) {
  struct ROW {
    const char* path;
    FIO_FILE_TYPE type;
  } rows[] = {{"a/top.VHD", 5}, {"x.hox", 18}, {"lib.a", 47}, {"n.v", 6}, {"q.yub", 153},
              {"x.uzt", 0},     {"noext", 0},  {"x.zzz", 0},  {"x.", 0},  {".v", 0}};
  for (const ROW& row : rows)
    EXPECT_EQ(row.type, FIO_FILE_TYPE_INFO::get_file_type(FIO_PATH(row.path))) << row.path;
}
