// Stored forms of the file graph and the dependency notification pair.
#include "vyr_file_deps_sys.h"
#include "vyr_names_vlt.h"

VYR_VLT_UNSTORED_HOOKS(VYR_DEPENDENCY_SOURCE)
VYR_VLT_UNSTORED_HOOKS(VYR_DEPENDENCY_TARGET)

void VYR_FILE_DEPENDENCIES::operator<<(VYR_VLT_SEGMENT&) {
  VYR_INTERNAL_ERROR("VYR_FILE_DEPENDENCIES is not stored");
}

bool VYR_FILE_DEPENDENCIES::is_auto_match_vlt_xfr(const VYR_FILE_DEPENDENCIES*,
                                                  VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_FILE_DEPENDENCIES");
}
