// Source files: kind tables, construction, user kinds, analysis order, flags, library and
// arguments, file information, copies and clones.
#include <gtest/gtest.h>

#include <sstream>

#include "vyr_opt_target_sys.h"
#include "vyr_source_file_sys.h"
#include "vyr_test_support.h"

namespace {

// Exercises source file objects in memory, from the kind and extension tables through the plain
// fields to the two records an object can own, its file information and its arguments. An analyzer
// left in the file information blocks a change of user kind, a replacement of the information,
// cloning and destruction, so outside the death test it is cleared before a source file goes.
// Copying and cloning are checked apart because they carry over different fields.
typedef VYR_SOURCE_FILE SF;

SF::TYPE type(int n) { return static_cast<SF::TYPE>(n); }

// A stand-in analyzer: the file information only holds the pointer.
MOLDU_ANALYZER* some_analyzer() {
  // Static storage gives the same address on each call, so a test can compare a stored pointer
  // with a second call. The int is not an analyzer, so the pointer must not be dereferenced.
  static int analyzer;
  return reinterpret_cast<MOLDU_ANALYZER*>(&analyzer);
}

// Takes a bit number, not a mask: flag(0) stands for the bit with value 1.
SF::FLAG_ENUM flag(uint32_t n) { return static_cast<SF::FLAG_ENUM>(n); }

}  // namespace

TEST(SourceFileKinds, TypesConvertToFileSystemKindsAndBack) {
  // Spot rows of the table, then the whole inverse.
  struct ROW {
    int type;
    FIO_FILE_TYPE fio;
  } rows[] = {{1, 153}, {2, 29},  {6, 17},  {16, 1},   {22, 58},  {26, 18}, {28, 9},
              {30, 14}, {32, 11}, {37, 45}, {38, 170}, {39, 171}, {4, 0},   {21, 0},
              {23, 0},  {24, 0},  {0, 0},   {40, 0},   {-1, 0}};
  for (const ROW& row : rows)
    EXPECT_EQ(row.fio, SF::vyr_type_to_fio_type(type(row.type))) << row.type;
  for (int t = 1; t < SF::TYPE_END; ++t) {
    FIO_FILE_TYPE fio = SF::vyr_type_to_fio_type(type(t));
    // Four kinds have no file system kind and come back as 0. Kinds 30 and 32 both convert to 14,
    // and the way back picks 32, so 30 is the one kind with a counterpart that does not return to
    // itself.
    int expected = (t == 4 || t == 21 || t == 23 || t == 24) ? 0 : t == 30 ? 32 : t;
    EXPECT_EQ(expected, SF::fio_type_to_vyr_type(fio)) << "TYPE " << t << " via " << fio;
  }
  EXPECT_EQ(32, SF::fio_type_to_vyr_type(14));
  // A file system kind outside the table gives 0, the automatic kind, instead of an error.
  EXPECT_EQ(0, SF::fio_type_to_vyr_type(999));
  EXPECT_TRUE(SF::file_type_is_auto(0));
  EXPECT_TRUE(SF::file_type_is_custom(5));
  EXPECT_FALSE(SF::file_type_is_custom(0));
}

TEST(SourceFileKinds, ExtensionTable) {
  struct ROW {
    const char* path;
    int type;
  } rows[] = {{"top.VHD", 5},   {"top.hox", 26},  {"top.urk", 6},    {"top.xyz", 0},
              {"top", 0},       {"dir.v/top", 0}, {"rtl/top.Sv", 9}, {"a/lib.a", 35},
              {"x.verilog", 8}, {".v", 0},        {"top.ipx", 39},   {"top.yub", 1}};
  // The rows show that case is ignored (top.VHD gives 5), that a dot in a directory name does not
  // count (dir.v/top gives 0), and that a name consisting only of a dot and an extension has no
  // kind (.v gives 0).
  for (const ROW& row : rows)
    EXPECT_EQ(row.type, SF::path_to_file_type(FIO_PATH(row.path))) << row.path;
  struct FIRST {
    int type;
    const char* extension;
  } firsts[] = {{6, "urk"},  {26, "hox"},  {3, "txt"},    {8, "v"},    {16, "html"},
                {35, "lib"}, {4, nullptr}, {23, nullptr}, {0, nullptr}};
  // Several extensions can share a kind, so this is no inverse of the path lookup: lib.a has kind
  // 35, whose first extension is lib. A kind without extensions gives null, which callers have to
  // test for.
  for (const FIRST& row : firsts) {
    const char* ext = SF::get_first_extension(type(row.type));
    if (row.extension)
      EXPECT_STREQ(row.extension, ext) << row.type;
    else
      EXPECT_EQ(nullptr, ext) << row.type;
  }
}

