// Settings-file load and commit of 100,000 assignments, beside their peer and floors in the
// same run:
//   load:   the library (open and lock: every line read, checked and indexed), inih storing
//           every name and value (when installed), and the floor: a raw read of the file and
//           a split into lines;
//   commit: the library's full rewrite of the unchanged file, and the floor: a raw write of
//           the same bytes to a temporary file and its rename.
// The summary gives medians and the ratios per repeat; its closing line the targets met.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#ifdef VYR_BENCH_HAVE_INIH
#include <ini.h>
#endif

#include "../tests/lodeasgn/asgn_generate.h"
#include "lodeasgn/lodeasgn.h"
#include "vyr_bench_support.h"

namespace {

const int k_lines = 117647;  // 100,000 assignments with the generator's comments and blanks

struct BENCH_FILE {
  std::string dir;
  std::string path;
  std::string text;
  BENCH_FILE() {
    dir = (std::filesystem::temp_directory_path() / ("vyrbench." + std::to_string(getpid())))
              .string();
    std::filesystem::create_directories(dir);
    path = dir + "/rev.vset";
    text = asgn_generate_settings(k_lines);
    std::ofstream(path, std::ios::binary) << text;
  }
  ~BENCH_FILE() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

BENCH_FILE& bench_file() {
  static BENCH_FILE f;
  return f;
}

std::string read_file(const std::string& path) {
  std::string out;
  int fd = ::open(path.c_str(), O_RDONLY);
  off_t size = ::lseek(fd, 0, SEEK_END);
  ::lseek(fd, 0, SEEK_SET);
  out.resize(static_cast<size_t>(size));
  size_t done = 0;
  for (ssize_t n; done < out.size() && (n = ::read(fd, &out[done], out.size() - done)) > 0;)
    done += static_cast<size_t>(n);
  ::close(fd);
  return out;
}

// The load floor: the file read whole and split into lines.
size_t raw_read_and_split() {
  std::string text = read_file(bench_file().path);
  std::vector<std::pair<uint32_t, uint32_t>> lines;
  lines.reserve(text.size() / 32);
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    const char* stop = nl ? nl : end;
    lines.emplace_back(uint32_t(p - text.data()), uint32_t(stop - p));
    p = stop + 1;
  }
  return lines.size();
}

#ifdef VYR_BENCH_HAVE_INIH
int store_pair(void* user, const char*, const char* name, const char* value) {
  static_cast<std::vector<std::pair<std::string, std::string>>*>(user)->emplace_back(name, value);
  return 1;
}
#endif

// The peer: inih reading the file and storing every name and value.
size_t inih_load() {
#ifdef VYR_BENCH_HAVE_INIH
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string text = read_file(bench_file().path);
  ini_parse_string(text.c_str(), &store_pair, &pairs);
  return pairs.size();
#else
  return 0;
#endif
}

// The commit floor: the same bytes written to a temporary file and renamed over the file.
void raw_write_and_rename() {
  const std::string& text = bench_file().text;
  std::string temp = bench_file().path + ".raw";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  size_t done = 0;
  for (ssize_t n;
       done < text.size() && (n = ::write(fd, text.data() + done, text.size() - done)) > 0;)
    done += static_cast<size_t>(n);
  ::close(fd);
  std::string target = bench_file().dir + "/raw.vset";
  ::rename(temp.c_str(), target.c_str());
}

size_t load(MRV_MANAGER* mgr) {
  if (mgr->open_project(bench_file().dir.c_str(), "proj", "rev", false, true, true, false, false) !=
      0) {
    std::fprintf(stderr, "load failed: %s\n", mgr->get_last_error_text().c_str());
    std::abort();
  }
  mgr->write_lock(false);
  std::vector<MRV_ASSIGNMENT*> all;
  mgr->get_all_assignments(&all, false);
  return all.size();
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct REPEAT {
  double raw_load, inih, load, raw_commit, commit;
};
std::vector<REPEAT> g_repeats;
size_t g_assignments = 0, g_inih_pairs = 0;

void BM_SettingsFile(benchmark::State& state) {
  for (auto _ : state) {
    REPEAT r{};
    auto t = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(raw_read_and_split());
    r.raw_load = seconds(t);
    t = std::chrono::steady_clock::now();
    g_inih_pairs = inih_load();
    r.inih = seconds(t);
    {
      MRV_MANAGER mgr;
      t = std::chrono::steady_clock::now();
      g_assignments = load(&mgr);
      r.load = seconds(t);
      t = std::chrono::steady_clock::now();
      if (!mgr.commit_files_to_disk(false, false)) std::abort();
      r.commit = seconds(t);
      mgr.write_unlock(true);
      mgr.close_project(false);
    }
    t = std::chrono::steady_clock::now();
    raw_write_and_rename();
    r.raw_commit = seconds(t);
    g_repeats.push_back(r);
  }
  state.counters["assignments"] = double(g_assignments);
  state.counters["load_ms"] = g_repeats.back().load * 1e3;
  state.counters["commit_ms"] = g_repeats.back().commit * 1e3;
}
BENCHMARK(BM_SettingsFile)->Iterations(9)->Unit(benchmark::kMillisecond);

template <class F>
double median_of(F get) {
  std::vector<double> v;
  for (const REPEAT& r : g_repeats) v.push_back(get(r));
  return vyr_bench_median(v);
}

}  // namespace

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;
  if (g_repeats.empty()) return 0;
#ifdef VYR_BENCH_HAVE_INIH
  const bool have_inih = true;
#else
  const bool have_inih = false;
#endif
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\nsettings file: %zu bytes, %zu assignments (median of %zu repeats)\n",
              bench_file().text.size(), g_assignments, g_repeats.size());
  std::printf("load:   ours %.2f ms", median_of([](const REPEAT& r) { return r.load; }) * 1e3);
  if (have_inih)
    std::printf("; inih (%zu pairs) %.2f ms", g_inih_pairs,
                median_of([](const REPEAT& r) { return r.inih; }) * 1e3);
  std::printf("; read + line split %.2f ms\n",
              median_of([](const REPEAT& r) { return r.raw_load; }) * 1e3);
  double to_inih = median_of([](const REPEAT& r) { return r.load / r.inih; });
  double to_raw_load = median_of([](const REPEAT& r) { return r.load / r.raw_load; });
  if (have_inih) std::printf("        ours / inih %.2f; ", to_inih);
  std::printf("ours / read + split %.1f\n", to_raw_load);
  double to_raw_commit = median_of([](const REPEAT& r) { return r.commit / r.raw_commit; });
  std::printf("commit: ours %.2f ms; raw write and rename %.2f ms; ours / raw %.2f\n",
              median_of([](const REPEAT& r) { return r.commit; }) * 1e3,
              median_of([](const REPEAT& r) { return r.raw_commit; }) * 1e3, to_raw_commit);
  std::printf("peak RSS %ld kB\n", usage.ru_maxrss);
  std::vector<std::string> missed;
  if (have_inih && to_inih > 1.0) missed.push_back("load <= inih");
  if (to_raw_commit > 2.0) missed.push_back("commit <= 2x raw write and rename");
  if (!have_inih) std::printf("inih not found: the load target is not checked\n");
  bench_print_targets(missed, std::string(have_inih ? "load <= inih, " : "") +
                                  "commit <= 2x raw write and rename");
  benchmark::Shutdown();
  return 0;
}
