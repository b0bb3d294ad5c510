// Save and load of a graph of small records with shared and cyclic references (a ring through
// m_next, random m_other links), each run beside its floor and its peer:
//   floor: the same records dumped raw as fixed structs (indices for pointers), one write
//          (synced, as a save is) and one read, then the pointers fixed up;
//   peer:  cereal's binary archive over the same graph held by shared pointers (built when
//          its headers are found; graphs up to 1M records, its recursion needs a large stack).
// Counters: ms per operation of each side, ratios of this library to the floor and the peer;
// for saves, the resident memory the save added at its peak against the file's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vyr_bench_support.h"
#include "vyr_vlt_containers.h"
#include "vyr_vlt_sys.h"

#if __has_include(<cereal/cereal.hpp>)
#include <cereal/archives/binary.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>
#define VYR_BENCH_CEREAL 1
#else
// Defined as 0 rather than left undefined, so that each later #if has a value in both cases.
#define VYR_BENCH_CEREAL 0
#endif

namespace {

// The fields of a record, plain or polymorphic; REF is the class its references name.
template <class NODE, class REF>
void xfr_node_fields(NODE& n, VYR_VLT_SEGMENT& s) {
  // The same root function is handed to both the write and the read call, so this one sequence of
  // fields describes the record in both directions. Changing the order changes the file layout.
  vyr_vlt_scope::field(s, "m_id");
  s.xfr_int(&n.m_id);
  vyr_vlt_scope::field(s, "m_value");
  s.xfr_int(&n.m_value);
  vyr_vlt_scope::field(s, "m_next");
  // Links go out as references, not as owned objects: the records themselves belong to the root's
  // vector. This is what lets a ring and shared targets be stored without repeating records.
  s.xfr_obj_ref(&n.m_next, &REF::s_thunk);
  vyr_vlt_scope::field(s, "m_other");
  s.xfr_obj_ref(&n.m_other, &REF::s_thunk);
}

// The fields of both record kinds.
template <class REF_CLASS>
struct BENCH_FIELDS {
  // Lets BENCH_ROOT_OF find the element type of its vector. BENCH_NODE gives itself, while
  // BENCH_PNODE inherits BENCH_PBASE, so the polymorphic root holds pointers to the abstract
  // class.
  typedef REF_CLASS REF;
  int32_t m_id = 0;
  int32_t m_value = 0;
  REF_CLASS* m_next = nullptr;
  REF_CLASS* m_other = nullptr;
};

// The plain record.
class BENCH_NODE : public BENCH_FIELDS<BENCH_NODE> {
 public:
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<BENCH_NODE> s_thunk;
  void operator<<(VYR_VLT_SEGMENT& s) {
    vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
    xfr_node_fields<BENCH_NODE, BENCH_NODE>(*this, s);
  }
};

// The polymorphic record: a concrete class of an abstract family, referred to through the
// family's root, so every reference takes the polymorphic path.
class BENCH_PBASE : public VLT_VIRTUAL_OBJECT, public BENCH_FIELDS<BENCH_PBASE> {
 public:
  VYR_MEM_OPERATORS
  static VLT_ABSTRACT_CLASS_THUNK<BENCH_PBASE> s_thunk;
  void operator<<(VYR_VLT_SEGMENT& s) {
    vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
    xfr_node_fields<BENCH_PBASE, BENCH_PBASE>(*this, s);
  }
  // Pure, so that BENCH_PBASE stays abstract and records can only be made through a derived class.
  virtual int kind() const = 0;
};

class BENCH_PNODE : public BENCH_PBASE {
 public:
  static VLT_CLASS_THUNK<BENCH_PNODE> s_thunk;
  // The virtual entry for a record reached through its family root. The downcast is unchecked, so
  // the segment passed in has to be a VYR_VLT_SEGMENT.
  void serialize(VLT_SEGMENT& segment) override {
    VYR_VLT_SEGMENT& s = static_cast<VYR_VLT_SEGMENT&>(segment);
    vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
    // The base part is nested as a field of its own, with its own object scope opened inside this
    // one by the base operator.
    vyr_vlt_scope::field(s, "BENCH_PBASE");
    BENCH_PBASE::operator<<(s);
  }
  // Gives the thunk of the concrete class when only a base pointer is at hand.
  const VLT_VIRTUAL_THUNK_INFO* vlt_thunk_info() const override { return &s_thunk; }
  // Returns the address of the whole BENCH_PNODE, which need not equal the address of a base
  // subobject, as the family has two bases.
  void* vlt_this_ptr() override { return this; }
  int kind() const override { return 1; }
};

// A root owning its records.
template <class NODE>
class BENCH_ROOT_OF {
 public:
  VYR_MEM_OPERATORS
  typedef NODE NODE_TYPE;
  static VLT_CLASS_THUNK<BENCH_ROOT_OF> s_thunk;
  std::vector<typename NODE::REF*> m_nodes;  // owned
  // Deletes through the vector alone. m_next and m_other are borrowed pointers into the same set,
  // so following them here would delete records twice.
  ~BENCH_ROOT_OF() {
    for (auto* n : m_nodes) delete n;
  }
  void operator<<(VYR_VLT_SEGMENT& s) {
    vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
    vyr_vlt_scope::field(s, "m_nodes");
    // The owned mode sets this vector apart from the plain references inside the records; the
    // destructor relies on the root being the sole owner after a load as well.
    vyr_xfr_vector(m_nodes, s, VYR_XFR_OWNED{&NODE::REF::s_thunk});
  }
};
typedef BENCH_ROOT_OF<BENCH_NODE> BENCH_ROOT;
typedef BENCH_ROOT_OF<BENCH_PNODE> BENCH_PROOT;

VLT_CLASS_THUNK<BENCH_NODE> BENCH_NODE::s_thunk(VYR_VLT_PLAIN_RECORD(BENCH_NODE, 0xBE7C0001, 1));
// An explicit specialization of a static member of a class template. It has to appear before any
// use that would instantiate the member implicitly, hence its place above the benchmarks.
template <>
VLT_CLASS_THUNK<BENCH_ROOT> BENCH_ROOT::s_thunk(VYR_VLT_PLAIN_RECORD(BENCH_ROOT, 0xBE7C0002, 2));
VLT_ABSTRACT_CLASS_THUNK<BENCH_PBASE> BENCH_PBASE::s_thunk(VYR_VLT_ABSTRACT_RECORD(BENCH_PBASE,
                                                                                   BENCH_PBASE,
                                                                                   0xBE7C0003, 3));
VLT_CLASS_THUNK<BENCH_PNODE> BENCH_PNODE::s_thunk(VYR_VLT_POLY_RECORD(BENCH_PNODE, BENCH_PBASE,
                                                                      0xBE7C0004, 4));
template <>
VLT_CLASS_THUNK<BENCH_PROOT> BENCH_PROOT::s_thunk(VYR_VLT_PLAIN_RECORD(BENCH_PROOT, 0xBE7C0005, 5));

// The shape of the graph: for record i, m_next is record i+1 (a ring) and m_other a random
// record or none.
std::vector<int32_t> other_links(int count) {
  std::vector<int32_t> other(static_cast<size_t>(count));
  // A fixed seed gives the same links on every call, so this library's graph and the peer's graph
  // have the same shape and runs can be compared.
  uint32_t seed = 1;
  for (int i = 0; i < count; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, which the generator counts on. The first step gives
    // 1664525 + 1013904223 = 1015568748.
    seed = seed * 1664525u + 1013904223u;
    // The low two bits of the seed run through 0, 3, 2, 1 and repeat, so records 0, 4, 8 and so on
    // get -1 and three quarters get a link. A record may link to itself.
    other[static_cast<size_t>(i)] =
        (seed & 3) ? static_cast<int32_t>(seed % static_cast<uint32_t>(count)) : -1;
  }
  return other;
}

// Builds in two passes, because a link can point to a record further on that must exist first. The
// caller owns the returned root, and through it the records.
template <class ROOT>
ROOT* make_graph(int count) {
  ROOT* root = new ROOT;
  root->m_nodes.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto* n = new typename ROOT::NODE_TYPE;
    // The id equals the position in m_nodes. raw_save depends on this when it writes a target's id
    // as its index.
    n->m_id = i;
    n->m_value = i * 7 - 3;
    root->m_nodes.push_back(n);
  }
  std::vector<int32_t> other = other_links(count);
  for (int i = 0; i < count; ++i) {
    auto* n = root->m_nodes[static_cast<size_t>(i)];
    // The modulo closes the ring: with 1000 records, record 999 points to (999 + 1) % 1000 = 0.
    n->m_next = root->m_nodes[static_cast<size_t>((i + 1) % count)];
    int32_t o = other[static_cast<size_t>(i)];
    n->m_other = o < 0 ? nullptr : root->m_nodes[static_cast<size_t>(o)];
  }
  return root;
}

