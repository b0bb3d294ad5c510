// Compiled regular expressions (PCRE2 syntax, bytes not UTF-8).
#pragma once

#include <cstddef>
#include <string>

// A pattern is compiled once (JIT-compiled where the platform supports it) and can then be
// matched from any number of threads. Every match runs under a match limit, a depth limit
// and a heap limit (the JIT: its stack), so a hostile pattern or text ends the match as "no match"
// instead of running for hours; match_error() then tells the two apart. A match that stops at a
// limit is run again by the automaton matcher, which does not backtrack and answers the longest
// match from the start.
class ZRK_REGEXP {
 public:
  // case_sensitive false folds ASCII letters.
  ZRK_REGEXP(const char* pattern, bool case_sensitive);
  ~ZRK_REGEXP();
  ZRK_REGEXP(const ZRK_REGEXP&) = delete;
  ZRK_REGEXP& operator=(const ZRK_REGEXP&) = delete;

  // False when the pattern did not compile; error_text() says why.
  bool is_ok() const { return m_code != nullptr; }
  const std::string& error_text() const { return m_error; }
  const std::string& pattern() const { return m_pattern; }

  // Matches text[start, length) from its first character (anchored there). Returns the
  // length of the match, or -1 when there is none (or a limit was hit, or the pattern is bad).
  int match(const char* text, size_t start, size_t length) const;
  // Whether the whole text matches.
  bool matches_whole(const std::string& text) const;
  // True when the last match on this thread stopped at a limit.
  static bool match_error();

  static const unsigned kMatchLimit = 1000000;
  static const unsigned kDepthLimit = 10000;
  static const unsigned kHeapLimitKib = 20000;
  static const size_t kMaxPatternLength = 65536;
  static const size_t kDfaWorkspaceInts = 4096;

 private:
  std::string m_pattern;
  std::string m_error;
  void* m_code = nullptr;     // pcre2_code_8
  void* m_context = nullptr;  // pcre2_match_context_8
  bool m_jit = false;
};
