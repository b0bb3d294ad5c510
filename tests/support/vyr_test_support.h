// Shared test helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "pyr_notes/pyr_notes.h"

// Table numbers as the tables' types, for rows that have no name of their own.
inline MRV_VARIABLE_TYPE_ENUM var(int n) { return static_cast<MRV_VARIABLE_TYPE_ENUM>(n); }
inline MRV_SECTION_TYPE_ENUM sec(int n) { return static_cast<MRV_SECTION_TYPE_ENUM>(n); }
inline MRV_ARGUMENT_TYPE_ENUM arg(int n) { return static_cast<MRV_ARGUMENT_TYPE_ENUM>(n); }

// Installs the throwing internal-error handler for its lifetime.
class VYR_THROWING_HANDLER_SCOPE {
 public:
  VYR_THROWING_HANDLER_SCOPE();
  ~VYR_THROWING_HANDLER_SCOPE();

 private:
  MSG_INTERNAL_ERROR_HANDLER m_previous;
};

// Runs the statement and expects an internal error whose condition text is `text`.
#define EXPECT_INTERNAL_ERROR(statement, text)                             \
  do {                                                                     \
    VYR_THROWING_HANDLER_SCOPE vyr_scope_;                                 \
    try {                                                                  \
      statement;                                                           \
      ADD_FAILURE() << "no internal error, expected \"" << (text) << "\""; \
    } catch (const MSG_INTERNAL_ERROR_THROWN& e) {                         \
      EXPECT_EQ(std::string(text), e.condition());                         \
    }                                                                      \
  } while (0)

// Collects the lines written to the local debug channel for its lifetime.
class VYR_DEBUG_CAPTURE {
 public:
  VYR_DEBUG_CAPTURE();
  ~VYR_DEBUG_CAPTURE();
  const std::vector<std::string>& lines() const { return m_lines; }
  void clear() { m_lines.clear(); }

 private:
  static void sink(void* context, const char* module, int level, const char* text);
  std::vector<std::string> m_lines;
  MSG_DEBUG_SINK m_previous;
};

// Replaces every "0x<hex>" address (and "(nil)") in a debug line with "<addr>".
std::string vyr_mask_addresses(const std::string& text);

// A fresh directory below the system's temporary directory, removed with everything in it.
class VYR_TEMP_DIR {
 public:
  VYR_TEMP_DIR();
  ~VYR_TEMP_DIR();
  const std::string& path() const { return m_path; }
  std::string file(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// A fresh temporary directory, with its "db" folder, as the working directory until the scope
// ends.
class VYR_TEMP_CWD {
 public:
  VYR_TEMP_CWD();
  ~VYR_TEMP_CWD();

 private:
  VYR_TEMP_DIR m_dir;
  std::string m_previous;
};
