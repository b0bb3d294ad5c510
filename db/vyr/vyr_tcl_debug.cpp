// Bodies of the debug commands and their state.
#include "vyr_tcl_debug_sys.h"

#include "vyr_assert.h"

#define VYR_TCL_STUB_BODY(name)                                \
  void name(Tcl_Interp*, RIVU_ARGS&, int, const char**) {      \
    VYR_INTERNAL_ERROR("not built yet");                       \
  }
VYR_TCL_STUB_BODY(vyr_tcl_close_all_cap_inst_body)
VYR_TCL_STUB_BODY(vyr_tcl_load_vyr_body)
VYR_TCL_STUB_BODY(vyr_tcl_unload_vyr_body)
VYR_TCL_STUB_BODY(vyr_tcl_get_vyr_names_body)
VYR_TCL_STUB_BODY(vyr_tcl_get_vyr_name_info_body)
VYR_TCL_STUB_BODY(vyr_tcl_get_vyr_options_body)
VYR_TCL_STUB_BODY(vyr_tcl_get_vyr_option_info_body)
VYR_TCL_STUB_BODY(vyr_tcl_get_vyr_assignment_body)
VYR_TCL_STUB_BODY(vyr_tcl_get_vyr_assignment_info_body)

VYR_TCL_STATE& VYR_TCL_STATE::get() {
  static VYR_TCL_STATE state;
  return state;
}
VYR_TCL_STATE::~VYR_TCL_STATE() = default;
void VYR_TCL_STATE::set_loaded(VYR_CMP_ACTION_PT_INSTANCE*) { VYR_INTERNAL_ERROR("not built yet"); }
void VYR_TCL_STATE::unload() { VYR_INTERNAL_ERROR("not built yet"); }
VYR_TCL_CAP_SCOPE::VYR_TCL_CAP_SCOPE(VYR_CMP_ACTION_PT_INSTANCE*) {
  VYR_INTERNAL_ERROR("not built yet");
}
VYR_TCL_CAP_SCOPE::~VYR_TCL_CAP_SCOPE() = default;
std::string vyr_tcl_merge_list(const std::vector<std::string>&) {
  VYR_INTERNAL_ERROR("not built yet");
  return std::string();
}
