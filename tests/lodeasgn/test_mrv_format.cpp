// The settings-file format: byte-identical round trips, refused lines with file:line, and
// texts that survive quoting.
#include "asgn_generate.h"
#include "asgn_test_util.h"

namespace {

// Adds nothing to ASGN_PROJECT, whose helpers and manager the tests use; it gives them a suite
// name of their own.
class MrvFormat : public ASGN_PROJECT {};

// Fifteen lines, ten of them assignments, which show up a writer that normalises what it did not
// change: one CRLF ending among LF ones, wide spacing, escapes, a line holding just a tab, two
// equal hdl_source_vhdl lines and no final newline. The \\x01 here is four characters of file
// text, not a control byte.
const char* const k_mixed_file =
    "vyrset 1\n"
    "# comment, kept in place\n"
    "\n"
    "   # indented comment\n"
    "opt_effort = high\n"
    "fanout_cap = 12 to=top|u1|reg entity=alu\r\n"
    "link_delay = \"1.5 ns\" from=a|b to=c|d arg.rise=\"x y\" arg.tag\n"
    "clock_period =   \"100 MHz\"   section=clk_main\n"
    "param WIDTH = \"ud\\\"8\\\"\" as=hdl_param_t10 entity=alu\n"
    "param \"odd name\" = \"tab\\there\\nnew line \\x01\"\n"
    "net_alias = \"#not a comment\" to=\"x = y\"\n"
    "\t\n"
    "hdl_source_vhdl = rtl/top.vhd arg.library=work\n"
    "hdl_source_vhdl = rtl/top.vhd arg.library=work\n"
    "sim_step = 10ps";  // no newline at the end

}  // namespace

TEST_F(MrvFormat, UnchangedLoadAndCommitIsByteIdentical) {
  asgn_write_file(path(), k_mixed_file);
  // The first argument of open asks for a strict load, the second for creating a missing file.
  ASSERT_EQ(0, open(true, false)) << m_mgr.get_last_error_text();
  ASSERT_TRUE(m_mgr.write_lock(false));
  std::vector<MRV_ASSIGNMENT*> all;
  ASSERT_TRUE(m_mgr.get_all_assignments(&all, false));
  // The header, two comments, the empty line and the tab line give no record; the repeated
  // hdl_source_vhdl line gives one of its own.
  ASSERT_EQ(10u, all.size());
  EXPECT_STREQ("odd name", all[5]->get_variable_string());
  EXPECT_STREQ("tab\there\nnew line \x01", all[5]->get_value(false));
  EXPECT_STREQ("x y", all[2]->get_argument_value(MRV_ARGUMENT_TYPE_RISE));
  // A bare arg.tag is present with an empty text, whereas an argument that is not on the line
  // gives null.
  EXPECT_STREQ("", all[2]->get_argument_value(MRV_ARGUMENT_TYPE_TAG));
  EXPECT_EQ(nullptr, all[2]->get_argument_value(MRV_ARGUMENT_TYPE_FALL));
  EXPECT_EQ(MRV_VARIABLE_TYPE_HDL_PARAM_FIRST_TYPED, all[4]->get_type());
  EXPECT_STREQ("ud\"8\"", all[4]->get_value(false));
  EXPECT_STREQ("#not a comment", all[6]->get_value(false));
  EXPECT_STREQ("x = y", all[6]->get_target());
  EXPECT_EQ(7, all[2]->get_line_number());
  ASSERT_TRUE(m_mgr.commit_files_to_disk(false, false));
  m_mgr.write_unlock(true);
  EXPECT_EQ(k_mixed_file, asgn_read_file(path()));
}

