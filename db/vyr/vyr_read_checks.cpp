// The per-read set of checks: one per segment state and thread, alive as long as the read's
// post-read hooks are.
#include "vyr_read_checks.h"

#include <memory>

VYR_READ_CHECKS& VYR_READ_CHECKS::of(VLT_BASE_SEGMENT& segment) {
  // The hook holds the checks, and a read drops its hooks when it ends either way, so an
  // expired entry belongs to a finished read.
  static thread_local std::vector<std::pair<VLT_SEGMENT_STATE*, std::weak_ptr<VYR_READ_CHECKS>>>
      reads;
  // The read asked last, without taking a reference: each object of a read asks.
  static thread_local VLT_SEGMENT_STATE* last_state = nullptr;
  static thread_local VYR_READ_CHECKS* last_checks = nullptr;
  static thread_local std::weak_ptr<VYR_READ_CHECKS> last_alive;
  if (last_state == segment.state() && !last_alive.expired()) return *last_checks;
  for (auto& r : reads)
    if (r.first == segment.state())
      if (auto live = r.second.lock()) {
        last_state = r.first;
        last_checks = live.get();
        last_alive = live;
        return *live;
      }
  // A new read: entries of finished reads go first, once per read rather than per object.
  reads.erase(std::remove_if(reads.begin(), reads.end(),
                             [](const auto& r) { return r.second.expired(); }),
              reads.end());
  auto checks = std::make_shared<VYR_READ_CHECKS>();
  reads.push_back({segment.state(), checks});
  segment.add_post_read_hook([checks] { checks->run(); });
  last_state = segment.state();
  last_checks = checks.get();
  last_alive = checks;
  return *checks;
}

void VYR_READ_CHECKS::run() {
  for (int phase = OWN; phase < PHASES; ++phase) {
    m_checks[phase].for_each([this](const ENTRY& e) { e.check(e.object, *this); });
    if (phase == OWN) {
      std::sort(m_claims.begin(), m_claims.end());
      for (size_t i = 1; i < m_claims.size(); ++i)
        if (std::get<0>(m_claims[i]) == std::get<0>(m_claims[i - 1]) &&
            std::get<1>(m_claims[i]) == std::get<1>(m_claims[i - 1]))
          fail(std::get<2>(m_claims[i]));
    }
  }
  for (int link = 0; link < LINKS_COUNT; ++link)
    if (m_linked[link] != m_held[link])
      fail(m_total_error[link] ? m_total_error[link] : "link without a holder");
}
