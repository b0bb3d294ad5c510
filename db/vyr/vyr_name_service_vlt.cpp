// Stored forms of the name services.
#include "vyr_name_service_sys.h"
#include "vyr_names_vlt.h"

VYR_VLT_OBJECT_HOOKS(VYR_NAME_SERVICE)

// The interface has no field.
void VYR_NAME_SERVICE::operator<<(VYR_VLT_SEGMENT&) {}

// The service implementation has no record yet: its stored form arrives with its own row.
VYR_VLT_UNSTORED_HOOKS(VYR_AP_INST_NAME_SERVICE)
