// Options: 1M lookups by variable type and by parameter name on targets holding 1, 8 and 64
// options (ns/lookup), and the typed accessors per value type (ns/parse).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "vyr_location_sys.h"
#include "vyr_options_sys.h"

namespace {

// Passed to Iterations() by each benchmark here, so the count is fixed and the library does not
// choose its own.
constexpr int kLookups = 1000000;
// Plain variables of different value types.
const int kPlainTypes[] = {21, 11, 12, 22, 10, 13, 14, 2, 329, 335, 336, 201, 204, 205, 206, 203};

class TARGET : public VYR_OPTION_TARGET {};

// Members are destroyed in reverse order: target first, then the assignments, then the manager
// whose pointer every assignment was given. Keep the declarations in this order.
struct FIXTURE {
  std::unique_ptr<VYR_ASGN_INFO_MGR> mgr{new VYR_ASGN_INFO_MGR()};
  std::vector<std::unique_ptr<VYR_ASSIGNMENT>> asgns;
  TARGET target;
  // The assignment stays in asgns, so it outlives this call together with the option made from it
  // on target.
  VYR_OPTION* add(int type, const char* parameter, const char* value) {
    asgns.emplace_back(new VYR_ASSIGNMENT(nullptr, nullptr, "", "t",
                                          static_cast<MRV_VARIABLE_TYPE_ENUM>(type), parameter,
                                          value, nullptr, nullptr, mgr.get()));
    return asgns.back()->create_option(&target);
  }
  // Runs before any member is destroyed, so the options go while their assignments and the manager
  // still exist.
  ~FIXTURE() { target.destroy_all_options(); }
};

void BM_FindByVariableType(benchmark::State& state) {
  FIXTURE f;
  int n = static_cast<int>(state.range(0));
  // Types repeat after 16 options: with 64, each type is on the target four times.
  for (int i = 0; i < n; ++i) f.add(kPlainTypes[i % 16], nullptr, "1");
  // The type of the last option added. For n = 8 that is entry 7, type 2, present once; for n = 64
  // it is entry 15, type 203, first added as the 16th option.
  MRV_VARIABLE_TYPE_ENUM wanted = static_cast<MRV_VARIABLE_TYPE_ENUM>(kPlainTypes[(n - 1) % 16]);
  for (auto _ : state) benchmark::DoNotOptimize(f.target.find_single_option(wanted));
}
BENCHMARK(BM_FindByVariableType)->Arg(1)->Arg(8)->Arg(64)->Iterations(kLookups);

void BM_FindByParameterName(benchmark::State& state) {
  FIXTURE f;
  int n = static_cast<int>(state.range(0));
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("PARAM_" + std::to_string(i));
  // A second loop, because growing names could move the strings and invalidate pointers from
  // c_str(). All options share one type, so only the name tells them apart.
  for (int i = 0; i < n; ++i) f.add(303, names[i].c_str(), "1");
  // The middle name: PARAM_0, PARAM_4 and PARAM_32 for 1, 8 and 64 options.
  const char* wanted = names[n / 2].c_str();
  for (auto _ : state)
    benchmark::DoNotOptimize(f.target.find_single_option(MRV_VARIABLE_TYPE_HDL_PARAM, wanted));
}
BENCHMARK(BM_FindByParameterName)->Arg(1)->Arg(8)->Arg(64)->Iterations(kLookups);

// Typed accessors: one option per value type, parsed on every call.
void BM_TypedGetter(benchmark::State& state) {
  FIXTURE f;
  static const struct {
    int type;
    const char* value;
    const char* label;
  } kinds[] = {{21, "on", "bool"},    {11, "123456", "int"},       {12, "1.5e-3", "double"},
               {10, "high", "enum"},  {13, "10.5 ns", "time"},     {14, "250 MHz", "frequency"},
               {22, "net", "string"}, {156, "Pin_AB7", "location"}};
  const auto& k = kinds[state.range(0)];
  VYR_OPTION* o = f.add(k.type, nullptr, k.value);
  state.SetLabel(k.label);
  for (auto _ : state) {
    // The dispatch sits inside the timed loop, so its cost is part of each result.
    switch (o->get_mrv_value_type()) {
      case MRV_VALUE_TYPE_BOOL: benchmark::DoNotOptimize(o->get_bool_value()); break;
      case MRV_VALUE_TYPE_INT: benchmark::DoNotOptimize(o->get_int_value()); break;
      case MRV_VALUE_TYPE_DOUBLE: benchmark::DoNotOptimize(o->get_double_value()); break;
      case MRV_VALUE_TYPE_ENUM_VALUE: benchmark::DoNotOptimize(o->get_enum_value()); break;
      case MRV_VALUE_TYPE_TIME: benchmark::DoNotOptimize(o->get_time_value()); break;
      case MRV_VALUE_TYPE_STRING:
        // The static_cast has no run-time check; it relies on the value type to imply the option's
        // class.
        benchmark::DoNotOptimize(static_cast<VYR_STRING_OPTION*>(o)->get_value());
        break;
      case MRV_VALUE_TYPE_LOCATION:
        benchmark::DoNotOptimize(static_cast<VYR_LOCATION_OPTION*>(o)->get_opt_type());
        break;
      default: break;
    }
  }
}
// DenseRange includes both ends, so 0 to 7 covers the eight rows of kinds; a new row needs a
// higher end.
BENCHMARK(BM_TypedGetter)->DenseRange(0, 7)->Iterations(kLookups);

}  // namespace

BENCHMARK_MAIN();
