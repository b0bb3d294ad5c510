// Parameter values: prefix lookups both ways and number-literal conversion (time per call).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vyr_param_prefix_sys.h"

namespace {

// Must run after the timing loop, when iterations() holds the full count. The rate flag divides
// the calls by the elapsed seconds and the invert flag turns that over, so 1,000 iterations of 18
// calls taking 0.36 ms show as 20 ns.
void per_call(benchmark::State& state, size_t per_iteration) {
  size_t calls = per_iteration * static_cast<size_t>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(calls));
  state.counters["time_per_call"] =
      benchmark::Counter(double(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TypeToPrefix(benchmark::State& state) {
  for (auto _ : state)
    for (int type = 410; type <= 427; ++type)
      benchmark::DoNotOptimize(
          vyr_parameter_type_to_prefix(static_cast<MRV_VARIABLE_TYPE_ENUM>(type)));
  // The loop includes both ends: 427 - 410 + 1 = 18 calls. Change this number together with the
  // bounds.
  per_call(state, 18);
}

void BM_PrefixToType(benchmark::State& state) {
  const char* prefixes[] = {"A",  "E", "F", "S",  "so", "O", "sb", "B",
                            "SX", "x", "D", "UD", "P",  "R", ""};
  for (auto _ : state)
    for (const char* p : prefixes) benchmark::DoNotOptimize(vyr_prefix_to_parameter_type(p));
  // The count comes from the array itself, 15 entries now, so a prefix can be added without
  // touching this line.
  per_call(state, sizeof(prefixes) / sizeof(prefixes[0]));
}

// One literal of each stage and form.
void BM_ConvertNumber(benchmark::State& state) {
  const std::vector<std::string> texts = {"42",     "b\"10x1\"", "x\"ff\"", "8'hF0",
                                          "4'b1_0", "'d5",       "-8'd5",   "-5",
                                          "32'o17", "B\"01ZL\"", "8'sh1"};
  // One string serves all calls, so constructing a result is not part of the measured time.
  std::string result;
  for (auto _ : state)
    for (const std::string& t : texts)
      benchmark::DoNotOptimize(vyr_parameter_convert_number(t, &result));
  per_call(state, texts.size());
}

}  // namespace

BENCHMARK(BM_TypeToPrefix);
BENCHMARK(BM_PrefixToType);
BENCHMARK(BM_ConvertNumber);
BENCHMARK_MAIN();
