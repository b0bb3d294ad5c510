// Argument tables and lookups of the Tcl commands.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "vyr_tcl_sys.h"
#include "vyr_test_support.h"

namespace {

// One expected answer of the option lookup: for this command, the text without its dash gives this
// argument number. 0 means that no option matches or that several do. The text may be null, which
// is why it is a plain pointer.
struct LOOKUP_CASE {
  VYR_TCL_COMMAND cmd;
  const char* text;
  int expected;
};

// An exact name wins over longer names that begin with it, so "to" is found beside "to_id". A
// shortened name counts only if one option of that command begins with it: "t" is ambiguous for
// get_vyr_options, which has type, to and to_id, but finds -to for get_vyr_assignment_info.
TEST(TclLookups, OptionsResolveExactNamesAndUnambiguousPrefixesPerCommand) {
  const LOOKUP_CASE cases[] = {
      // Shared prefixes, exact names that are prefixes of others, unique prefixes.
      {VYR_TCL_GET_VYR_OPTIONS, "t", 0},
      {VYR_TCL_GET_VYR_OPTIONS, "fr", 0},
      {VYR_TCL_GET_VYR_OPTIONS, "ty", VYR_AUTO_ARG_TYPE},
      {VYR_TCL_GET_VYR_OPTIONS, "to_", VYR_AUTO_ARG_TO_ID},
      {VYR_TCL_GET_VYR_OPTIONS, "to", VYR_AUTO_ARG_TO},
      {VYR_TCL_GET_VYR_OPTIONS, "from", VYR_AUTO_ARG_FROM},
      {VYR_TCL_GET_VYR_OPTIONS, "v", VYR_AUTO_ARG_VALUE},
      {VYR_TCL_GET_VYR_ASSIGNMENT_INFO, "t", VYR_AUTO_ARG_TO},
      {VYR_TCL_GET_VYR_ASSIGNMENT_INFO, "f", VYR_AUTO_ARG_FROM},
      {VYR_TCL_GET_VYR_ASSIGNMENT_INFO, "is_", 0},
      {VYR_TCL_GET_VYR_ASSIGNMENT_INFO, "is_f", VYR_AUTO_ARG_IS_FROM_NETLIST},
      {VYR_TCL_GET_VYR_NAME_INFO, "l", 0},
      {VYR_TCL_GET_VYR_NAME_INFO, "lo", 0},
      {VYR_TCL_GET_VYR_NAME_INFO, "loc", VYR_AUTO_ARG_LOCATION},
      {VYR_TCL_GET_VYR_NAME_INFO, "lon", VYR_AUTO_ARG_LONG_HELP},
      {VYR_TCL_GET_VYR_NAME_INFO, "s", 0},
      {VYR_TCL_GET_VYR_NAME_INFO, "sc", VYR_AUTO_ARG_SCHEMA_FLAGS},
      {VYR_TCL_GET_VYR_NAME_INFO, "synth_", 0},
      {VYR_TCL_GET_VYR_NAME_INFO, "synth_c", VYR_AUTO_ARG_SYNTH_COUNT},
      // Help options for every command, exact or abbreviated.
      {VYR_TCL_CLOSE_ALL_CAP_INST, "h", VYR_AUTO_ARG_H},
      {VYR_TCL_LOAD_VYR, "he", VYR_AUTO_ARG_HELP},
      {VYR_TCL_GET_VYR_NAMES, "long_hel", VYR_AUTO_ARG_LONG_HELP},
      {VYR_TCL_GET_VYR_ASSIGNMENT, "help", VYR_AUTO_ARG_HELP},
      {VYR_TCL_GET_VYR_OPTION_INFO, "long_help", VYR_AUTO_ARG_LONG_HELP},
      // Positional names are not options; neither are other commands' options.
      {VYR_TCL_LOAD_VYR, "filename", 0},
      {VYR_TCL_LOAD_VYR, "file", 0},
      {VYR_TCL_GET_VYR_NAME_INFO, "name_id", 0},
      {VYR_TCL_GET_VYR_OPTIONS, "hpath", 0},
      {VYR_TCL_UNLOAD_VYR, "type", 0},
      // Empty and null texts, and case.
      {VYR_TCL_GET_VYR_OPTIONS, "", VYR_AUTO_ARG_LAST},
      {VYR_TCL_GET_VYR_OPTIONS, nullptr, VYR_AUTO_ARG_LAST},
      {VYR_TCL_GET_VYR_OPTIONS, "TYPE", 0},
      {VYR_TCL_GET_VYR_OPTIONS, "typex", 0},
  };
  for (const LOOKUP_CASE& c : cases) {
    // A std::string must not be built from null, so the message uses a substitute text while the
    // lookups below still get the original pointer.
    const std::string text = c.text != nullptr ? c.text : "(null)";
    EXPECT_EQ(c.expected, vyr_auto_option_from_string(c.cmd, c.text))
        << "command " << c.cmd << " text \"" << text << "\"";
    // The definition's own lookup is the same function.
    EXPECT_EQ(c.expected, vyr_tcl_get_cmd_definition(c.cmd)->m_option_from_string(c.text))
        << "command " << c.cmd << " text \"" << text << "\" through the definition";
  }
}

// Counts the shortened names that lead to one option; full names are not entries. The help options
// alone give 10: "he" and "hel" for help, since "h" is an option itself, and eight for long_help,
// from "l" to "long_hel". get_vyr_names adds "t", "ty" and "typ" and so has 13. A new option
// changes its command's number, also by making existing prefixes ambiguous.
TEST(TclLookups, PrefixTablesHoldEveryUniqueProperPrefix) {
  const struct {
    VYR_TCL_COMMAND cmd;
    uint32_t entries;
  } cases[] = {{VYR_TCL_CLOSE_ALL_CAP_INST, 10},
               {VYR_TCL_LOAD_VYR, 10},
               {VYR_TCL_UNLOAD_VYR, 10},
               {VYR_TCL_GET_VYR_NAMES, 13},
               {VYR_TCL_GET_VYR_NAME_INFO, 71},
               {VYR_TCL_GET_VYR_OPTIONS, 20},
               {VYR_TCL_GET_VYR_OPTION_INFO, 79},
               {VYR_TCL_GET_VYR_ASSIGNMENT, 20},
               {VYR_TCL_GET_VYR_ASSIGNMENT_INFO, 64}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.entries, vyr_auto_prefix_table_size(c.cmd)) << "command " << c.cmd;
    // Sized for twice the entries before filling: never re-bucketed while filled.
    EXPECT_GE(vyr_auto_prefix_table_buckets(c.cmd), 61u);
    // Whole-number form of buckets >= 1.25 * entries, a load of at most 0.8. The floor of 61
    // buckets covers up to 48 entries; the 79 of get_vyr_option_info need at least 99.
    EXPECT_GE(vyr_auto_prefix_table_buckets(c.cmd) * 4, c.entries * 5) << "command " << c.cmd;
  }
}

