// Sections: N named subsections with 10 assignments each, created through request records
// the way a settings read does (time per section must stay flat as N grows); clock getters
// on a base clock and on a derived clock, ns per call.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "vyr_clock_sys.h"
#include "vyr_section_sys.h"

namespace {

// Times creating sections through request records, and reading clock settings from a small
// prepared set. The creation benchmark builds a fresh manager and top section in each iteration
// and passes one reused record to the top section. The clock benchmarks build their fixture before
// the timed loop and only query it inside, so setup stays out of their figures. In both halves the
// assignment manager has to exist before the top section and is deleted after it.
class TOP : public VYR_SECTION {
 public:
  explicit TOP(VYR_ASGN_INFO_MGR* mgr)
      : VYR_SECTION(MRV_SECTION_TYPE_COMPILE_INSTANCE, "top", nullptr) {
    set_asgn_info_mgr(mgr);
  }
};

void BM_CreateSectionsThroughRequests(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  // The request record holds pointers into these vectors, so they are filled before the timed loop
  // and not resized afterwards.
  std::vector<std::string> names(sections), dests(10), values(10);
  for (int i = 0; i < sections; ++i) names[i] = "Sect" + std::to_string(i);
  for (int k = 0; k < 10; ++k) {
    dests[k] = "top|core|reg" + std::to_string(k);
    values[k] = std::to_string(k) + ".5";
  }
  for (auto _ : state) {
    auto* mgr = new VYR_ASGN_INFO_MGR();
    auto* top = new TOP(mgr);
    VYR_CREATE_ASGN_INFO info;
    info.m_section_type = MRV_SECTION_TYPE_OPTION_DEFAULTS;
    info.m_mrv_variable_type = MRV_VARIABLE_TYPE_ENUM(12);
    info.m_create_option = false;
    // With 1000 sections this makes 10000 requests; the ten of one section share its name and
    // differ in destination and value.
    for (int i = 0; i < sections; ++i) {
      info.m_section_name = &names[i];
      for (int k = 0; k < 10; ++k) {
        info.m_destination = &dests[k];
        info.m_value = &values[k];
        benchmark::DoNotOptimize(top->create_assignment_in_subsection(&info));
      }
    }
    // Teardown is not timed. The top section goes first because it was given the manager's
    // pointer.
    state.PauseTiming();
    delete top;
    delete mgr;
    state.ResumeTiming();
  }
  // The rate is sections per second and its inverse seconds per section, so the console shows 150
  // ns as 150n.
  state.counters["ns_per_section"] =
      benchmark::Counter(static_cast<double>(sections) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateSectionsThroughRequests)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

struct CLOCKS {
  // Members are initialized in declaration order, so mgr must stay above top, which takes its
  // pointer.
  std::unique_ptr<VYR_ASGN_INFO_MGR> mgr{new VYR_ASGN_INFO_MGR()};
  std::unique_ptr<TOP> top{new TOP(mgr.get())};
  std::unique_ptr<VYR_CLOCK_COL> col{new VYR_CLOCK_COL()};
  VYR_SECTION* base;
  VYR_SECTION* derived;
  CLOCKS() {
    // Fifty other clocks make the collection hold 52, so a lookup by name has more than its target
    // to choose from.
    for (int i = 0; i < 50; ++i) col->create_clock("other" + std::to_string(i), top.get());
    base = col->create_clock("base", top.get());
    base->create_assignment(nullptr, nullptr, "", "", MRV_VARIABLE_TYPE_CLOCK_PERIOD, nullptr,
                            "10 ns", nullptr);
    derived = col->create_clock("derived", top.get());
    derived->create_assignment(nullptr, nullptr, "", "", MRV_VARIABLE_TYPE_CLOCK_BASE, nullptr,
                               "base", nullptr);
    derived->create_assignment(nullptr, nullptr, "", "", MRV_VARIABLE_TYPE_CLOCK_MULTIPLY, nullptr,
                               "2", nullptr);
    derived->create_assignment(nullptr, nullptr, "", "", MRV_VARIABLE_TYPE_CLOCK_DIVIDE, nullptr,
                               "3", nullptr);
  }
  // Frees the collection before the section its clocks were created with; mgr is destroyed after
  // this body.
  ~CLOCKS() {
    col.reset();
    top.reset();
  }
};

void BM_ClockPeriodOfBase(benchmark::State& state) {
  CLOCKS c;
  BIG_TIME p;
  for (auto _ : state) benchmark::DoNotOptimize(vyr_get_tmax_for(c.base, c.col.get(), &p, false));
}
BENCHMARK(BM_ClockPeriodOfBase);

void BM_ClockPeriodOfDerivedByName(benchmark::State& state) {
  CLOCKS c;
  int delay = 0;
  const std::string name = "derived";
  // Passes the name instead of the section, so finding the clock is part of the timed call.
  for (auto _ : state) benchmark::DoNotOptimize(vyr_get_tmax_for(name, c.col.get(), &delay, false));
}
BENCHMARK(BM_ClockPeriodOfDerivedByName);

void BM_ClockDutyCycleAndOffsetOfDerived(benchmark::State& state) {
  CLOCKS c;
  int duty = 0;
  BIG_TIME off;
  // One iteration makes both calls, so the reported time is their sum.
  for (auto _ : state) {
    benchmark::DoNotOptimize(vyr_get_clock_duty_cycle_for(c.derived, c.col.get(), &duty, false));
    benchmark::DoNotOptimize(vyr_get_clock_offset_for(c.derived, c.col.get(), &off, false));
  }
}
BENCHMARK(BM_ClockDutyCycleAndOffsetOfDerived);

void BM_ClockMultiplyFactor(benchmark::State& state) {
  CLOCKS c;
  int f = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(vyr_get_clock_multiply_for(c.derived, c.col.get(), &f, false, false));
}
BENCHMARK(BM_ClockMultiplyFactor);

}  // namespace

BENCHMARK_MAIN();