TEST(SourceFile, ConstructorsKeepARelativeNameRelative) {
  // The name is normalized as text, so rtl/.. cancels out and top.vhd remains, without becoming
  // absolute. The kind given here is not a user choice: the user kind stays 0.
  SF by_type("./rtl/../top.vhd", new VYR_FILE_INFO(), type(5), 3);
  EXPECT_EQ("top.vhd", by_type.get_unmodified_filename());
  EXPECT_EQ(5, by_type.get_fio_type());
  EXPECT_EQ(5, by_type.get_type());
  EXPECT_EQ(0, by_type.get_fio_user_type());
  EXPECT_EQ(0, by_type.get_analyze_date());
  EXPECT_EQ(3, by_type.get_analyze_order());
  // Without a flags argument a new source file starts with bit 0 set, which the flag test further
  // down builds on.
  EXPECT_EQ(1u, by_type.get_flag().get_flags());
  EXPECT_NE(nullptr, by_type.get_info());

  // Kind 4 has no file system kind, so 0 is stored. The kind is derived from that stored value,
  // and the 4 cannot be read back.
  SF no_kind("x.msg", nullptr, type(4));
  EXPECT_EQ(0, no_kind.get_fio_type());
  EXPECT_EQ(0, no_kind.get_type());

  // This constructor takes the file system kind, and 6 reads back as kind 8. Flags passed in
  // replace the default completely: 0x202 lacks bit 0.
  SF by_fio("/p/a/../b.v", nullptr, FIO_FILE_TYPE(6), 7, SF::FLAGS(0x202));
  EXPECT_EQ("/p/b.v", by_fio.get_unmodified_filename());
  EXPECT_EQ(8, by_fio.get_type());
  EXPECT_EQ(0x202u, by_fio.get_flag().get_flags());
  EXPECT_EQ(nullptr, by_fio.get_info());

  SF read_form;
  EXPECT_EQ(1u, read_form.get_flag().get_flags());
  EXPECT_EQ("", read_form.get_unmodified_filename());
  EXPECT_EQ(0, read_form.get_analyze_order());

  // Renaming normalizes in the same way as construction.
  by_fio.rename("rtl/./c.v");
  EXPECT_EQ("rtl/c.v", by_fio.get_unmodified_filename());
}

TEST(SourceFile, ComparesWithNamesAndPaths) {
  SF sf("rtl/top.v", nullptr, type(8));
  // Against a name: where both lead, exactly.
  EXPECT_TRUE(sf == std::string("rtl/./top.v"));
  EXPECT_TRUE(sf == FIO_PATH("rtl/top.v").absolute_fullpath());
  // Comparison with a name respects case, while the same difference in case is accepted in the
  // comparison with a path.
  EXPECT_FALSE(sf == std::string("RTL/top.v"));
  // Against a path: its full path and the stored name, ignoring case.
  EXPECT_TRUE(sf == FIO_PATH("RTL/./Top.V"));
  EXPECT_FALSE(sf == FIO_PATH("rtl/top2.v"));
}

TEST(SourceFile, UserKind) {
  SF sf("top.v", new VYR_FILE_INFO(), type(8));
  sf.set_analyze_date(99);
  sf.set_fio_user_type(0);  // the current user kind: nothing changes
  EXPECT_EQ(99, sf.get_analyze_date());
  // A real change of the user kind also sets the kind itself and resets the analysis date to 0, so
  // the file counts as not analyzed under its new kind.
  sf.set_fio_user_type(5);
  EXPECT_EQ(0, sf.get_analyze_date());
  EXPECT_EQ(5, sf.get_fio_user_type());
  EXPECT_EQ(5, sf.get_fio_type());
  sf.set_analyze_date(42);
  sf.set_fio_user_type(0);  // back to automatic keeps the kind
  EXPECT_EQ(0, sf.get_analyze_date());
  EXPECT_EQ(5, sf.get_fio_type());
  EXPECT_EQ(0, sf.get_fio_user_type());

  sf.get_info()->set_analyzer(some_analyzer());
  sf.set_fio_user_type(0);  // unchanged: the analyzer does not matter
  // With an analyzer set, a change from 0 to 6 is an internal error. The call before it passes
  // because an unchanged kind returns ahead of this check.
  EXPECT_INTERNAL_ERROR(sf.set_fio_user_type(6), "m_file_info->get_analyzer() == NULL");
  // Needed before the end of the test, since destroying the source file with its analyzer still
  // set is fatal.
  sf.clear_analyzer();
  EXPECT_FALSE(sf.get_info()->can_analyze());
}

