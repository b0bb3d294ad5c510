// The per-read set of checks: one per segment state and thread, alive as long as the read's
// post-read hooks are.
#include "vyr_read_checks.h"

#include <memory>

VYR_READ_CHECKS& VYR_READ_CHECKS::of(VLT_BASE_SEGMENT& segment) {
  // The hook holds the checks, and a read drops its hooks when it ends either way, so an
  // expired entry belongs to a finished read.
  static thread_local std::vector<std::pair<VLT_SEGMENT_STATE*, std::weak_ptr<VYR_READ_CHECKS>>>
      reads;
  reads.erase(std::remove_if(reads.begin(), reads.end(),
                             [](const auto& r) { return r.second.expired(); }),
              reads.end());
  for (auto& r : reads)
    if (r.first == segment.state()) return *r.second.lock();
  auto checks = std::make_shared<VYR_READ_CHECKS>();
  reads.push_back({segment.state(), checks});
  segment.add_post_read_hook([checks] { checks->run(); });
  return *checks;
}

void VYR_READ_CHECKS::run() {
  for (auto& phase : m_checks)
    for (auto& check : phase) check();
}
