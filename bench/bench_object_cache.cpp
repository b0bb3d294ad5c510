// Sliced object cache without paging: 1M inserts, 10M random gets, erasing half, 500k more
// inserts. Reports ns per operation of each phase and the peak RSS.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <random>
#include <vector>

#include "zrk_object_cache.h"

namespace {

struct RECORD {
  VYR_MEM_OPERATORS
  uint32_t parent = 0;
  uint32_t count = 0;
  void* children = nullptr;
};

double elapsed_ns(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - since).count();
}

double peak_rss_mb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void BM_ObjectCacheWorkload(benchmark::State& state) {
  const uint32_t inserts = 1000000, gets = 10000000, more = 500000;
  for (auto _ : state) {
    ZRK_OBJECT_CACHE<RECORD> cache("db/name", 1024);
    std::vector<ZRK_OC_ID> ids;
    ids.reserve(inserts + more);
    auto t = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < inserts; ++i) ids.push_back(cache.insert(new RECORD));
    double insert_ns = elapsed_ns(t) / inserts;

    std::mt19937 rng(1);
    std::vector<uint32_t> order(gets);
    for (auto& o : order) o = rng() % inserts;
    t = std::chrono::steady_clock::now();
    uint64_t sum = 0;
    for (uint32_t i = 0; i < gets; ++i) sum += cache.get_const(ids[order[i]])->count;
    double get_ns = elapsed_ns(t) / gets;
    benchmark::DoNotOptimize(sum);

    t = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < inserts; i += 2) cache.erase(ids[i]);
    double erase_ns = elapsed_ns(t) / (inserts / 2);

    t = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < more; ++i) ids.push_back(cache.insert(new RECORD));
    double more_ns = elapsed_ns(t) / more;

    state.counters["insert_ns"] = insert_ns;
    state.counters["get_ns"] = get_ns;
    state.counters["erase_ns"] = erase_ns;
    state.counters["insert_after_erase_ns"] = more_ns;
    state.counters["slices"] = cache.slice_count();
  }
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

}  // namespace

BENCHMARK(BM_ObjectCacheWorkload)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