TEST(SourceFile, AnalysisOrder) {
  SF a("a.v", nullptr, type(8), 0);
  SF b("b.v", nullptr, type(8), 5);
  // The order stops at 0 and does not go negative. After these steps a goes from 0 to 1 and b from
  // 5 to 4, so the swap leaves a with 4 and b with 1.
  a.decrement_analyze_order();
  EXPECT_EQ(0, a.get_analyze_order());
  b.decrement_analyze_order();
  EXPECT_EQ(4, b.get_analyze_order());
  a.increment_analyze_order();
  EXPECT_TRUE(a.has_lower_analyze_order(b));
  EXPECT_FALSE(a.has_higher_analyze_order(b));
  // Both comparisons are strict, so equal orders are neither lower nor higher.
  EXPECT_FALSE(a.has_lower_analyze_order(a));
  EXPECT_FALSE(a.has_higher_analyze_order(a));
  a.swap_analyze_order(&b);
  EXPECT_EQ(4, a.get_analyze_order());
  EXPECT_EQ(1, b.get_analyze_order());
  // Swapping with itself is allowed and changes nothing; only a null partner is refused.
  a.swap_analyze_order(&a);
  EXPECT_EQ(4, a.get_analyze_order());
  EXPECT_INTERNAL_ERROR(a.swap_analyze_order(nullptr), "other != 0");
}

TEST(SourceFile, FlagsAndDigest) {
  SF a("a.v", nullptr, type(8));
  a.set_flag(SF::FLAG_FROM_SETTINGS);
  // The bit number wraps at 32, so 33 means bit 1. The value grows from the initial 1 through
  // 0x201 to 0x203.
  a.set_flag(flag(33));  // bit 1
  EXPECT_EQ(0x203u, a.get_flag().get_flags());
  EXPECT_TRUE(a.test_flag(SF::FLAG_VISITED));
  a.clear_flag(flag(0));
  EXPECT_EQ(0x202u, a.get_flag().get_flags());
  SF b("b.v", nullptr, type(8));
  // Adopting replaces the flags instead of merging them: the initial bit 0 of b is gone
  // afterwards, as 0x202 shows. Adopting from itself is an internal error.
  b.adopt_flag(a);
  EXPECT_EQ(0x202u, b.get_flag().get_flags());
  EXPECT_INTERNAL_ERROR(a.adopt_flag(a), "&sf != this");

  a.set_md5_digest("d41d8cd9");
  std::string digest = "old";
  a.get_md5_digest(&digest);
  EXPECT_EQ("d41d8cd9", digest);
  EXPECT_INTERNAL_ERROR(a.get_md5_digest(nullptr), "buffer != 0");
}

TEST(SourceFile, LibraryAndArguments) {
  SF sf("top.v", nullptr, type(8));
  const char* text = "untouched";
  // Without an argument record the output is left as it was. Once a record exists, a missing
  // argument sets the output to null, so callers must go by the return value and not by the text.
  EXPECT_FALSE(sf.get_argument_value(MRV_ARGUMENT_TYPE_TAG, &text));  // no record yet
  EXPECT_STREQ("untouched", text);
  EXPECT_EQ(nullptr, sf.get_library());
  sf.set_library("");  // nothing to clear, no record made
  EXPECT_EQ(nullptr, sf.get_arguments());

  // The library is kept in the argument record, so setting it creates the record that the lookups
  // below find.
  sf.set_library("work");
  EXPECT_STREQ("work", sf.get_library());
  EXPECT_FALSE(sf.get_argument_value(MRV_ARGUMENT_TYPE_TAG, &text));
  EXPECT_EQ(nullptr, text);
  // A null text is stored as an empty one: the argument is present, with value "".
  EXPECT_TRUE(sf.add_argument(MRV_ARGUMENT_TYPE_TAG, nullptr));
  EXPECT_TRUE(sf.get_argument_value(MRV_ARGUMENT_TYPE_TAG, &text));
  EXPECT_STREQ("", text);
  EXPECT_TRUE(sf.remove_argument(MRV_ARGUMENT_TYPE_TAG, nullptr));
  // The second removal returns false because nothing is left to remove.
  EXPECT_FALSE(sf.remove_argument(MRV_ARGUMENT_TYPE_TAG, nullptr));
  sf.set_library("");
  EXPECT_EQ(nullptr, sf.get_library());
  sf.set_library("work");
  // Null and the empty text both clear the library.
  sf.set_library(nullptr);
  EXPECT_EQ(nullptr, sf.get_library());
  sf.set_library("work");
  sf.clear_arguments();
  EXPECT_EQ(nullptr, sf.get_library());
  EXPECT_NE(nullptr, sf.get_arguments());  // cleared, kept

  SF bare("bare.v", nullptr, type(8));
  EXPECT_FALSE(bare.remove_argument(MRV_ARGUMENT_TYPE_LIBRARY, nullptr));
  bare.clear_arguments();
  EXPECT_EQ(nullptr, bare.get_arguments());
}

