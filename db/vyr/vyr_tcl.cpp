// The packages' entry points, the command cache and the handler frame.
#include "vyr_assert.h"
#include "vyr_tcl_sys.h"

RIVU_CMD* vyr_tcl_get_cmd_cache(VYR_TCL_COMMAND) { VYR_INTERNAL_ERROR("not built yet"); }
const RIVU_CALLBACK* vyr_tcl_manager_callbacks() { VYR_INTERNAL_ERROR("not built yet"); }
const RIVU_CALLBACK* vyr_tcl_debug_callbacks() { VYR_INTERNAL_ERROR("not built yet"); }
int Vyr_Init(Tcl_Interp*) { VYR_INTERNAL_ERROR("not built yet"); }
int Vyr_debug_Init(Tcl_Interp*) { VYR_INTERNAL_ERROR("not built yet"); }
int Vyr_Unload(Tcl_Interp*, int) { VYR_INTERNAL_ERROR("not built yet"); }
int Vyr_debug_Unload(Tcl_Interp*, int) { VYR_INTERNAL_ERROR("not built yet"); }
int vyr_vyr_register_tcl() { VYR_INTERNAL_ERROR("not built yet"); }
int vyr_vyr_debug_register_tcl() { VYR_INTERNAL_ERROR("not built yet"); }
void vyr_vyr_unregister_tcl() { VYR_INTERNAL_ERROR("not built yet"); }
void vyr_vyr_debug_unregister_tcl() { VYR_INTERNAL_ERROR("not built yet"); }
