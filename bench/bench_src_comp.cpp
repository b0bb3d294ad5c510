// Source components and the primitive table.
// Primitive table: get_primitive_enum of mixed-case names (every primitive name, and as many
// names that are none) against std::map<std::string, int>::find of the same names already
// lower-cased, in the same run. Reports ns per lookup and the ratio (target: at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "vyr_primitive_sys.h"

namespace {

template <class F>
double elapsed_ns(F&& work) {
  auto t = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t).count();
}

void BM_PrimitiveTableLookup(benchmark::State& state) {
  std::mt19937 rng(7);
  std::vector<std::string> mixed, lowered;
  for (int v = 1; v < NUMBER_OF_VYR_PRIMITIVE; ++v) {
    std::string name = VYR_PRIMITIVE_STRINGS[v].m_name;
    lowered.push_back(name);
    lowered.push_back("u_" + name + "_" + std::to_string(v));  // a user component
  }
  for (std::string name : lowered) {
    for (char& c : name)
      if (c >= 'a' && c <= 'z' && (rng() & 1)) c = static_cast<char>(c - 'a' + 'A');
    mixed.push_back(name);
  }
  std::vector<size_t> order(1000000);
  for (size_t& i : order) i = rng() % mixed.size();

  std::map<std::string, int> peer;
  for (int v = 0; v < NUMBER_OF_VYR_PRIMITIVE; ++v)
    peer.emplace(VYR_PRIMITIVE_STRINGS[v].m_name, v);
  vyr_primitive_table.is_primitive("");  // builds the map outside the timing

  double table_ns = 0, peer_ns = 0;
  int64_t sum = 0;
  for (auto _ : state) {
    table_ns += elapsed_ns([&] {
      for (size_t i : order) sum += vyr_primitive_table.get_primitive_enum(mixed[i].c_str());
    });
    peer_ns += elapsed_ns([&] {
      for (size_t i : order) {
        auto it = peer.find(lowered[i]);
        sum += it == peer.end() ? 0 : it->second;
      }
    });
  }
  benchmark::DoNotOptimize(sum);
  double lookups = double(order.size()) * double(state.iterations());
  state.counters["table_ns_per_lookup"] = table_ns / lookups;
  state.counters["peer_ns_per_lookup"] = peer_ns / lookups;
  state.counters["table_over_peer"] = table_ns / peer_ns;
}

}  // namespace

BENCHMARK(BM_PrimitiveTableLookup)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
