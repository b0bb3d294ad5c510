#include "asgn_fixture.h"

#include <algorithm>

int AsgnTest::cache_clears = 0;

namespace {
FAKE_TARGET* tgt(VYR_OPTION_TARGET* t) { return static_cast<FAKE_TARGET*>(t); }
}  // namespace

void AsgnTest::SetUp() {
  cache_clears = 0;
  VYR_ASGN_SEAMS& s = vyr_asgn_seams();
  s.is_unvisited_instance_name = [](VYR_OPTION_TARGET* t) {
    return tgt(t)->instance_name && !tgt(t)->visited;
  };
  s.clear_resolution_cache = [] { ++cache_clears; };
}

void AsgnTest::TearDown() { vyr_asgn_seams() = VYR_ASGN_SEAMS(); }
