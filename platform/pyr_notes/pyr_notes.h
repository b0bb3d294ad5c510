// Message library layer: internal-error report, the local debug channel. Each module
// defines its own checks over MSG_INTERNAL_ERROR::report with its own module name.
#pragma once

#include <cstdarg>
#include <exception>
#include <string>

// Called with the condition text, module, source file and line of a broken invariant.
// The default handler prints the report to stderr and aborts. A handler that returns
// still ends in abort(); a test handler throws instead.
typedef void (*MSG_INTERNAL_ERROR_HANDLER)(const char* condition, const char* module,
                                           const char* file, int line);

class MSG_INTERNAL_ERROR {
 public:
  [[noreturn]] static void report(const char* condition, const char* module, const char* file,
                                  int line);
  // Installs a handler (null restores the default); returns the previous one.
  static MSG_INTERNAL_ERROR_HANDLER set_handler(MSG_INTERNAL_ERROR_HANDLER handler);
  static void default_handler(const char* condition, const char* module, const char* file,
                              int line);
};

// Thrown by msg_throwing_internal_error_handler, for tests.
class MSG_INTERNAL_ERROR_THROWN : public std::exception {
 public:
  MSG_INTERNAL_ERROR_THROWN(const char* condition, const char* module, const char* file, int line);
  const char* what() const noexcept override { return m_condition.c_str(); }
  const std::string& condition() const { return m_condition; }
  const std::string& module() const { return m_module; }
  const std::string& file() const { return m_file; }
  int line() const { return m_line; }

 private:
  std::string m_condition;
  std::string m_module;
  std::string m_file;
  int m_line;
};

void msg_throwing_internal_error_handler(const char* condition, const char* module,
                                         const char* file, int line);

// The local debug channel. With no sink installed a call costs one branch.
typedef void (*MSG_DEBUG_SINK)(void* context, const char* module, int level, const char* text);

// Installs a sink (null disables the channel); returns the previous one.
MSG_DEBUG_SINK msg_set_local_debug_sink(MSG_DEBUG_SINK sink, void* context);
// A sink that writes "module: text" lines to stderr.
void msg_stderr_debug_sink(void* context, const char* module, int level, const char* text);
bool msg_local_debug_enabled();
int msg_local_vdebug(const char* module, int level, const char* format, va_list args);
int msg_local_debug(const char* module, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
