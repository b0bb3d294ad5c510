// Helpers of the settings-file tests: files in a temporary project, an open manager.
#pragma once

#include <string>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "vyr_test_support.h"

std::string asgn_read_file(const std::string& path);
void asgn_write_file(const std::string& path, const std::string& text);

// "vyr.out" in a temporary working directory, with the debug file on, for its lifetime.
class ASGN_DEBUG_FILE {
 public:
  ASGN_DEBUG_FILE();
  ~ASGN_DEBUG_FILE();
  std::string text() const { return asgn_read_file(m_dir.file("vyr.out")); }
  // The lines written so far, addresses masked.
  std::vector<std::string> lines() const;

 private:
  VYR_TEMP_DIR m_dir;
  std::string m_previous;
};

// A project "proj" with revision "rev" in a fresh directory.
class ASGN_PROJECT : public ::testing::Test {
 protected:
  std::string path() const { return m_dir.file("rev.vset"); }
  // Writes the settings file ("vyrset 1\n" + body) and opens it; returns the status.
  int open_with(const std::string& body, bool strict = true);
  int open(bool strict = true, bool create = true);
  // Sets one assignment under the write lock (taken and released here unless held).
  MRV_ASSIGNMENT* set(MRV_VARIABLE_TYPE_ENUM type, const char* value, const char* target = nullptr,
                      const char* entity = nullptr, const char* section = nullptr);
  void commit();

  VYR_TEMP_DIR m_dir;
  MRV_MANAGER m_mgr;
};
