// Assignments: 100,000 into one container over 50,000 distinct target paths (500 parents of
// 100 units, each path used twice, half plain variables and half parameters); finds by key
// and by parameter name; destruction. ns per operation, bytes per assignment (everything the
// library holds for them, and the string table alone), and the string table's sharing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "vyr_asgn_sys.h"

namespace {

constexpr int kAssignments = 100000;
constexpr int kPaths = 50000;
constexpr int kUnitsPerParent = 100;

double elapsed_ns(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - since).count();
}

std::string path_of(int i) {
  int p = i % kPaths;
  return "top|core|blk" + std::to_string(p / kUnitsPerParent) + "|reg" +
         std::to_string(p % kUnitsPerParent);
}

// Even assignments are plain variables (one per path), odd ones parameters named by index.
std::string param_of(int i) { return "P" + std::to_string(i); }

void BM_AssignmentWorkload(benchmark::State& state) {
  std::vector<std::string> paths(kAssignments), params(kAssignments);
  for (int i = 0; i < kAssignments; ++i) {
    paths[i] = path_of(i);
    params[i] = param_of(i);
  }
  for (auto _ : state) {
    uint64_t before = mem_get_totals(vyr_mem_category()).live_bytes;
    auto* mgr = new VYR_ASGN_INFO_MGR();
    VYR_ASGN_CONTAINER container(mgr);
    uint64_t empty = mem_get_totals(vyr_mem_category()).live_bytes;

    auto t = std::chrono::steady_clock::now();
    for (int i = 0; i < kAssignments; ++i) {
      bool param = i % 2 == 1;
      container.create_assignment(nullptr, nullptr, nullptr, "", paths[i].c_str(),
                                  param ? MRV_VARIABLE_TYPE_HDL_PARAM : MRV_VARIABLE_TYPE_ENUM(10),
                                  param ? params[i].c_str() : nullptr, "on", nullptr, nullptr);
    }
    double create_ns = elapsed_ns(t) / kAssignments;
    uint64_t full = mem_get_totals(vyr_mem_category()).live_bytes;
    size_t table_bytes = mgr->strings().memory_bytes();
    size_t entries = mgr->strings().entry_count();

    t = std::chrono::steady_clock::now();
    int hits = 0;
    for (int i = 0; i < kAssignments; i += 2)
      hits += container.find_assignment(MRV_VARIABLE_TYPE_ENUM(10), "", paths[i].c_str()) !=
              nullptr;
    double key_ns = elapsed_ns(t) / (kAssignments / 2);

    t = std::chrono::steady_clock::now();
    for (int i = 1; i < kAssignments; i += 2)
      hits += container.find_parameter(params[i].c_str(), "", paths[i].c_str()) != nullptr;
    double param_ns = elapsed_ns(t) / (kAssignments / 2);
    if (hits != kAssignments) state.SkipWithError("lookup missed");

    mgr->drop_string_hash();
    t = std::chrono::steady_clock::now();
    container.destroy_all_assignments();
    double destroy_ns = elapsed_ns(t) / kAssignments;
    size_t left = mgr->strings().entry_count();
    delete mgr;
    if (left > 2) state.SkipWithError("string references left");  // the probe keeps its last path

    state.counters["create_ns"] = create_ns;
    state.counters["find_key_ns"] = key_ns;
    state.counters["find_param_ns"] = param_ns;
    state.counters["destroy_ns"] = destroy_ns;
    state.counters["bytes_per_asgn"] = double(full - empty) / kAssignments;
    state.counters["table_bytes_per_asgn"] = double(table_bytes) / kAssignments;
    state.counters["string_entries"] = double(entries);
    state.counters["asgns_per_entry"] = double(kAssignments) / double(entries);
    state.counters["mgr_bytes"] = double(empty - before);
  }
}

}  // namespace

BENCHMARK(BM_AssignmentWorkload)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
