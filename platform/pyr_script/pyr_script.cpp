#include "pyr_script/pyr_script.h"

#include "pyr_notes/pyr_notes.h"

#define RIVU_NOT_BUILT() MSG_INTERNAL_ERROR::report("not built yet", "RIVU", __FILE__, __LINE__)

RIVU_CMD::RIVU_CMD(const RIVU_CMD_DEFINITION* definition) : m_definition(definition) {}
const RIVU_ARG_ENTRY* RIVU_CMD::find_option(int) const { RIVU_NOT_BUILT(); }
std::string RIVU_CMD::usage(int) const { RIVU_NOT_BUILT(); }
int RIVU_ARGS::process_tcl_command_arguments(const RIVU_CMD*, bool*, int, const char*[]) {
  RIVU_NOT_BUILT();
}
bool RIVU_ARGS::get_no_arg_option(int) const { RIVU_NOT_BUILT(); }
const char* RIVU_ARGS::get_one_arg_option(int) const { RIVU_NOT_BUILT(); }
int RIVU_ARGS::get_enum_arg_option(int) const { RIVU_NOT_BUILT(); }
const char* RIVU_ARGS::get_one_arg_pos_option(int) const { RIVU_NOT_BUILT(); }
bool rivu_is_dynamically_loading() { return false; }
void rivu_begin_package_setup(const char*, const char*, const char*, const char*, bool) {
  RIVU_NOT_BUILT();
}
void rivu_register_callbacks(const RIVU_CALLBACK*) { RIVU_NOT_BUILT(); }
void rivu_unregister_package(Tcl_Interp*) { RIVU_NOT_BUILT(); }
void rivu_end_package_setup() { RIVU_NOT_BUILT(); }
Tcl_Interp* rivu_get_interpreter() { return nullptr; }
void rivu_set_interpreter(Tcl_Interp*) { RIVU_NOT_BUILT(); }
void rivu_tcl_output(Tcl_Interp*, const char*, bool) { RIVU_NOT_BUILT(); }
void rivu_error_msg(Tcl_Interp*, const char*) { RIVU_NOT_BUILT(); }
std::string RIVU_TCL_COLLECTION_ITER::current_string() const { return std::to_string(current()); }
std::string rivu_create_collection(RIVU_TCL_COLLECTION_ITER*, bool) { RIVU_NOT_BUILT(); }
RIVU_TCL_COLLECTION_ITER* rivu_find_collection(const char*) { RIVU_NOT_BUILT(); }
size_t rivu_collection_count() { RIVU_NOT_BUILT(); }
