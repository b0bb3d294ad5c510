/*
 * Times named scopes: the constructor builds the key and reads a steady clock, and the destructor
 * adds the elapsed time and one call to that key's totals. The totals sit in one process-wide
 * table, and closing, reading and resetting all take its mutex. A scope still open during a reset
 * is counted in the emptied table when it closes.
 */
#include "gen_profiler.h"

#include <chrono>
#include <mutex>
#include <unordered_map>

namespace {

struct PROFILE_TABLE {
  std::mutex mutex;
  std::unordered_map<std::string, GEN_PROFILER_TOTALS> totals;
};

// Lives until the process ends: scopes may close during static destruction.
PROFILE_TABLE& profile_table() {
  static PROFILE_TABLE* table = new PROFILE_TABLE;
  return *table;
}

std::string profile_key(const char* module, const char* name) {
  std::string key(module ? module : "");
  // Neither text can contain a null byte, so ("ab", "c") and ("a", "bc") get different keys.
  key += '\0';
  key += name ? name : "";
  return key;
}

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

GEN_PROFILER::GEN_PROFILER(const char* module, const char* name, int level)
    : m_key(profile_key(module, name)), m_level(level), m_start_ns(now_ns()) {}

GEN_PROFILER::~GEN_PROFILER() {
  // Read before the lock is taken, so waiting for other threads is not counted as scope time.
  int64_t elapsed = now_ns() - m_start_ns;
  PROFILE_TABLE& table = profile_table();
  std::lock_guard<std::mutex> hold(table.mutex);
  GEN_PROFILER_TOTALS& totals = table.totals[m_key];
  ++totals.calls;
  totals.nanoseconds += elapsed > 0 ? static_cast<uint64_t>(elapsed) : 0;
}

GEN_PROFILER_TOTALS gen_profiler_totals(const char* module, const char* name) {
  PROFILE_TABLE& table = profile_table();
  std::lock_guard<std::mutex> hold(table.mutex);
  auto it = table.totals.find(profile_key(module, name));
  return it == table.totals.end() ? GEN_PROFILER_TOTALS() : it->second;
}

void gen_profiler_reset() {
  PROFILE_TABLE& table = profile_table();
  std::lock_guard<std::mutex> hold(table.mutex);
  table.totals.clear();
}
