/*
 * Builds the message objects whose ids lie between 136000 and 136025 and hands them to callers
 * unposted. Two tables, read in parallel, give the ids and their default types, and a static
 * registrar takes both when the library loads. The vyr_msg_ functions differ in id, text and
 * arguments only and go through one of two helpers: make_error builds a real message, while
 * make_warning first asks the default index whether the id is suppressed and may return a
 * null-object warning instead. The placeholders in a text are numbered, so the order of the
 * arguments in the call, not their order in the sentence, decides what is printed.
 */
#include "vyr_msgs_sys.h"

#include <cstdarg>

#include "vyr_assert.h"
#include "vyr_init_order.h"

namespace {

const int ERR = MSG_POST_TYPE_ERROR;
const int WARN = MSG_POST_TYPE_WARNING;

// Registration order: 136000-136015, 136024, 136025, 136016-136023.
const int s_msg_ids[] = {136000, 136001, 136002, 136003, 136004, 136005, 136006, 136007, 136008,
                         136009, 136010, 136011, 136012, 136013, 136014, 136015, 136024, 136025,
                         136016, 136017, 136018, 136019, 136020, 136021, 136022, 136023};
// Read by index against s_msg_ids, not by number: index 20 is ERR and belongs to 136018, because
// 136024 and 136025 stand at indexes 16 and 17. A new id needs an entry at the same index in both
// tables, and its type should agree with the helper that builds the message.
const int s_msg_post_types[] = {ERR,  ERR,  WARN, WARN, WARN, WARN, ERR,  ERR,  ERR,
                                ERR,  WARN, ERR,  ERR,  WARN, WARN, WARN, WARN, WARN,
                                WARN, WARN, ERR,  ERR,  WARN, WARN, ERR,  WARN};
// Both arrays hold int, so equal byte sizes mean equal counts. The check catches an entry added to
// one table only; it cannot catch two entries that changed places.
static_assert(sizeof(s_msg_ids) == sizeof(s_msg_post_types), "parallel tables");

// Last of the library's static objects: destroyed first at unload.
MSG_ID_REGISTRAR s_msg_id_registrar VYR_INIT_PRIORITY(VYR_INIT_MSG_IDS)(
    s_msg_ids, s_msg_post_types, static_cast<int>(sizeof(s_msg_ids) / sizeof(s_msg_ids[0])));

// The variable arguments are read by position to fill the numbered placeholders, so their count
// and types must match the format: a const char* for an s placeholder, an int for a d placeholder.
// The compiler does not check this. The message comes from new and passes to the caller.
MSG_E* make_error(int id, const char* format, ...) {
  MSG_E* msg = new MSG_E;
  va_list args;
  va_start(args, format);
  msg->fill_args_v(format, args);
  va_end(args);
  msg->set_id(id);
  return msg;
}

// severity: the level to set, or 0 to keep the default.
MSG_W* make_warning(int id, int severity, const char* format, ...) {
  // The test comes before the arguments are read, so a suppressed warning costs no formatting. The
  // caller still receives a non-null object and need not know that the warning is suppressed.
  if (MSG_INDEX::get_default_index().is_suppressed(id)) return new MSG_W_NULL;
  MSG_W* msg = new MSG_W;
  va_list args;
  va_start(args, format);
  msg->fill_args_v(format, args);
  va_end(args);
  msg->set_id(id);
  // In this file 136017 and 136021 pass 1; the other warnings pass 0 and keep the level that goes
  // with their id.
  if (severity != 0) msg->set_severity_level(severity);
  return msg;
}

}  // namespace

// Unlike the functions below, this one writes directly to the debug output and gives back the
// result of that call; no message object and no id take part.
int vyr_debug_msg(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = msg_local_vdebug(VYR_MODULE_NAME, 2, format, args);
  va_end(args);
  return result;
}

void vyr_uninit_libraries() {}