TEST_F(MrvFormat, ChangedLineIsWrittenInPlaceAndTheRestStays) {
  asgn_write_file(path(), k_mixed_file);
  ASSERT_EQ(0, open(true, false));
  ASSERT_NE(nullptr, set(var(11), "40", "top|u1|reg", "alu"));
  ASSERT_NE(nullptr, set(var(31), "2 ps"));
  // No net_alias line has the target n|1, so this becomes a new record, appended at the end of the
  // file.
  ASSERT_NE(nullptr, set(var(22), "say \"hi\"\\", "n|1"));
  commit();
  std::string expected = k_mixed_file;
  expected.replace(expected.find("fanout_cap = 12 to=top|u1|reg entity=alu\r\n"),
                   std::string("fanout_cap = 12 to=top|u1|reg entity=alu\r\n").size(),
                   "fanout_cap = 40 to=top|u1|reg entity=alu\r\n");
  // 15 is the length of the old line. The new value holds a blank and is therefore quoted, and the
  // line gains the newline it lacked, without which the appended net_alias would run into it.
  expected.replace(expected.find("sim_step = 10ps"), 15, "sim_step = \"2 ps\"\n");
  // The quotes and the backslash inside the value are escaped; the target n|1 needs no quoting.
  expected += "net_alias = \"say \\\"hi\\\"\\\\\" to=n|1\n";
  EXPECT_EQ(expected, asgn_read_file(path()));
}

// A second commit starts from the text the first one wrote.
TEST_F(MrvFormat, SecondCommitRewritesFromTheFirstOnesText) {
  asgn_write_file(path(), k_mixed_file);
  ASSERT_EQ(0, open(true, false));
  ASSERT_NE(nullptr, set(static_cast<MRV_VARIABLE_TYPE_ENUM>(31), "2 ps"));
  commit();
  ASSERT_NE(nullptr, set(static_cast<MRV_VARIABLE_TYPE_ENUM>(11), "40", "top|u1|reg", "alu"));
  // The first commit turned 10ps into a quoted \"2 ps\" and added a newline. The second has to
  // replace that longer text; working from the text as first loaded would bring 10ps back or cut
  // the line in the wrong place.
  ASSERT_NE(nullptr, set(static_cast<MRV_VARIABLE_TYPE_ENUM>(31), "3 ps"));
  commit();
  std::string expected = k_mixed_file;
  // Old and new text are both 15 characters; the target, entity and CRLF behind them stay.
  expected.replace(expected.find("fanout_cap = 12"), 15, "fanout_cap = 40");
  expected.replace(expected.find("sim_step = 10ps"), 15, "sim_step = \"3 ps\"\n");
  EXPECT_EQ(expected, asgn_read_file(path()));
}

// Each of the 15 texts is stored in two records: a net_alias with the text as value, target and
// note argument, and a free-form parameter with the text as value and, where allowed, as name.
// Some texts look like syntax, such as param, arg.library and a lone equals sign.
TEST_F(MrvFormat, AnyTextSurvivesAWriteAndARead) {
  const std::string texts[] = {"plain",        "two words",      " lead and trail ",
                               "q\"uote",      "back\\slash",    "new\nline",
                               "tab\tin",      "cr\rin",         "#hash",
                               "a=b",          "param",          "arg.library",
                               "\x01\x1f\x7f", "utf-8 \xc3\xa9", "="};
  ASSERT_EQ(0, open());
  ASSERT_TRUE(m_mgr.write_lock(false));
  // Parameter names hold no control characters; those texts get a plain name.
  auto name_of = [&texts](size_t i) {
    // The cast matters where char is signed: the bytes \xc3 and \xa9 would be negative and pass
    // for control characters. The texts at 5, 6, 7 and 12 get the names p5, p6, p7 and p12.
    for (char c : texts[i])
      if (static_cast<unsigned char>(c) < 0x20) return "p" + std::to_string(i);
    return texts[i];
  };
  // Setting the two records of a text in turn fixes the file order that the check after reopening
  // relies on.
  for (size_t i = 0; i < sizeof(texts) / sizeof(texts[0]); ++i) {
    const std::string& t = texts[i];
    MRV_MGR_INPUT_PARAMETERS p;
    p.set_variable_type(var(22));
    p.set_value_string(t.c_str());
    p.set_to(t.c_str());
    p.add_argument(MRV_ARGUMENT_TYPE_NOTE, t.c_str());
    ASSERT_NE(nullptr, m_mgr.set_instance_assignment(p)) << t;
    MRV_MGR_INPUT_PARAMETERS f;
    f.set_variable_string(name_of(i).c_str());
    f.set_value_string(t.c_str());
    ASSERT_NE(nullptr, m_mgr.set_freeform_assignment(f)) << t;
  }
  ASSERT_TRUE(m_mgr.commit_files_to_disk(true, true));
  m_mgr.write_unlock(true);
  // Closing makes the next open parse the file instead of showing records still held in memory.
  m_mgr.close_project(false);

  ASSERT_EQ(0, open(true, false)) << m_mgr.get_last_error_text();
  ASSERT_TRUE(m_mgr.read_lock());
  std::vector<MRV_ASSIGNMENT*> all;
  m_mgr.get_all_assignments(&all, false);
  ASSERT_EQ(2 * (sizeof(texts) / sizeof(texts[0])), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    // Text k gives records 2k and 2k+1, so record 7 is the free-form one of texts[3].
    const std::string& t = texts[i / 2];
    EXPECT_EQ(t, all[i]->get_value(false));
    if (i % 2 == 0) {
      EXPECT_EQ(t, all[i]->get_target());
      EXPECT_EQ(t, all[i]->get_argument_value(MRV_ARGUMENT_TYPE_NOTE));
    } else {
      EXPECT_TRUE(all[i]->is_freeform());
      EXPECT_EQ(name_of(i / 2), all[i]->get_variable_string());
    }
  }
  m_mgr.read_unlock();
}

