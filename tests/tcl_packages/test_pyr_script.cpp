// The Tcl-binding layer: parsed values of a call, results and error texts, collections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pyr_script/pyr_script.h"
#include "vyr_tcl_sys.h"

namespace {

// Walks its own ids; counts its deletions.
class IDS_ITER : public RIVU_TCL_COLLECTION_ITER {
 public:
  // The iterator keeps the caller's pointer and writes through it on destruction, so the int must
  // outlive the iterator. The tests declare it before the collection for that reason.
  IDS_ITER(std::vector<uint32_t> ids, int* deleted) : m_ids(std::move(ids)), m_deleted(deleted) {}
  ~IDS_ITER() override { ++*m_deleted; }
  // There is no range check: the position must be below the count, so a walk has to test is_done()
  // before it reads.
  uint32_t current() const override { return m_ids[m_pos]; }
  void first() override { m_pos = 0; }
  void next() override { ++m_pos; }
  bool is_done() const override { return m_pos >= m_ids.size(); }
  // True while current() can be read, the last member included: with ids 7, 3, 12 it still holds
  // at position 2 and turns false at 3.
  bool has_more() const override { return !is_done(); }
  uint32_t count() const override { return uint32_t(m_ids.size()); }

 private:
  std::vector<uint32_t> m_ids;
  size_t m_pos = 0;
  int* m_deleted;
};

// Gives each test its own interpreter with the debug package in it. Tests reach the layer from C++
// calls and from scripts run by eval(), and result() reads what either left in the interpreter.
class PyrScript : public ::testing::Test {
 protected:
  // Tcl wants this call before the first interpreter is created, so it runs once ahead of every
  // SetUp().
  static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }
  void SetUp() override {
    m_interp = Tcl_CreateInterp();
    Vyr_debug_Init(m_interp);  // the layer's commands come with a package
  }
  void TearDown() override { Tcl_DeleteInterp(m_interp); }
  int eval(const std::string& script) { return Tcl_Eval(m_interp, script.c_str()); }
  // Returns a copy, because the next eval() replaces the interpreter's own result string.
  std::string result() const { return Tcl_GetStringResult(m_interp); }

  Tcl_Interp* m_interp = nullptr;
};

TEST_F(PyrScript, ParsedCallGivesItsValuesAndDefaultsForAbsentOptions) {
  RIVU_ARGS args(m_interp);
  const char* argv[] = {"get_vyr_names", "-ty", "reg", "a|b*"};
  // Starts as true so that the check after the parse proves the parser clears it.
  bool help = true;
  ASSERT_EQ(TCL_OK, args.process_tcl_command_arguments(vyr_tcl_get_cmd_cache(VYR_TCL_GET_VYR_NAMES),
                                                       &help, 4, argv));
  EXPECT_FALSE(help);
  // The abbreviation -ty was resolved to -type while parsing, so the value is asked for by the
  // full argument's number.
  EXPECT_TRUE(args.get_no_arg_option(VYR_AUTO_ARG_TYPE));
  EXPECT_STREQ("reg", args.get_one_arg_option(VYR_AUTO_ARG_TYPE));
  EXPECT_EQ(VYR_AUTO_VAL_REG, args.get_enum_arg_option(VYR_AUTO_ARG_TYPE));
  EXPECT_STREQ("a|b*", args.get_one_arg_pos_option(0));
  // The call gave one positional, so index 1 is past the end and answers with a string instead of
  // null.
  EXPECT_STREQ("", args.get_one_arg_pos_option(1));

  // Absent -type is the empty value, which the value lookup answers with 12.
  const char* bare[] = {"get_vyr_names", "*"};
  // The same args object is parsed into again. The checks below would still see "reg" if a new
  // parse kept values of the previous one.
  ASSERT_EQ(TCL_OK, args.process_tcl_command_arguments(vyr_tcl_get_cmd_cache(VYR_TCL_GET_VYR_NAMES),
                                                       &help, 2, bare));
  EXPECT_FALSE(args.get_no_arg_option(VYR_AUTO_ARG_TYPE));
  EXPECT_STREQ("", args.get_one_arg_option(VYR_AUTO_ARG_TYPE));
  EXPECT_EQ(VYR_AUTO_VAL_LAST, args.get_enum_arg_option(VYR_AUTO_ARG_TYPE));

  // An empty value passes the list and reads like the absent option.
  const char* empty[] = {"get_vyr_names", "-type", "", "*"};
  ASSERT_EQ(TCL_OK, args.process_tcl_command_arguments(vyr_tcl_get_cmd_cache(VYR_TCL_GET_VYR_NAMES),
                                                       &help, 4, empty));
  EXPECT_EQ(VYR_AUTO_VAL_LAST, args.get_enum_arg_option(VYR_AUTO_ARG_TYPE));

  // A command without a value lookup answers 0.
  const char* opts[] = {"get_vyr_options", "-type", "LOCATION"};
  ASSERT_EQ(TCL_OK, args.process_tcl_command_arguments(
                        vyr_tcl_get_cmd_cache(VYR_TCL_GET_VYR_OPTIONS), &help, 3, opts));
  EXPECT_STREQ("LOCATION", args.get_one_arg_option(VYR_AUTO_ARG_TYPE));
  EXPECT_EQ(0, args.get_enum_arg_option(VYR_AUTO_ARG_TYPE));
}

