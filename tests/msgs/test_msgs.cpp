/*
 * Checks that the library's message makers produce exactly the expected messages and that
 * suppression, posting, registration and debug output behave as callers rely on. A table pairs
 * each maker with sample arguments and the expected id, kind, severity, name and text; one test
 * renders every row, and another suppresses every id first and expects empty warnings but intact
 * errors. The remaining tests look at argument order, posting, the registered ids and the debug
 * channel. Suppressions sit in a shared default index and the debug sink is shared too, so a test
 * that sets either has to clear it again before it ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vyr_msgs_sys.h"
#include "vyr_test_support.h"

namespace {

// One expected message. The error flag selects both the post type and the class that are checked,
// and the maker is a plain function pointer, so the lambdas in the table cannot capture anything.
// Each call of it returns a new message that the caller must delete.
struct MAKER_ROW {
  int id;
  bool error;
  int severity;
  const char* name;
  const char* text;
  MSG_BASE* (*make)();
};

// Every maker with sample arguments and the exact text it must render.
const MAKER_ROW kMakers[] = {
    {136000, true, 0, "EVYR_REVISION_USES_ILLEGAL_FOCUS_ENTITY",
     "Top-level entity name \"top$\" specified for revision \"rev1\" contains illegal characters",
     [] {
       // The maker returns a pointer to a derived class. The cast makes the lambda return
       // MSG_BASE*, without which it would not convert to the function pointer type of the row.
       return static_cast<MSG_BASE*>(vyr_msg_revision_uses_illegal_focus_entity("top$", "rev1"));
     }},
    {136001, true, 0, "EVYR_SYNTAX_ERROR_IN_LPM_HINT",
     "Value \"A=(\" for LPM_HINT parameter contains syntax error(s)",
     [] { return static_cast<MSG_BASE*>(vyr_msg_syntax_error_in_lpm_hint("A=(")); }},
    {136002, false, 0, "WVYR_IGNORED_DUPLICATE_ASGN",
     "Ignored duplicate of assignment IO_STANDARD for node \"top|u1\"",
     [] {
       // The node is the first argument but comes last in the text, so swapped arguments would
       // show up at once.
       return static_cast<MSG_BASE*>(vyr_msg_ignored_duplicate_asgn("top|u1", "IO_STANDARD"));
     }},
    {136003, false, 0, "WVYR_IGNORED_DUPLICATE_WCARD_ASGN",
     "Ignored duplicate of assignment SPEED = FAST for node \"a*\"",
     [] {
       // The arguments are node, name and value, while the text prints name, value and then node.
       return static_cast<MSG_BASE*>(vyr_msg_ignored_duplicate_wcard_asgn("a*", "SPEED", "FAST"));
     }},
    {136004, false, 0, "WVYR_ILLEGAL_VALUE_IN_ASGN",
     "Ignored AUTO_PACK logic option assignment--illegal setting \"maybe\"",
     [] { return static_cast<MSG_BASE*>(vyr_msg_illegal_value_in_asgn("maybe", "AUTO_PACK")); }},
    {136005, false, 0, "WVYR_WRITE_ASGN_FAILED", "Can't write to Velmora Settings File p.wkr",
     [] { return static_cast<MSG_BASE*>(vyr_msg_write_asgn_failed("p.wkr")); }},
    {136006, true, 0, "EVYR_ILLEGAL_GROUP_NAME",
     "Found illegal assignment group name \"top\" -- conflicts with top-level node name",
     [] { return static_cast<MSG_BASE*>(vyr_msg_illegal_group_name("top")); }},
    {136007, true, 0, "EVYR_CLOCK_NOT_FOUND",
     "Can't find clock settings \"clk\" in current project",
     [] { return static_cast<MSG_BASE*>(vyr_msg_clock_not_found("clk")); }},
    {136008, true, 0, "EVYR_FMAX_NOT_FOUND", "Clock settings \"clk\" must have specified frequency",
     [] { return static_cast<MSG_BASE*>(vyr_msg_fmax_not_found("clk")); }},
    {136009, true, 0, "EVYR_NOT_POSITIVE",
     "Assignment MULTIPLY_BASE is a negative number or zero, but must be a positive number",
     [] { return static_cast<MSG_BASE*>(vyr_msg_not_positive("MULTIPLY_BASE")); }},
    {136010, false, 0, "WVYR_IGNORE_NOT_POSITIVE",
     "Assignment DIVIDE_BASE is a negative number or zero, but must be a positive number. "
     "Assignment will be ignored",
     [] { return static_cast<MSG_BASE*>(vyr_msg_ignore_not_positive("DIVIDE_BASE")); }},
    {136011, true, 0, "EVYR_DUTY_CYCLE_RANGE",
     "Clock settings \"clk\" specifies duty cycle of -5, but must specify duty cycle between 1 "
     "and 99",
     [] { return static_cast<MSG_BASE*>(vyr_msg_duty_cycle_range("clk", -5)); }},
    {136012, true, 0, "EVYR_DELAY_OUT_OF_RANGE", "Delay 9e9 s is out of acceptable range",
     [] { return static_cast<MSG_BASE*>(vyr_msg_delay_out_of_range("9e9 s")); }},
    {136013, false, 0, "WVYR_CLOCK_SETTING_NOT_FOUND",
     "Can't find clock settings \"clk\" in current project -- ignoring clock settings",
     [] { return static_cast<MSG_BASE*>(vyr_msg_clock_setting_not_found("clk")); }},
    {136014, false, 0, "WVYR_ILLEGAL_FMAX",
     "Assigned FMAX is 0, but must be a positive number greater than 0. Using default fmax "
     "requirement.",
     [] { return static_cast<MSG_BASE*>(vyr_msg_illegal_fmax("FMAX")); }},
    {136015, false, 0, "WVYR_WILDCARD_CONFLICTS_HEADER",
     "Found conflicting wildcards in fitter assignments",
     [] { return static_cast<MSG_BASE*>(vyr_msg_wildcard_conflicts_header("fitter")); }},
    {136017, false, 1, "WVYR_WILDCARD_IGNORED_FOR_UNSUPPORTED_MRV_TYPE",
     "Ignored LOCATION assignment to name a|* because the MRV assignment does not support "
     "wildcards",
     [] {
       // The assignment name comes first and the wildcard second, in the same order as in the
       // text. This is one of the two rows that expect severity 1 instead of 0.
       return static_cast<MSG_BASE*>(
           vyr_msg_wildcard_ignored_for_unsupported_mrv_type("LOCATION", "a|*"));
     }},
    {136018, true, 0, "EVYR_READ_WKR_FAILED", "Can't read from Velmora Settings File p.wkr",
     [] { return static_cast<MSG_BASE*>(vyr_msg_read_wkr_failed("p.wkr")); }},
    {136019, true, 0, "EVYR_WRITE_WKR_FAILED", "Can't write to Velmora Settings File p.wkr",
     [] { return static_cast<MSG_BASE*>(vyr_msg_write_wkr_failed("p.wkr")); }},
    {136020, false, 0, "WVYR_WKR_OLDER_THAN_TIMESTAMP",
     "Velmora Settings File p.wkr is older than the original p.orig",
     [] { return static_cast<MSG_BASE*>(vyr_msg_wkr_older_than_timestamp("p.wkr", "p.orig")); }},
    {136021, false, 1, "WVYR_IGNORED_ASGN_INVALID_NODE_NAME",
     "Ignored assignment PIN which contains an invalid node name \"a||b\"",
     [] { return static_cast<MSG_BASE*>(vyr_msg_ignored_asgn_invalid_node_name("PIN", "a||b")); }},
    {136022, true, 0, "EVYR_STA_NAME_NOT_SUPPORTED",
     "Ignored assignment which contains a Tessary node name \"n:1\" ",
     [] { return static_cast<MSG_BASE*>(vyr_msg_sta_name_not_supported("n:1")); }},
    {136023, false, 0, "WVYR_INCOMPATIBLE_BUS_DIMENSIONS",
     "Incompatible bus dimensions on node name \"d[1][2]\", expecting <= 1 dimension(s) ",
     [] { return static_cast<MSG_BASE*>(vyr_msg_incompatible_bus_dimensions("d[1][2]", 1)); }},
    {136024, false, 0, "WVYR_WILDCARD_CONFLICTS_NODES",
     "Wildcard assignments have conflicts involving  12 nodes.  Example matching node is "
     "\"top|x\". The first wildcard assignment has priority.",
     [] { return static_cast<MSG_BASE*>(vyr_msg_wildcard_conflicts_nodes(12, "s", "top|x")); }},
    {136025, false, 0, "WVYR_WILDCARD_CONFLICTS_NAME", "Conflicting wildcard \"u*\"",
     [] { return static_cast<MSG_BASE*>(vyr_msg_wildcard_conflicts_name("u*")); }},
};

}  // namespace

TEST(Messages, EveryMakerRendersItsExactText) {
  // Guards against a row being dropped. The ids 136000 to 136025 are 26 values, and 136016 has no
  // row, which leaves 25.
  EXPECT_EQ(25u, sizeof(kMakers) / sizeof(kMakers[0]));
  for (const MAKER_ROW& row : kMakers) {
    SCOPED_TRACE(row.id);
    // The maker hands over ownership, so the message is released at the end of each pass, even
    // when an assertion leaves the test early.
    std::unique_ptr<MSG_BASE> msg(row.make());
    ASSERT_NE(nullptr, msg);
    EXPECT_FALSE(msg->is_null());
    EXPECT_EQ(row.id, msg->get_id());
    EXPECT_EQ(row.error ? MSG_POST_TYPE_ERROR : MSG_POST_TYPE_WARNING, msg->get_post_type());
    // The class has to agree with the post type: an error must derive from MSG_E, and a warning
    // must not.
    EXPECT_EQ(row.error, dynamic_cast<MSG_E*>(msg.get()) != nullptr);
    EXPECT_EQ(row.severity, msg->get_severity_level());
    EXPECT_EQ(row.name, msg->get_name());
    EXPECT_EQ(row.text, msg->get_text());
    // The first letter of the name repeats the kind, E for errors and W for warnings, so a row
    // with the wrong flag fails here as well.
    EXPECT_EQ(std::string(1, row.error ? 'E' : 'W'), msg->get_name().substr(0, 1));
  }
}

TEST(Messages, SuppressedWarningsAreMadeEmptyAndErrorsAreNot) {
  MSG_INDEX& index = MSG_INDEX::get_default_index();
  // Error ids are suppressed along with the warnings, so that the loop below can show that
  // suppression has no effect on errors.
  for (const MAKER_ROW& row : kMakers) index.suppress(row.id);
  for (const MAKER_ROW& row : kMakers) {
    SCOPED_TRACE(row.id);
    std::unique_ptr<MSG_BASE> msg(row.make());
    if (row.error) {
      EXPECT_FALSE(msg->is_null());
      EXPECT_EQ(row.id, msg->get_id());
      continue;
    }
    // A suppressed maker still returns an object, never null, so callers can use the result
    // without a check. It carries id 0, no text, no arguments and the default severity, and
    // nothing of the original warning.
    ASSERT_NE(nullptr, dynamic_cast<MSG_W_NULL*>(msg.get()));
    EXPECT_EQ(0, msg->get_id());
    EXPECT_EQ("", msg->get_text());
    EXPECT_TRUE(msg->get_args().empty());
    EXPECT_EQ(MSG_DEFAULT_SEVERITY_LEVEL, msg->get_severity_level());
  }
  // The index is shared with the other tests, and a suppression left in place would turn their
  // warnings into empty messages.
  index.clear_suppressions();
  // The same maker gives a full message again, which shows that suppression is looked up at each
  // call and not remembered.
  std::unique_ptr<MSG_W> again(vyr_msg_ignored_duplicate_asgn("n", "a"));
  EXPECT_FALSE(again->is_null());
}

TEST(Messages, ArgumentsKeepCallOrderWhileTextPrintsSecondFirst) {
  // The stored arguments follow the call, node first, although the text prints "IO_STANDARD"
  // before "top|u1". Code that reads arguments by index must use the call order.
  std::unique_ptr<MSG_W> msg(vyr_msg_ignored_duplicate_asgn("top|u1", "IO_STANDARD"));
  ASSERT_EQ(2u, msg->get_args().size());
  EXPECT_EQ("top|u1", msg->get_args()[0].text);
  EXPECT_EQ("IO_STANDARD", msg->get_args()[1].text);
  // The smallest 32-bit int is written as a subtraction because 2147483648 does not fit in an int
  // before the minus sign is applied. The second argument is the plural ending: "s" gives "nodes"
  // in the table, and the empty text here gives "node".
  std::unique_ptr<MSG_W> nodes(vyr_msg_wildcard_conflicts_nodes(-2147483647 - 1, "", ""));
  ASSERT_EQ(3u, nodes->get_args().size());
  // The count is kept as a number and not as text, unlike the arguments checked above.
  EXPECT_FALSE(nodes->get_args()[0].is_text);
  EXPECT_NE(std::string::npos, nodes->get_text().find("involving  -2147483648 node."));
}

TEST(Messages, SuppressedWarningPostsNothing) {
  MSG_POST_CAPTURE capture;
  // The suppression covers only the making of the first message and is lifted before the second is
  // made.
  MSG_INDEX::get_default_index().suppress(136025);
  std::unique_ptr<MSG_W> quiet(vyr_msg_wildcard_conflicts_name("u*"));
  MSG_INDEX::get_default_index().clear_suppressions();
  std::unique_ptr<MSG_W> loud(vyr_msg_wildcard_conflicts_name("u*"));
  // No suppression is active any more at this point, so the first message stays silent because it
  // was made empty, not because posting looks at the index.
  msg_post(*quiet);
  msg_post(*loud);
  ASSERT_EQ(1u, capture.posted().size());
  EXPECT_EQ(136025, capture.posted()[0].id);
  EXPECT_EQ("Conflicting wildcard \"u*\"", capture.posted()[0].text);
}

TEST(Messages, RegistrarHoldsTheLibraryIdsInOrder) {
  std::vector<std::pair<int, int>> ids = msg_get_registered_ids();
  // One more than the table has rows: 136016 is registered too, although no maker is listed for
  // it.
  ASSERT_EQ(26u, ids.size());
  // The order is that of registration, not of the numbers: 136024 follows 136015 directly, and
  // 136016 comes only at index 18. Sorting the list would break these checks.
  EXPECT_EQ(136015, ids[15].first);
  EXPECT_EQ(136024, ids[16].first);
  EXPECT_EQ(136016, ids[18].first);
  EXPECT_EQ(MSG_POST_TYPE_WARNING, msg_get_post_type(136016));
  EXPECT_EQ(MSG_POST_TYPE_ERROR, msg_get_post_type(136022));
  // The first number past the library's range is not registered, and the lookup answers -1 instead
  // of a post type.
  EXPECT_EQ(-1, msg_get_post_type(136026));
}

TEST(DebugMsg, WritesToLocalChannelWithModuleAndLevel) {
  // The level starts at -1, so the 2 expected later can only have come from the sink.
  struct SEEN {
    std::string module;
    int level = -1;
    std::string text;
  } seen;
  // With no sink set, nothing is written and the result is 0.
  EXPECT_EQ(0, vyr_debug_msg("off %d", 1));
  // The sink reaches the local record through the context pointer, which is handed back to it on
  // each call.
  msg_set_local_debug_sink(
      [](void* ctx, const char* module, int level, const char* text) {
        SEEN* s = static_cast<SEEN*>(ctx);
        s->module = module;
        s->level = level;
        s->text = text;
      },
      &seen);
  int n = vyr_debug_msg("Found %d assignments for %s", 3, "top");
  // The sink holds the address of a local variable, so it must be taken out before the test
  // returns.
  msg_set_local_debug_sink(nullptr, nullptr);
  EXPECT_EQ("VYR", seen.module);
  EXPECT_EQ(2, seen.level);
  EXPECT_EQ("Found 3 assignments for top", seen.text);
  // The result is the length of the formatted text without module or level, here 27 characters.
  EXPECT_EQ(static_cast<int>(seen.text.size()), n);
  vyr_uninit_libraries();
}
