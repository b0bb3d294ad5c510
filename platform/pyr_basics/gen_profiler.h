// General utilities layer: the profiler's named scopes.
#pragma once

#include <cstdint>
#include <string>

// One profiled scope: the time from construction to destruction is added to the totals of
// (module, name), together with one call. Scopes nest and may run on any thread. The level
// is the caller's grading of the scope; every scope is recorded whatever its level.
class GEN_PROFILER {
 public:
  GEN_PROFILER(const char* module, const char* name, int level);
  ~GEN_PROFILER();
  GEN_PROFILER(const GEN_PROFILER&) = delete;
  GEN_PROFILER& operator=(const GEN_PROFILER&) = delete;

  int get_level() const { return m_level; }

 private:
  std::string m_key;
  int m_level;
  int64_t m_start_ns;
};

struct GEN_PROFILER_TOTALS {
  uint64_t calls = 0;
  uint64_t nanoseconds = 0;
};

// The totals of the scopes of (module, name) closed so far; zero when none was.
GEN_PROFILER_TOTALS gen_profiler_totals(const char* module, const char* name);
// Forgets every total.
void gen_profiler_reset();