TEST(SourceFile, ArgumentsFromASettingsRecord) {
  MRV_ASSIGNMENT with(var(1), "VHDL_FILE", "top.vhd");
  with.set_argument(MRV_ARGUMENT_TYPE_LIBRARY, "lib1");
  with.set_argument(MRV_ARGUMENT_TYPE_NOTE, "n");
  SF sf("top.vhd", nullptr, type(5));
  sf.set_library("work");
  sf.add_argument(MRV_ARGUMENT_TYPE_TAG, "t");
  // Reading replaces the whole record and does not merge: library work becomes lib1, and the tag
  // added before is gone.
  sf.read_arguments_from_mrv(&with);
  EXPECT_STREQ("lib1", sf.get_library());
  const char* text = nullptr;
  EXPECT_TRUE(sf.get_argument_value(MRV_ARGUMENT_TYPE_NOTE, &text));
  EXPECT_STREQ("n", text);
  EXPECT_FALSE(sf.get_argument_value(MRV_ARGUMENT_TYPE_TAG, &text));
  // A record without arguments drops the library with the whole record.
  MRV_ASSIGNMENT without(var(1), "VHDL_FILE", "top.vhd");
  sf.read_arguments_from_mrv(&without);
  EXPECT_EQ(nullptr, sf.get_library());
  EXPECT_EQ(nullptr, sf.get_arguments());
}

TEST(SourceFile, FileInformation) {
  VYR_FILE_INFO* info = new VYR_FILE_INFO();
  EXPECT_FALSE(info->can_analyze());
  SF sf("top.v", info, type(8));
  // The same record again: kept, not freed.
  sf.set_info(info);
  EXPECT_EQ(info, sf.get_info());
  info->set_analyzer(some_analyzer());
  EXPECT_TRUE(sf.get_info()->can_analyze());
  sf.set_info(info);  // still the same record: no check, nothing freed
  VYR_FILE_INFO* next = new VYR_FILE_INFO();
  // The refusal comes before anything changes: info stays in place and next still belongs to the
  // test, which can hand it over once the analyzer is cleared.
  EXPECT_INTERNAL_ERROR(sf.set_info(next), "m_analyzer == NULL");
  EXPECT_EQ(info, sf.get_info());
  sf.clear_analyzer();
  sf.set_info(next);
  EXPECT_EQ(next, sf.get_info());
  sf.set_info(nullptr);
  EXPECT_EQ(nullptr, sf.get_info());
  sf.clear_analyzer();  // without record: nothing to clear

  VYR_FILE_INFO a(some_analyzer()), b;
  // Assigning a bare record copies the analyzer pointer, unlike copying a source file, whose new
  // record starts without one.
  b = a;
  EXPECT_EQ(some_analyzer(), b.get_analyzer());
}

TEST(SourceFileDeathTest, AnAnalyzerLeftSetStopsTheDestructor) {
  // The braces end the object's lifetime inside the checked statement, so its destructor runs in
  // the death test's child process.
  EXPECT_DEATH({ SF sf("top.v", new VYR_FILE_INFO(some_analyzer()), type(8)); },
               "m_analyzer == NULL");
}

