/*
 * Reads and writes files as raw bytes, runs a project manager through opening, assigning and
 * committing, and collects debug output from a temporary working directory. A project must be
 * opened before assignments are set and committed. Setting and committing share the manager's
 * write lock, and the debug scope changes the working directory of the whole process.
 */
#include "asgn_test_util.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "pyr_settings/pyr_settings.h"
#include "vyr_tools_sys.h"

std::string asgn_read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void asgn_write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

int ASGN_PROJECT::open_with(const std::string& body, bool strict) {
  asgn_write_file(path(), "vyrset 1\n" + body);
  return open(strict, false);
}

int ASGN_PROJECT::open(bool strict, bool create) {
  return m_mgr.open_project(m_dir.path().c_str(), "proj", "rev", false, true, strict, create,
                            false);
}

MRV_ASSIGNMENT* ASGN_PROJECT::set(MRV_VARIABLE_TYPE_ENUM type, const char* value,
                                  const char* target, const char* entity, const char* section) {
  // True only if this call obtained the lock, so a caller that already holds it keeps it
  // afterwards.
  bool took = !m_mgr.is_write_locked() && m_mgr.write_lock(false);
  MRV_MGR_INPUT_PARAMETERS p;
  p.set_variable_type(type);
  p.set_value_string(value);
  p.set_to(target);
  p.set_entity_name(entity);
  p.set_section_identifier(section);
  MRV_ASSIGNMENT* r = m_mgr.set_instance_assignment(p);
  if (took) m_mgr.write_unlock(true);
  return r;
}

void ASGN_PROJECT::commit() {
  bool took = !m_mgr.is_write_locked() && m_mgr.write_lock(false);
  EXPECT_TRUE(m_mgr.commit_files_to_disk(false, false)) << m_mgr.get_last_error_text();
  if (took) m_mgr.write_unlock(true);
}

ASGN_DEBUG_FILE::ASGN_DEBUG_FILE() {
  char buf[4096];
  m_previous = getcwd(buf, sizeof buf) ? buf : ".";
  EXPECT_EQ(0, chdir(m_dir.path().c_str()));
  cfg_set_override("vyr_output_debug_msg", "on");
  vyr_debug_printf_reset();
}

ASGN_DEBUG_FILE::~ASGN_DEBUG_FILE() {
  // The reset comes while the temporary directory is still current. Leaving it here precedes its
  // removal, since m_dir is destroyed after this body.
  cfg_clear_override("vyr_output_debug_msg");
  vyr_debug_printf_reset();
  EXPECT_EQ(0, chdir(m_previous.c_str()));
}

std::vector<std::string> ASGN_DEBUG_FILE::lines() const {
  std::vector<std::string> out;
  std::string all = text();
  size_t start = 0;
  // Only text ended by a newline counts: "a\nb" yields just "a".
  for (size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(vyr_mask_addresses(all.substr(start, nl - start)));
  return out;
}
