// Stored forms of the name record and of the name-record cache manager.
#include "vyr_name_info_sys.h"
#include "vyr_read_checks.h"
#include "vyr_vlt_scope.h"

void VYR_NAME_INFO::operator<<(VYR_VLT_SEGMENT&) { VYR_INTERNAL_ERROR("not built yet"); }

bool VYR_NAME_INFO::is_auto_match_vlt_xfr(const VYR_NAME_INFO*, VLT_MATCH_DATA*) const {
  vyr_vlt_auto_match_stub("VYR_NAME_INFO");
}

void VYR_NAME_INFO_MGR::operator<<(VYR_VLT_SEGMENT&) { VYR_INTERNAL_ERROR("not built yet"); }
