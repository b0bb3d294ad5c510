// Shared by the bench programs that print a closing line after their runs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// Wall-clock time of one call of work, in ns.
template <class F>
double vyr_bench_elapsed_ns(F&& work) {
  auto t = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t).count();
}

// The calling thread's CPU time (user and system) for one call of work, in ns: the machine's
// other loads do not count.
inline double vyr_bench_thread_cpu_ns() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}
template <class F>
double vyr_bench_cpu_elapsed_ns(F&& work) {
  double start = vyr_bench_thread_cpu_ns();
  work();
  return vyr_bench_thread_cpu_ns() - start;
}

// The middle value, or the mean of the two middle ones; 0 for none.
inline double vyr_bench_median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t m = values.size() / 2;
  return values.size() % 2 ? values[m] : (values[m - 1] + values[m]) / 2;
}

inline const char* vyr_bench_verdict(bool met) { return met ? "met" : "NOT met"; }

// Per iteration, the cost per item at 100k and at 1M items (`per_item(n)`, in ns): each
// iteration's 1M / 100k goes into `ratios`; the counters "<unit>_100k", "<unit>_1M" and
// "ratio" show the means.
template <class F>
void vyr_bench_growth_100k_1m(benchmark::State& state, std::vector<double>& ratios,
                              const std::string& unit, F&& per_item) {
  double small = 0, large = 0;
  for (auto _ : state) {
    double s = per_item(100000);
    double l = per_item(1000000);
    small += s;
    large += l;
    ratios.push_back(l / s);
  }
  state.counters[unit + "_1M"] = large / double(state.iterations());
  state.counters[unit + "_100k"] = small / double(state.iterations());
  state.counters["ratio"] = large / small;
}

// Runs the registered benchmarks; false for unknown arguments.
inline bool vyr_bench_run(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return true;
}

// Prints the median of the ratios against its limit, and notes it in `missed` when over.
inline void vyr_bench_check(std::vector<std::string>& missed, const char* what,
                            const std::vector<double>& ratios, double limit) {
  if (ratios.empty()) return;
  double r = vyr_bench_median(ratios);
  std::printf("%-44s median ratio %.2f (target <= %.1f) %s\n", what, r, limit,
              vyr_bench_verdict(r <= limit));
  if (r > limit) missed.push_back(what);
}

// The closing line of a bench: the targets it meets, or the ones it misses.
inline void bench_print_targets(const std::vector<std::string>& missed, const std::string& met) {
  if (missed.empty()) {
    std::printf("targets met: %s\n", met.c_str());
    return;
  }
  std::printf("targets missed:");
  for (const std::string& m : missed) std::printf(" [%s]", m.c_str());
  std::printf("\n");
}
