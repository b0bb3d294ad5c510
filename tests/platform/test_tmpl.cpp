/*
 * Checks the text tools: regular expressions with their fallback matcher, wildcard patterns turned
 * into regular expressions, the tokenizer, and the self-test value store. Wildcards are tested by
 * running the converted pattern through ZRK_REGEXP, so those rows depend on both parts. The match
 * error flag and the self-test values are static state that outlives a single object or call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pyr_basics/pyr_basics.h"
#include "pyr_selftest/pyr_selftest.h"
#include "pyr_tmpl/pyr_tmpl.h"

TEST(Regexp, AnchoredMatchReturnsMatchedLength) {
  ZRK_REGEXP re("ab+", true);
  ASSERT_TRUE(re.is_ok());
  const char* text = "xabbbc";
  EXPECT_EQ(-1, re.match(text, 0, 6));  // anchored at the start
  EXPECT_EQ(4, re.match(text, 1, 6));
  // The last argument is the end of the text counted from its beginning, not from the start
  // offset: from 1 up to 3 only "ab" is seen, which gives 2. Counted from the offset it would be
  // "abb" and 3.
  EXPECT_EQ(2, re.match(text, 1, 3));  // the length bounds the text
  EXPECT_EQ(-1, re.match(text, 7, 6));
  EXPECT_FALSE(ZRK_REGEXP::match_error());
  EXPECT_FALSE(ZRK_REGEXP("AB", true).matches_whole("ab"));
  EXPECT_TRUE(ZRK_REGEXP("AB", false).matches_whole("ab"));
}

TEST(Regexp, BadPatternIsReportedAndNeverMatches) {
  ZRK_REGEXP re("a(b", true);
  EXPECT_FALSE(re.is_ok());
  EXPECT_NE(std::string::npos, re.error_text().find("offset"));
  EXPECT_EQ(-1, re.match("ab", 0, 2));
  // One character over the limit is refused, although the pattern itself is well formed.
  EXPECT_FALSE(
      ZRK_REGEXP(std::string(ZRK_REGEXP::kMaxPatternLength + 1, 'a').c_str(), true).is_ok());
}

TEST(Regexp, CatastrophicBacktrackingFallsBackToTheAutomaton) {
  std::string text(40, 'a');
  text += 'b';
  ZRK_REGEXP re("(a+)+$", true);
  ASSERT_TRUE(re.is_ok());
  EXPECT_EQ(-1, re.match(text.c_str(), 0, text.size()));
  EXPECT_FALSE(ZRK_REGEXP::match_error());
  // Without the "$" the match may end before the 'b', so the 40 leading letters count.
  EXPECT_EQ(40, ZRK_REGEXP("(a+)+", true).match(text.c_str(), 0, text.size()));
  // A back reference has no automaton form: the limit stays an error.
  ZRK_REGEXP back("(a+)+\\1$", true);
  ASSERT_TRUE(back.is_ok());
  EXPECT_EQ(-1, back.match(text.c_str(), 0, text.size()));
  EXPECT_TRUE(ZRK_REGEXP::match_error());
  // The flag tells about the latest match only: this one succeeds and clears the error that the
  // back reference left.
  EXPECT_EQ(3, re.match("aaa", 0, 3));
  EXPECT_FALSE(ZRK_REGEXP::match_error());
}

// Backtracking over ".*a.*b.*c.*d" hits the match limit on this path; the answer must not
// change.
TEST(Regexp, ALimitedWildcardMatchGivesTheSameAnswer) {
  std::string path = "abc";
  for (int i = 0; i < 150; ++i) path += "ab";
  path += 'd';
  ASSERT_EQ(304u, path.size());
  ZRK_REGEXP re(".*a.*b.*c.*d", true);
  EXPECT_TRUE(re.matches_whole(path));
  EXPECT_FALSE(ZRK_REGEXP::match_error());
  // The only 'd' is gone, so no split of the text can match. The answer must be a plain mismatch,
  // not an error.
  path.back() = 'x';
  EXPECT_FALSE(re.matches_whole(path));
  EXPECT_FALSE(ZRK_REGEXP::match_error());
}

// A group repeated over a long text outgrows the compiled matcher's stack; the automaton
// still answers the whole text.
TEST(Regexp, ALongRepeatedGroupMatchesPastTheStackLimit) {
  std::string text;
  // Gives 100001 characters, with one pass of the group for each of the first 100000.
  for (int i = 0; i < 50000; ++i) text += "ab";
  text += 'c';
  ZRK_REGEXP re("(a|b)*c", true);
  ASSERT_TRUE(re.is_ok());
  EXPECT_TRUE(re.matches_whole(text));
  EXPECT_FALSE(ZRK_REGEXP::match_error());
}

TEST(Wildcards, ConvertedPatternsMatchWholeNames) {
  EXPECT_TRUE(gen_has_wildcard_chars("a|b*"));
  EXPECT_TRUE(gen_has_wildcard_chars("x?"));
  EXPECT_FALSE(gen_has_wildcard_chars("d[3]"));
  EXPECT_FALSE(gen_has_wildcard_chars(nullptr));
  // With bracket_classes off, brackets stand for themselves and only '*', '?' and '|' need care;
  // '|' is plain text in both modes of use here. With it on, "[0-3]" is a class and "[!0-3]" its
  // opposite, while an unclosed "[" stays a plain character.
  struct ROW {
    const char* wildcard;
    bool bracket_classes;
    const char* text;
    bool match;
  } rows[] = {
      {"top|u*", false, "top|u1|x", true},
      {"top|u*", false, "top|v1", false},
      {"d[*]", false, "d[12]", true},
      {"d[*]", false, "d1", false},
      {"a.b", false, "a.b", true},
      {"a.b", false, "axb", false},
      {"r?g", false, "reg", true},
      {"r?g", false, "rg", false},
      {"(x)+{1}^$\\", false, "(x)+{1}^$\\", true},
      {"bus[0-3]", true, "bus2", true},
      {"bus[0-3]", true, "bus[0-3]", false},
      {"bus[!0-3]", true, "bus7", true},
      {"bus[!0-3]", true, "bus2", false},
      {"x[]]", true, "x]", true},
      {"x[a", true, "x[a", true},
      {"*", false, "", true},
      {"a*b", false, "a\nb", true},
      {"a?b", false, "a\nb", true},
  };
  for (const ROW& row : rows) {
    // The conversion rewrites its argument in place, so it works on a copy and the row keeps the
    // wildcard for the failure text.
    std::string pattern = row.wildcard;
    gen_wildcard_to_reg_expr(pattern, row.bracket_classes);
    ZRK_REGEXP re(pattern.c_str(), true);
    ASSERT_TRUE(re.is_ok()) << pattern << ": " << re.error_text();
    EXPECT_EQ(row.match, re.matches_whole(row.text)) << row.wildcard << " vs " << row.text;
  }
}

TEST(Tokenizer, SplitsTrimsAndKeepsEmptyTokens) {
  // Blanks are cut only around a token, so "B = 2" keeps its inner ones. A trailing separator
  // opens one more empty token. Text of blanks gives one empty token, but empty text gives none.
  struct ROW {
    const char* text;
    std::vector<std::string> tokens;
  } rows[] = {
      {"A=1, B = 2 ,\tC=3", {"A=1", "B = 2", "C=3"}},
      {"a,,b,", {"a", "", "b", ""}},
      {"  ", {""}},
      {"", {}},
  };
  for (const ROW& row : rows) {
    ZRK_TOKENIZER tok(row.text, ",");
    EXPECT_EQ(row.tokens, tok.remaining()) << row.text;
  }
  ZRK_TOKENIZER one("x;y", ";");
  std::string t;
  EXPECT_TRUE(one.next(t));
  EXPECT_EQ("x", t);
  EXPECT_TRUE(one.next(t));
  EXPECT_EQ("y", t);
  EXPECT_FALSE(one.next(t));
}

TEST(Selftest, ValuesBySectionAndKeyIgnoringCase) {
  EXPECT_EQ("", tst_get_value("General Section", "VYR_TYPE_INFO_TEST"));
  tst_set_value("General Section", "VYR_TYPE_INFO_TEST", "On");
  EXPECT_EQ("On", tst_get_value("general section", "vyr_type_info_test"));
  EXPECT_EQ("", tst_get_value("Other", "VYR_TYPE_INFO_TEST"));
  // The store outlives the test, and the first check above relies on finding it empty.
  tst_clear_values();
  EXPECT_EQ("", tst_get_value("General Section", "VYR_TYPE_INFO_TEST"));
}
