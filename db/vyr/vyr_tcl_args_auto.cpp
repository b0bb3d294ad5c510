// Argument tables of the nine Tcl commands, and the lookups from option and value texts to
// their enumeration values (exact names, then unambiguous abbreviations per command).
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "pyr_basics/pyr_basics.h"
#include "pyr_tmpl/zrk_hash_growth.h"
#include "vyr_assert.h"
#include "vyr_tcl_sys.h"
#include "zrk_hash.h"

namespace {

// Maps a text to its enumeration value. The value 0 is never stored, which leaves it free to mean
// "not found" in the lookups.
typedef ZRK_HASH<std::string, int32_t, ZRK_STL_STRING_OPS> NAME_TABLE;

// The position in the array is the enumeration value, so the order must follow the VYR_AUTO_ARG
// values exactly: the name tables are filled from it and numbers are turned back into text by
// indexing it. A name missing from the list would leave a null slot at the end, from which
// fill_names would try to build a string. The three help names must stay next to each other,
// because vyr_auto_option_from_string accepts them as one range.
const char* const ARG_NAMES[VYR_AUTO_ARG_LAST] = {nullptr,
                                                  "h",
                                                  "help",
                                                  "long_help",
                                                  "arguments",
                                                  "asgn_id",
                                                  "children",
                                                  "entity",
                                                  "filename",
                                                  "filter",
                                                  "from",
                                                  "from_id",
                                                  "group_id",
                                                  "hpath",
                                                  "is_default_value",
                                                  "is_from_netlist",
                                                  "is_moved_by_compiler",
                                                  "library",
                                                  "location",
                                                  "name",
                                                  "name_flags",
                                                  "name_id",
                                                  "option_id",
                                                  "options",
                                                  "parent",
                                                  "schema_flags",
                                                  "section",
                                                  "section_id",
                                                  "source",
                                                  "synth_count",
                                                  "synth_from",
                                                  "target",
                                                  "to",
                                                  "to_id",
                                                  "type",
                                                  "value"};

// Indexed by VYR_AUTO_VAL value, under the same ordering rule as ARG_NAMES. This order is
// independent of TYPE_VALUES, which refers to the values by enumerator.
const char* const VALUE_NAMES[VYR_AUTO_VAL_LAST] = {nullptr,  "all",       "bidir", "bus",
                                                    "comb",   "hierarchy", "input", "mem",
                                                    "output", "pin",       "wkr",   "reg"};

// -type of get_vyr_names, in its stored order.
const int32_t TYPE_VALUES[] = {VYR_AUTO_VAL_ALL,   VYR_AUTO_VAL_COMB,      VYR_AUTO_VAL_REG,
                               VYR_AUTO_VAL_PIN,   VYR_AUTO_VAL_INPUT,     VYR_AUTO_VAL_OUTPUT,
                               VYR_AUTO_VAL_BIDIR, VYR_AUTO_VAL_HIERARCHY, VYR_AUTO_VAL_MEM,
                               VYR_AUTO_VAL_BUS,   VYR_AUTO_VAL_WKR,       0};

// The dashed kind is what makes an entry an option here: is_named_option and build_prefix_table
// skip entries without that bit. The second field separates a bare switch (0) from an option
// followed by a value (1).
#define VYR_SWITCH(arg) \
  { arg, 0, RIVU_ARG_DASHED, 0, nullptr }
#define VYR_VALUED(arg) \
  { arg, 1, RIVU_ARG_DASHED, 0, nullptr }
// A positional argument has a name in ARG_NAMES but cannot be typed as an option: "filename"
// resolves to 0 for load_vyr.
#define VYR_POSITIONAL(arg) \
  { arg, 1, RIVU_ARG_POSITIONAL, 0, nullptr }
// Ends an argument table. The loops over m_args have no count and stop at the first entry whose
// argument is 0, so every table needs this as its last entry.
#define VYR_END_ARGS \
  { 0, 0, 0, 0, nullptr }

// Even a command without arguments has a table, since the loops read the first entry before they
// test for the end. Its help options do not come from here; they are added in code.
const RIVU_ARG_ENTRY NO_ARGS[] = {VYR_END_ARGS};
const RIVU_ARG_ENTRY LOAD_VYR_ARGS[] = {VYR_POSITIONAL(VYR_AUTO_ARG_FILENAME), VYR_END_ARGS};
const RIVU_ARG_ENTRY GET_VYR_NAMES_ARGS[] = {{VYR_AUTO_ARG_TYPE, 1, RIVU_ARG_DASHED, 0,
                                              TYPE_VALUES},
                                             VYR_POSITIONAL(VYR_AUTO_ARG_FILTER),
                                             VYR_END_ARGS};

// The eleven switches of get_vyr_name_info, without the positional name_id. They must be kept in
// step with the switch entries of GET_VYR_NAME_INFO_ARGS below: a switch added only there would be
// parsed but would belong to no group.
#define VYR_NAME_INFO_SWITCHES                                                                   \
  VYR_AUTO_ARG_CHILDREN, VYR_AUTO_ARG_ENTITY, VYR_AUTO_ARG_GROUP_ID, VYR_AUTO_ARG_HPATH,         \
      VYR_AUTO_ARG_LIBRARY, VYR_AUTO_ARG_LOCATION, VYR_AUTO_ARG_NAME_FLAGS, VYR_AUTO_ARG_PARENT, \
      VYR_AUTO_ARG_SCHEMA_FLAGS, VYR_AUTO_ARG_SYNTH_COUNT, VYR_AUTO_ARG_SYNTH_FROM
const RIVU_ARG_ENTRY GET_VYR_NAME_INFO_ARGS[] = {VYR_SWITCH(VYR_AUTO_ARG_CHILDREN),
                                                 VYR_SWITCH(VYR_AUTO_ARG_ENTITY),
                                                 VYR_SWITCH(VYR_AUTO_ARG_GROUP_ID),
                                                 VYR_SWITCH(VYR_AUTO_ARG_HPATH),
                                                 VYR_SWITCH(VYR_AUTO_ARG_LIBRARY),
                                                 VYR_SWITCH(VYR_AUTO_ARG_LOCATION),
                                                 VYR_SWITCH(VYR_AUTO_ARG_NAME_FLAGS),
                                                 VYR_SWITCH(VYR_AUTO_ARG_PARENT),
                                                 VYR_SWITCH(VYR_AUTO_ARG_SCHEMA_FLAGS),
                                                 VYR_SWITCH(VYR_AUTO_ARG_SYNTH_COUNT),
                                                 VYR_SWITCH(VYR_AUTO_ARG_SYNTH_FROM),
                                                 VYR_POSITIONAL(VYR_AUTO_ARG_NAME_ID),
                                                 VYR_END_ARGS};
const int32_t NAME_INFO_GROUP[] = {VYR_NAME_INFO_SWITCHES, 0};
// Two levels of termination: each group ends with 0 and the list of groups ends with a null
// pointer.
const int32_t* const NAME_INFO_GROUPS[] = {NAME_INFO_GROUP, nullptr};

// get_vyr_options and get_vyr_assignment share their arguments.
const RIVU_ARG_ENTRY SEARCH_ARGS[] = {VYR_VALUED(VYR_AUTO_ARG_FROM),
                                      VYR_VALUED(VYR_AUTO_ARG_FROM_ID),
                                      VYR_VALUED(VYR_AUTO_ARG_TO),
                                      VYR_VALUED(VYR_AUTO_ARG_TO_ID),
                                      VYR_VALUED(VYR_AUTO_ARG_TYPE),
                                      VYR_VALUED(VYR_AUTO_ARG_VALUE),
                                      VYR_END_ARGS};
// Two independent pairs: -to excludes -to_id and -from excludes -from_id, while -from together
// with -to_id breaks neither group.
const int32_t TO_GROUP[] = {VYR_AUTO_ARG_TO, VYR_AUTO_ARG_TO_ID, 0};
const int32_t FROM_GROUP[] = {VYR_AUTO_ARG_FROM, VYR_AUTO_ARG_FROM_ID, 0};
const int32_t* const SEARCH_EXCLUSIVE[] = {TO_GROUP, FROM_GROUP, nullptr};

const RIVU_ARG_ENTRY GET_VYR_OPTION_INFO_ARGS[] = {VYR_SWITCH(VYR_AUTO_ARG_ARGUMENTS),
                                                   VYR_SWITCH(VYR_AUTO_ARG_ASGN_ID),
                                                   VYR_SWITCH(VYR_AUTO_ARG_IS_DEFAULT_VALUE),
                                                   VYR_SWITCH(VYR_AUTO_ARG_IS_FROM_NETLIST),
                                                   VYR_SWITCH(VYR_AUTO_ARG_IS_MOVED_BY_COMPILER),
                                                   VYR_SWITCH(VYR_AUTO_ARG_NAME),
                                                   VYR_SWITCH(VYR_AUTO_ARG_SECTION),
                                                   VYR_SWITCH(VYR_AUTO_ARG_SECTION_ID),
                                                   VYR_SWITCH(VYR_AUTO_ARG_SOURCE),
                                                   VYR_SWITCH(VYR_AUTO_ARG_TARGET),
                                                   VYR_SWITCH(VYR_AUTO_ARG_VALUE),
                                                   VYR_POSITIONAL(VYR_AUTO_ARG_OPTION_ID),
                                                   VYR_END_ARGS};
// Repeats the eleven switches of GET_VYR_OPTION_INFO_ARGS, leaving out the positional option_id. A
// new switch has to be added in both places.
const int32_t OPTION_INFO_GROUP[] = {VYR_AUTO_ARG_ARGUMENTS,
                                     VYR_AUTO_ARG_ASGN_ID,
                                     VYR_AUTO_ARG_IS_DEFAULT_VALUE,
                                     VYR_AUTO_ARG_IS_FROM_NETLIST,
                                     VYR_AUTO_ARG_IS_MOVED_BY_COMPILER,
                                     VYR_AUTO_ARG_NAME,
                                     VYR_AUTO_ARG_SECTION,
                                     VYR_AUTO_ARG_SECTION_ID,
                                     VYR_AUTO_ARG_SOURCE,
                                     VYR_AUTO_ARG_TARGET,
                                     VYR_AUTO_ARG_VALUE,
                                     0};
const int32_t* const OPTION_INFO_GROUPS[] = {OPTION_INFO_GROUP, nullptr};

// asgn_id is positional here but a switch in get_vyr_option_info. That changes the abbreviations:
// "a" means arguments for this command, but is ambiguous between arguments and asgn_id for the
// other.
const RIVU_ARG_ENTRY GET_VYR_ASSIGNMENT_INFO_ARGS[] = {VYR_SWITCH(VYR_AUTO_ARG_ARGUMENTS),
                                                       VYR_SWITCH(VYR_AUTO_ARG_FROM),
                                                       VYR_SWITCH(VYR_AUTO_ARG_IS_DEFAULT_VALUE),
                                                       VYR_SWITCH(VYR_AUTO_ARG_IS_FROM_NETLIST),
                                                       VYR_SWITCH(VYR_AUTO_ARG_NAME),
                                                       VYR_SWITCH(VYR_AUTO_ARG_OPTIONS),
                                                       VYR_SWITCH(VYR_AUTO_ARG_SECTION),
                                                       VYR_SWITCH(VYR_AUTO_ARG_TO),
                                                       VYR_SWITCH(VYR_AUTO_ARG_VALUE),
                                                       VYR_POSITIONAL(VYR_AUTO_ARG_ASGN_ID),
                                                       VYR_END_ARGS};
// The nine switches of the table above, without the positional asgn_id; the two lists must change
// together.
const int32_t ASSIGNMENT_INFO_GROUP[] = {VYR_AUTO_ARG_ARGUMENTS,
                                         VYR_AUTO_ARG_FROM,
                                         VYR_AUTO_ARG_IS_DEFAULT_VALUE,
                                         VYR_AUTO_ARG_IS_FROM_NETLIST,
                                         VYR_AUTO_ARG_NAME,
                                         VYR_AUTO_ARG_OPTIONS,
                                         VYR_AUTO_ARG_SECTION,
                                         VYR_AUTO_ARG_TO,
                                         VYR_AUTO_ARG_VALUE,
                                         0};
const int32_t* const ASSIGNMENT_INFO_GROUPS[] = {ASSIGNMENT_INFO_GROUP, nullptr};

// The command is a template argument because the option callback receives only the text, yet
// abbreviations depend on the command; each instantiation carries its command along. The value
// callbacks stay null unless with_values is set, which only get_vyr_names does, the one command
// whose table restricts an argument to listed values.
#define VYR_DEFINITION(package, name, cmd, with_values, args, exclusive, required)    \
  {                                                                                   \
    package, name, vyr_auto_argument_to_string, vyr_auto_option_from_string<cmd>,     \
        with_values ? vyr_auto_value_to_string : nullptr,                             \
        with_values ? vyr_auto_value_from_string : nullptr, args, exclusive, required \
  }

// Indexed by VYR_TCL_COMMAND, so the rows must stand in enumeration order, and the command named
// in a row must be that row's own index. Otherwise a command would parse with one table and
// resolve abbreviations with another. The three info commands pass the same group as both
// exclusive and required, while the two search commands pass their pairs as exclusive only.
const RIVU_CMD_DEFINITION DEFINITIONS[VYR_TCL_COMMAND_COUNT] = {
    VYR_DEFINITION("vyr_manager", "close_all_cap_inst", VYR_TCL_CLOSE_ALL_CAP_INST, false, NO_ARGS,
                   nullptr, nullptr),
    VYR_DEFINITION("vyr_debug", "load_vyr", VYR_TCL_LOAD_VYR, false, LOAD_VYR_ARGS, nullptr,
                   nullptr),
    VYR_DEFINITION("vyr_debug", "unload_vyr", VYR_TCL_UNLOAD_VYR, false, NO_ARGS, nullptr, nullptr),
    VYR_DEFINITION("vyr_debug", "get_vyr_names", VYR_TCL_GET_VYR_NAMES, true, GET_VYR_NAMES_ARGS,
                   nullptr, nullptr),
    VYR_DEFINITION("vyr_debug", "get_vyr_name_info", VYR_TCL_GET_VYR_NAME_INFO, false,
                   GET_VYR_NAME_INFO_ARGS, NAME_INFO_GROUPS, NAME_INFO_GROUPS),
    VYR_DEFINITION("vyr_debug", "get_vyr_options", VYR_TCL_GET_VYR_OPTIONS, false, SEARCH_ARGS,
                   SEARCH_EXCLUSIVE, nullptr),
    VYR_DEFINITION("vyr_debug", "get_vyr_option_info", VYR_TCL_GET_VYR_OPTION_INFO, false,
                   GET_VYR_OPTION_INFO_ARGS, OPTION_INFO_GROUPS, OPTION_INFO_GROUPS),
    VYR_DEFINITION("vyr_debug", "get_vyr_assignment", VYR_TCL_GET_VYR_ASSIGNMENT, false,
                   SEARCH_ARGS, SEARCH_EXCLUSIVE, nullptr),
    VYR_DEFINITION("vyr_debug", "get_vyr_assignment_info", VYR_TCL_GET_VYR_ASSIGNMENT_INFO, false,
                   GET_VYR_ASSIGNMENT_INFO_ARGS, ASSIGNMENT_INFO_GROUPS, ASSIGNMENT_INFO_GROUPS)};

// A table built once (a failed build leaves it to the next call) and freed at unload.
struct LAZY_TABLE {
  std::once_flag m_once;
  NAME_TABLE* m_table = nullptr;
};

// Works for a table that was never built, since deleting null does nothing. The once flag stays
// set, so a freed table is not built again and no lookup may follow.
void free_table(LAZY_TABLE& lazy) {
  delete lazy.m_table;
  lazy.m_table = nullptr;
}

LAZY_TABLE g_argument_names;
LAZY_TABLE g_value_names;
// One table per command, because the same abbreviation can mean different options: "n" is
// name_flags for get_vyr_name_info but name for get_vyr_option_info.
LAZY_TABLE g_prefixes[VYR_TCL_COMMAND_COUNT];

void free_name_tables() {
  free_table(g_argument_names);
  free_table(g_value_names);
}

void free_prefix_tables() {
  for (LAZY_TABLE& lazy : g_prefixes) free_table(lazy);
}

// Starts at 1 because slot 0 of both name arrays is null.
void fill_names(NAME_TABLE& table, const char* const* names, int count) {
  for (int i = 1; i < count; ++i) table.insert(names[i], i);
}

// Both name tables, built together on the first call of any name function.
void build_name_tables() {
  // One flag covers both tables, so a caller that needs either one finds both complete. Concurrent
  // first callers wait here until the build has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    NAME_TABLE* args = new NAME_TABLE(ZRK_HASH_INITIAL_BUCKETS);
    NAME_TABLE* values = new NAME_TABLE(ZRK_HASH_INITIAL_BUCKETS);
    fill_names(*args, ARG_NAMES, VYR_AUTO_ARG_LAST);
    fill_names(*values, VALUE_NAMES, VYR_AUTO_VAL_LAST);
    // The pointers are set only after both tables are filled, so an exception while filling leaves
    // them null and the next call starts over.
    g_argument_names.m_table = args;
    g_value_names.m_table = values;
    std::atexit(free_name_tables);
  });
}

