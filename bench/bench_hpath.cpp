// Hierarchy paths over a generated corpus of 1,000,000 paths: parse, print in every form and
// split identifiers. Reports time per path and allocations per path, tracked ones and those
// of the global operator new. Parsing is timed beside a floor: one pass over each path that
// gives every level's entity, instance, bus and '~' parts as offsets, allocating nothing.
// The closing line says which targets are met.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "../tests/hpath/vyr_hpath_corpus.h"
#include "vyr_bench_support.h"
#include "vyr_hpath_sys.h"
#include "vyr_identifier_sys.h"

// Every allocation through the global operator new is counted as well. GCC takes the free
// in the replaced delete for a mismatch with the new it cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<uint64_t> g_new_calls{0};
void* operator new(size_t size) {
  g_new_calls.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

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
  state.counters["time_per_path"] =
      benchmark::Counter(double(paths), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

uint64_t all_allocations() { return tracked_allocations() + g_new_calls.load(); }

// Offsets of one level in its path text.
struct FLOOR_LEVEL {
  uint32_t begin, entity_end, mark, bus, end;
};

// Characters the floor reacts to.
enum : uint8_t { F_BAR = 1, F_COLON, F_MARK, F_BUS_OPEN, F_OPEN, F_CLOSE };
struct FLOOR_CLASSES {
  uint8_t of[256];
  constexpr FLOOR_CLASSES() : of() {
    of['|'] = F_BAR;
    of[':'] = F_COLON;
    of['~'] = F_MARK;
    of['['] = of['('] = F_BUS_OPEN;
    of['{'] = F_OPEN;
    of[']'] = of[')'] = of['}'] = F_CLOSE;
  }
};
constexpr FLOOR_CLASSES g_floor_classes;

// The floor: one pass over a path text. Per level: where it begins and ends, the first ':'
// outside brackets, the first '~' and the first bus bracket. Gives the number of levels.
size_t floor_split(std::string_view text, FLOOR_LEVEL* levels, size_t max_levels) {
  const uint32_t none = UINT32_MAX;
  const uint32_t n = uint32_t(text.size());
  uint32_t i = n > 0 && text[0] == '|' ? 1 : 0;
  size_t count = 0;
  while (i < n && count < max_levels) {
    FLOOR_LEVEL& level = levels[count++];
    level = FLOOR_LEVEL{i, none, none, none, n};
    bool in_brackets = false;
    for (; i < n; ++i) {
      uint8_t kind = g_floor_classes.of[static_cast<unsigned char>(text[i])];
      if (kind == 0) continue;
      if (kind == F_BAR) break;
      if (kind == F_COLON) {
        if (!in_brackets && level.entity_end == none) level.entity_end = i;
      } else if (kind == F_MARK) {
        if (level.mark == none) level.mark = i;
      } else if (kind == F_CLOSE) {
        in_brackets = false;
      } else {
        if (kind == F_BUS_OPEN && level.bus == none) level.bus = i;
        in_brackets = true;
      }
    }
    level.end = i++;
  }
  return count;
}

double ns_since(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - since).count();
}

// Results for the closing line.
double g_parse_ratio = 0, g_reparse_ratio = 0, g_parse_allocs = 0, g_reparse_allocs = 0;

// Per repeat, over the whole corpus: the floor, a new path per text (as a caller that builds
// paths does), and one path re-parsed with set_hpath, which reuses its levels' storage.
void BM_Parse(benchmark::State& state) {
  const auto& paths = corpus();
  std::vector<double> floor_ns, parse_ns, reparse_ns, parse_ratio, reparse_ratio;
  uint64_t parse_allocs = 0, reparse_allocs = 0;
  size_t count = 0;
  for (auto _ : state) {
    for (int repeat = 0; repeat < 5; ++repeat) {
      FLOOR_LEVEL levels[64];
      uint64_t sum = 0;
      auto t = std::chrono::steady_clock::now();
      for (const VYR_CORPUS_PATH& entry : paths) {
        size_t n = floor_split(entry.text, levels, 64);
        sum += n + levels[n - 1].bus;
      }
      benchmark::DoNotOptimize(sum);
      double f = ns_since(t) / double(paths.size());

      uint64_t before = all_allocations();
      t = std::chrono::steady_clock::now();
      for (const VYR_CORPUS_PATH& entry : paths) {
        VYR_HPATH path(entry.text);
        benchmark::DoNotOptimize(path.get_levels());
      }
      double p = ns_since(t) / double(paths.size());
      parse_allocs += all_allocations() - before;

      VYR_HPATH reused("");
      before = all_allocations();
      t = std::chrono::steady_clock::now();
      for (const VYR_CORPUS_PATH& entry : paths) {
        reused.set_hpath(entry.text, VYR_HLEVEL::UNKNOWN_LANGUAGE);
        benchmark::DoNotOptimize(reused.get_levels());
      }
      double r = ns_since(t) / double(paths.size());
      reparse_allocs += all_allocations() - before;

      floor_ns.push_back(f);
      parse_ns.push_back(p);
      reparse_ns.push_back(r);
      parse_ratio.push_back(p / f);
      reparse_ratio.push_back(r / f);
      count += paths.size();
    }
  }
  g_parse_ratio = vyr_bench_median(parse_ratio);
  g_reparse_ratio = vyr_bench_median(reparse_ratio);
  g_parse_allocs = double(parse_allocs) / double(count);
  g_reparse_allocs = double(reparse_allocs) / double(count);
  state.counters["floor_ns"] = vyr_bench_median(floor_ns);
  state.counters["new_path_ns"] = vyr_bench_median(parse_ns);
  state.counters["reparse_ns"] = vyr_bench_median(reparse_ns);
  state.counters["new_path_vs_floor"] = g_parse_ratio;
  state.counters["reparse_vs_floor"] = g_reparse_ratio;
  state.counters["new_path_allocs"] = g_parse_allocs;
  state.counters["reparse_allocs"] = g_reparse_allocs;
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
      uint64_t before = all_allocations();
      state.ResumeTiming();
      for (const auto& path : parsed) print(*path);
      allocations += all_allocations() - before;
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
    uint64_t before = all_allocations();
    for (const VYR_CORPUS_PATH& entry : paths) {
      pieces.split(entry.text);
      for (size_t i = 0; i < pieces.size(); ++i) {
        splitter.split(pieces.get_piece(i), &info);
        members += info.is_member_1d() || info.is_member_2d();
      }
    }
    allocations += all_allocations() - before;
    count += paths.size();
  }
  benchmark::DoNotOptimize(members);
  report(state, allocations, count);
}

}  // namespace

BENCHMARK(BM_Parse)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintShortPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintToParentLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLevelsWithEntity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLevelsNoEntity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLevelsOriginal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitIdentifiers)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  auto verdict = vyr_bench_verdict;
  std::printf(
      "paths: re-parsing one path %.2fx the offsets floor (<= 3x: %s) with %.3f "
      "allocations per path (<= 1: %s); a new path per text %.2fx (<= 3x: %s) with %.2f "
      "allocations per path (<= 1: %s)\n",
      g_reparse_ratio, verdict(g_reparse_ratio > 0 && g_reparse_ratio <= 3), g_reparse_allocs,
      verdict(g_reparse_allocs <= 1), g_parse_ratio,
      verdict(g_parse_ratio > 0 && g_parse_ratio <= 3), g_parse_allocs,
      verdict(g_parse_allocs <= 1));
  return 0;
}