// The process id keeps simultaneous runs apart. Within one process the name is constant, so the
// benchmarks reuse the same files and each removes them at its end.
std::string base_path() { return "/tmp/vyr_bench_persist_" + std::to_string(getpid()); }

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peak_rss_mb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in kilobytes, hence one division by 1024.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Resident kilobytes of the process: now (VmRSS) or at the peak (VmHWM).
double status_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The field is passed with its colon, so n + 1 skips the name and the separator after it. atof
  // then passes over the padding and stops at the unit. A field that is not found gives 0.
  size_t n = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, n, field) == 0) return std::atof(line.c_str() + n + 1);
  return 0;
}

// Starts a new peak of resident memory; false where the system cannot.
bool reset_peak_rss() {
  std::ofstream clear("/proc/self/clear_refs");
  // On Linux, writing 5 here resets the peak that VmHWM reports to the current resident size.
  clear << "5";
  // The stream is buffered, so a refused write shows in its state only after the flush.
  clear.flush();
  return static_cast<bool>(clear);
}

// Serves writers that expose no descriptor, such as std::ofstream. fsync acts on the file, so a
// second, read-only descriptor is enough, provided the writer has already flushed. A file that
// cannot be opened is passed over.
void sync_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Gives 0 for a file that cannot be opened or measured; report leaves out the memory ratio in that
// case.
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
  // Four 32-bit integers without padding, 16 bytes a record, so a million records make a 16 MB
  // file. next and other are positions in the array, with -1 for a null pointer.
  int32_t id;
  int32_t value;
  int32_t next;
  int32_t other;
};