// For the two name tables only, as the prefix tables are not built by this call. The text must not
// be null, because a string is made from it; both callers check that first. An unknown text gives
// 0.
int lookup(LAZY_TABLE& lazy, const char* text) {
  build_name_tables();
  const int32_t* found = lazy.m_table->find(std::string(text));
  return found != nullptr ? *found : 0;
}

// True only if the command lists the argument as dashed. An argument of 0 (unknown text) or
// VYR_AUTO_ARG_LAST (empty text) matches no entry, so callers can pass a lookup result unchecked.
bool is_named_option(VYR_TCL_COMMAND cmd, int arg) {
  for (const RIVU_ARG_ENTRY* e = DEFINITIONS[cmd].m_args; e->m_arg != 0; ++e) {
    if (e->m_arg == arg && (e->m_kind & RIVU_ARG_DASHED) != 0) return true;
  }
  return false;
}

// Every proper prefix that exactly one of the command's option names (with h, help and
// long_help) starts with and that is not itself one of the names.
NAME_TABLE* build_prefix_table(VYR_TCL_COMMAND cmd) {
  // The help options are accepted by every command although no argument table lists them, so they
  // also compete for abbreviations: in get_vyr_name_info, "lo" fits both long_help and location
  // and is dropped, while "loc" is kept.
  std::vector<int> options = {VYR_AUTO_ARG_H, VYR_AUTO_ARG_HELP, VYR_AUTO_ARG_LONG_HELP};
  for (const RIVU_ARG_ENTRY* e = DEFINITIONS[cmd].m_args; e->m_arg != 0; ++e) {
    if ((e->m_kind & RIVU_ARG_DASHED) != 0) options.push_back(e->m_arg);
  }
  // Collected in a list first, so that the number of entries is known before the table is created.
  std::vector<std::pair<std::string, int>> entries;
  for (int arg : options) {
    const std::string name = ARG_NAMES[arg];
    // Stops one short of the full name, which the exact lookup already answers. A one-letter name
    // such as "h" therefore adds nothing.
    for (size_t len = 1; len < name.size(); ++len) {
      const std::string prefix = name.substr(0, len);
      int starting = 0;
      bool is_name = false;
      for (int other : options) {
        const char* other_name = ARG_NAMES[other];
        // The option being abbreviated counts itself, so a count of 1 means that no other option
        // shares the prefix. With from and from_id, "fro" counts 2 and is dropped, while "from_"
        // counts 1 and leads to from_id. A name shorter than the prefix fails at its terminator.
        if (std::strncmp(other_name, prefix.c_str(), len) == 0) ++starting;
        if (prefix == other_name) is_name = true;
      }
      // A kept prefix belongs to a single option, so no key is inserted twice.
      if (starting == 1 && !is_name) entries.emplace_back(prefix, arg);
    }
  }
  // Grown for twice the entries before it is filled, as the table's own growth would.
  uint32_t buckets = ZRK_HASH_INITIAL_BUCKETS;
  // The division is done in whole numbers before the multiplication. A command with only the help
  // options has 10 entries, 2 from help and 8 from long_help: 20 / 4 is 5, times 5 gives 25. With
  // 13 entries, 26 / 4 is cut to 6 and the result is 30.
  const uint32_t wanted = (uint32_t(entries.size()) * 2 / 4) * 5;
  if (wanted > buckets) buckets = zrk_hash_50_percent_increase_size(wanted);
  NAME_TABLE* table = new NAME_TABLE(buckets);
  for (const auto& entry : entries) table->insert(entry.first, entry.second);
  return table;
}

