#include "asgn_fixture.h"

#include <algorithm>

int FAKE_OPTION::live = 0;
int AsgnTest::cache_clears = 0;
bool AsgnTest::factory_missing = false;

namespace {
FAKE_OPTION* opt(const VYR_OPTION* o) {
  return reinterpret_cast<FAKE_OPTION*>(const_cast<VYR_OPTION*>(o));
}
FAKE_TARGET* tgt(VYR_OPTION_TARGET* t) { return reinterpret_cast<FAKE_TARGET*>(t); }
}  // namespace

void AsgnTest::SetUp() {
  cache_clears = 0;
  factory_missing = false;
  FAKE_OPTION::live = 0;
  VYR_ASGN_SEAMS& s = vyr_asgn_seams();
  s.create_option = [](VYR_ASSIGNMENT* a, VYR_OPTION_TARGET* t) -> VYR_OPTION* {
    if (factory_missing) return nullptr;
    return (new FAKE_OPTION(a, tgt(t)))->as_option();
  };
  s.set_option_source = [](VYR_OPTION* o, VYR_OPTION_TARGET* src) { opt(o)->source = tgt(src); };
  s.option_target = [](const VYR_OPTION* o) { return opt(o)->target->as_target(); };
  s.option_source = [](const VYR_OPTION* o) {
    return opt(o)->source ? opt(o)->source->as_target() : nullptr;
  };
  s.insert_option = [](VYR_OPTION_TARGET* t, VYR_OPTION* o) { tgt(t)->options.push_back(opt(o)); };
  s.remove_option = [](VYR_OPTION_TARGET* t, VYR_OPTION* o) {
    auto& v = tgt(t)->options;
    v.erase(std::remove(v.begin(), v.end(), opt(o)), v.end());
  };
  s.delete_option = [](VYR_OPTION* o) { delete opt(o); };
  s.dump_option = [](const VYR_OPTION*, std::ostream& out) { out << "option"; };
  s.is_unvisited_instance_name = [](VYR_OPTION_TARGET* t) {
    return tgt(t)->instance_name && !tgt(t)->visited;
  };
  s.clear_resolution_cache = [] { ++cache_clears; };
}

void AsgnTest::TearDown() { vyr_asgn_seams() = VYR_ASGN_SEAMS(); }
