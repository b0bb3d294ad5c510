// Test-support layer: named test values that a test harness sets for the code under test.
#pragma once

#include <string>

// The value of key in section; empty when unset. Section and key compare without regard
// to ASCII case. Thread-safe.
std::string tst_get_value(const char* section, const char* key);
void tst_set_value(const char* section, const char* key, const char* value);
void tst_clear_values();
