/*
 * Cuts the text one piece per call: next() takes the piece from m_pos up to the next delimiter,
 * trims it and moves m_pos past that delimiter, until m_done ends the sequence.
 */
#include "zrk_tokenizer.h"

ZRK_TOKENIZER::ZRK_TOKENIZER(const std::string& text, const char* delimiters, const char* trim)
    : m_text(text),
      m_delimiters(delimiters ? delimiters : ""),
      m_trim(trim ? trim : ""),
      m_done(text.empty()) {}

bool ZRK_TOKENIZER::next(std::string& token) {
  if (m_done) return false;
  size_t end = m_text.find_first_of(m_delimiters, m_pos);
  if (end == std::string::npos) {
    end = m_text.size();
    m_done = true;
  }
  size_t first = m_text.find_first_not_of(m_trim, m_pos);
  // The search for a kept character may run past the piece, so a blank piece shows as first >=
  // end: in " ,b" split at commas both are 1.
  if (first == std::string::npos || first >= end) {
    token.clear();
  } else {
    size_t last = m_text.find_last_not_of(m_trim, end - 1);
    token.assign(m_text, first, last + 1 - first);
  }
  m_pos = end + 1;
  return true;
}

std::vector<std::string> ZRK_TOKENIZER::remaining() {
  std::vector<std::string> out;
  std::string token;
  while (next(token)) out.push_back(token);
  return out;
}