TEST_F(MrvFormat, EveryMalformedLineIsRefusedWithFileAndLine) {
  struct CASE {
    const char* line;
    // The whole message after path and line number; the comparison is exact, so rewording a
    // message means changing its row here.
    const char* reason;
  };
  // Rows run from quoting and field syntax over values of each kind to targets, sources, entities
  // and sections. In the rows with a doubled backslash the file holds an escape sequence, in those
  // with \x01 it holds the raw byte. 99999999999 is all digits and still refused, so size counts
  // as well as form.
  const CASE cases[] = {
      {"no_such_variable = 1", "unknown variable no_such_variable"},
      {"opt_effort = \"high", "unterminated quoted text"},
      {"opt_effort = \"hi\\qgh\"", "unknown escape \\q"},
      {"net_alias = \"a\\x00\" to=n", "\\x00 is not allowed in a text"},
      {"net_alias = \"a\\x4\" to=n", "\\x must be followed by two hexadecimal digits"},
      {"net_alias = \"a\x01\" to=n", "control character in quoted text; write it as \\xHH"},
      {"net_alias = a\x01 to=n", "control character in the line; write it quoted as \\xHH"},
      {"opt_effort high", "expected '=' after opt_effort"},
      {"opt_effort =", "missing value after '='"},
      {"opt_effort = high extra", "stray field extra"},
      {"opt_effort = high colour=red", "unknown field colour"},
      {"fanout_cap = 3 to=a to=b", "field to given twice"},
      {"fanout_cap = 3 to=", "field to has no value"},
      {"opt_effort = a=b", "a value holding '=' must be quoted"},
      {"opt_effort = hi#gh", "'#' inside an assignment must be quoted"},
      {"opt_effort = hi\"gh\"", "stray quote inside a field"},
      {"= high", "a line must start with a variable name"},
      {"param = 3", "'param' must be followed by the parameter's name"},
      {"param P = 3 as=fanout_cap", "variable fanout_cap takes no free-form assignment"},
      {"param P = 3 as=nothing", "unknown parameter kind nothing"},
      {"opt_effort = high arg.colour=1", "unknown argument colour"},
      {"opt_effort = high arg.tag arg.tag=2", "argument tag given twice"},
      {"opt_effort = \"\"", "value is required for opt_effort"},
      {"opt_effort = medium",
       "value medium is not a valid enumeration for opt_effort (one of: low normal high)"},
      {"fanout_cap = twelve", "value twelve is not a valid integer for fanout_cap"},
      {"fanout_cap = 99999999999", "value 99999999999 is not a valid integer for fanout_cap"},
      {"keep_register = maybe", "value maybe is not a valid on/off for keep_register"},
      {"slack_margin = 1.5.2", "value 1.5.2 is not a valid real number for slack_margin"},
      {"hold_budget = \"5 parsecs\"", "value \"5 parsecs\" is not a valid time for hold_budget"},
      {"goal_rate = \"5 ns\"", "value \"5 ns\" is not a valid frequency for goal_rate"},
      {"pin_site = 3x to=p", "value 3x is not a valid location for pin_site"},
      {"project_notes = x to=top", "target is not allowed for project_notes"},
      {"net_alias = x", "target is required for net_alias"},
      {"fanout_cap = 1 from=a to=b", "source is not allowed for fanout_cap"},
      {"link_delay = \"1 ns\" to=b", "source is required for link_delay"},
      {"fanout_cap = 1 from=a", "a source needs a target (fanout_cap)"},
      {"slack_margin = 1.0 entity=alu", "entity name is not allowed for slack_margin"},
      {"unit_library = work", "entity name is required for unit_library"},
      {"clock_duty = 40", "section id is required for clock_duty"},
      {"opt_effort = high section=s1", "section id is not allowed for opt_effort"},
  };
  for (const CASE& c : cases) {
    std::string body = std::string("# first\n") + c.line + "\n";
    EXPECT_EQ(MRV_REVISION_MANAGER::LOAD_FAILED, open_with(body)) << c.line;
    EXPECT_EQ(path() + ":3: " + c.reason, m_mgr.get_last_error_text()) << c.line;
    // A failed load leaves no project open, which also lets the next case open without a close.
    EXPECT_FALSE(m_mgr.is_project_open());
  }
}

