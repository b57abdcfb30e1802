/*
 * Keeps one pending timer and the length of the next wait.
 */
#include "CrossPlatform/travex/src/RecoveryRetry.h"

#include <algorithm>
#include <utility>

namespace corvane::travex {

void RecoveryRetry::PassEndedWithoutItsHosts(std::function<void()> retry) {
  Cancel();
  m_timer = m_loop.addTimer(m_backoff, std::move(retry));
  // The waits run 5, 10, 20 and 30 seconds, as 40 is capped.
  m_backoff = std::min<runloop::Duration>(m_backoff * 2, kMaxBackoff);
}

void RecoveryRetry::HostsBack() {
  Cancel();
  m_backoff = kFirstBackoff;
}

void RecoveryRetry::Cancel() {
  if (m_timer) m_timer->cancel();
  m_timer.reset();
}

}  // namespace corvane::travex
