// Reads a project's settings into a compile instance and saves its stage database.
// Usage: vyr_demo PROJECT_DIR REVISION WORK_DIR; the database goes below WORK_DIR/db and its
// path is printed.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "lodeasgn/lodeasgn.h"
#include "pyr_files/pyr_files.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_reader_sys.h"
#include "vyr_stage_db_sys.h"

// Takes the settings through three stages: open the project, read it into an owned compile
// instance, then save that instance after the project is closed. Bad usage exits with 2, a failed
// step with 1.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vyr_demo PROJECT_DIR REVISION WORK_DIR\n");
    return 2;
  }
  char project[4096];
  // Must come before the chdir, or a relative project path would be resolved against the work
  // directory.
  if (!realpath(argv[1], project)) {
    std::fprintf(stderr, "no project directory %s\n", argv[1]);
    return 1;
  }
  if (chdir(argv[3]) != 0) {
    std::fprintf(stderr, "no work directory %s\n", argv[3]);
    return 1;
  }
  MRV_MANAGER::init_mrv_manager();
  MRV_MANAGER* mgr = MRV_MANAGER::get_mrv_manager();
  // The revision argument fills both the second and the third parameter.
  int status = mgr->open_project(project, argv[2], argv[2], false, true, true, false, false);
  if (status != 0) {
    std::fprintf(stderr, "cannot open the project: %s\n", mgr->get_last_error_text().c_str());
    MRV_MANAGER::uninit_mrv_manager();
    return 1;
  }
  // Read while the project is still open; the instance is used after the manager is gone.
  std::unique_ptr<VYR_CMP_ACTION_PT_INSTANCE> cap(VYR_ASGN_READER().read_cap_inst());
  mgr->close_project(false);
  MRV_MANAGER::uninit_mrv_manager();
  // Checked only after the teardown, so a failed read also closes the project.
  if (!cap) {
    std::fprintf(stderr, "cannot read the project's settings\n");
    return 1;
  }
  if (!cap->write_vlt(FIO_PATH(), VYR_ACTION_PT_INSTANCE::VLT_CMP)) {
    std::fprintf(stderr, "cannot save the stage database\n");
    return 1;
  }
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return 1;
  // Uses the same VLT_CMP type as the write, so the printed name belongs to the database just
  // saved.
  std::printf("%s/%s\n", cwd,
              vyr_vlt_file_name(cap->get_name(),
                                vyr_vlt_type_to_db_type(VYR_ACTION_PT_INSTANCE::VLT_CMP))
                  .c_str());
  return 0;
}