MSG_E* vyr_msg_revision_uses_illegal_focus_entity(const char* entity, const char* revision) {
  return make_error(136000,
                    "Top-level entity name \"%1!s!\" specified for revision \"%2!s!\" contains "
                    "illegal characters/EVYR_REVISION_USES_ILLEGAL_FOCUS_ENTITY",
                    entity, revision);
}

MSG_E* vyr_msg_syntax_error_in_lpm_hint(const char* value) {
  return make_error(
      136001,
      "Value \"%1!s!\" for LPM_HINT parameter contains syntax error(s)/EVYR_SYNTAX_ERROR_IN_LPM_HINT",
      value);
}

// The text prints the assignment before the node, but the arguments go in as node, assignment,
// because placeholder 1 is the node. Reordering the arguments to follow the sentence would swap
// the two in the output.
MSG_W* vyr_msg_ignored_duplicate_asgn(const char* node, const char* assignment) {
  return make_warning(
      136002, 0,
      "Ignored duplicate of assignment %2!s! for node \"%1!s!\"/WVYR_IGNORED_DUPLICATE_ASGN", node,
      assignment);
}

MSG_W* vyr_msg_ignored_duplicate_wcard_asgn(const char* node, const char* assignment,
                                            const char* value) {
  return make_warning(136003, 0,
                      "Ignored duplicate of assignment %2!s! = %3!s! for node "
                      "\"%1!s!\"/WVYR_IGNORED_DUPLICATE_WCARD_ASGN",
                      node, assignment, value);
}

// The option is named first in the text as placeholder 2, and the rejected setting follows in
// quotes as placeholder 1.
MSG_W* vyr_msg_illegal_value_in_asgn(const char* setting, const char* option) {
  return make_warning(136004, 0,
                      "Ignored %2!s! logic option assignment--illegal setting "
                      "\"%1!s!\"/WVYR_ILLEGAL_VALUE_IN_ASGN",
                      setting, option);
}

MSG_W* vyr_msg_write_asgn_failed(const char* file) {
  return make_warning(136005, 0,
                      "Can't write to Velmora Settings File %1!s!/WVYR_WRITE_ASGN_FAILED", file);
}

MSG_E* vyr_msg_illegal_group_name(const char* group) {
  return make_error(136006,
                    "Found illegal assignment group name \"%1!s!\" -- conflicts with top-level "
                    "node name/EVYR_ILLEGAL_GROUP_NAME",
                    group);
}

MSG_E* vyr_msg_clock_not_found(const char* clock) {
  return make_error(136007,
                    "Can't find clock settings \"%1!s!\" in current project/EVYR_CLOCK_NOT_FOUND",
                    clock);
}

MSG_E* vyr_msg_fmax_not_found(const char* clock) {
  return make_error(136008,
                    "Clock settings \"%1!s!\" must have specified frequency/EVYR_FMAX_NOT_FOUND",
                    clock);
}

MSG_E* vyr_msg_not_positive(const char* assignment) {
  return make_error(136009,
                    "Assignment %1!s! is a negative number or zero, but must be a positive "
                    "number/EVYR_NOT_POSITIVE",
                    assignment);
}

MSG_W* vyr_msg_ignore_not_positive(const char* assignment) {
  return make_warning(136010, 0,
                      "Assignment %1!s! is a negative number or zero, but must be a positive "
                      "number. Assignment will be ignored/WVYR_IGNORE_NOT_POSITIVE",
                      assignment);
}

// The value goes through a variable argument list, where the d placeholder expects a plain int,
// hence the cast. The limits 1 and 99 are text here; the test against them is the caller's.
MSG_E* vyr_msg_duty_cycle_range(const char* clock, int32_t duty_cycle) {
  return make_error(136011,
                    "Clock settings \"%1!s!\" specifies duty cycle of %2!d!, but must specify "
                    "duty cycle between 1 and 99/EVYR_DUTY_CYCLE_RANGE",
                    clock, static_cast<int>(duty_cycle));
}

