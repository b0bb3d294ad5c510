// Generated auto-match stubs. No class of the library supports auto-matching: every
// is_auto_match_vlt_xfr forwards here and stops with an internal error on its own line.
#include <cstdio>
#include <cstring>

#include "vyr_vlt_sys.h"

namespace {

// Maps a class name to the line number reported for that class when its auto-match stub is
// reached. The numbers mostly rise by 6 from row to row, but the later rows skip (497 to 521, 545
// to 557, 587 to 605), so a number can't be worked out from a row's position and has to be stored.
// One function hands the table out for reading, the other searches it by name and raises the
// internal error. The table is constant, so both can be used from several threads.
const VYR_VLT_STUB_ROW vyr_vlt_stub_rows[] = {
    {"VYR_RANGE", 17},
    {"VYR_TYPE", 23},
    {"VYR_LOGIC_TYPE", 29},
    {"VYR_SCALAR_TYPE", 35},
    {"VYR_ARRAY_TYPE", 41},
    {"VYR_TYPE_DB", 47},
    {"VYR_ASGN_SEARCH_KEY", 53},
    {"VYR_ASGN_CONTAINER", 59},
    {"VYR_OPTION_INTERFACE", 65},
    {"VYR_OPTION_TARGET", 71},
    {"VYR_ASSIGNMENT_TARGET", 77},
    {"VYR_SECTIONS_COL", 83},
    {"VYR_SECTION", 89},
    {"VYR_SECTION_COL", 95},
    {"VYR_IDENTIFIER", 101},
    {"VYR_OPTION", 107},
    {"VYR_PARAMETER", 113},
    {"VYR_BOOL_OPTION", 119},
    {"VYR_INT_OPTION", 125},
    {"VYR_DOUBLE_OPTION", 131},
    {"VYR_STRING_OPTION", 137},
    {"VYR_ENUM_OPTION", 143},
    {"VYR_FILENAME_OPTION", 149},
    {"VYR_TIME_OPTION", 155},
    {"VYR_LOCATION_OPTION", 161},
    {"VYR_PARSED_LOCATION", 167},
    {"VYR_CLIQUE_TYPE_OPTION", 173},
    {"VYR_MEMBER_OF_OPTION", 179},
    {"VYR_SUBCLIQUE_OF_OPTION", 185},
    {"VYR_ASGN_ARGUMENTS", 191},
    {"VYR_ASSIGNMENT", 197},
    {"VYR_ASSIGNMENT_INFO_HPATH", 203},
    {"VYR_ASSIGNMENT_INFO", 209},
    {"VYR_SOURCE_COMPONENT", 215},
    {"VYR_SOURCE_COMPONENT_COL", 221},
    {"VYR_INSTANCE_SCHEMA", 227},
    {"VYR_COMP_INSTANCE_SCHEMA", 233},
    {"VYR_GROUP_INSTANCE_SCHEMA", 239},
    {"VYR_PORT_INSTANCE_SCHEMA", 245},
    {"VYR_INSTANCE_NAME_FLAG", 251},
    {"VYR_INSTANCE_NAME", 257},
    {"VYR_NAME_INFO", 263},
    {"VYR_NAME_SERVICE", 269},
    {"VYR_AP_INST_NAME_SERVICE", 275},
    {"VYR_SOURCE_COMPONENT_COL_BODY", 281},
    {"VYR_FILE_INFO", 287},
    {"VYR_SHORT_NAME_DB", 293},
    {"VYR_DEPENDENCY_SOURCE", 299},
    {"VYR_DEPENDENCY_TARGET", 305},
    {"VYR_CONCRETE_INSTANCE_NAME", 311},
    {"VYR_ACTION_PT_INSTANCE_NAME", 317},
    {"VYR_MEMBER_INSTANCE_NAME", 323},
    {"VYR_NORM_INSTANCE_NAME", 329},
    {"VYR_SYN_INSTANCE_NAME", 335},
    {"VYR_GROUP_INSTANCE_NAME", 341},
    {"VYR_ACTION_POINT", 347},
    {"VYR_SIM_ACTION_POINT", 353},
    {"VYR_CMP_ACTION_POINT", 359},
    {"VYR_FRM_ACTION_POINT", 365},
    {"VYR_DESIGN_UNIT", 371},
    {"VYR_VHDL_ARCHITECTURE", 377},
    {"VYR_VHDL_CONFIGURATION", 383},
    {"VYR_VHDL_PACKAGE", 389},
    {"VYR_VHDL_PACKAGE_BODY", 395},
    {"VYR_SV_PACKAGE", 401},
    {"VYR_SV_INTERFACE", 407},
    {"VYR_VLG_CONFIGURATION", 413},
    {"VYR_COMPONENT_SCHEMA", 419},
    {"VYR_PORT_RANGE", 425},
    {"VYR_PORT", 431},
    {"VYR_ENTITY_PARAMETER", 437},
    {"VYR_ENTITY", 443},
    {"VYR_SOURCE_FILE", 449},
    {"VYR_CLOCK_COL", 455},
    {"VYR_ENTITY_LIBRARY_PAIR", 461},
    {"VYR_ACTION_PT_INSTANCE", 467},
    {"VYR_DEVICE", 473},
    {"VYR_CHIP", 479},
    {"VYR_CMP_ACTION_PT_INSTANCE", 485},
    {"VYR_FRM_ACTION_PT_INSTANCE", 491},
    {"VYR_SIM_ACTION_PT_INSTANCE", 497},
    {"VYR_SEARCH_INST_SCHEMA", 521},
    {"VYR_SEARCH_INSTANCE_NAME", 527},
    {"VYR_MAP_OF_INSTANCE_NAME", 533},
    {"VYR_MAP_OF_INSTANCE_NAME_CS", 539},
    {"VYR_MAP_OF_INSTANCE_NAME_CI", 545},
    {"VYR_SEARCH_OPTION", 557},
    {"VYR_FILE_DEPENDENCIES", 587},
    {"VYR_WILDCARD_MANAGER", 605},
};

}  // namespace

// The count is written unconditionally, so the pointer must not be null. It comes from the array's
// size, so a row added to the table is counted without a change here.
const VYR_VLT_STUB_ROW* vyr_vlt_auto_match_stub_rows(size_t* count) {
  *count = sizeof(vyr_vlt_stub_rows) / sizeof(vyr_vlt_stub_rows[0]);
  // The rows have static storage: they stay valid for the whole run and the caller must not free
  // them.
  return vyr_vlt_stub_rows;
}

// The name is compared exactly, case included, and must be a non-null, terminated string, as it
// goes to strcmp and to the %s below.
void vyr_vlt_auto_match_stub(const char* class_name) {
  int line = 0;
  // Scans to the end without stopping at a match, so with duplicate names the last row would win.
  for (const VYR_VLT_STUB_ROW& row : vyr_vlt_stub_rows)
    if (std::strcmp(row.class_name, class_name) == 0) line = row.line;
  // Static storage keeps the text valid after this function is left, and one buffer per thread
  // keeps concurrent reports apart. The next call on the same thread overwrites it.
  static thread_local char text[160];
  // The fixed words take 57 characters, which leaves 102 for the class name before snprintf cuts
  // the end of the text.
  std::snprintf(text, sizeof text, "Auto-generation of %s::is_auto_match_vlt_xfr is not enabled",
                class_name);
  // Passes the line from the table rather than the line of this call: VYR_TYPE reports 23.
  MSG_INTERNAL_ERROR::report(text, VYR_MODULE_NAME, "vyrcore__vltg", line);
}
