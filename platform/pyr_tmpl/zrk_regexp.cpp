#define PCRE2_CODE_UNIT_WIDTH 8
#include "zrk_regexp.h"

#include <pcre2.h>

#include <cstring>
#include <vector>

namespace {
// Per thread: the last match's error flag and one match block for every pattern (only the
// whole match's offsets are read, so one pair serves them all).
struct THREAD_STATE {
  bool match_error = false;
  pcre2_match_data* data = nullptr;
  ~THREAD_STATE() { pcre2_match_data_free(data); }
};
thread_local THREAD_STATE t_state;

pcre2_code* code_of(void* p) { return static_cast<pcre2_code*>(p); }
}  // namespace

ZRK_REGEXP::ZRK_REGEXP(const char* pattern, bool case_sensitive)
    : m_pattern(pattern ? pattern : "") {
  if (m_pattern.size() > kMaxPatternLength) {
    m_error = "pattern too long";
    return;
  }
  // Anchored when compiled: an anchored option at match time would turn the JIT off.
  uint32_t options = PCRE2_ANCHORED | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP | PCRE2_NEVER_BACKSLASH_C;
  if (!case_sensitive) options |= PCRE2_CASELESS;
  pcre2_compile_context* cctx = pcre2_compile_context_create(nullptr);
  if (cctx != nullptr) pcre2_set_parens_nest_limit(cctx, 250);
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(m_pattern.data()), m_pattern.size(),
                                   options, &error, &offset, cctx);
  pcre2_compile_context_free(cctx);
  if (code == nullptr) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(error, buf, sizeof buf);
    m_error = reinterpret_cast<const char*>(buf);
    m_error += " at offset " + std::to_string(offset);
    return;
  }
  // JIT is optional: without it the interpreter runs the same pattern.
  m_jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
  pcre2_match_context* mctx = pcre2_match_context_create(nullptr);
  if (mctx == nullptr) {
    pcre2_code_free(code);
    m_error = "out of memory";
    return;
  }
  pcre2_set_match_limit(mctx, kMatchLimit);
  pcre2_set_depth_limit(mctx, kDepthLimit);
  pcre2_set_heap_limit(mctx, kHeapLimitKib);
  m_code = code;
  m_context = mctx;
}

ZRK_REGEXP::~ZRK_REGEXP() {
  pcre2_match_context_free(static_cast<pcre2_match_context*>(m_context));
  pcre2_code_free(code_of(m_code));
}

int ZRK_REGEXP::match(const char* text, size_t start, size_t length) const {
  THREAD_STATE& state = t_state;
  state.match_error = false;
  if (m_code == nullptr || text == nullptr || start > length) return -1;
  pcre2_match_data* data = state.data;
  if (data == nullptr) data = state.data = pcre2_match_data_create(1, nullptr);
  if (data == nullptr) {
    state.match_error = true;
    return -1;
  }
  pcre2_match_context* context = static_cast<pcre2_match_context*>(m_context);
  PCRE2_SPTR subject = reinterpret_cast<PCRE2_SPTR>(text);
  // The JIT entry skips the checks that the arguments above have passed.
  int rc = m_jit ? pcre2_jit_match(code_of(m_code), subject, length, start, 0, data, context)
                 : pcre2_match(code_of(m_code), subject, length, start, 0, data, context);
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
      rc == PCRE2_ERROR_JIT_STACKLIMIT) {
    // Backtracking gave up: the automaton matcher tries every path at once and answers the
    // longest match from the start.
    std::vector<int> workspace(kDfaWorkspaceInts);
    rc = pcre2_dfa_match(code_of(m_code), subject, length, start, PCRE2_ANCHORED, data, context,
                         workspace.data(), workspace.size());
  }
  // 0: the match is there, with more groups than the block holds.
  if (rc >= 0) {
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    return static_cast<int>(ov[1] - ov[0]);
  }
  if (rc != PCRE2_ERROR_NOMATCH) state.match_error = true;
  return -1;
}

bool ZRK_REGEXP::matches_whole(const std::string& text) const {
  return match(text.c_str(), 0, text.size()) == static_cast<int>(text.size());
}

bool ZRK_REGEXP::match_error() { return t_state.match_error; }
