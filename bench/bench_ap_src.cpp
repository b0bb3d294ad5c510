// Source files of an instance: 1k, 10k and 100k files created through the path form (each
// creation first looks the name up) and then found again by name, against the same path work
// over a std::unordered_map from the case-folded path to the file, in the same run.
// Targets: at most 2x the map at every size, and linear growth (the time per file at 100k at
// most 2x the time per file at 1k).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pyr_basics/pyr_basics.h"
#include "pyr_files/pyr_files.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_bench_support.h"
#include "vyr_source_file_sys.h"

namespace {

const std::string kBase = "/bench_proj";
const VYR_GEN_ENUM_FLAG<VYR_SOURCE_FILE::FLAG_ENUM> kFlags(0x201);

std::map<int64_t, std::vector<double>> g_ratios;
std::map<int64_t, double> g_ns_per_file;

// Relative paths below the base in a hundred folders, some written with "." and "..".
std::vector<std::string> paths(int64_t n) {
  std::vector<std::string> out;
  out.reserve(size_t(n));
  for (int64_t i = 0; i < n; ++i) {
    std::string dir = "rtl/d" + std::to_string(i % 100);
    std::string file = "Unit_" + std::to_string(i) + ".v";
    out.push_back(i % 3 == 0 ? "./" + dir + "/x/../" + file : dir + "/" + file);
  }
  return out;
}

// The stored name the path form gives.
std::string stored_name(const std::string& path) {
  FIO_PATH given(path);
  given.become_simplified();
  FIO_PATH resolved(kBase);
  std::string dir = given.get_directory();
  if (!dir.empty()) resolved.cd(dir);
  resolved.set_filename(given.get_filename());
  resolved.become_simplified();
  return resolved.get_relative_to(kBase);
}

std::string folded(const std::string& text) {
  std::string key = text;
  for (char& c : key) c = gen_tolower(c);
  return key;
}

void BM_SourceFiles(benchmark::State& state) {
  const int64_t n = state.range(0);
  const std::vector<std::string> given = paths(n);
  std::vector<std::string> names;
  for (const std::string& p : given) names.push_back(stored_name(p));

  double ours_ns = 0, peer_ns = 0;
  size_t found = 0;
  for (auto _ : state) {
    std::unique_ptr<VYR_CMP_ACTION_PT_INSTANCE> inst(
        new VYR_CMP_ACTION_PT_INSTANCE("cap", "user", "var", "top"));
    double o = vyr_bench_elapsed_ns([&] {
      for (const std::string& p : given)
        inst->create_source_file(FIO_PATH(p), 0, kBase, nullptr, kFlags);
      for (const std::string& name : names) found += inst->find_source_file(name, nullptr) != 0;
    });

    std::unordered_map<std::string, VYR_SOURCE_FILE*> peer;
    std::vector<std::unique_ptr<VYR_SOURCE_FILE>> peer_files;
    double p = vyr_bench_elapsed_ns([&] {
      for (const std::string& path : given) {
        std::string name = stored_name(path);
        std::string key = folded(FIO_PATH(name).fullpath());
        if (peer.count(key)) continue;
        peer_files.emplace_back(new VYR_SOURCE_FILE(name, new VYR_FILE_INFO(), FIO_FILE_TYPE(0),
                                                    int32_t(peer_files.size()), kFlags));
        peer.emplace(key, peer_files.back().get());
      }
      for (const std::string& name : names) found += peer.count(folded(FIO_PATH(name).fullpath()));
    });
    ours_ns += o;
    peer_ns += p;
    g_ratios[n].push_back(o / p);
    state.PauseTiming();
    inst.reset();
    peer_files.clear();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(found);
  double per = double(n) * double(state.iterations());
  g_ns_per_file[n] = ours_ns / per;
  state.counters["ours_ns_per_file"] = ours_ns / per;
  state.counters["peer_ns_per_file"] = peer_ns / per;
  state.counters["ours_over_peer"] = ours_ns / peer_ns;
}

}  // namespace

BENCHMARK(BM_SourceFiles)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  std::vector<std::string> missed;
  for (const auto& r : g_ratios) {
    std::string what = "create+find " + std::to_string(r.first) + " files vs unordered_map";
    vyr_bench_check(missed, what.c_str(), r.second, 2.0);
  }
  if (g_ns_per_file.count(1000) && g_ns_per_file.count(100000)) {
    double growth = g_ns_per_file[100000] / g_ns_per_file[1000];
    vyr_bench_check(missed, "ns per file, 100k over 1k (linear growth)", {growth}, 2.0);
  }
  bench_print_targets(missed, "source files <= 2x unordered_map, linear growth");
  return 0;
}
