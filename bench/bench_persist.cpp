// Save and load of a graph of small records with shared and cyclic references (a ring through
// m_next, random m_other links), each run beside its floor and its peer:
//   floor: the same records dumped raw as fixed structs (indices for pointers), one write
//          (synced, as a save is) and one read, then the pointers fixed up;
//   peer:  cereal's binary archive over the same graph held by shared pointers (built when
//          its headers are found; graphs up to 1M records, its recursion needs a large stack).
// Counters: ms per operation of each side, ratios of this library to the floor and the peer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vyr_vlt_containers.h"
#include "vyr_vlt_sys.h"

#if __has_include(<cereal/cereal.hpp>)
#include <cereal/archives/binary.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>
#define VYR_BENCH_CEREAL 1
#else
#define VYR_BENCH_CEREAL 0
#endif

namespace {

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
    vyr_xfr_vector(m_nodes, s, VYR_XFR_OWNED{&BENCH_NODE::s_thunk});
  }
};

VLT_CLASS_THUNK<BENCH_NODE> BENCH_NODE::s_thunk(VYR_VLT_PLAIN_RECORD(BENCH_NODE, 0xBE7C0001, 1));
VLT_CLASS_THUNK<BENCH_ROOT> BENCH_ROOT::s_thunk(VYR_VLT_PLAIN_RECORD(BENCH_ROOT, 0xBE7C0002, 2));

bool (*const xfr_root)(VYR_VLT_SEGMENT&, BENCH_ROOT*&) = vyr_xfr_root_ptr<BENCH_ROOT, 149>;

// The shape of the graph: for record i, m_next is record i+1 (a ring) and m_other a random
// record or none.
std::vector<int32_t> other_links(int count) {
  std::vector<int32_t> other(static_cast<size_t>(count));
  uint32_t seed = 1;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    other[static_cast<size_t>(i)] = (seed & 3) ? static_cast<int32_t>(seed % static_cast<uint32_t>(count)) : -1;
  }
  return other;
}

BENCH_ROOT* make_graph(int count) {
  BENCH_ROOT* root = new BENCH_ROOT;
  root->m_nodes.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    BENCH_NODE* n = new BENCH_NODE;
    n->m_id = i;
    n->m_value = i * 7 - 3;
    root->m_nodes.push_back(n);
  }
  std::vector<int32_t> other = other_links(count);
  for (int i = 0; i < count; ++i) {
    BENCH_NODE* n = root->m_nodes[static_cast<size_t>(i)];
    n->m_next = root->m_nodes[static_cast<size_t>((i + 1) % count)];
    int32_t o = other[static_cast<size_t>(i)];
    n->m_other = o < 0 ? nullptr : root->m_nodes[static_cast<size_t>(o)];
  }
  return root;
}

std::string base_path() { return "/tmp/vyr_bench_persist_" + std::to_string(getpid()); }

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peak_rss_mb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void sync_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

size_t file_size(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

// ---- the floor: fixed structs with indices

struct RAW_RECORD {
  int32_t id;
  int32_t value;
  int32_t next;
  int32_t other;
};

void raw_save(const BENCH_ROOT& root, const std::string& path) {
  std::vector<RAW_RECORD> records(root.m_nodes.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const BENCH_NODE* n = root.m_nodes[i];
    records[i] = {n->m_id, n->m_value, n->m_next ? n->m_next->m_id : -1,
                  n->m_other ? n->m_other->m_id : -1};
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(records.data(), sizeof(RAW_RECORD), records.size(), f);
  std::fflush(f);
  fsync(fileno(f));
  std::fclose(f);
}

BENCH_ROOT* raw_load(const std::string& path) {
  std::vector<RAW_RECORD> records(file_size(path) / sizeof(RAW_RECORD));
  FILE* f = std::fopen(path.c_str(), "rb");
  size_t n = std::fread(records.data(), sizeof(RAW_RECORD), records.size(), f);
  std::fclose(f);
  records.resize(n);
  BENCH_ROOT* root = new BENCH_ROOT;
  root->m_nodes.resize(n);
  for (size_t i = 0; i < n; ++i) {
    root->m_nodes[i] = new BENCH_NODE;
    root->m_nodes[i]->m_id = records[i].id;
    root->m_nodes[i]->m_value = records[i].value;
  }
  for (size_t i = 0; i < n; ++i) {
    const RAW_RECORD& r = records[i];
    root->m_nodes[i]->m_next = r.next < 0 ? nullptr : root->m_nodes[static_cast<size_t>(r.next)];
    root->m_nodes[i]->m_other = r.other < 0 ? nullptr : root->m_nodes[static_cast<size_t>(r.other)];
  }
  return root;
}

// ---- the peer

#if VYR_BENCH_CEREAL
struct PEER_NODE {
  int32_t id = 0;
  int32_t value = 0;
  std::weak_ptr<PEER_NODE> next;
  std::weak_ptr<PEER_NODE> other;
  template <class A>
  void serialize(A& archive) {
    archive(id, value, next, other);
  }
};
typedef std::vector<std::shared_ptr<PEER_NODE>> PEER_GRAPH;

PEER_GRAPH make_peer_graph(int count) {
  PEER_GRAPH g(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    g[static_cast<size_t>(i)] = std::make_shared<PEER_NODE>();
    g[static_cast<size_t>(i)]->id = i;
    g[static_cast<size_t>(i)]->value = i * 7 - 3;
  }
  std::vector<int32_t> other = other_links(count);
  for (int i = 0; i < count; ++i) {
    g[static_cast<size_t>(i)]->next = g[static_cast<size_t>((i + 1) % count)];
    int32_t o = other[static_cast<size_t>(i)];
    if (o >= 0) g[static_cast<size_t>(i)]->other = g[static_cast<size_t>(o)];
  }
  return g;
}

// Runs `work` on a thread with a stack deep enough for cereal's recursion along the ring.
void on_deep_stack(const std::function<void()>& work) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t(4) << 30);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  if (pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)) == 0)
    pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