TEST(TclLookups, NamesAndValuesRoundTripAndUnknownTextsGiveZero) {
  // 0 is the answer for unknown texts and LAST the one for a null text. Neither has a name, so the
  // round trip covers only the numbers between them.
  for (int arg = 1; arg < VYR_AUTO_ARG_LAST; ++arg) {
    EXPECT_EQ(arg, vyr_auto_argument_from_string(vyr_auto_argument_to_string(arg)));
  }
  for (int value = 1; value < VYR_AUTO_VAL_LAST; ++value) {
    EXPECT_EQ(value, vyr_auto_value_from_string(vyr_auto_value_to_string(value)));
  }
  // Literal numbers tie the enumerations to fixed values, so inserting a member in the middle
  // fails here even though the round trips would still pass.
  EXPECT_STREQ("value", vyr_auto_argument_to_string(35));
  EXPECT_STREQ("reg", vyr_auto_value_to_string(11));
  EXPECT_EQ(36, vyr_auto_argument_from_string(""));
  EXPECT_EQ(36, vyr_auto_argument_from_string(nullptr));
  // These lookups want the whole name, unlike the option lookup, which resolves "ty" to -type for
  // get_vyr_names.
  EXPECT_EQ(0, vyr_auto_argument_from_string("ty"));
  EXPECT_EQ(12, vyr_auto_value_from_string(""));
  EXPECT_EQ(12, vyr_auto_value_from_string(nullptr));
  EXPECT_EQ(10, vyr_auto_value_from_string("wkr"));
  // Values are case-sensitive, and the next check shows that they cannot be shortened either.
  EXPECT_EQ(0, vyr_auto_value_from_string("WKR"));
  EXPECT_EQ(0, vyr_auto_value_from_string("al"));
}

