/*
 * Swaps the internal-error handler, the debug sink or the working directory for the lifetime of a
 * scope object. Constructors save the previous value and destructors put it back, so nested scopes
 * must end in reverse order. Temporary directories are deleted with their scope.
 */
#include "vyr_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <regex>

VYR_THROWING_HANDLER_SCOPE::VYR_THROWING_HANDLER_SCOPE()
    : m_previous(MSG_INTERNAL_ERROR::set_handler(&msg_throwing_internal_error_handler)) {}

VYR_THROWING_HANDLER_SCOPE::~VYR_THROWING_HANDLER_SCOPE() {
  MSG_INTERNAL_ERROR::set_handler(m_previous);
}

VYR_DEBUG_CAPTURE::VYR_DEBUG_CAPTURE()
    : m_previous(msg_set_local_debug_sink(&VYR_DEBUG_CAPTURE::sink, this)) {}

VYR_DEBUG_CAPTURE::~VYR_DEBUG_CAPTURE() { msg_set_local_debug_sink(m_previous, nullptr); }

void VYR_DEBUG_CAPTURE::sink(void* context, const char*, int, const char* text) {
  static_cast<VYR_DEBUG_CAPTURE*>(context)->m_lines.push_back(text);
}

std::string vyr_mask_addresses(const std::string& text) {
  // For example, "p=0x1f q=(nil)" becomes "p=<addr> q=<addr>".
  static const std::regex addr("0x[0-9a-fA-F]+|\\(nil\\)");
  return std::regex_replace(text, addr, "<addr>");
}

VYR_TEMP_DIR::VYR_TEMP_DIR() {
  std::string templ = (std::filesystem::temp_directory_path() / "vyrtest.XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  char* made = mkdtemp(buf.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = made;
}

VYR_TEMP_DIR::~VYR_TEMP_DIR() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing from the destructor.
  std::filesystem::remove_all(m_path, ec);
}

VYR_TEMP_CWD::VYR_TEMP_CWD() {
  m_previous = std::filesystem::current_path().string();
  std::filesystem::current_path(m_dir.path());
  std::filesystem::create_directory("db");
}

VYR_TEMP_CWD::~VYR_TEMP_CWD() {
  std::error_code ec;
  std::filesystem::current_path(m_previous, ec);
}