TEST_F(MrvFormat, HeaderLineIsChecked) {
  struct CASE {
    const char* text;
    const char* reason;
  };
  const CASE cases[] = {
      {"", "missing header line \"vyrset 1\""},
      {"opt_effort = high\n", "missing header line \"vyrset 1\""},
      {"vyrset 2\nopt_effort = high\n",
       "unsupported settings format version 2 (this library reads version 1)"},
  };
  for (const CASE& c : cases) {
    // Written directly, because open_with would supply the very header under test.
    asgn_write_file(path(), c.text);
    EXPECT_EQ(MRV_REVISION_MANAGER::LOAD_FAILED, open(true, false)) << c.text;
    EXPECT_EQ(path() + ":1: " + c.reason, m_mgr.get_last_error_text());
  }
}

// A lenient open keeps a file without header as it is and adds the header at commit, so
// the records written read back; another version's file is refused in every mode.
TEST_F(MrvFormat, LenientOpenOfAFileWithoutHeaderCommitsTheHeader) {
  struct CASE {
    const char* text;
    const char* committed;
  };
  // The header goes in front and the old text follows unchanged. The text \"# notes\" has no
  // newline, so one is added before the new record; otherwise opt_effort would become part of the
  // comment.
  const CASE cases[] = {
      {"", "vyrset 1\nopt_effort = low\n"},
      {"\n", "vyrset 1\n\nopt_effort = low\n"},
      {"# notes", "vyrset 1\n# notes\nopt_effort = low\n"},
      {"fanout_cap = 3\n", "vyrset 1\nfanout_cap = 3\nopt_effort = low\n"},
  };
  for (const CASE& c : cases) {
    asgn_write_file(path(), c.text);
    ASSERT_EQ(0, open(false, false)) << c.text;
    // The missing header counts as one load error, yet the lenient open still returns 0.
    EXPECT_EQ(1u, m_mgr.get_load_errors().size()) << c.text;
    ASSERT_NE(nullptr, set(static_cast<MRV_VARIABLE_TYPE_ENUM>(10), "low")) << c.text;
    commit();
    m_mgr.close_project(false);
    EXPECT_EQ(c.committed, asgn_read_file(path())) << c.text;
    // The strict open is the real check: it would refuse the file if the commit had left the
    // header out.
    ASSERT_EQ(0, open(true, false)) << c.text << ": " << m_mgr.get_last_error_text();
    ASSERT_TRUE(m_mgr.read_lock());
    MRV_MGR_INPUT_PARAMETERS q;
    q.set_variable_type(static_cast<MRV_VARIABLE_TYPE_ENUM>(10));
    MRV_ASSIGNMENT* found = m_mgr.get_global_assignment_ptr(q);
    ASSERT_NE(nullptr, found) << c.text;
    EXPECT_STREQ("low", found->get_value(false));
    m_mgr.read_unlock();
    m_mgr.close_project(false);
  }
}

