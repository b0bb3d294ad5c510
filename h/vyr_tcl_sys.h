// The library's two Tcl packages: "::velmora::vyr_manager" (close_all_cap_inst) and
// "::velmora::vyr_debug" (the eight database commands). Their C entry points, the argument
// tables of the nine commands with their option and value lookups, and the per-command cache
// of parsed definitions. The command bodies live with the debug commands' state.
#pragma once

#include <cstdint>

#include "pyr_script/pyr_script.h"
#include "vyr_export.h"

// Argument names of every command. 0 names no argument; VYR_AUTO_ARG_LAST is the answer for
// a null or empty text.
enum VYR_AUTO_ARGUMENT_ENUM : int32_t {
  VYR_AUTO_ARG_NONE = 0,
  VYR_AUTO_ARG_H = 1,
  VYR_AUTO_ARG_HELP,
  VYR_AUTO_ARG_LONG_HELP,
  VYR_AUTO_ARG_ARGUMENTS,
  VYR_AUTO_ARG_ASGN_ID,
  VYR_AUTO_ARG_CHILDREN,
  VYR_AUTO_ARG_ENTITY,
  VYR_AUTO_ARG_FILENAME,
  VYR_AUTO_ARG_FILTER,
  VYR_AUTO_ARG_FROM,
  VYR_AUTO_ARG_FROM_ID,
  VYR_AUTO_ARG_GROUP_ID,
  VYR_AUTO_ARG_HPATH,
  VYR_AUTO_ARG_IS_DEFAULT_VALUE,
  VYR_AUTO_ARG_IS_FROM_NETLIST,
  VYR_AUTO_ARG_IS_MOVED_BY_COMPILER,
  VYR_AUTO_ARG_LIBRARY,
  VYR_AUTO_ARG_LOCATION,
  VYR_AUTO_ARG_NAME,
  VYR_AUTO_ARG_NAME_FLAGS,
  VYR_AUTO_ARG_NAME_ID,
  VYR_AUTO_ARG_OPTION_ID,
  VYR_AUTO_ARG_OPTIONS,
  VYR_AUTO_ARG_PARENT,
  VYR_AUTO_ARG_SCHEMA_FLAGS,
  VYR_AUTO_ARG_SECTION,
  VYR_AUTO_ARG_SECTION_ID,
  VYR_AUTO_ARG_SOURCE,
  VYR_AUTO_ARG_SYNTH_COUNT,
  VYR_AUTO_ARG_SYNTH_FROM,
  VYR_AUTO_ARG_TARGET,
  VYR_AUTO_ARG_TO,
  VYR_AUTO_ARG_TO_ID,
  VYR_AUTO_ARG_TYPE,
  VYR_AUTO_ARG_VALUE,
  VYR_AUTO_ARG_LAST  // 36
};

// Values of get_vyr_names -type. VYR_AUTO_VAL_LAST is the answer for a null or empty text.
enum VYR_AUTO_VALUE_ENUM : int32_t {
  VYR_AUTO_VAL_NONE = 0,
  VYR_AUTO_VAL_ALL = 1,
  VYR_AUTO_VAL_BIDIR,
  VYR_AUTO_VAL_BUS,
  VYR_AUTO_VAL_COMB,
  VYR_AUTO_VAL_HIERARCHY,
  VYR_AUTO_VAL_INPUT,
  VYR_AUTO_VAL_MEM,
  VYR_AUTO_VAL_OUTPUT,
  VYR_AUTO_VAL_PIN,
  VYR_AUTO_VAL_WKR,
  VYR_AUTO_VAL_REG,
  VYR_AUTO_VAL_LAST  // 12
};

// The nine commands, in the order of the command cache.
enum VYR_TCL_COMMAND : int {
  VYR_TCL_CLOSE_ALL_CAP_INST = 0,
  VYR_TCL_LOAD_VYR,
  VYR_TCL_UNLOAD_VYR,
  VYR_TCL_GET_VYR_NAMES,
  VYR_TCL_GET_VYR_NAME_INFO,
  VYR_TCL_GET_VYR_OPTIONS,
  VYR_TCL_GET_VYR_OPTION_INFO,
  VYR_TCL_GET_VYR_ASSIGNMENT,
  VYR_TCL_GET_VYR_ASSIGNMENT_INFO,
  VYR_TCL_COMMAND_COUNT
};

// Name lookups (exact, case-sensitive) and their reverse.
VYR_EXPORT int vyr_auto_argument_from_string(const char* text);
VYR_EXPORT const char* vyr_auto_argument_to_string(int arg);
VYR_EXPORT int vyr_auto_value_from_string(const char* text);
VYR_EXPORT const char* vyr_auto_value_to_string(int value);

// The option lookup of one command: exact names, then unambiguous abbreviations of the
// command's options and of h, help and long_help.
template <VYR_TCL_COMMAND CMD>
int vyr_auto_option_from_string(const char* text);
// The same, by command number.
VYR_EXPORT int vyr_auto_option_from_string(VYR_TCL_COMMAND cmd, const char* text);
// Entries of a command's abbreviation table (the table is built on this call if need be).
VYR_EXPORT uint32_t vyr_auto_prefix_table_size(VYR_TCL_COMMAND cmd);
// The bucket count of a command's abbreviation table.
VYR_EXPORT uint32_t vyr_auto_prefix_table_buckets(VYR_TCL_COMMAND cmd);

// The static definition of a command.
VYR_EXPORT const RIVU_CMD_DEFINITION* vyr_tcl_get_cmd_definition(VYR_TCL_COMMAND cmd);
// The command cache: the parsed definition of each command, built on first use.
VYR_EXPORT RIVU_CMD* vyr_tcl_get_cmd_cache(VYR_TCL_COMMAND cmd);

// The callback tables of the two packages (each ends with an all-null entry).
VYR_EXPORT const RIVU_CALLBACK* vyr_tcl_manager_callbacks();
VYR_EXPORT const RIVU_CALLBACK* vyr_tcl_debug_callbacks();

extern "C" {
VYR_EXPORT int Vyr_Init(Tcl_Interp* interp);
VYR_EXPORT int Vyr_debug_Init(Tcl_Interp* interp);
VYR_EXPORT int Vyr_Unload(Tcl_Interp* interp, int flags);
VYR_EXPORT int Vyr_debug_Unload(Tcl_Interp* interp, int flags);
VYR_EXPORT int vyr_vyr_register_tcl();
VYR_EXPORT int vyr_vyr_debug_register_tcl();
VYR_EXPORT void vyr_vyr_unregister_tcl();
VYR_EXPORT void vyr_vyr_debug_unregister_tcl();
}