TEST(SourceFile, CopiesOwnTheirRecords) {
  SF original("top.v", new VYR_FILE_INFO(some_analyzer()), type(8), 2, SF::FLAGS(0x203));
  original.set_library("work");
  original.add_argument(MRV_ARGUMENT_TYPE_TAG, "t");
  original.set_md5_digest("abc");
  original.set_trellin_core_id(7);
  original.set_trellin_source_core_ids(SF::CORE_ID_VEC{1, 2});
  {
    // The copy gets its own file information without the analyzer, so it can be destroyed at the
    // end of this block while the analyzer of the original is still set.
    SF copy(original);
    ASSERT_NE(nullptr, copy.get_info());
    EXPECT_NE(original.get_info(), copy.get_info());
    EXPECT_FALSE(copy.get_info()->can_analyze());
    EXPECT_NE(original.get_arguments(), copy.get_arguments());
    EXPECT_STREQ("work", copy.get_library());
    const char* text = nullptr;
    EXPECT_TRUE(copy.get_argument_value(MRV_ARGUMENT_TYPE_TAG, &text));
    EXPECT_STREQ("t", text);
    EXPECT_EQ(original.get_unmodified_filename(), copy.get_unmodified_filename());
    EXPECT_EQ(2, copy.get_analyze_order());
    EXPECT_EQ(0x203u, copy.get_flag().get_flags());
    EXPECT_EQ(7u, copy.get_trellin_core_id());
    EXPECT_EQ((SF::CORE_ID_VEC{1, 2}), copy.get_trellin_source_core_ids());
    // Changing the copy shows that the argument records are separate: the original must still say
    // work after the block.
    copy.set_library("other");
  }  // the copy frees only its own records
  EXPECT_STREQ("work", original.get_library());
  EXPECT_TRUE(original.get_info()->can_analyze());

  SF target("old.v", new VYR_FILE_INFO(), type(5));
  target.set_library("old");
  target = original;  // frees what it held
  EXPECT_EQ("top.v", target.get_unmodified_filename());
  EXPECT_STREQ("work", target.get_library());
  EXPECT_NE(original.get_info(), target.get_info());
  SF& alias = target;
  // Self-assignment through a reference. Freeing the held records before looking at the source
  // would lose the library here.
  target = alias;
  EXPECT_STREQ("work", target.get_library());

  SF bare("bare.v", nullptr, type(8));
  // Assigning from a source file without records must drop the ones held, not keep them.
  target = bare;
  EXPECT_EQ(nullptr, target.get_info());
  EXPECT_EQ(nullptr, target.get_arguments());
  original.clear_analyzer();
}

TEST(SourceFile, CloneThroughAToolkit) {
  SF original("rtl/top.vhd", new VYR_FILE_INFO(), type(5), 4, SF::FLAGS(0x3));
  original.set_fio_user_type(7);
  original.set_analyze_date(1234);
  original.set_md5_digest("abc");
  original.set_library("work");
  original.set_trellin_core_id(9);
  original.set_trellin_source_core_ids(SF::CORE_ID_VEC{5});
  VYR_CLONE_TOOLKIT toolkit;
  // The clone registers itself in the toolkit under its original, but the caller owns it and
  // deletes it below.
  SF* clone = original.clone(&toolkit);
  EXPECT_EQ(clone, toolkit.find_cloned_source_file(&original));
  EXPECT_EQ("rtl/top.vhd", clone->get_unmodified_filename());
  EXPECT_EQ(7, clone->get_fio_type());
  EXPECT_EQ(7, clone->get_fio_user_type());
  EXPECT_EQ(1234, clone->get_analyze_date());
  EXPECT_EQ(4, clone->get_analyze_order());
  EXPECT_EQ(0x3u, clone->get_flag().get_flags());
  std::string digest;
  clone->get_md5_digest(&digest);
  EXPECT_EQ("abc", digest);
  ASSERT_NE(nullptr, clone->get_info());
  EXPECT_NE(original.get_info(), clone->get_info());
  // Not copied: the arguments with the library, the core ids.
  EXPECT_EQ(nullptr, clone->get_library());
  // Here a clone differs from a copy, which keeps the arguments, the library and both sorts of
  // core ids.
  EXPECT_EQ(nullptr, clone->get_arguments());
  EXPECT_EQ(0u, clone->get_trellin_core_id());
  EXPECT_TRUE(clone->get_trellin_source_core_ids().empty());
  // Each call makes a new clone; the toolkit keeps the first.
  SF* again = original.clone(&toolkit);
  EXPECT_NE(clone, again);
  EXPECT_EQ(clone, toolkit.find_cloned_source_file(&original));
  delete again;
  delete clone;

  SF without_info("a.v", nullptr, type(8));
  SF* bare = without_info.clone(&toolkit);
  EXPECT_EQ(nullptr, bare->get_info());
  delete bare;

  original.get_info()->set_analyzer(some_analyzer());
  // Cloning with an analyzer set is refused, whereas the copy constructor accepts it and leaves
  // the analyzer out.
  EXPECT_INTERNAL_ERROR(original.clone(&toolkit), "m_file_info->get_analyzer() == NULL");
  original.clear_analyzer();
}

TEST(SourceFile, DebugDump) {
  SF sf("rtl/top.v", nullptr, type(8), 3);
  std::ostringstream out;
  sf.debug_dump(out);
  EXPECT_EQ("rtl/top.v analyze order: 3 ", out.str());
}