// Builds the command's table on first use. Each command has its own flag, so building one does not
// hold up callers of another.
NAME_TABLE& prefix_table(VYR_TCL_COMMAND cmd) {
  static std::once_flag registered;
  LAZY_TABLE& lazy = g_prefixes[cmd];
  std::call_once(lazy.m_once, [&] {
    NAME_TABLE* table = build_prefix_table(cmd);
    // A flag shared by all commands, because the one exit handler frees every prefix table and
    // must be registered once, whichever command comes first.
    std::call_once(registered, [] { std::atexit(free_prefix_tables); });
    lazy.m_table = table;
  });
  return *lazy.m_table;
}

// Guards the indexing of DEFINITIONS and g_prefixes, so the public functions that take a command
// call it before touching either array.
void check_command(VYR_TCL_COMMAND cmd) { VYR_ASSERT(cmd >= 0 && cmd < VYR_TCL_COMMAND_COUNT); }

}  // namespace

// Three kinds of result: VYR_AUTO_ARG_LAST for null or empty text, 0 for an unknown name,
// otherwise the argument. Only full names match here, and the command plays no part.
int vyr_auto_argument_from_string(const char* text) {
  if (text == nullptr || *text == '\0') return VYR_AUTO_ARG_LAST;
  return lookup(g_argument_names, text);
}