template <class ROOT>
void raw_save(const ROOT& root, const std::string& path) {
  // Gathering the records is part of the measured floor, as is the sync below, so the floor covers
  // the walk over the graph and not just the disk.
  std::vector<RAW_RECORD> records(root.m_nodes.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const auto* n = root.m_nodes[i];
    records[i] = {n->m_id, n->m_value, n->m_next ? n->m_next->m_id : -1,
                  n->m_other ? n->m_other->m_id : -1};
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(records.data(), sizeof(RAW_RECORD), records.size(), f);
  // Moves the stdio buffer to the kernel first; fsync on the descriptor would not see data still
  // held in the FILE.
  std::fflush(f);
  fsync(fileno(f));
  std::fclose(f);
}

template <class ROOT>
ROOT* raw_load(const std::string& path) {
  // The record count comes from the file's size, as the dump has no header.
  std::vector<RAW_RECORD> records(file_size(path) / sizeof(RAW_RECORD));
  FILE* f = std::fopen(path.c_str(), "rb");
  size_t n = std::fread(records.data(), sizeof(RAW_RECORD), records.size(), f);
  std::fclose(f);
  // Keeps only the whole records that were read, so a short read does not produce nodes from
  // zeroed entries.
  records.resize(n);
  ROOT* root = new ROOT;
  root->m_nodes.resize(n);
  for (size_t i = 0; i < n; ++i) {
    root->m_nodes[i] = new typename ROOT::NODE_TYPE;
    root->m_nodes[i]->m_id = records[i].id;
    root->m_nodes[i]->m_value = records[i].value;
  }
  // A second pass, as in make_graph: the indices can be turned into pointers only once all nodes
  // exist.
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
  // The links are weak because the graph's vector holds the owning pointers. With shared links the
  // ring would keep itself alive after the vector is gone.
  std::weak_ptr<PEER_NODE> next;
  std::weak_ptr<PEER_NODE> other;
  template <class A>
  void serialize(A& archive) {
    // cereal writes a shared object in full at its first appearance and as an id afterwards.
    // Writing record 0 thus goes into its next, then that one's next, and the recursion becomes as
    // deep as the ring is long.
    archive(id, value, next, other);
  }
};
typedef std::vector<std::shared_ptr<PEER_NODE>> PEER_GRAPH;

// Mirrors make_graph with the same ids, values and links, so that both sides save equal content.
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
  // 4 GiB, computed as size_t since the shift would overflow an int. For a ring of PEER_LIMIT
  // records this leaves about 4,290 bytes of stack per record.
  pthread_attr_setstacksize(&attr, size_t(4) << 30);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer that pthread_create takes;
  // the work travels through the void pointer.
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  // The work is passed by address, so the join is what keeps it and the variables it captured
  // alive until the thread ends. If no thread can be created, the work does not run.
  if (pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)) == 0)
    pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

