// Settings-file load and commit of 100,000 assignment lines against a raw read of the same
// file (the floor: one pass counting lines, as wc -l does).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/lodeasgn/asgn_generate.h"
#include "lodeasgn/lodeasgn.h"

namespace {

const int k_lines = 117647;  // 100,000 assignments with the generator's comments and blanks

struct BENCH_FILE {
  std::string dir;
  std::string path;
  size_t bytes = 0;
  BENCH_FILE() {
    dir = (std::filesystem::temp_directory_path() / ("vyrbench." + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    path = dir + "/rev.vset";
    std::string text = asgn_generate_settings(k_lines);
    bytes = text.size();
    std::ofstream(path, std::ios::binary) << text;
  }
  ~BENCH_FILE() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

BENCH_FILE& bench_file() {
  static BENCH_FILE f;
  return f;
}

size_t raw_line_count() {
  int fd = ::open(bench_file().path.c_str(), O_RDONLY);
  char buf[1 << 16];
  size_t lines = 0;
  for (ssize_t n; (n = ::read(fd, buf, sizeof(buf))) > 0;)
    for (ssize_t i = 0; i < n; ++i) lines += buf[i] == '\n';
  ::close(fd);
  return lines;
}

size_t load(MRV_MANAGER* mgr) {
  if (mgr->open_project(bench_file().dir.c_str(), "proj", "rev", false, true, true, false, false) != 0) {
    std::fprintf(stderr, "load failed: %s\n", mgr->get_last_error_text().c_str());
    std::abort();
  }
  mgr->write_lock(false);
  std::vector<MRV_ASSIGNMENT*> all;
  mgr->get_all_assignments(&all, false);
  return all.size();
}

void set_counters(benchmark::State& state, size_t assignments) {
  state.counters["assignments"] = static_cast<double>(assignments);
  state.counters["bytes"] = static_cast<double>(bench_file().bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bench_file().bytes));
}

void BM_RawRead(benchmark::State& state) {
  size_t lines = 0;
  for (auto _ : state) benchmark::DoNotOptimize(lines = raw_line_count());
  state.counters["lines"] = static_cast<double>(lines);
  set_counters(state, 0);
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

template <bool COMMIT>
void BM_Load(benchmark::State& state) {
  size_t n = 0;
  for (auto _ : state) {
    MRV_MANAGER mgr;
    n = load(&mgr);
    if (COMMIT && !mgr.commit_files_to_disk(false, false)) std::abort();
    mgr.write_unlock(true);
    mgr.close_project(false);
  }
  set_counters(state, n);
}
BENCHMARK_TEMPLATE(BM_Load, false)->Name("BM_Load")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Load, true)->Name("BM_LoadAndCommit")->Unit(benchmark::kMillisecond);

template <class F>
double best_of(int runs, F f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    f();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s < best) best = s;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();

  // Summary: best of five, the load (open and lock) and the commit against the raw read.
  double raw = best_of(5, [] { benchmark::DoNotOptimize(raw_line_count()); });
  size_t assignments = 0;
  double loaded = 1e30, committed = 1e30;
  for (int run = 0; run < 5; ++run) {
    MRV_MANAGER mgr;
    loaded = std::min(loaded, best_of(1, [&] { assignments = load(&mgr); }));
    committed = std::min(committed, best_of(1, [&] { mgr.commit_files_to_disk(false, false); }));
    mgr.write_unlock(true);
    mgr.close_project(false);
  }
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("settings file: %zu bytes, %zu assignments\n", bench_file().bytes, assignments);
  std::printf("raw read %.2f ms; load %.2f ms (%.1fx raw); commit %.2f ms (%.1fx raw)\n",
              raw * 1e3, loaded * 1e3, loaded / raw, committed * 1e3, committed / raw);
  std::printf("peak RSS %ld kB\n", usage.ru_maxrss);
  benchmark::Shutdown();
  return 0;
}