TEST(TclLookups, ToNameOutsideTheEnumerationIsAnInternalError) {
  // 0 and 36 lie directly outside the named range 1 to 35, and -1 checks that a negative number is
  // refused before it is used. The value loop does the same around 1 to 11.
  for (int bad : {0, 36, -1}) {
    EXPECT_INTERNAL_ERROR(vyr_auto_argument_to_string(bad),
                          "The calling function has passed an illegal VYR_AUTO_ARGUMENT_ENUM");
  }
  for (int bad : {0, 12, -1}) {
    EXPECT_INTERNAL_ERROR(vyr_auto_value_to_string(bad),
                          "The calling function has passed an illegal VYR_AUTO_VALUE_ENUM");
  }
}

// First uses from many threads at once build each table and cache slot once.
TEST(TclLookups, FirstUseFromManyThreadsBuildsOnce) {
  // One flat table with a row per thread: thread t writes only the slots from t *
  // VYR_TCL_COMMAND_COUNT on, and only found[t], so the threads need no lock for their results.
  std::vector<RIVU_CMD*> cmds(8 * VYR_TCL_COMMAND_COUNT);
  std::vector<int> found(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while threads run. The vectors are
    // captured by reference and stay alive until after the joins.
    threads.emplace_back([t, &cmds, &found] {
      for (int c = 0; c < VYR_TCL_COMMAND_COUNT; ++c) {
        // Each thread starts at a different command and wraps round, thread 3 at command 3 for
        // example, so that first uses of different commands overlap as well as those of the same
        // one.
        const VYR_TCL_COMMAND cmd = static_cast<VYR_TCL_COMMAND>((c + t) % VYR_TCL_COMMAND_COUNT);
        cmds[t * VYR_TCL_COMMAND_COUNT + cmd] = vyr_tcl_get_cmd_cache(cmd);
        // A shortened text makes the lookup go through the prefix table, and each correct answer
        // adds 1.
        found[t] += vyr_auto_option_from_string(cmd, "long_he") == VYR_AUTO_ARG_LONG_HELP;
      }
      found[t] += vyr_auto_value_from_string("bus") == VYR_AUTO_VAL_BUS;
    });
  }
  // The results may be read only after all threads have ended.
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 8; ++t) {
    // One hit per command plus one for the value lookup.
    EXPECT_EQ(VYR_TCL_COMMAND_COUNT + 1, found[t]);
    for (int c = 0; c < VYR_TCL_COMMAND_COUNT; ++c) {
      // Thread 0's row is the reference. Equal pointers in the other rows mean that no thread was
      // handed a second copy of a command.
      EXPECT_EQ(cmds[c], cmds[t * VYR_TCL_COMMAND_COUNT + c]);
    }
  }
}