void peer_save(const PEER_GRAPH& g, const std::string& path) {
  on_deep_stack([&] {
    // The stream lives inside the lambda so that it is flushed and closed before sync_file runs;
    // otherwise the sync could miss buffered data.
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

// The seconds of one run of each side (peer: empty when not run).
struct TIMES {
  // Entry i of each list comes from the same iteration. ours and raw grow together, and report
  // relies on that when it indexes raw by the position in ours.
  std::vector<double> ours, raw, peer;
};

// Per operation and record count: medians over the runs of this library's time and of its
// ratios to the floor and the peer (0: not run).
struct RESULT {
  double ours = 0, to_raw = 0, to_peer = 0;
  double peak_to_file = 0;  // saves: memory the save added at its peak / the file's size
};
// Filled by report and read by print_targets after all benchmarks have run. A repeated operation
// and count replaces its earlier entry.
std::map<std::pair<std::string, int>, RESULT> g_results;

void report(benchmark::State& state, const char* op, int count, const TIMES& t, size_t bytes,
            const std::vector<double>& peak_kb = {}) {
  // Ratios are formed run by run and the median is taken afterwards, so a slow spell of the disk
  // that hits both sides of one iteration largely cancels out. The result can differ from the
  // ratio of the two medians.
  std::vector<double> to_raw, to_peer;
  for (size_t i = 0; i < t.ours.size(); ++i) {
    to_raw.push_back(t.ours[i] / t.raw[i]);
    if (i < t.peer.size()) to_peer.push_back(t.ours[i] / t.peer[i]);
  }
  RESULT r{vyr_bench_median(t.ours), vyr_bench_median(to_raw), vyr_bench_median(to_peer)};
  if (!peak_kb.empty() && bytes) {
    // The samples are in units of 1024 bytes while the MB counter is decimal: 200,000 kB become
    // 204.8 MB.
    double peak = vyr_bench_median(peak_kb) * 1024.0;
    r.peak_to_file = peak / static_cast<double>(bytes);
    state.counters["save_peak_MB"] = peak / 1e6;
    state.counters["save_peak_to_file"] = r.peak_to_file;
  }
  g_results[std::make_pair(std::string(op), count)] = r;
  state.counters["ours_ms"] = r.ours * 1e3;
  state.counters["raw_ms"] = vyr_bench_median(t.raw) * 1e3;
  // Seconds to nanoseconds per record: 0.25 s for 1,000,000 records is 250 ns.
  state.counters["ns_per_record"] = r.ours / count * 1e9;
  state.counters["bytes_per_record"] = static_cast<double>(bytes) / count;
  state.counters["ratio_to_raw"] = r.to_raw;
  if (!t.peer.empty()) {
    state.counters["peer_ms"] = vyr_bench_median(t.peer) * 1e3;
    state.counters["ratio_to_peer"] = r.to_peer;
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

template <class ROOT>
void save_bench(benchmark::State& state, const char* op, bool with_peer) {
  int count = static_cast<int>(state.range(0));
  std::unique_ptr<ROOT> root(make_graph<ROOT>(count));
  VLT_ARCHIVE archive(base_path().c_str());
  // Names the file the archive writes, needed here for its size and its removal.
  std::string path = base_path() + ".vyr";
  std::string raw_path = base_path() + ".raw";
  std::string peer_path = base_path() + ".cereal";
#if VYR_BENCH_CEREAL
  PEER_GRAPH peer_graph;
  // Left empty when the peer is not wanted or the graph is too large; the loop below takes an
  // empty graph as the sign to skip the peer.
  if (with_peer && count <= PEER_LIMIT) peer_graph = make_peer_graph(count);
#endif
  TIMES t;
  std::vector<double> peak_kb;  // resident memory the save added at its peak
  for (auto _ : state) {
    // The peak is reset and the baseline read before the clock starts, so neither counts as save
    // time, and the peak afterwards belongs to this save.
    bool peak_known = reset_peak_rss();
    double rss_before = status_kb("VmRSS:");
    auto start = std::chrono::steady_clock::now();
    vlt_write_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), vyr_xfr_root_ptr<ROOT, 149>,
                  root.get());
    // Read before PauseTiming, so the cost of pausing stays out of the sample.
    t.ours.push_back(seconds_since(start));
    state.PauseTiming();
    // Has to come before raw_save, whose record buffer could raise the peak. The graph itself is
    // in the baseline, so the difference is what the save added.
    if (peak_known) peak_kb.push_back(status_kb("VmHWM:") - rss_before);
    start = std::chrono::steady_clock::now();
    raw_save(*root, raw_path);
    t.raw.push_back(seconds_since(start));
#if VYR_BENCH_CEREAL
    if (!peer_graph.empty()) {
      start = std::chrono::steady_clock::now();
      peer_save(peer_graph, peer_path);
      t.peer.push_back(seconds_since(start));
    }
#endif
    state.ResumeTiming();
  }
  // The size is taken while the file still exists; the removals follow.
  report(state, op, count, t, file_size(path), peak_kb);
  std::remove(path.c_str());
  std::remove(raw_path.c_str());
  std::remove(peer_path.c_str());
}

template <class ROOT>
void load_bench(benchmark::State& state, const char* op, bool with_peer) {
  int count = static_cast<int>(state.range(0));
  std::string path = base_path() + ".vyr";
  std::string raw_path = base_path() + ".raw";
  std::string peer_path = base_path() + ".cereal";
  {
    // The graph lives only in this block, so it is freed before the reads start and the load does
    // not run beside a second copy.
    std::unique_ptr<ROOT> root(make_graph<ROOT>(count));
    VLT_ARCHIVE archive(base_path().c_str());
    vlt_write_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), vyr_xfr_root_ptr<ROOT, 149>,
                  root.get());
    raw_save(*root, raw_path);
#if VYR_BENCH_CEREAL
    if (with_peer && count <= PEER_LIMIT) peer_save(make_peer_graph(count), peer_path);
#endif
  }
  VLT_ARCHIVE archive(base_path().c_str());
  TIMES t;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    ROOT* read = nullptr;
    // The read fills a pointer that starts as null; the object it yields is owned here and deleted
    // below, outside the timed part.
    vlt_read_ptr(archive, "", VLT_VYR_SEG_BASE::extension(), vyr_xfr_root_ptr<ROOT, 149>, read);
    t.ours.push_back(seconds_since(start));
    state.PauseTiming();
    // Catches a load that gave nothing or the wrong number of records. It compares counts, not
    // field values.
    if (!read || read->m_nodes.size() != static_cast<size_t>(count))
      state.SkipWithError("read failed");
    delete read;
    start = std::chrono::steady_clock::now();
    ROOT* floor = raw_load<ROOT>(raw_path);
    t.raw.push_back(seconds_since(start));
    delete floor;
#if VYR_BENCH_CEREAL
    if (with_peer && count <= PEER_LIMIT) {
      start = std::chrono::steady_clock::now();
      // The time is taken while the graph is still alive; its destruction at the end of the block
      // is not counted.
      PEER_GRAPH g = peer_load(peer_path);
      t.peer.push_back(seconds_since(start));
      if (g.size() != static_cast<size_t>(count)) state.SkipWithError("peer read failed");
    }
#endif
    state.ResumeTiming();
  }
  report(state, op, count, t, file_size(path));
  std::remove(path.c_str());
  std::remove(raw_path.c_str());
  std::remove(peer_path.c_str());
}

