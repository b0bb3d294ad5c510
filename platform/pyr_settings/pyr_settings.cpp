/*
 * Answers setting queries from two maps in one mutex-guarded store: in-process overrides first,
 * then the values parsed from the ini file. The typed getters go through lookup, which copies the
 * text out under the lock, and they convert it afterwards. Parsing happens inside lookup, so a
 * reload only records the path and clears the loaded flag; overrides survive it.
 */
#include "pyr_settings.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include "pyr_basics/pyr_basics.h"

namespace {

struct CI_LESS {
  bool operator()(const std::string& a, const std::string& b) const {
    return gen_stricmp(a.c_str(), b.c_str()) < 0;
  }
};

struct STORE {
  std::mutex mutex;
  bool loaded = false;
  std::string path;
  std::map<std::string, std::string, CI_LESS> file_values;
  std::map<std::string, std::string, CI_LESS> overrides;
};

STORE& store() {
  static STORE s;
  return s;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string default_path() {
  const char* env = std::getenv("PYR_SETTINGS_INI");
  if (env && *env) return env;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::string();
  return std::string(home) + "/.velmora/user.ini";
}

void load_locked(STORE& s) {
  if (s.loaded) return;
  // Set before the file is opened, so a missing file is not tried again on each lookup; cfg_reload
  // clears it.
  s.loaded = true;
  s.file_values.clear();
  std::string path = s.path.empty() ? default_path() : s.path;
  if (path.empty()) return;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[') continue;
    // The first '=' splits the line, so a value may hold more of them: a = b=c gives the name a
    // and the value b=c.
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string name = trim(t.substr(0, eq));
    if (name.empty()) continue;
    std::string value = trim(t.substr(eq + 1));
    // Strips one pair of quotes after trimming, so blanks inside them survive; the size check
    // keeps a lone quote from counting as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // A repeated name keeps its last value.
    s.file_values[name] = value;
  }
}

bool lookup(const char* name, std::string* value) {
  STORE& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A hit here returns without loading the file, and an override with an empty value still hides
  // the file's value.
  auto o = s.overrides.find(name ? name : "");
  if (o != s.overrides.end()) {
    *value = o->second;
    return true;
  }
  load_locked(s);
  auto f = s.file_values.find(name ? name : "");
  if (f == s.file_values.end()) return false;
  *value = f->second;
  return true;
}

}  // namespace

bool cfg_is_on(const char* name, bool default_value) {
  std::string v;
  if (!lookup(name, &v)) return default_value;
  if (gen_stricmp(v.c_str(), "on") == 0 || gen_stricmp(v.c_str(), "true") == 0 ||
      gen_stricmp(v.c_str(), "yes") == 0 || v == "1")
    return true;
  if (gen_stricmp(v.c_str(), "off") == 0 || gen_stricmp(v.c_str(), "false") == 0 ||
      gen_stricmp(v.c_str(), "no") == 0 || v == "0")
    return false;
  // Text in neither group, such as 2 or an empty value, gives the default.
  return default_value;
}

std::string cfg_get_value(const char* name, const char* default_value) {
  std::string v;
  if (!lookup(name, &v)) return default_value ? default_value : "";
  return v;
}

int cfg_get_int_value(const char* name, int default_value) {
  std::string v;
  if (!lookup(name, &v)) return default_value;
  int32_t n = 0;
  if (!gen_parse_int32(v.c_str(), &n)) return default_value;
  return n;
}

bool cfg_does_ini_variable_have_value(const char* name, bool default_value) {
  std::string v;
  if (!lookup(name, &v)) return default_value;
  // The default covers only an absent name: a line "name =" is found but empty, and gives false
  // even when the default is true.
  return !v.empty();
}

bool cfg_does_user_ini_variable_have_value(int number) {
  return cfg_does_ini_variable_have_value(("user_ini_" + std::to_string(number)).c_str(), false);
}

std::string cfg_get_user_ini_value(int number) {
  return cfg_get_value(("user_ini_" + std::to_string(number)).c_str(), "");
}

void cfg_set_override(const char* name, const char* value) {
  STORE& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.overrides[name ? name : ""] = value ? value : "";
}

void cfg_clear_override(const char* name) {
  STORE& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.overrides.erase(name ? name : "");
}

void cfg_clear_overrides() {
  STORE& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.overrides.clear();
}

void cfg_reload(const char* path) {
  STORE& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.path = path ? path : "";
  s.loaded = false;
}
