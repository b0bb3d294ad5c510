// A project in a temporary directory with the process-wide assignment-file manager open on
// it, and a compile instance of its revision served by the name manager.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "asgn_test_util.h"
#include "vyr_action_point_sys.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_sys.h"
#include "vyr_asgn_writer_sys.h"
#include "vyr_test_support.h"

class ASGN_WRITER_PROJECT : public ::testing::Test {
 protected:
  void TearDown() override;

  std::string path() const { return m_dir.file("rev.vset"); }
  // Writes the settings file ("vyrset 1\n" + body), opens the project and makes the instance.
  void open(const std::string& body, bool read_only = false);
  // Brings every assignment of the file into the instance through the assignment maker.
  void make_all();
  std::string file_text() const { return asgn_read_file(path()); }
  // The first assignment of the variable anywhere in the instance (chips, subsections,
  // components), or null.
  VYR_ASSIGNMENT* find(MRV_VARIABLE_TYPE_ENUM type);

  VYR_TEMP_CWD m_cwd;
  VYR_TEMP_DIR m_dir;
  MRV_MANAGER* m_mgr = nullptr;
  std::unique_ptr<VYR_CMP_ACTION_PT_INSTANCE> m_inst;
};
