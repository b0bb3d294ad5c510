// Source components and the primitive table.
// Primitive table: get_primitive_enum of mixed-case names (every primitive name, and as many
// names that are none) against std::map<std::string, int>::find of the same names already
// lower-cased, in the same run. Reports ns per lookup and the ratio (target: at most 1.5).
// Component lookups: 1M finds per mode over a collection of 10k components with case twins
// and legacy entries (one in ten texts names none), against std::map<std::string, ...>::find
// of the same texts in the same run (targets: at most 2x in modes 1 and 2, 4x in mode 0).
#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "vyr_bench_support.h"
#include "vyr_primitive_sys.h"
#include "vyr_src_comp_sys.h"

namespace {

std::vector<double> g_primitive_ratios;
std::vector<double> g_mode_ratios[3];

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
    double t = vyr_bench_elapsed_ns([&] {
      for (size_t i : order) sum += vyr_primitive_table.get_primitive_enum(mixed[i].c_str());
    });
    double p = vyr_bench_elapsed_ns([&] {
      for (size_t i : order) {
        auto it = peer.find(lowered[i]);
        sum += it == peer.end() ? 0 : it->second;
      }
    });
    table_ns += t;
    peer_ns += p;
    g_primitive_ratios.push_back(t / p);
  }
  benchmark::DoNotOptimize(sum);
  double lookups = double(order.size()) * double(state.iterations());
  state.counters["table_ns_per_lookup"] = table_ns / lookups;
  state.counters["peer_ns_per_lookup"] = peer_ns / lookups;
  state.counters["table_over_peer"] = table_ns / peer_ns;
}

// 10k components "Comp_<n>_x" of mixed case; every tenth has a lower-case twin and every
// seventh comes from a legacy file. The texts looked up: the components' own spellings in
// mode 2, other spellings in mode 1 and in one of five lookups of mode 0 (which re-keys the
// legacy components met so), and one in ten that names nothing.
void BM_SrcCompLookup(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  std::mt19937 rng(11);
  VYR_SOURCE_COMPONENT_COL col(true, nullptr);
  std::vector<std::string> names;
  auto mixed_case = [&](std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z' && (rng() & 1)) c = static_cast<char>(c - 'a' + 'A');
    return s;
  };
  for (int n = 0; n < 10000; ++n) {
    std::string name = mixed_case("comp_" + std::to_string(n * 7919 % 100003) + "_x");
    if (n % 7 == 0)
      col.get_body()->create(name.c_str(), VYR_SOURCE_COMPONENT::TYPE_IP, true);
    else
      col.create(name.c_str(), VYR_SOURCE_COMPONENT::TYPE_IP);
    names.push_back(name);
    if (n % 10 == 0) {
      std::string twin = name;
      for (char& c : twin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (col.create(twin.c_str(), VYR_SOURCE_COMPONENT::TYPE_IP)) names.push_back(twin);
    }
  }
  std::vector<std::string> texts;
  for (size_t i = 0; i < 1000000; ++i) {
    if (i % 10 == 9) {
      texts.push_back("none_" + std::to_string(rng() % 100000));
      continue;
    }
    const std::string& name = names[rng() % names.size()];
    bool respell = mode == 1 || (mode == 0 && i % 5 == 0);
    texts.push_back(respell ? mixed_case(name) : name);
  }
  std::map<std::string, VYR_SOURCE_COMPONENT*> peer;
  for (const std::string& name : names) peer.emplace(name, nullptr);

  auto sensitivity = static_cast<VYR_SOURCE_COMPONENT_COL::CASE_SENSITIVITY>(mode);
  double ours_ns = 0, peer_ns = 0;
  size_t found = 0;
  for (auto _ : state) {
    double o = vyr_bench_elapsed_ns([&] {
      for (const std::string& t : texts) found += col.find(t.c_str(), "", sensitivity) != nullptr;
    });
    double p = vyr_bench_elapsed_ns([&] {
      for (const std::string& t : texts) found += peer.find(t) != peer.end();
    });
    ours_ns += o;
    peer_ns += p;
    g_mode_ratios[mode].push_back(o / p);
  }
  benchmark::DoNotOptimize(found);
  double lookups = double(texts.size()) * double(state.iterations());
  state.counters["ours_ns_per_lookup"] = ours_ns / lookups;
  state.counters["peer_ns_per_lookup"] = peer_ns / lookups;
  state.counters["ours_over_peer"] = ours_ns / peer_ns;
}

}  // namespace

BENCHMARK(BM_PrimitiveTableLookup)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SrcCompLookup)->Arg(0)->Arg(1)->Arg(2)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  vyr_bench_check(missed, "primitive table vs std::map", g_primitive_ratios, 1.5);
  vyr_bench_check(missed, "component lookup vs std::map, mode 0", g_mode_ratios[0], 4.0);
  vyr_bench_check(missed, "component lookup vs std::map, mode 1", g_mode_ratios[1], 2.0);
  vyr_bench_check(missed, "component lookup vs std::map, mode 2", g_mode_ratios[2], 2.0);
  bench_print_targets(
      missed, "primitive table <= 1.5x, component lookups <= 4x (mode 0), <= 2x (modes 1, 2)");
  return 0;
}