MSG_E* vyr_msg_delay_out_of_range(const char* delay) {
  return make_error(136012, "Delay %1!s! is out of acceptable range/EVYR_DELAY_OUT_OF_RANGE",
                    delay);
}

MSG_W* vyr_msg_clock_setting_not_found(const char* clock) {
  return make_warning(136013, 0,
                      "Can't find clock settings \"%1!s!\" in current project -- ignoring clock "
                      "settings/WVYR_CLOCK_SETTING_NOT_FOUND",
                      clock);
}

MSG_W* vyr_msg_illegal_fmax(const char* assignment) {
  return make_warning(136014, 0,
                      "Assigned %1!s! is 0, but must be a positive number greater than 0. Using "
                      "default fmax requirement./WVYR_ILLEGAL_FMAX",
                      assignment);
}

MSG_W* vyr_msg_wildcard_conflicts_header(const char* kind) {
  return make_warning(
      136015, 0, "Found conflicting wildcards in %1!s! assignments/WVYR_WILDCARD_CONFLICTS_HEADER",
      kind);
}

MSG_W* vyr_msg_wildcard_ignored_for_unsupported_mrv_type(const char* kind, const char* name) {
  return make_warning(136017, 1,
                      "Ignored %1!s! assignment to name %2!s! because the MRV assignment does not "
                      "support wildcards/WVYR_WILDCARD_IGNORED_FOR_UNSUPPORTED_MRV_TYPE",
                      kind, name);
}

MSG_E* vyr_msg_read_wkr_failed(const char* file) {
  return make_error(136018, "Can't read from Velmora Settings File %1!s!/EVYR_READ_WKR_FAILED",
                    file);
}

MSG_E* vyr_msg_write_wkr_failed(const char* file) {
  return make_error(136019, "Can't write to Velmora Settings File %1!s!/EVYR_WRITE_WKR_FAILED",
                    file);
}

MSG_W* vyr_msg_wkr_older_than_timestamp(const char* settings_file, const char* original) {
  return make_warning(
      136020, 0,
      "Velmora Settings File %1!s! is older than the original %2!s!/WVYR_WKR_OLDER_THAN_TIMESTAMP",
      settings_file, original);
}

MSG_W* vyr_msg_ignored_asgn_invalid_node_name(const char* assignment, const char* node) {
  return make_warning(136021, 1,
                      "Ignored assignment %1!s! which contains an invalid node name "
                      "\"%2!s!\"/WVYR_IGNORED_ASGN_INVALID_NODE_NAME",
                      assignment, node);
}

MSG_E* vyr_msg_sta_name_not_supported(const char* node) {
  return make_error(
      136022,
      "Ignored assignment which contains a Tessary node name \"%1!s!\" /EVYR_STA_NAME_NOT_SUPPORTED",
      node);
}

MSG_W* vyr_msg_incompatible_bus_dimensions(const char* node, int32_t dimensions) {
  return make_warning(136023, 0,
                      "Incompatible bus dimensions on node name \"%1!s!\", expecting <= %2!d! "
                      "dimension(s) /WVYR_INCOMPATIBLE_BUS_DIMENSIONS",
                      node, static_cast<int>(dimensions));
}

// The plural argument is the ending appended to "node", not a flag: a count of 3 with "s" reads "3
// nodes", and a count of 1 needs an empty text to read "1 node".
MSG_W* vyr_msg_wildcard_conflicts_nodes(int32_t count, const char* plural, const char* example) {
  return make_warning(136024, 0,
                      "Wildcard assignments have conflicts involving  %1!d! node%2!s!.  Example "
                      "matching node is \"%3!s!\". The first wildcard assignment has "
                      "priority./WVYR_WILDCARD_CONFLICTS_NODES",
                      static_cast<int>(count), plural, example);
}

MSG_W* vyr_msg_wildcard_conflicts_name(const char* wildcard) {
  return make_warning(136025, 0, "Conflicting wildcard \"%1!s!\"/WVYR_WILDCARD_CONFLICTS_NAME",
                      wildcard);
}