const char* vyr_auto_argument_to_string(int arg) {
  // 0 is rejected as well, since its slot holds no name; the "not found" result of a lookup must
  // not be passed on to this function.
  if (arg < 1 || arg >= VYR_AUTO_ARG_LAST) {
    VYR_INTERNAL_ERROR("The calling function has passed an illegal VYR_AUTO_ARGUMENT_ENUM");
  }
  build_name_tables();
  return ARG_NAMES[arg];
}

// Has the same three kinds of result as vyr_auto_argument_from_string, with VYR_AUTO_VAL_LAST for
// null or empty text. Values have no abbreviations.
int vyr_auto_value_from_string(const char* text) {
  if (text == nullptr || *text == '\0') return VYR_AUTO_VAL_LAST;
  return lookup(g_value_names, text);
}

const char* vyr_auto_value_to_string(int value) {
  if (value < 1 || value >= VYR_AUTO_VAL_LAST) {
    VYR_INTERNAL_ERROR("The calling function has passed an illegal VYR_AUTO_VALUE_ENUM");
  }
  build_name_tables();
  return VALUE_NAMES[value];
}

// Exact names win over abbreviations, but only if the command has them as options. In
// get_vyr_name_info, "name" is a known argument yet not an option there, so it falls through to
// the prefix table and gives name_flags. In get_vyr_option_info the same text is an exact match
// for name. An ambiguous or unknown text gives 0.
int vyr_auto_option_from_string(VYR_TCL_COMMAND cmd, const char* text) {
  check_command(cmd);
  const int exact = vyr_auto_argument_from_string(text);
  if ((exact >= VYR_AUTO_ARG_H && exact <= VYR_AUTO_ARG_LONG_HELP) || is_named_option(cmd, exact)) {
    return exact;
  }
  // Must come before the prefix lookup, which builds a string from the text and cannot take null.
  if (text == nullptr || *text == '\0') return VYR_AUTO_ARG_LAST;
  const int32_t* found = prefix_table(cmd).find(std::string(text));
  return found != nullptr ? *found : 0;
}

// Fits the callback's single-argument signature and forwards to the overload that takes the
// command. DEFINITIONS instantiates it for each command.
template <VYR_TCL_COMMAND CMD>
int vyr_auto_option_from_string(const char* text) {
  return vyr_auto_option_from_string(CMD, text);
}

// Builds the prefix table if no lookup has done so yet, so the size is available without resolving
// an option first.
uint32_t vyr_auto_prefix_table_size(VYR_TCL_COMMAND cmd) {
  check_command(cmd);
  return prefix_table(cmd).size();
}

uint32_t vyr_auto_prefix_table_buckets(VYR_TCL_COMMAND cmd) {
  check_command(cmd);
  return prefix_table(cmd).bucket_count();
}

// The result points into a constant static array, so the caller must not free it.
const RIVU_CMD_DEFINITION* vyr_tcl_get_cmd_definition(VYR_TCL_COMMAND cmd) {
  check_command(cmd);
  return &DEFINITIONS[cmd];
}
