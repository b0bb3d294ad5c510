// The closing line of a bench: the targets it meets, or the ones it misses.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

inline void bench_print_targets(const std::vector<std::string>& missed, const std::string& met) {
  if (missed.empty()) {
    std::printf("targets met: %s\n", met.c_str());
    return;
  }
  std::printf("targets missed:");
  for (const std::string& m : missed) std::printf(" [%s]", m.c_str());
  std::printf("\n");
}
