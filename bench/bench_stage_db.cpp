// Stage databases: a compile instance of 1M names made from path texts with 100k assignments,
// source files and file dependencies, written with write_vlt, read cold through the cache,
// and a cached hit; in the same run the file's bytes written (with fsync) and read raw, and a
// flat dump (parent id and name per node, assignment pairs) saved and loaded.
// Targets: save and load at most 2x the flat dump, the file at most 1.3x the dump's bytes,
// save at most 3x the raw write, a hit at most 3x its two file-system queries; load against
// the raw read, a get_cached_vlt_no_update waiting for a stale re-read, and peak RSS are
// reported. Two floors are printed: the raw write of the file against the flat save, and the
// load's own allocations alone (same count and mean size) against the flat load.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lodemgr/lodemgr.h"
#include "lodepersist/lodepersist.h"
#include "pyr_files/pyr_files.h"
#include "pyr_heap/pyr_heap.h"
#include "pyr_notes/pyr_notes.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_bench_support.h"
#include "vyr_file_deps_sys.h"
#include "vyr_inst_name_sys.h"
#include "vyr_name_mgr_sys.h"
#include "vyr_root_file_sys.h"
#include "vyr_stage_db_sys.h"

namespace {

typedef VYR_CMP_ACTION_PT_INSTANCE CAP;
typedef VYR_ACTION_PT_INSTANCE AP;
const FIO_PATH kDir;
const size_t kFiles = 1000;

double peak_rss_mb() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// Level texts of a tree of fan-out 10: name i has parent i / 10 - 1 (-1: the root).
std::string level_of(size_t i) { return "n" + std::to_string(i % 10); }

std::vector<std::string> make_paths(size_t count) {
  std::vector<std::string> paths;
  paths.reserve(count);
  for (size_t i = 0; i < count; ++i)
    paths.push_back(i < 10 ? level_of(i) : paths[i / 10 - 1] + "|" + level_of(i));
  return paths;
}

// The flat dump: per node its parent id and level text, then (name id, value) pairs.
void flat_save(const std::string& file, size_t names, size_t asgns) {
  std::vector<unsigned char> out;
  auto put32 = [&](uint32_t v) {
    unsigned char b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
  };
  auto put_text = [&](const std::string& t) {
    put32(uint32_t(t.size()));
    out.insert(out.end(), t.begin(), t.end());
  };
  put32(uint32_t(names));
  for (size_t i = 0; i < names; ++i) {
    put32(i < 10 ? 0u : uint32_t(i / 10));
    put_text(level_of(i));
  }
  put32(uint32_t(asgns));
  for (size_t i = 0; i < asgns; ++i) {
    put32(uint32_t(i * 10 + 1));
    put_text("on");
  }
  VLT_IO::write_file(file, out, true);
}

struct FLAT {
  std::vector<uint32_t> parents;
  std::vector<std::string> names;
  std::vector<std::pair<uint32_t, std::string>> asgns;
};

void flat_load(const std::string& file, FLAT* flat) {
  std::vector<unsigned char> in;
  VLT_IO::read_file(file, in);
  size_t at = 0;
  auto get32 = [&] {
    uint32_t v;
    std::memcpy(&v, in.data() + at, 4);
    at += 4;
    return v;
  };
  auto get_text = [&] {
    uint32_t n = get32();
    std::string t(reinterpret_cast<const char*>(in.data() + at), n);
    at += n;
    return t;
  };
  uint32_t names = get32();
  flat->parents.reserve(names);
  flat->names.reserve(names);
  for (uint32_t i = 0; i < names; ++i) {
    flat->parents.push_back(get32());
    flat->names.push_back(get_text());
  }
  uint32_t asgns = get32();
  for (uint32_t i = 0; i < asgns; ++i) {
    uint32_t id = get32();
    flat->asgns.emplace_back(id, get_text());
  }
}

uint64_t file_size(const std::string& file) {
  FIO_STAT st;
  return FIO_FILE_SYSTEM::status(FIO_PATH(file), &st) ? st.size : 0;
}

// Whether a compile instance can be stored in this build.
bool instances_are_stored() {
  CAP* cap = CAP::create("probe", "top", "user", "var");
  std::vector<unsigned char> bytes;
  bool ok = true;
  MSG_INTERNAL_ERROR_HANDLER previous = MSG_INTERNAL_ERROR::set_handler(
      [](const char* c, const char*, const char*, int) { throw std::runtime_error(c); });
  try {
    vlt_write_ptr_to_buffer(bytes, &vyr_xfr_cap_inst_ptr, cap);
  } catch (const std::exception&) {
    ok = false;
  }
  MSG_INTERNAL_ERROR::set_handler(previous);
  delete cap;
  return ok;
}

void BM_StageDatabase(benchmark::State& state) {
  const size_t names = size_t(state.range(0));
  const size_t asgns = names / 10;
  char dir_pattern[] = "/tmp/vyr_bench_stage_XXXXXX";
  if (!mkdtemp(dir_pattern)) {
    state.SkipWithError("no temporary directory");
    return;
  }
  std::string dir = dir_pattern;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) {
    state.SkipWithError("no working directory");
    return;
  }
  if (!instances_are_stored()) {
    state.SkipWithError("compile instances are not stored in this build");
    if (chdir(cwd) == 0) std::filesystem::remove_all(dir);
    return;
  }
  std::vector<std::string> paths = make_paths(names);
  double save_ns = 0, load_ns = 0, hit_ns = 0, fsq_ns = 0, raw_write_ns = 0, raw_read_ns = 0,
         flat_save_ns = 0, flat_load_ns = 0, wait_ns = 0, save_cpu_ns = 0, load_cpu_ns = 0,
         alloc_floor_ns = 0;
  uint64_t bytes = 0, flat_bytes = 0, load_allocs = 0, load_alloc_bytes = 0;
  for (auto _ : state) {
    CAP* cap = CAP::create("bench", "top", "user", "var");
    VYR_NAME_MGR::init(cap);
    VYR_INSTANCE_NAME* root = cap->get_rooted_at()->get_m_parent();
    std::vector<VYR_INSTANCE_NAME*> made(names);
    for (size_t i = 0; i < names; ++i)
      made[i] =
          VYR_INSTANCE_NAME::create_name(root, paths[i], 0, 0, cap->get_source_components(), true);
    for (size_t i = 0; i < asgns; ++i)
      cap->create_assignment(nullptr, nullptr, "", paths[i * 10 + 1].c_str(),
                             MRV_VARIABLE_TYPE_ENUM(10), nullptr, "on", nullptr, true);
    // Source files, each depending on the one before, and names of the upper levels
    // depending on one file each.
    std::vector<VYR_SOURCE_FILE*> files(kFiles);
    VYR_FILE_DEPENDENCIES* deps = cap->get_file_dependencies();
    for (size_t f = 0; f < kFiles; ++f) {
      files[f] =
          cap->create_source_file("src/f" + std::to_string(f) + ".v", VYR_SOURCE_FILE::TYPE(3));
      if (f) deps->add_dependent(files[f], files[f - 1]);
    }
    for (size_t i = 0; i < names / 100; ++i)
      deps->add_dependent(made[i]->get_name_id(), files[i % kFiles]);
    VYR_NAME_MGR::uninit();

    double cpu_at = vyr_bench_thread_cpu_ns();
    save_ns = vyr_bench_elapsed_ns([&] { cap->write_vlt(kDir, AP::VLT_CMP); });
    save_cpu_ns = vyr_bench_thread_cpu_ns() - cpu_at;
    std::string file = vyr_vlt_file_name("bench", ZHN_TYPE_CMP);
    bytes = file_size(file);
    delete cap;

    std::vector<unsigned char> raw;
    raw_read_ns = vyr_bench_elapsed_ns([&] { VLT_IO::read_file(file, raw); });
    raw_write_ns = vyr_bench_elapsed_ns([&] { VLT_IO::write_file(dir + "/raw.bin", raw, true); });

    CAP* read = nullptr;
    MEM_TOTALS before_load = mem_get_totals(vyr_mem_category());
    cpu_at = vyr_bench_thread_cpu_ns();
    load_ns = vyr_bench_elapsed_ns([&] { read = CAP::read_vlt(kDir, "bench", AP::VLT_CMP); });
    load_cpu_ns = vyr_bench_thread_cpu_ns() - cpu_at;
    MEM_TOTALS after_load = mem_get_totals(vyr_mem_category());
    load_allocs = after_load.allocations - before_load.allocations;
    load_alloc_bytes = after_load.total_bytes - before_load.total_bytes;
    if (!read) state.SkipWithError("read failed");
    const int hits = 2000;
    hit_ns = vyr_bench_elapsed_ns([&] {
               for (int i = 0; i < hits; ++i) {
                 CAP* again = CAP::read_vlt(kDir, "bench", AP::VLT_CMP);
                 CAP::close_vlt(&again, AP::VLT_CMP, false);
               }
             }) /
             hits;
    fsq_ns = vyr_bench_elapsed_ns([&] {
               for (int i = 0; i < hits; ++i) {
                 FIO_STAT st;
                 benchmark::DoNotOptimize(FIO_FILE_SYSTEM::exists(FIO_PATH(file)));
                 benchmark::DoNotOptimize(FIO_FILE_SYSTEM::status(FIO_PATH(file), &st));
               }
             }) /
             hits;
    // A rewritten file makes the entry stale: its re-read holds the cache mutex, and a query
    // that never reads waits for it.
    VLT_IO::write_file(file, raw, true);
    CAP* reread = nullptr;
    std::thread rereader([&] { reread = CAP::read_vlt(kDir, "bench", AP::VLT_CMP); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    wait_ns = vyr_bench_elapsed_ns([&] {
      benchmark::DoNotOptimize(CAP::get_cached_vlt_no_update(kDir, "bench", AP::VLT_CMP));
    });
    rereader.join();
    if (!reread) state.SkipWithError("re-read failed");
    if (reread) CAP::close_vlt(&reread, AP::VLT_CMP, false);
    if (read) CAP::close_vlt(&read, AP::VLT_CMP, false);
    CAP::close_all_cap_inst();

    flat_save_ns = vyr_bench_elapsed_ns([&] { flat_save(dir + "/flat.bin", names, asgns); });
    flat_bytes = file_size(dir + "/flat.bin");
    FLAT flat;
    flat_load_ns = vyr_bench_elapsed_ns([&] { flat_load(dir + "/flat.bin", &flat); });
    benchmark::DoNotOptimize(flat.names.data());

    // The load's allocations alone: as many blocks of the mean size, each first touched.
    if (load_allocs != 0) {
      const size_t mean = size_t(load_alloc_bytes / load_allocs);
      std::vector<void*> blocks(load_allocs);
      alloc_floor_ns = vyr_bench_elapsed_ns([&] {
        for (void*& block : blocks) {
          block = std::malloc(mean);
          if (block) std::memset(block, 0, mean < 16 ? mean : 16);
        }
      });
      for (void* block : blocks) std::free(block);
    }
  }
  state.counters["save_s"] = save_ns / 1e9;
  state.counters["load_s"] = load_ns / 1e9;
  state.counters["flat_save_s"] = flat_save_ns / 1e9;
  state.counters["flat_load_s"] = flat_load_ns / 1e9;
  state.counters["MB"] = double(bytes) / 1e6;
  std::printf("\nnames %zu, assignments %zu\n", names, asgns);
  std::printf("save %.3f s, flat %.3f s: ratio %.2f (target <= 2) %s\n", save_ns / 1e9,
              flat_save_ns / 1e9, save_ns / flat_save_ns,
              vyr_bench_verdict(save_ns <= 2 * flat_save_ns));
  std::printf("load %.3f s, flat %.3f s: ratio %.2f (target <= 2) %s\n", load_ns / 1e9,
              flat_load_ns / 1e9, load_ns / flat_load_ns,
              vyr_bench_verdict(load_ns <= 2 * flat_load_ns));
  std::printf("file %.1f MB, flat %.1f MB: ratio %.2f (target <= 1.3) %s\n", double(bytes) / 1e6,
              double(flat_bytes) / 1e6, double(bytes) / double(flat_bytes),
              vyr_bench_verdict(double(bytes) <= 1.3 * double(flat_bytes)));
  std::printf("save against raw write %.3f s: ratio %.2f (target <= 3) %s\n", raw_write_ns / 1e9,
              save_ns / raw_write_ns, vyr_bench_verdict(save_ns <= 3 * raw_write_ns));
  std::printf("floor: raw write of the file %.3f s / flat save: ratio %.2f (no target)\n",
              raw_write_ns / 1e9, raw_write_ns / flat_save_ns);
  std::printf(
      "floor: the load's %llu allocations (%.0f B mean) alone %.3f s / flat load: ratio "
      "%.2f (no target)\n",
      (unsigned long long)load_allocs,
      load_allocs ? double(load_alloc_bytes) / double(load_allocs) : 0.0, alloc_floor_ns / 1e9,
      alloc_floor_ns / flat_load_ns);
  std::printf("save %.3f s, load %.3f s of this thread's CPU time (reported)\n", save_cpu_ns / 1e9,
              load_cpu_ns / 1e9);
  std::printf("load against raw read %.3f s: ratio %.2f (reported)\n", raw_read_ns / 1e9,
              load_ns / raw_read_ns);
  std::printf("hit %.0f ns, two file-system queries %.0f ns: ratio %.2f (target <= 3) %s\n", hit_ns,
              fsq_ns, hit_ns / fsq_ns, vyr_bench_verdict(hit_ns <= 3 * fsq_ns));
  std::printf("get_cached_vlt_no_update waiting for a stale re-read %.3f s (reported)\n",
              wait_ns / 1e9);
  std::printf("peak RSS %.0f MB\n", peak_rss_mb());
  if (chdir(cwd) != 0) std::perror("chdir");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

BENCHMARK(BM_StageDatabase)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vyr_bench_run(argc, argv) ? 0 : 1; }
