// Hierarchy paths over a generated corpus of 1,000,000 paths: parse, print in every form and
// split identifiers. Reports time per path and tracked allocations per path.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/hpath/vyr_hpath_corpus.h"
#include "vyr_hpath_sys.h"
#include "vyr_identifier_sys.h"

namespace {

const size_t CORPUS_SIZE = 1000000;
// Paths parsed ahead of a print run; small enough that the parsed paths stay in cache and
// the run measures the printing.
const size_t CHUNK = 4096;

const std::vector<VYR_CORPUS_PATH>& corpus() {
  static const std::vector<VYR_CORPUS_PATH> paths = vyr_make_hpath_corpus(CORPUS_SIZE, 20261226);
  return paths;
}

uint64_t tracked_allocations() { return mem_get_totals(vyr_mem_category()).allocations; }

void report(benchmark::State& state, uint64_t allocations, size_t paths) {
  state.SetItemsProcessed(static_cast<int64_t>(paths));
  state.counters["allocs_per_path"] = double(allocations) / double(paths ? paths : 1);
  // Seconds per path, printed with its SI prefix (n for nanoseconds).
  state.counters["time_per_path"] = benchmark::Counter(
      double(paths), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Parse(benchmark::State& state) {
  const auto& paths = corpus();
  uint64_t allocations = 0;
  size_t count = 0;
  for (auto _ : state) {
    uint64_t before = tracked_allocations();
    for (const VYR_CORPUS_PATH& entry : paths) {
      VYR_HPATH path(entry.text);
      benchmark::DoNotOptimize(path.get_levels());
    }
    allocations += tracked_allocations() - before;
    count += paths.size();
  }
  report(state, allocations, count);
}

// Print runs: each chunk of the corpus is parsed untimed, then printed.
template <class PRINT>
void print_run(benchmark::State& state, PRINT print) {
  const auto& paths = corpus();
  uint64_t allocations = 0;
  size_t count = 0;
  std::vector<std::unique_ptr<VYR_HPATH>> parsed;
  parsed.reserve(CHUNK);
  for (auto _ : state) {
    for (size_t start = 0; start < paths.size(); start += CHUNK) {
      state.PauseTiming();
      parsed.clear();
      for (size_t i = start; i < start + CHUNK && i < paths.size(); ++i)
        parsed.emplace_back(new VYR_HPATH(paths[i].text));
      uint64_t before = tracked_allocations();
      state.ResumeTiming();
      for (const auto& path : parsed) print(*path);
      allocations += tracked_allocations() - before;
      count += parsed.size();
    }
  }
  report(state, allocations, count);
}

void BM_PrintPath(benchmark::State& state) {
  print_run(state, [](const VYR_HPATH& path) { benchmark::DoNotOptimize(path.get_string()); });
}

void BM_PrintShortPath(benchmark::State& state) {
  print_run(state, [](const VYR_HPATH& path) { benchmark::DoNotOptimize(path.get_short_hpath()); });
}

void BM_PrintToParentLevel(benchmark::State& state) {
  print_run(state, [](const VYR_HPATH& path) {
    benchmark::DoNotOptimize(path.get_string_to_level(path.get_levels() - 1));
  });
}

void BM_PrintLevelsWithEntity(benchmark::State& state) {
  print_run(state, [](const VYR_HPATH& path) {
    for (size_t i = 0; i < path.get_levels(); ++i)
      benchmark::DoNotOptimize(path.get_hlevel(i)->get_string(VYR_HLEVEL_FORMAT_WITH_ENTITY));
  });
}

void BM_PrintLevelsNoEntity(benchmark::State& state) {
  print_run(state, [](const VYR_HPATH& path) {
    for (size_t i = 0; i < path.get_levels(); ++i)
      benchmark::DoNotOptimize(path.get_hlevel(i)->get_string(VYR_HLEVEL_FORMAT_NO_ENTITY));
  });
}

void BM_PrintLevelsOriginal(benchmark::State& state) {
  print_run(state, [](const VYR_HPATH& path) {
    for (size_t i = 0; i < path.get_levels(); ++i)
      benchmark::DoNotOptimize(path.get_hlevel(i)->get_original_hlevel());
  });
}

// Every level text of every path through the identifier splitter, one reused split info.
void BM_SplitIdentifiers(benchmark::State& state) {
  const auto& paths = corpus();
  VYR_HPATH_SPLITTER pieces;
  VYR_IDENTIFIER_SPLITTER splitter;
  VYR_IDENTIFIER_SPLIT_INFO info;
  uint64_t allocations = 0;
  size_t count = 0;
  size_t members = 0;
  for (auto _ : state) {
    uint64_t before = tracked_allocations();
    for (const VYR_CORPUS_PATH& entry : paths) {
      pieces.split(entry.text);
      for (size_t i = 0; i < pieces.size(); ++i) {
        splitter.split(pieces.get_piece(i), &info);
        members += info.is_member_1d() || info.is_member_2d();
      }
    }
    allocations += tracked_allocations() - before;
    count += paths.size();
  }
  benchmark::DoNotOptimize(members);
  report(state, allocations, count);
}

}  // namespace

BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintShortPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintToParentLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLevelsWithEntity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLevelsNoEntity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLevelsOriginal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitIdentifiers)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
