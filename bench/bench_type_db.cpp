// Type-database adds as the database grows: with N distinct nameless array shapes stored,
// the cost of adding 512 more distinct shapes and 512 shapes already stored.
#include <benchmark/benchmark.h>

#include <chrono>

#include "vyr_type_sys.h"

namespace {

VYR_TYPE* add_shape(VYR_TYPE_DB& db, int i) {
  if (i % 3 == 2) return db.create_2d_array_type(VYR_RANGE(i, 0, true), VYR_RANGE(1, 0, true));
  return db.create_array_type(VYR_RANGE(i, i % 3, true));
}

void BM_TypeDbAdds(benchmark::State& state) {
  const int stored = int(state.range(0)), batch = 512;
  double ns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    VYR_TYPE_DB db;
    for (int i = 0; i < stored; ++i) add_shape(db, i);
    state.ResumeTiming();
    auto t = std::chrono::steady_clock::now();
    for (int i = stored; i < stored + batch; ++i) benchmark::DoNotOptimize(add_shape(db, i));
    for (int i = 0; i < batch; ++i) benchmark::DoNotOptimize(add_shape(db, i * stored / batch));
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t).count();
  }
  state.counters["ns_per_add"] = ns / double(state.iterations()) / (2 * batch);
}

}  // namespace

BENCHMARK(BM_TypeDbAdds)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