TEST_F(PyrScript, ErrorMessageReplacesTheResultAndOutputAppends) {
  // Two outputs join without a separator, while the error text below drops what was collected
  // before it.
  rivu_tcl_output(m_interp, "12", true);
  rivu_tcl_output(m_interp, "34", true);
  EXPECT_EQ("1234", result());
  rivu_error_msg(m_interp, "ERROR: Invalid option ID");
  EXPECT_EQ("ERROR: Invalid option ID", result());
}

TEST_F(PyrScript, CollectionsAreHandlesScriptsCountWalkAndDelete) {
  int deleted = 0;
  // Counts are compared with this starting value, so collections left by other tests in the
  // process do not matter.
  const size_t before = rivu_collection_count();
  // The collection takes ownership of the iterator: nothing here frees it, and the counter shows
  // its destructor ran when the script deletes the handle.
  const std::string handle = rivu_create_collection(new IDS_ITER({7, 3, 12}, &deleted), false);
  ASSERT_FALSE(handle.empty());
  EXPECT_EQ(before + 1, rivu_collection_count());
  EXPECT_NE(nullptr, rivu_find_collection(handle.c_str()));

  ASSERT_EQ(TCL_OK, eval("rivu_collection_count " + handle)) << result();
  EXPECT_EQ("3", result());
  ASSERT_EQ(TCL_OK, eval("rivu_collection_list " + handle)) << result();
  EXPECT_EQ("7 3 12", result());
  // Walked twice: each walk starts at the first member; break and continue behave.
  const std::string walk = "set seen {}; rivu_foreach_in_collection id " + handle +
                           " { if {$id == 3} continue; lappend seen $id; if {$id == 12} break }"
                           "; set seen";
  // 7 is appended, 3 is skipped and 12 is appended before the break. The break leaves the position
  // on 12, so the second walk matches only if it starts over with first().
  ASSERT_EQ(TCL_OK, eval(walk)) << result();
  EXPECT_EQ("7 12", result());
  ASSERT_EQ(TCL_OK, eval(walk)) << result();
  EXPECT_EQ("7 12", result());
  // An error in the body is the walk's error.
  EXPECT_EQ(TCL_ERROR, eval("rivu_foreach_in_collection id " + handle + " { error boom }"));
  EXPECT_EQ("boom", result());

  ASSERT_EQ(TCL_OK, eval("rivu_collection_delete " + handle)) << result();
  // Deletion happens within the command itself, and the handle is unknown to the commands from
  // then on.
  EXPECT_EQ(1, deleted);
  EXPECT_EQ(before, rivu_collection_count());
  EXPECT_EQ(TCL_ERROR, eval("rivu_collection_count " + handle));
  EXPECT_EQ("no such collection \"" + handle + "\"", result());
  EXPECT_EQ(TCL_ERROR, eval("rivu_collection_delete " + handle));
  EXPECT_EQ(TCL_ERROR, eval("rivu_collection_count"));
  EXPECT_EQ("wrong # args: should be \"rivu_collection_count handle\"", result());
  EXPECT_TRUE(rivu_create_collection(nullptr, false).empty());
}

TEST_F(PyrScript, ACollectionMayBeDeletedWhileItIsWalked) {
  int deleted = 0;
  const std::string handle = rivu_create_collection(new IDS_ITER({1, 2}, &deleted), true);
  // The body deletes the collection in its first pass, when n becomes 1. The walk still reaches
  // the second id, so n ends at 2, and the iterator is destroyed exactly once by the end of the
  // script.
  ASSERT_EQ(TCL_OK,
            eval("set n 0; rivu_foreach_in_collection id " + handle +
                 " { if {[incr n] == 1} { rivu_collection_delete " + handle + " } }; set n"))
      << result();
  EXPECT_EQ("2", result());
  EXPECT_EQ(1, deleted);
}

}  // namespace
