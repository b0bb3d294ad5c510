// ZRK_HASH against std::unordered_map in the same run: 1M u32 keys and 100k string keys,
// inserting every key and then finding every key. Reports ns per key and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "zrk_hash.h"

namespace {

template <class F>
double ns_per_key(size_t keys, F&& work) {
  auto t = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t).count() / keys;
}

template <class K, class ZRK, class STD>
void compare(benchmark::State& state, const std::vector<K>& keys) {
  double zrk_ns = 0, std_ns = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    zrk_ns += ns_per_key(keys.size(), [&] {
      ZRK table;
      for (size_t i = 0; i < keys.size(); ++i) table[keys[i]] = uint32_t(i);
      for (const K& k : keys) sum += *table.find(k);
    });
    std_ns += ns_per_key(keys.size(), [&] {
      STD table;
      for (size_t i = 0; i < keys.size(); ++i) table[keys[i]] = uint32_t(i);
      for (const K& k : keys) sum += table.find(k)->second;
    });
  }
  benchmark::DoNotOptimize(sum);
  double n = double(state.iterations());
  state.counters["zrk_ns_per_key"] = zrk_ns / n;
  state.counters["std_ns_per_key"] = std_ns / n;
  state.counters["zrk_over_std"] = zrk_ns / std_ns;
}

void BM_HashU32Keys(benchmark::State& state) {
  std::mt19937 rng(3);
  std::vector<uint32_t> keys(1000000);
  for (auto& k : keys) k = rng();
  compare<uint32_t, ZRK_HASH<uint32_t, uint32_t>, std::unordered_map<uint32_t, uint32_t>>(state, keys);
}

void BM_HashStringKeys(benchmark::State& state) {
  std::vector<std::string> keys;
  for (int i = 0; i < 100000; ++i) keys.push_back("top|core_" + std::to_string(i % 97) + "|reg[" + std::to_string(i) + "]");
  compare<std::string, ZRK_HASH<std::string, uint32_t, ZRK_STL_STRING_OPS>,
          std::unordered_map<std::string, uint32_t>>(state, keys);
}

}  // namespace

BENCHMARK(BM_HashU32Keys)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashStringKeys)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
