/*
 * Keeps a two-level map, section to key to value, in function-local statics; the public functions
 * hold one mutex for their whole body and values are returned as copies, so no reference outlives
 * the lock.
 */
#include "pyr_selftest.h"

#include <map>
#include <mutex>

#include "pyr_basics/pyr_basics.h"

namespace {
struct NO_CASE_LESS {
  bool operator()(const std::string& a, const std::string& b) const {
    return gen_stricmp(a.c_str(), b.c_str()) < 0;
  }
};
typedef std::map<std::string, std::string, NO_CASE_LESS> KEYS;

std::mutex& values_mutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, KEYS, NO_CASE_LESS>& values() {
  static std::map<std::string, KEYS, NO_CASE_LESS> v;
  return v;
}
// Null reads as the empty text, so a null section or key shares the entry of "".
std::string text(const char* s) { return s ? s : ""; }
}  // namespace

std::string tst_get_value(const char* section, const char* key) {
  std::lock_guard<std::mutex> lock(values_mutex());
  // Uses find rather than operator[], so that reading an unset section does not create it.
  auto s = values().find(text(section));
  if (s == values().end()) return std::string();
  auto k = s->second.find(text(key));
  return k == s->second.end() ? std::string() : k->second;
}

void tst_set_value(const char* section, const char* key, const char* value) {
  std::lock_guard<std::mutex> lock(values_mutex());
  values()[text(section)][text(key)] = text(value);
}

void tst_clear_values() {
  std::lock_guard<std::mutex> lock(values_mutex());
  values().clear();
}
