// The library's numbered messages (ids 136000 to 136025), the module debug print and the
// library's no-op uninitializer.
#pragma once

#include <cstdint>

#include "pyr_notes/pyr_msgs.h"
#include "vyr_export.h"

// Debug print of the module: printf-style, to the local debug channel (module "VYR",
// level 2). Returns the channel's result.
VYR_EXPORT int vyr_debug_msg(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Does nothing.
VYR_EXPORT void vyr_uninit_libraries();

// Message makers. Each returns a new message that the caller posts and deletes. A warning
// whose id the default message index suppresses comes back as an MSG_W_NULL.
MSG_E* vyr_msg_revision_uses_illegal_focus_entity(const char* entity, const char* revision);
MSG_E* vyr_msg_syntax_error_in_lpm_hint(const char* value);
MSG_W* vyr_msg_ignored_duplicate_asgn(const char* node, const char* assignment);
MSG_W* vyr_msg_ignored_duplicate_wcard_asgn(const char* node, const char* assignment,
                                            const char* value);
MSG_W* vyr_msg_illegal_value_in_asgn(const char* setting, const char* option);
MSG_W* vyr_msg_write_asgn_failed(const char* file);
MSG_E* vyr_msg_illegal_group_name(const char* group);
MSG_E* vyr_msg_clock_not_found(const char* clock);
MSG_E* vyr_msg_fmax_not_found(const char* clock);
MSG_E* vyr_msg_not_positive(const char* assignment);
MSG_W* vyr_msg_ignore_not_positive(const char* assignment);
MSG_E* vyr_msg_duty_cycle_range(const char* clock, int32_t duty_cycle);
MSG_E* vyr_msg_delay_out_of_range(const char* delay);
MSG_W* vyr_msg_clock_setting_not_found(const char* clock);
MSG_W* vyr_msg_illegal_fmax(const char* assignment);
MSG_W* vyr_msg_wildcard_conflicts_header(const char* kind);
MSG_W* vyr_msg_wildcard_ignored_for_unsupported_mrv_type(const char* kind, const char* name);
MSG_E* vyr_msg_read_wkr_failed(const char* file);
MSG_E* vyr_msg_write_wkr_failed(const char* file);
MSG_W* vyr_msg_wkr_older_than_timestamp(const char* settings_file, const char* original);
MSG_W* vyr_msg_ignored_asgn_invalid_node_name(const char* assignment, const char* node);
MSG_E* vyr_msg_sta_name_not_supported(const char* node);
MSG_W* vyr_msg_incompatible_bus_dimensions(const char* node, int32_t dimensions);
MSG_W* vyr_msg_wildcard_conflicts_nodes(int32_t count, const char* plural, const char* example);
MSG_W* vyr_msg_wildcard_conflicts_name(const char* wildcard);
