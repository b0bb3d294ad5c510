// Argument tables and lookups of the nine Tcl commands.
#include "vyr_assert.h"
#include "vyr_tcl_sys.h"

int vyr_auto_argument_from_string(const char*) { VYR_INTERNAL_ERROR("not built yet"); }
const char* vyr_auto_argument_to_string(int) { VYR_INTERNAL_ERROR("not built yet"); }
int vyr_auto_value_from_string(const char*) { VYR_INTERNAL_ERROR("not built yet"); }
const char* vyr_auto_value_to_string(int) { VYR_INTERNAL_ERROR("not built yet"); }
template <VYR_TCL_COMMAND CMD>
int vyr_auto_option_from_string(const char*) {
  VYR_INTERNAL_ERROR("not built yet");
}
int vyr_auto_option_from_string(VYR_TCL_COMMAND, const char*) {
  VYR_INTERNAL_ERROR("not built yet");
}
uint32_t vyr_auto_prefix_table_size(VYR_TCL_COMMAND) { VYR_INTERNAL_ERROR("not built yet"); }
uint32_t vyr_auto_prefix_table_buckets(VYR_TCL_COMMAND) { VYR_INTERNAL_ERROR("not built yet"); }
const RIVU_CMD_DEFINITION* vyr_tcl_get_cmd_definition(VYR_TCL_COMMAND) {
  VYR_INTERNAL_ERROR("not built yet");
}
