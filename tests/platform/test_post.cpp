/*
 * Builds messages from a format with numbered placeholders and an optional name after the last
 * slash, then follows them to the place where they are posted. A post carries the message's id,
 * severity, text and locations to the innermost live MSG_POST_CAPTURE, or to stderr when no
 * capture is alive. The id registry and the current sink are shared by the whole process, so the
 * tests lean on scopes to undo their changes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "pyr_notes/pyr_msgs.h"

namespace {
// Goes through the va_list entry so that a row can build its message in one expression. Variable
// arguments carry no types, so each must have the type its conversion reads; that is why the null
// text below is cast to const char*.
MSG_E error_of(const char* format, ...) {
  MSG_E msg;
  va_list args;
  va_start(args, format);
  msg.fill_args_v(format, args);
  va_end(args);
  return msg;
}
}  // namespace

// Only the last slash of the format splits off the name: "/a/b/EX" leaves "/a/b" in the text and
// gives "EX". A slash inside an argument, as in "path/x", splits nothing.
TEST(MessageText, PlaceholdersRenderByNumberAndConversion) {
  struct ROW {
    MSG_E msg;
    const char* text;
    const char* name;
  } rows[] = {
      {error_of("a %2!s! b %1!d!/EX_ONE", 7, "two"), "a two b 7", "EX_ONE"},
      {error_of("%1!u! %2!x! %3!X! %4!c!", 4294967295u, 255u, 255u, 'q'), "4294967295 ff FF q", ""},
      {error_of("100%% of %1!s!/a/b/EX", "path/x"), "100% of path/x/a/b", "EX"},
      // Not placeholders: kept as written.
      {error_of("%s %1 %1!z! %0!s! %", "unused"), "%s %1 %1!z! %0!s! %", ""},
      // Argument 2 has no placeholder: reading stops there, %3 stays as written.
      {error_of("%1!s! %3!s!", "one", "two", "three"), "one %3!s!", ""},
      // A null text argument prints as empty text.
      {error_of("[%1!s!]", static_cast<const char*>(nullptr)), "[]", ""},
  };
  for (const ROW& row : rows) {
    EXPECT_EQ(row.text, row.msg.get_text());
    EXPECT_EQ(row.name, row.msg.get_name());
  }
  // Only "one" was read in row 4, because reading ended at the missing placeholder 2.
  EXPECT_EQ(1u, rows[4].msg.get_args().size());
}

TEST(MessageText, RepeatedPlaceholderUsesOneArgument) {
  MSG_W msg;
  msg.fill_args("%1!s!-%1!s!-%2!d!", "x", 3);
  EXPECT_EQ("x-x-3", msg.get_text());
  ASSERT_EQ(2u, msg.get_args().size());
  std::unique_ptr<MSG_BASE> copy(msg.clone());
  EXPECT_EQ("x-x-3", copy->get_text());
  EXPECT_EQ(MSG_POST_TYPE_WARNING, copy->get_post_type());
}

TEST(IdRegistrar, RegistersInOrderAndUnregistersOnlyItsOwnEntries) {
  const int ids_a[] = {900001, 900002};
  const int types_a[] = {0, 2};
  const int ids_b[] = {900002, 900003};
  const int types_b[] = {2, 0};
  // The registry may hold other ids too, so only those above 900000 are compared.
  auto count_test_ids = [] {
    std::vector<std::pair<int, int>> out;
    for (auto& e : msg_get_registered_ids())
      if (e.first > 900000) out.push_back(e);
    return out;
  };
  {
    MSG_ID_REGISTRAR a(ids_a, types_a, 2);
    {
      // 900002 is now registered twice and listed twice. Leaving the scope must take away one of
      // the two, so the id still has its type afterwards.
      MSG_ID_REGISTRAR b(ids_b, types_b, 2);
      std::vector<std::pair<int, int>> expected = {
          {900001, 0}, {900002, 2}, {900002, 2}, {900003, 0}};
      EXPECT_EQ(expected, count_test_ids());
    }
    std::vector<std::pair<int, int>> expected = {{900001, 0}, {900002, 2}};
    EXPECT_EQ(expected, count_test_ids());
    EXPECT_EQ(2, msg_get_post_type(900002));
  }
  EXPECT_TRUE(count_test_ids().empty());
  EXPECT_EQ(-1, msg_get_post_type(900001));
}

TEST(Post, CaptureSeesRecordWithLocationsAndRestoresPreviousSink) {
  MSG_POST_CAPTURE outer;
  {
    MSG_POST_CAPTURE inner;
    MSG_W msg;
    msg.fill_args("Bad %1!s!/WEX_BAD", "thing");
    msg.set_id(42);
    msg.set_severity_level(1);
    MSG_LOCATION_SCHEMA loc(MSG_LOCATION_SCHEMA::TYPE_FILE, "top.v", 12, "");
    MSG_POST post(msg);
    post.add_location("", &loc, "", "");
    // Without a schema the location is made of the texts alone, joined by a blank, and the null
    // one adds nothing.
    post.add_location("line text", nullptr, "x", nullptr);
    post.post();
    ASSERT_EQ(1u, inner.posted().size());
    const MSG_POSTED& p = inner.posted()[0];
    EXPECT_EQ(42, p.id);
    EXPECT_EQ(MSG_POST_TYPE_WARNING, p.post_type);
    EXPECT_EQ(1, p.severity_level);
    EXPECT_EQ("Bad thing", p.text);
    EXPECT_EQ("WEX_BAD", p.name);
    EXPECT_EQ((std::vector<std::string>{"top.v:12", "line text x"}), p.locations);
  }
  MSG_E after;
  after.fill_args("after");
  msg_post(after);
  // One record here means that the inner capture kept its post to itself and that its end made the
  // outer one current again.
  ASSERT_EQ(1u, outer.posted().size());
  EXPECT_EQ("after", outer.posted()[0].text);
}

TEST(Post, DefaultSinkPrintsKindIdAndText) {
  MSG_E msg;
  msg.fill_args("Delay %1!s! is out of range/EX", "5 ns");
  msg.set_id(7);
  // No capture is alive in this test, so the post reaches stderr. The name "EX" is not printed.
  testing::internal::CaptureStderr();
  msg_post(msg);
  EXPECT_EQ("Error (7): Delay 5 ns is out of range\n", testing::internal::GetCapturedStderr());
}

TEST(Location, CloneIsEqualAndIndependent) {
  MSG_LOCATION_SCHEMA loc(MSG_LOCATION_SCHEMA::TYPE_SOURCE, "a.vhd", 3, "u1 : entity work.x");
  std::unique_ptr<MSG_LOCATION_SCHEMA> copy(loc.clone());
  EXPECT_TRUE(*copy == loc);
  EXPECT_EQ(3, copy->get_location_type());
  EXPECT_EQ("u1 : entity work.x", copy->get_unmodified_source());
  EXPECT_TRUE(MSG_LOCATION_SCHEMA(1, "a.vhd", 4, "u1 : entity work.x") != loc);
}

TEST(MsgException, CarriesMessageAndReportsItByPosting) {
  MSG_POST_CAPTURE capture;
  try {
    MSG_E* msg = new MSG_E;
    msg->fill_args("Can't read %1!s!/EEX_READ", "db/top.cmp.vyr");
    msg->set_id(5);
    throw ERR_MSG_EXCEPTION(msg);
  } catch (const ERR_MSG_EXCEPTION& e) {
    EXPECT_STREQ("Can't read db/top.cmp.vyr", e.what());
    ERR_MSG_EXCEPTION copy = e;
    copy.report();
  }
  // Exactly one record: only report() posts, not throwing, copying or destroying the exception.
  ASSERT_EQ(1u, capture.posted().size());
  EXPECT_EQ(5, capture.posted()[0].id);
}
