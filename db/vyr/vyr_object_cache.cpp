#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "zrk_object_cache.h"

uint32_t zrk_oc_next_archive_serial() {
  static std::atomic<uint32_t> serial{0};
  return ++serial;
}

std::string zrk_oc_unique_base(const std::string& base) {
  char unique[48];
  std::snprintf(unique, sizeof unique, "-%ld-%u", long(getpid()),
                unsigned(zrk_oc_next_archive_serial()));
  return base + unique;
}