// The operation name is the key under which print_targets looks for the result, so the two must be
// changed together.
void BM_Save(benchmark::State& state) { save_bench<BENCH_ROOT>(state, "BM_Save", true); }
void BM_Load(benchmark::State& state) { load_bench<BENCH_ROOT>(state, "BM_Load", true); }
// The peer's records are not polymorphic, so the polymorphic runs are compared with the floor and
// with the plain runs only.
void BM_SavePoly(benchmark::State& state) { save_bench<BENCH_PROOT>(state, "BM_SavePoly", false); }
void BM_LoadPoly(benchmark::State& state) { load_bench<BENCH_PROOT>(state, "BM_LoadPoly", false); }

// The closing lines: each archive target against what this run measured, then the verdict.
void print_targets() {
  std::vector<std::string> missed;
  std::string met;
  char line[160];
  // The buffer is rewritten by each call, and the lists take copies as strings. The comparison
  // uses the unrounded value, so 2.504 fails a limit of 2.5 though it prints as 2.50.
  auto check = [&](const char* what, double value, double limit) {
    std::snprintf(line, sizeof line, "%s %.2fx (<= %.1fx)", what, value, limit);
    std::printf("%s: %s\n", line, vyr_bench_verdict(value <= limit));
    if (value <= limit)
      met += std::string(met.empty() ? "" : ", ") + line;
    else
      missed.push_back(line);
  };
  // Null when that benchmark was left out of the run, for instance by a filter; the targets
  // depending on it are then not checked.
  auto at = [&](const std::string& op, int n) -> const RESULT* {
    auto it = g_results.find(std::make_pair(op, n));
    return it == g_results.end() ? nullptr : &it->second;
  };
  for (std::string op : {"save", "load"}) {
    std::string name = op == "save" ? "BM_Save" : "BM_Load";
    const RESULT* mid = at(name, 1000000);
    if (mid) check((op + " 1M / raw dump").c_str(), mid->to_raw, 2.5);
    if (mid && mid->to_peer > 0) check((op + " 1M / cereal").c_str(), mid->to_peer, 0.5);
    if (mid && mid->peak_to_file > 0)
      check((op + " 1M peak memory / file").c_str(), mid->peak_to_file, 3.0);
    const RESULT* poly = at(name + "Poly", 1000000);
    // Compares absolute times directly, which is valid because both runs have the same record
    // count.
    if (mid && poly) check((op + " 1M polymorphic / plain").c_str(), poly->ours / mid->ours, 1.3);
    // Checks that the cost per record holds as the graph grows: 0.05 s for 250k is 200 ns, 1.0 s
    // for 4M is 250 ns, and the ratio 1.25 is within 1.3.
    const RESULT* small = at(name, 250000);
    const RESULT* large = at(name, 4000000);
    if (small && large)
      check((op + " per record 4M / 250k").c_str(),
            (large->ours / 4000000) / (small->ours / 250000), 1.3);
  }
  bench_print_targets(missed, met);
}

}  // namespace

// The iteration count is fixed, so each median is over three runs whatever the speed of the
// machine.
BENCHMARK(BM_Save)->Arg(250000)->Arg(1000000)->Arg(4000000)->Iterations(3)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(250000)->Arg(1000000)->Arg(4000000)->Iterations(3)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_SavePoly)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPoly)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  // Needs the results gathered by the run above. A missed target is reported in the text, not
  // through the value returned here.
  print_targets();
  return 0;
}
