// The settings reader over a project of 100,000 assignments (70,000 node settings, 10,000
// entity settings over 2,000 entities, 2,000 files, 100 clocks, 1,000 chip settings, the rest
// further node settings), beside the library's load of the same file in the same run:
//   read:    read_cap_inst of the open project against its load (open and lock), <= 15x;
//   scaling: time per assignment at 100,000 against that at 10,000, <= 1.3x;
//   resync:  resynch_for_smart and the sweep of an unchanged file against the read, <= 0.3x;
//   write:   write_mrv of the unchanged instance against the library's commit of the whole
//            file (rewritten, not synced), reported.
// Times are the thread's CPU time, medians of the repeats; deleting the instance is not timed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lodeasgn/lodeasgn.h"
#include "pyr_notes/pyr_notes.h"
#include "vyr_action_pt_inst_sys.h"
#include "vyr_asgn_reader_sys.h"
#include "vyr_bench_support.h"
#include "vyr_name_mgr_sys.h"

namespace {

// A project of `scale` times 10,000 assignments in the mix above.
std::string make_settings(int scale) {
  std::string out = "vyrset 1\ntop_design_unit = top\nchip_part = X100\n";
  char buf[160];
  auto add = [&](int n, auto&& line) {
    for (int i = 0; i < n * scale; ++i) {
      line(i);
      out += buf;
    }
  };
  add(7000, [&](int i) {
    std::snprintf(buf, sizeof(buf), "fanout_cap = %d to=top|core_%d|reg[%d]\n", i % 97, i / 100,
                  i % 100);
  });
  add(1690, [&](int i) {
    std::snprintf(buf, sizeof(buf), "keep_register = %s to=top|blk_%d|k_%d\n", i % 2 ? "on" : "off",
                  i / 50, i);
  });
  add(1000, [&](int i) {
    std::snprintf(buf, sizeof(buf), "fanout_cap = %d to=top|u_%d entity=ent_%d\n", i % 31, i % 5,
                  i / 5);
  });
  add(200, [&](int i) {
    std::snprintf(buf, sizeof(buf), "hdl_source_vhdl = rtl/unit_%d.vhd arg.library=lib_%d\n", i,
                  i % 4);
  });
  add(10, [&](int i) {
    std::snprintf(buf, sizeof(buf), "clock_period = \"%d MHz\" section=clk_%d\n", 50 + i, i);
  });
  add(100, [&](int i) {
    std::snprintf(buf, sizeof(buf), "pin_site = PIN_%c%d to=top|io_%d\n", 'A' + i % 20, i % 50, i);
  });
  return out;
}

struct PROJECT {
  std::string dir;
  int assignments;
  explicit PROJECT(int scale) {
    dir = (std::filesystem::temp_directory_path() /
           ("vyrbench_reader." + std::to_string(getpid()) + "." + std::to_string(scale)))
              .string();
    std::filesystem::create_directories(dir);
    std::string text = make_settings(scale);
    std::ofstream(dir + "/rev.vset", std::ios::binary) << text;
    assignments = 10000 * scale + 2;
  }
  ~PROJECT() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void open() const {
    MRV_MANAGER* mgr = MRV_MANAGER::init_mrv_manager();
    if (mgr->open_project(dir.c_str(), "proj", "rev", false, true, true, false, false) != 0) {
      std::fprintf(stderr, "cannot open %s: %s\n", dir.c_str(), mgr->get_last_error_text().c_str());
      std::exit(1);
    }
    // The load counts at the first lock.
    mgr->write_lock(false);
    mgr->write_unlock(true);
  }
  static void close() { MRV_MANAGER::get_mrv_manager()->close_project(false); }
};

const uint32_t g_flags = 1u;

double time_load(const PROJECT& p) {
  double ns = vyr_bench_cpu_elapsed_ns([&] { p.open(); });
  PROJECT::close();
  return ns;
}

VYR_CMP_ACTION_PT_INSTANCE* read_once(double* ns) {
  VYR_CMP_ACTION_PT_INSTANCE* cap = nullptr;
  *ns = vyr_bench_cpu_elapsed_ns([&] {
    VYR_ASGN_READER reader(g_flags);
    cap = reader.read_cap_inst();
  });
  if (!cap) {
    std::fprintf(stderr, "read failed\n");
    std::exit(1);
  }
  return cap;
}

double time_read(const PROJECT& p) {
  p.open();
  double ns = 0;
  delete read_once(&ns);
  PROJECT::close();
  return ns;
}

double time_resync(const PROJECT& p) {
  p.open();
  double read_ns = 0;
  VYR_CMP_ACTION_PT_INSTANCE* cap = read_once(&read_ns);
  double ns = vyr_bench_cpu_elapsed_ns([&] {
    VYR_ASGN_READER reader(g_flags);
    reader.resynch_for_smart(cap);
    VYR_NAME_MGR::init(cap);
    cap->sweep_assignments();
    VYR_NAME_MGR::uninit();
  });
  delete cap;
  PROJECT::close();
  return ns;
}

// write_mrv of the instance read unchanged, and the library's rewrite of the same file.
void time_write_back(const PROJECT& p, double* write_ns, double* commit_ns) {
  p.open();
  double read_ns = 0;
  VYR_CMP_ACTION_PT_INSTANCE* cap = read_once(&read_ns);
  VYR_NAME_MGR::init(cap);
  bool ok = true;
  *write_ns = vyr_bench_cpu_elapsed_ns([&] { ok = cap->write_mrv(); });
  VYR_NAME_MGR::uninit();
  MRV_MANAGER* mgr = MRV_MANAGER::get_mrv_manager();
  *commit_ns = vyr_bench_cpu_elapsed_ns([&] {
    ok = ok && mgr->write_lock(false);
    ok = ok && mgr->commit_files_to_disk(false, false);
    mgr->write_unlock(true);
  });
  if (!ok) {
    std::fprintf(stderr, "write-back failed\n");
    std::exit(1);
  }
  delete cap;
  PROJECT::close();
}

void BM_LoadSettings100k(benchmark::State& state) {
  static PROJECT p(10);
  for (auto _ : state) state.SetIterationTime(time_load(p) / 1e9);
}
BENCHMARK(BM_LoadSettings100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadCapInst100k(benchmark::State& state) {
  static PROJECT p(10);
  for (auto _ : state) state.SetIterationTime(time_read(p) / 1e9);
}
BENCHMARK(BM_ReadCapInst100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!vyr_bench_run(argc, argv)) return 1;

  const int repeats = 3;
  PROJECT small(1), large(10);
  std::vector<double> read_ratio, scaling, resync_ratio, write_ratio;
  for (int r = 0; r < repeats; ++r) {
    double load = time_load(large);
    double read = time_read(large);
    double read_small = time_read(small);
    double resync = time_resync(large);
    read_ratio.push_back(read / load);
    scaling.push_back((read / large.assignments) / (read_small / small.assignments));
    resync_ratio.push_back(resync / read);
    double write = 0, commit = 0;
    time_write_back(large, &write, &commit);
    write_ratio.push_back(write / commit);
    std::printf(
        "repeat %d: load %.1f ms, read %.1f ms (10k: %.1f ms), resync+sweep %.1f ms, "
        "write-back %.1f ms, commit %.1f ms\n",
        r, load / 1e6, read / 1e6, read_small / 1e6, resync / 1e6, write / 1e6, commit / 1e6);
  }
  std::printf("%-44s median ratio %.2f (reported)\n", "write_mrv unchanged / commit, 100k",
              vyr_bench_median(write_ratio));
  std::vector<std::string> missed;
  vyr_bench_check(missed, "read_cap_inst / load, 100k", read_ratio, 15.0);
  vyr_bench_check(missed, "per assignment 100k / 10k", scaling, 1.3);
  vyr_bench_check(missed, "resync + sweep / read, unchanged", resync_ratio, 0.3);
  bench_print_targets(missed, "read, scaling, resync");
  return 0;
}
