// Save and load of a graph of 1M small objects with references, against the floor of writing
// and reading the same bytes raw with one fwrite / fread.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vyr_vlt_containers.h"
#include "vyr_vlt_sys.h"

namespace {

constexpr int OBJECTS = 1000000;

class BENCH_NODE {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<BENCH_NODE> s_thunk;
  int32_t m_id = 0;
  int32_t m_value = 0;
  BENCH_NODE* m_next = nullptr;
  BENCH_NODE* m_other = nullptr;
  void operator<<(VYR_VLT_SEGMENT& s) {
    vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
    vyr_vlt_scope::field(s, "m_id");
    s.xfr_int(&m_id);
    vyr_vlt_scope::field(s, "m_value");
    s.xfr_int(&m_value);
    vyr_vlt_scope::field(s, "m_next");
    s.xfr_obj_ref(&m_next, &s_thunk);
    vyr_vlt_scope::field(s, "m_other");
    s.xfr_obj_ref(&m_other, &s_thunk);
  }
};

class BENCH_ROOT {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<BENCH_ROOT> s_thunk;
  std::vector<BENCH_NODE*> m_nodes;  // owned
  ~BENCH_ROOT() {
    for (BENCH_NODE* n : m_nodes) delete n;
  }
  void operator<<(VYR_VLT_SEGMENT& s) {
    vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
    vyr_vlt_scope::field(s, "m_nodes");
    vyr_xfr_vector(m_nodes, s, VYR_XFR_REF{&BENCH_NODE::s_thunk});
  }
};

VLT_CLASS_THUNK<BENCH_NODE> BENCH_NODE::s_thunk(VYR_VLT_PLAIN_RECORD(BENCH_NODE, 0xBE7C0001, 1));
VLT_CLASS_THUNK<BENCH_ROOT> BENCH_ROOT::s_thunk(VYR_VLT_PLAIN_RECORD(BENCH_ROOT, 0xBE7C0002, 2));

bool (*const xfr_root)(VYR_VLT_SEGMENT&, BENCH_ROOT*&) = vyr_xfr_root_ptr<BENCH_ROOT, 149>;

BENCH_ROOT* make_graph() {
  BENCH_ROOT* root = new BENCH_ROOT;
  root->m_nodes.reserve(OBJECTS);
  for (int i = 0; i < OBJECTS; ++i) {
    BENCH_NODE* n = new BENCH_NODE;
    n->m_id = i;
    n->m_value = i * 7 - 3;
    root->m_nodes.push_back(n);
  }
  uint32_t seed = 1;
  for (int i = 0; i < OBJECTS; ++i) {
    seed = seed * 1664525u + 1013904223u;
    root->m_nodes[i]->m_next = root->m_nodes[(i + 1) % OBJECTS];
    root->m_nodes[i]->m_other = (seed & 3) ? root->m_nodes[seed % OBJECTS] : nullptr;
  }
  return root;
}

std::string base_path() { return "/tmp/vyr_bench_persist_" + std::to_string(getpid()); }
std::string file_path() { return base_path() + ".vyr"; }

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peak_rss_mb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The floor: the same bytes written (and synced, as a save does) or read with one call.
double raw_write(const std::vector<unsigned char>& bytes) {
  auto start = std::chrono::steady_clock::now();
  std::string path = base_path() + ".raw";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fflush(f);
  fsync(fileno(f));
  std::fclose(f);
  double t = seconds_since(start);
  std::remove(path.c_str());
  return t;
}

double raw_read(std::vector<unsigned char>& bytes) {
  auto start = std::chrono::steady_clock::now();
  FILE* f = std::fopen(file_path().c_str(), "rb");
  size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  benchmark::DoNotOptimize(n);
  return seconds_since(start);
}

std::vector<unsigned char> file_bytes() {
  std::vector<unsigned char> bytes;
  FILE* f = std::fopen(file_path().c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  bytes.resize(static_cast<size_t>(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  bytes.resize(n);
  return bytes;
}

void report(benchmark::State& state, double ours, double raw, size_t bytes) {
  double iterations = static_cast<double>(state.iterations());
  state.counters["objects_per_s"] = OBJECTS * iterations / ours;
  state.counters["MB_per_s"] = bytes * iterations / ours / 1e6;
  state.counters["bytes_per_object"] = static_cast<double>(bytes) / OBJECTS;
  state.counters["raw_MB_per_s"] = bytes * iterations / raw / 1e6;
  state.counters["ratio_to_raw"] = ours / raw;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_Save(benchmark::State& state) {
  std::unique_ptr<BENCH_ROOT> root(make_graph());
  VLT_ARCHIVE archive(base_path().c_str());
  double ours = 0, raw = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    vlt_write_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), xfr_root, root.get());
    ours += seconds_since(start);
    state.PauseTiming();
    std::vector<unsigned char> image = file_bytes();
    bytes = image.size();
    raw += raw_write(image);
    state.ResumeTiming();
  }
  report(state, ours, raw, bytes);
}

void BM_Load(benchmark::State& state) {
  {
    std::unique_ptr<BENCH_ROOT> root(make_graph());
    VLT_ARCHIVE archive(base_path().c_str());
    vlt_write_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), xfr_root, root.get());
  }
  std::vector<unsigned char> image = file_bytes();
  VLT_ARCHIVE archive(base_path().c_str());
  double ours = 0, raw = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    BENCH_ROOT* read = nullptr;
    vlt_read_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), xfr_root, read);
    ours += seconds_since(start);
    state.PauseTiming();
    if (!read || read->m_nodes.size() != OBJECTS) state.SkipWithError("read failed");
    delete read;
    raw += raw_read(image);
    state.ResumeTiming();
  }
  report(state, ours, raw, image.size());
  std::remove(file_path().c_str());
}

}  // namespace

BENCHMARK(BM_Save)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