// Entries, groups and value lists of the definitions, as the binding library reads them.
TEST(TclLookups, DefinitionsDescribeEachCommand) {
  // Fixes the entry's size at 24 bytes with 8-byte pointers and 20 with 4-byte ones, so an added
  // field or changed padding shows up here.
  EXPECT_EQ(16 + sizeof(void*), sizeof(RIVU_ARG_ENTRY));
  const struct {
    VYR_TCL_COMMAND cmd;
    const char* package;
    const char* name;
    // Dashed options in the argument table. The help options are not listed there:
    // close_all_cap_inst accepts them and still has 0.
    int options;
    int positional;  // its argument, 0 for none
    // This and the next number count groups, not the options inside them.
    int exclusive;
    int required;
  } cases[] = {
      {VYR_TCL_CLOSE_ALL_CAP_INST, "vyr_manager", "close_all_cap_inst", 0, 0, 0, 0},
      {VYR_TCL_LOAD_VYR, "vyr_debug", "load_vyr", 0, VYR_AUTO_ARG_FILENAME, 0, 0},
      {VYR_TCL_UNLOAD_VYR, "vyr_debug", "unload_vyr", 0, 0, 0, 0},
      {VYR_TCL_GET_VYR_NAMES, "vyr_debug", "get_vyr_names", 1, VYR_AUTO_ARG_FILTER, 0, 0},
      {VYR_TCL_GET_VYR_NAME_INFO, "vyr_debug", "get_vyr_name_info", 11, VYR_AUTO_ARG_NAME_ID, 1, 1},
      {VYR_TCL_GET_VYR_OPTIONS, "vyr_debug", "get_vyr_options", 6, 0, 2, 0},
      {VYR_TCL_GET_VYR_OPTION_INFO, "vyr_debug", "get_vyr_option_info", 11, VYR_AUTO_ARG_OPTION_ID,
       1, 1},
      {VYR_TCL_GET_VYR_ASSIGNMENT, "vyr_debug", "get_vyr_assignment", 6, 0, 2, 0},
      {VYR_TCL_GET_VYR_ASSIGNMENT_INFO, "vyr_debug", "get_vyr_assignment_info", 9,
       VYR_AUTO_ARG_ASGN_ID, 1, 1},
  };
  // A group list ends with a null pointer, and a null list counts as having no groups.
  auto count_groups = [](const int32_t* const* groups) {
    int n = 0;
    while (groups != nullptr && groups[n] != nullptr) ++n;
    return n;
  };
  for (const auto& c : cases) {
    const RIVU_CMD_DEFINITION* d = vyr_tcl_get_cmd_definition(c.cmd);
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.package, d->m_package);
    EXPECT_STREQ(c.name, d->m_command);
    EXPECT_EQ(c.cmd == VYR_TCL_GET_VYR_NAMES, d->m_value_from_string != nullptr);
    EXPECT_EQ(c.cmd == VYR_TCL_GET_VYR_NAMES, d->m_value_to_string != nullptr);
    int options = 0;
    int positional = 0;
    // Argument numbers start at 1, so an entry with argument 0 can mark the end of the table.
    for (const RIVU_ARG_ENTRY* e = d->m_args; e->m_arg != 0; ++e) {
      EXPECT_EQ(0, e->m_reserved);
      if (e->m_kind == RIVU_ARG_POSITIONAL) {
        positional = e->m_arg;
        EXPECT_EQ(1, e->m_takes_value);
      } else {
        EXPECT_EQ(RIVU_ARG_DASHED, e->m_kind);
        ++options;
      }
    }
    EXPECT_EQ(c.options, options);
    EXPECT_EQ(c.positional, positional);
    EXPECT_EQ(c.exclusive, count_groups(d->m_exclusive));
    EXPECT_EQ(c.required, count_groups(d->m_required));
    // A group in both lists means exactly one of its members.
    if (c.required != 0) {
      // Compares pointers, not contents: both lists must refer to the same group array.
      EXPECT_EQ(d->m_exclusive[0], d->m_required[0]);
    }
  }
  // -type's values in their stored order.
  const RIVU_ARG_ENTRY* type = vyr_tcl_get_cmd_definition(VYR_TCL_GET_VYR_NAMES)->m_args;
  // -type has to be the first entry, because the value list below is read from it without a
  // search.
  ASSERT_EQ(VYR_AUTO_ARG_TYPE, type->m_arg);
  std::string values;
  // The value list ends at 0, which is not the number of a value.
  for (const int32_t* v = type->m_values; *v != 0; ++v) {
    values += std::string(values.empty() ? "" : " ") + vyr_auto_value_to_string(*v);
  }
  // The stored order is not the numeric one: reg is 11 and wkr is 10, yet wkr comes last.
  EXPECT_EQ("all comb reg pin input output bidir hierarchy mem bus wkr", values);
}

}  // namespace
