// The other word size's half of the stage-database test: "bits" prints the pointer width,
// "write DIR" writes the shared instance as the compile database below DIR, "check DIR" reads
// the one there and compares it with the shared instance (exit 0 when equal).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cross_instance.h"
#include "pyr_files/pyr_files.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_stage_db_sys.h"

int main(int argc, char** argv) {
  typedef VYR_CMP_ACTION_PT_INSTANCE CAP;
  if (argc == 2 && std::strcmp(argv[1], "bits") == 0) {
    std::printf("%zu\n", sizeof(void*) * 8);
    return 0;
  }
  if (argc != 3 || chdir(argv[2]) != 0) {
    std::fprintf(stderr, "usage: %s bits | write DIR | check DIR\n", argv[0]);
    return 2;
  }
  std::unique_ptr<CAP> built(cross_build_instance());
  if (std::strcmp(argv[1], "write") == 0) return built->write_vlt(FIO_PATH(), CAP::VLT_CMP) ? 0 : 1;
  if (std::strcmp(argv[1], "check") != 0) return 2;
  std::unique_ptr<CAP> read(vyr_read_cap_vlt_file("top", vyr_vlt_type_to_db_type(CAP::VLT_CMP)));
  if (!read) {
    std::fprintf(stderr, "no instance read\n");
    return 1;
  }
  std::string want = cross_describe(built.get()), got = cross_describe(read.get());
  if (want == got) return 0;
  std::fprintf(stderr, "written:\n%s\nread:\n%s\n", want.c_str(), got.c_str());
  return 1;
}
