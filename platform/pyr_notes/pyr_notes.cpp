/*
 * Reports broken invariants and carries debug text from the modules to a replaceable sink. Both
 * channels keep their current target in process-wide atomics, where null means the default handler
 * for errors and silence for debug output. An invariant report goes to the handler and then
 * aborts, so control never returns to the failed check, while a debug call formats its text only
 * when a sink is there to take it.
 */
#include "pyr_notes.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
std::atomic<MSG_INTERNAL_ERROR_HANDLER> g_handler{nullptr};
std::atomic<MSG_DEBUG_SINK> g_debug_sink{nullptr};
std::atomic<void*> g_debug_context{nullptr};
}  // namespace

void MSG_INTERNAL_ERROR::default_handler(const char* condition, const char* module,
                                         const char* file, int line) {
  std::fprintf(stderr, "Internal Error: Sub-system: %s, File: %s, Line: %d\n%s\n",
               module ? module : "", file ? file : "", line, condition ? condition : "");
  std::fflush(stderr);
}

// The abort() keeps the no-return promise even when a handler comes back, so callers may use the
// checked value right after the check. A throwing handler leaves by its exception before the
// abort.
void MSG_INTERNAL_ERROR::report(const char* condition, const char* module, const char* file,
                                int line) {
  MSG_INTERNAL_ERROR_HANDLER handler = g_handler.load();
  if (handler == nullptr) handler = &MSG_INTERNAL_ERROR::default_handler;
  handler(condition, module, file, line);
  std::abort();
}

MSG_INTERNAL_ERROR_HANDLER MSG_INTERNAL_ERROR::set_handler(MSG_INTERNAL_ERROR_HANDLER handler) {
  return g_handler.exchange(handler);
}

MSG_INTERNAL_ERROR_THROWN::MSG_INTERNAL_ERROR_THROWN(const char* condition, const char* module,
                                                     const char* file, int line)
    : m_condition(condition ? condition : ""),
      m_module(module ? module : ""),
      m_file(file ? file : ""),
      m_line(line) {}

void msg_throwing_internal_error_handler(const char* condition, const char* module,
                                         const char* file, int line) {
  throw MSG_INTERNAL_ERROR_THROWN(condition, module, file, line);
}

MSG_DEBUG_SINK msg_set_local_debug_sink(MSG_DEBUG_SINK sink, void* context) {
  g_debug_context.store(context);
  return g_debug_sink.exchange(sink);
}

void msg_stderr_debug_sink(void*, const char* module, int, const char* text) {
  std::fprintf(stderr, "%s: %s\n", module, text);
}

bool msg_local_debug_enabled() { return g_debug_sink.load(std::memory_order_relaxed) != nullptr; }

// Formatting takes two passes: the first measures on a copy, because vsnprintf uses up the list it
// reads, and the second writes. "ab 7" measures 4 and gets a 5-byte buffer for the closing zero. A
// negative length is returned without calling the sink.
int msg_local_vdebug(const char* module, int level, const char* format, va_list args) {
  MSG_DEBUG_SINK sink = g_debug_sink.load(std::memory_order_relaxed);
  if (sink == nullptr) return 0;
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) return n;
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), format, args);
  sink(g_debug_context.load(), module, level, buf.data());
  return n;
}

int msg_local_debug(const char* module, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = msg_local_vdebug(module, level, format, args);
  va_end(args);
  return n;
}
