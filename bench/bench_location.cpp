// Location texts: parse and print of one sample text per location kind (106 texts; kind 30
// reads as kind 20). Reports time per text.
#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/location/vyr_location_samples.h"
#include "vyr_location_sys.h"

namespace {

typedef VYR_LOCATION_OPTION LOC;

const std::vector<KIND_CASE>& samples() {
  // Built on the first call and kept for the life of the program, so the references the benchmarks
  // hold stay valid.
  static const std::vector<KIND_CASE> cases = kind_cases();
  return cases;
}

const std::vector<VYR_PARSED_LOCATION>& parsed_samples() {
  static const std::vector<VYR_PARSED_LOCATION> parsed = [] {
    // Sized up front because each parse writes through a pointer to its own slot: entry i is the
    // parsed form of samples()[i].
    std::vector<VYR_PARSED_LOCATION> v(samples().size());
    for (size_t i = 0; i < v.size(); ++i)
      LOC::create_parsed_location(samples()[i].asgn.c_str(), &v[i]);
    return v;
  }();
  return parsed;
}

void report(benchmark::State& state, size_t per_iteration) {
  // Call this after the state loop, when the iteration count is final. With 106 texts a pass, 1000
  // iterations give 106000 texts.
  size_t texts = per_iteration * static_cast<size_t>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(texts));
  // Seconds per text, printed with its SI prefix (n for nanoseconds).
  state.counters["time_per_text"] =
      benchmark::Counter(double(texts), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Parse(benchmark::State& state) {
  const auto& cases = samples();
  VYR_PARSED_LOCATION l;
  for (auto _ : state) {
    for (const KIND_CASE& c : cases) {
      LOC::create_parsed_location(c.asgn.c_str(), &l);
      // Without a use of the result the compiler could drop work whose output nobody reads.
      benchmark::DoNotOptimize(l.type);
    }
  }
  report(state, cases.size());
}

void BM_PrintAsgn(benchmark::State& state) {
  // Fetched ahead of the loop, so the parsing done on first use stays out of the print timing.
  const auto& parsed = parsed_samples();
  VYR_STRING out;
  for (auto _ : state) {
    for (const VYR_PARSED_LOCATION& l : parsed) {
      LOC::create_asgn_string(out, l);
      benchmark::DoNotOptimize(out.data());
    }
  }
  report(state, parsed.size());
}

void BM_PrintUi(benchmark::State& state) {
  const auto& parsed = parsed_samples();
  VYR_STRING out;
  for (auto _ : state) {
    for (const VYR_PARSED_LOCATION& l : parsed) {
      LOC::create_ui_string(out, l);
      benchmark::DoNotOptimize(out.data());
    }
  }
  report(state, parsed.size());
}

// Parse, check and display-print in one call.
void BM_AsgnToUi(benchmark::State& state) {
  // Starts from the raw texts, so unlike BM_PrintUi the time includes parsing.
  const auto& cases = samples();
  VYR_STRING out;
  for (auto _ : state) {
    for (const KIND_CASE& c : cases) {
      LOC::asgn_to_ui_string(c.asgn.c_str(), out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  report(state, cases.size());
}

}  // namespace

// No iteration count is fixed here: the library picks one per benchmark, and report() scales by
// it.
BENCHMARK(BM_Parse);
BENCHMARK(BM_PrintAsgn);
BENCHMARK(BM_PrintUi);
BENCHMARK(BM_AsgnToUi);
BENCHMARK_MAIN();
