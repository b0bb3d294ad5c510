#define PCRE2_CODE_UNIT_WIDTH 8
#include "zrk_regexp.h"

#include <pcre2.h>

#include <cstring>
#include <vector>

namespace {
thread_local bool t_match_error = false;

pcre2_code* code_of(void* p) { return static_cast<pcre2_code*>(p); }
}  // namespace

ZRK_REGEXP::ZRK_REGEXP(const char* pattern, bool case_sensitive)
    : m_pattern(pattern ? pattern : "") {
  if (m_pattern.size() > kMaxPatternLength) {
    m_error = "pattern too long";
    return;
  }
  uint32_t options = PCRE2_NEVER_UTF | PCRE2_NEVER_UCP | PCRE2_NEVER_BACKSLASH_C;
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
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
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
  pcre2_match_data_free(static_cast<pcre2_match_data*>(m_spare_data.load()));
  pcre2_match_context_free(static_cast<pcre2_match_context*>(m_context));
  pcre2_code_free(code_of(m_code));
}

int ZRK_REGEXP::match(const char* text, size_t start, size_t length) const {
  t_match_error = false;
  if (m_code == nullptr || text == nullptr || start > length) return -1;
  pcre2_match_data* data = static_cast<pcre2_match_data*>(m_spare_data.exchange(nullptr));
  if (data == nullptr) data = pcre2_match_data_create_from_pattern(code_of(m_code), nullptr);
  if (data == nullptr) {
    t_match_error = true;
    return -1;
  }
  int rc = pcre2_match(code_of(m_code), reinterpret_cast<PCRE2_SPTR>(text), length, start,
                       PCRE2_ANCHORED, data, static_cast<pcre2_match_context*>(m_context));
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT) {
    // Backtracking gave up: the automaton matcher tries every path at once and answers the
    // longest match from the start.
    std::vector<int> workspace(kDfaWorkspaceInts);
    rc = pcre2_dfa_match(code_of(m_code), reinterpret_cast<PCRE2_SPTR>(text), length, start,
                         PCRE2_ANCHORED, data, static_cast<pcre2_match_context*>(m_context),
                         workspace.data(), workspace.size());
  }
  int result = -1;
  if (rc >= 0) {
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    result = static_cast<int>(ov[1] - ov[0]);
  } else if (rc != PCRE2_ERROR_NOMATCH) {
    t_match_error = true;
  }
  void* none = nullptr;
  if (!m_spare_data.compare_exchange_strong(none, data)) pcre2_match_data_free(data);
  return result;
}

bool ZRK_REGEXP::matches_whole(const std::string& text) const {
  return match(text.c_str(), 0, text.size()) == static_cast<int>(text.size());
}

bool ZRK_REGEXP::match_error() { return t_match_error; }