TEST_F(MrvFormat, OtherVersionIsRefusedInEveryMode) {
  struct CASE {
    bool strict, load_now;
  };
  asgn_write_file(path(), "vyrset 2\nopt_effort = high\n");
  const std::string error =
      path() + ":1: unsupported settings format version 2 (this library reads version 1)";
  // With load_now the open itself fails. Without it the open returns 0 and the file is first
  // parsed, and refused, when a lock is asked for.
  for (CASE c : {CASE{true, true}, CASE{false, true}, CASE{false, false}, CASE{true, false}}) {
    int status = m_mgr.open_project(m_dir.path().c_str(), "proj", "rev", false, c.load_now,
                                    c.strict, false, false);
    if (c.load_now) {
      EXPECT_EQ(MRV_REVISION_MANAGER::LOAD_FAILED, status) << c.strict;
      EXPECT_FALSE(m_mgr.is_project_open());
    } else {
      ASSERT_EQ(0, status);
      EXPECT_FALSE(m_mgr.read_lock());
      EXPECT_EQ(MRV_REVISION_MANAGER::LOAD_FAILED, m_mgr.get_last_error_status()) << c.strict;
      // The deferred open left a project open, and the next round's open would be refused as
      // already open.
      m_mgr.close_project(false);
    }
    // In the deferred cases this is read after close_project, so closing has to leave the last
    // error text in place.
    EXPECT_EQ(error, m_mgr.get_last_error_text()) << c.strict << c.load_now;
  }
  EXPECT_EQ("vyrset 2\nopt_effort = high\n", asgn_read_file(path()));
}

TEST_F(MrvFormat, LenientOpenReportsEveryBadLineAndKeepsItInTheFile) {
  const std::string body =
      "opt_effort = high\n"
      "no_such_variable = 1\n"
      "fanout_cap = \"3\n"
      "keep_register = on\n";
  // Set up before the open, so that it catches the debug line written for each bad line.
  VYR_DEBUG_CAPTURE debug;
  ASSERT_EQ(0, open_with(body, false));
  std::vector<std::string> errors = m_mgr.get_load_errors();
  ASSERT_EQ(2u, errors.size());
  EXPECT_EQ(path() + ":3: unknown variable no_such_variable", errors[0]);
  EXPECT_EQ(path() + ":4: unterminated quoted text", errors[1]);
  EXPECT_EQ(2u, debug.lines().size());
  ASSERT_TRUE(m_mgr.write_lock(false));
  std::vector<MRV_ASSIGNMENT*> all;
  m_mgr.get_all_assignments(&all, false);
  // The two bad lines give no record; opt_effort and keep_register remain.
  EXPECT_EQ(2u, all.size());
  m_mgr.write_unlock(true);
  ASSERT_NE(nullptr, set(var(10), "low"));
  commit();
  // The bad lines keep their place and their text, even the unclosed quote, while the line above
  // them is rewritten.
  EXPECT_EQ(
      "vyrset 1\nopt_effort = low\nno_such_variable = 1\nfanout_cap = \"3\nkeep_register = on\n",
      asgn_read_file(path()));
}

TEST_F(MrvFormat, GeneratedFileOfHundredThousandLinesRoundTrips) {
  const std::string text = asgn_generate_settings(100000);
  asgn_write_file(path(), text);
  ASSERT_EQ(0, open(true, false)) << m_mgr.get_last_error_text();
  ASSERT_TRUE(m_mgr.write_lock(false));
  std::vector<MRV_ASSIGNMENT*> all;
  m_mgr.get_all_assignments(&all, false);
  // Of every 20 generated lines two are comments and one is blank, which leaves 17 assignments:
  // 5000 * 17 = 85000.
  EXPECT_EQ(85000u, all.size());
  MRV_MGR_INPUT_PARAMETERS q;
  q.set_variable_type(var(11));
  q.set_to("top|core_999|reg[91]");
  MRV_ASSIGNMENT* found = m_mgr.get_instance_assignment_ptr(q);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(99993, found->get_line_number());
  ASSERT_TRUE(m_mgr.commit_files_to_disk(false, false));
  m_mgr.write_unlock(true);
  // Compared with == inside EXPECT_TRUE so that a failure does not print two texts of a hundred
  // thousand lines.
  EXPECT_TRUE(text == asgn_read_file(path()));
}