void peer_save(const PEER_GRAPH& g, const std::string& path) {
  on_deep_stack([&] {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    cereal::BinaryOutputArchive archive(out);
    archive(g);
  });
  sync_file(path);
}

PEER_GRAPH peer_load(const std::string& path) {
  PEER_GRAPH g;
  on_deep_stack([&] {
    std::ifstream in(path, std::ios::binary);
    cereal::BinaryInputArchive archive(in);
    archive(g);
  });
  return g;
}
#endif

constexpr int PEER_LIMIT = 1000000;

void report(benchmark::State& state, int count, double ours, double raw, double peer,
            size_t bytes) {
  double runs = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / runs * 1e3;
  state.counters["raw_ms"] = raw / runs * 1e3;
  state.counters["ns_per_record"] = ours / runs / count * 1e9;
  state.counters["bytes_per_record"] = static_cast<double>(bytes) / count;
  state.counters["ratio_to_raw"] = ours / raw;
  if (peer > 0) {
    state.counters["peer_ms"] = peer / runs * 1e3;
    state.counters["ratio_to_peer"] = ours / peer;
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_Save(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  std::unique_ptr<BENCH_ROOT> root(make_graph(count));
  VLT_ARCHIVE archive(base_path().c_str());
  std::string path = base_path() + ".vyr";
  std::string raw_path = base_path() + ".raw";
  std::string peer_path = base_path() + ".cereal";
#if VYR_BENCH_CEREAL
  PEER_GRAPH peer_graph;
  if (count <= PEER_LIMIT) peer_graph = make_peer_graph(count);
#endif
  double ours = 0, raw = 0, peer = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    vlt_write_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), xfr_root, root.get());
    ours += seconds_since(start);
    state.PauseTiming();
    start = std::chrono::steady_clock::now();
    raw_save(*root, raw_path);
    raw += seconds_since(start);
#if VYR_BENCH_CEREAL
    if (!peer_graph.empty()) {
      start = std::chrono::steady_clock::now();
      peer_save(peer_graph, peer_path);
      peer += seconds_since(start);
    }
#endif
    state.ResumeTiming();
  }
  report(state, count, ours, raw, peer, file_size(path));
  std::remove(path.c_str());
  std::remove(raw_path.c_str());
  std::remove(peer_path.c_str());
}

void BM_Load(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  std::string path = base_path() + ".vyr";
  std::string raw_path = base_path() + ".raw";
  std::string peer_path = base_path() + ".cereal";
  {
    std::unique_ptr<BENCH_ROOT> root(make_graph(count));
    VLT_ARCHIVE archive(base_path().c_str());
    vlt_write_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), xfr_root, root.get());
    raw_save(*root, raw_path);
#if VYR_BENCH_CEREAL
    if (count <= PEER_LIMIT) peer_save(make_peer_graph(count), peer_path);
#endif
  }
  VLT_ARCHIVE archive(base_path().c_str());
  double ours = 0, raw = 0, peer = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    BENCH_ROOT* read = nullptr;
    vlt_read_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), xfr_root, read);
    ours += seconds_since(start);
    state.PauseTiming();
    if (!read || read->m_nodes.size() != static_cast<size_t>(count))
      state.SkipWithError("read failed");
    delete read;
    start = std::chrono::steady_clock::now();
    BENCH_ROOT* floor = raw_load(raw_path);
    raw += seconds_since(start);
    delete floor;
#if VYR_BENCH_CEREAL
    if (count <= PEER_LIMIT) {
      start = std::chrono::steady_clock::now();
      PEER_GRAPH g = peer_load(peer_path);
      peer += seconds_since(start);
      if (g.size() != static_cast<size_t>(count)) state.SkipWithError("peer read failed");
    }
#endif
    state.ResumeTiming();
  }
  report(state, count, ours, raw, peer, file_size(path));
  std::remove(path.c_str());
  std::remove(raw_path.c_str());
  std::remove(peer_path.c_str());
}

}  // namespace

BENCHMARK(BM_Save)->Arg(250000)->Arg(1000000)->Arg(4000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(250000)->Arg(1000000)->Arg(4000000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
