// Settings layer: the user's ini switches and values.
//
// The ini file is read once, on first use. Its path is the environment variable
// PYR_SETTINGS_INI when set, else "$HOME/.velmora/user.ini"; a missing file means every
// setting has its default. Lines are "name = value"; blank lines and lines starting with
// '#' or ';' are ignored, as are "[section]" headers. Names compare without regard to case.
// Tests can override single settings in-process (the override wins over the file).
#pragma once

#include <string>

bool cfg_is_on(const char* name, bool default_value = false);
std::string cfg_get_value(const char* name, const char* default_value = "");
int cfg_get_int_value(const char* name, int default_value = 0);
bool cfg_does_ini_variable_have_value(const char* name, bool default_value = false);

// The user's ini variables by number; the same store, under the name "user_ini_<n>".
bool cfg_does_user_ini_variable_have_value(int number);
std::string cfg_get_user_ini_value(int number);

// Test support.
void cfg_set_override(const char* name, const char* value);
void cfg_clear_override(const char* name);
void cfg_clear_overrides();
// Re-reads the ini file from the given path (empty: the default path) on next use.
void cfg_reload(const char* path = "");
