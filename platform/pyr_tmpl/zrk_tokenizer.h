// Splits a text into tokens at delimiter characters.
#pragma once

#include <string>
#include <vector>

// Tokens are the texts between delimiters, each with the trim characters removed from both
// ends. Empty tokens count ("a,,b" has three); an empty text has none, a trailing delimiter
// gives a last empty token.
class ZRK_TOKENIZER {
 public:
  ZRK_TOKENIZER(const std::string& text, const char* delimiters, const char* trim = " \t");
  // The next token; false after the last.
  bool next(std::string& token);
  // All remaining tokens.
  std::vector<std::string> remaining();

 private:
  std::string m_text;
  std::string m_delimiters;
  std::string m_trim;
  size_t m_pos = 0;
  bool m_done;
};
