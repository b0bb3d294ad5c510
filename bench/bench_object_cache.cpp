// Sliced object cache without paging: 1M inserts, 10M random gets, erasing half, 500k more
// inserts; ns per operation of each phase and the peak RSS. Then paging under a limited
// caching mode over 200 slices through the archive store: slice writes, reads and bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "zrk_object_cache_vlt.h"

namespace {

struct RECORD {
  VYR_MEM_OPERATORS
  static VLT_CLASS_THUNK<RECORD> s_thunk;
  uint32_t parent = 0;
  uint32_t count = 0;
  void* children = nullptr;  // not stored
  void operator<<(VYR_VLT_SEGMENT& s) {
    vyr_vlt_scope::OBJECT_SCOPE object(s, &s_thunk, this);
    vyr_vlt_scope::field(s, "parent", 1);
    s.xfr_int(&parent);
    vyr_vlt_scope::field(s, "count", 2);
    s.xfr_int(&count);
  }
};
VLT_CLASS_THUNK<RECORD> RECORD::s_thunk(VYR_VLT_PLAIN_RECORD(RECORD, 0x8E4C0001, 1));

}  // namespace

ZRK_OC_DEFINE_RECORDS(RECORD);

namespace {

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

struct PAGING_COUNTS {
  uint64_t writes = 0, reads = 0, bytes_written = 0, bytes_read = 0;
};

// The archive store, counting slices and bytes that pass through it.
class COUNTING_STORE : public ZRK_OC_FILE_STORE<RECORD> {
 public:
  COUNTING_STORE(const std::string& base, PAGING_COUNTS* counts)
      : ZRK_OC_FILE_STORE<RECORD>(base), m_counts(counts) {}
  bool write_slice(uint16_t n, const std::string& file, const ZRK_OC_SLICE<RECORD>& slice) override {
    bool ok = ZRK_OC_FILE_STORE<RECORD>::write_slice(n, file, slice);
    if (ok) {
      ++m_counts->writes;
      m_counts->bytes_written += std::filesystem::file_size(file);
    }
    return ok;
  }
  bool read_slice(uint16_t n, const std::string& file, ZRK_OC_SLICE<RECORD>& out) override {
    uint64_t bytes = std::filesystem::file_size(file);
    bool ok = ZRK_OC_FILE_STORE<RECORD>::read_slice(n, file, out);
    if (ok) {
      ++m_counts->reads;
      m_counts->bytes_read += bytes;
    }
    return ok;
  }

 private:
  PAGING_COUNTS* m_counts;
};

void BM_ObjectCachePaging(benchmark::State& state) {
  const uint32_t slices = 200, slice_size = 1024, gets = 20000;
  const uint16_t mode = uint16_t(state.range(0));
  char dir_template[] = "/tmp/vyrbench.XXXXXX";
  std::string dir = mkdtemp(dir_template);
  PAGING_COUNTS counts;
  double get_ns = 0;
  for (auto _ : state) {
    ZRK_OBJECT_CACHE<RECORD> cache(dir + "/name", slice_size);
    cache.set_store_factory(
        [&](const std::string& base) { return std::make_unique<COUNTING_STORE>(base, &counts); });
    std::vector<ZRK_OC_ID> ids;
    for (uint32_t i = 0; i < slices * slice_size; ++i) ids.push_back(cache.insert(new RECORD));
    cache.set_caching_mode(mode);
    cache.enforce_caching_mode();
    std::mt19937 rng(5);
    auto t = std::chrono::steady_clock::now();
    uint64_t sum = 0;
    for (uint32_t i = 0; i < gets; ++i) sum += cache.get(ids[rng() % ids.size()])->count;
    get_ns += elapsed_ns(t) / gets;
    benchmark::DoNotOptimize(sum);
  }
  std::filesystem::remove_all(dir);
  double n = double(state.iterations());
  state.counters["get_ns"] = get_ns / n;
  state.counters["slice_writes"] = double(counts.writes) / n;
  state.counters["slice_reads"] = double(counts.reads) / n;
  state.counters["mb_written"] = double(counts.bytes_written) / n / 1e6;
  state.counters["mb_read"] = double(counts.bytes_read) / n / 1e6;
}

}  // namespace

BENCHMARK(BM_ObjectCachePaging)->Arg(100)->Arg(190)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectCacheWorkload)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
