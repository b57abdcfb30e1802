#pragma once
// When a device peer's recovery pass ends without a host it was for, the pass runs again
// after a back-off while the host is still wanted: a loss that outlasts a pass (a flood of
// datagrams that drowns the peer's answers, a network that is away for a while) costs no
// more than its own length and one back-off. The back-off starts at kFirstBackoff and
// doubles with each pass that ends without its host, up to kMaxBackoff; a pass that
// brings its hosts back, or finds none to wait for, starts it over.
//
// Main thread only: the retry is a timer of the peer's main loop.

#include <chrono>
#include <functional>

#include "Platform/runloop/RunLoop.h"

namespace corvane::travex {

class RecoveryRetry {
 public:
  static constexpr std::chrono::seconds kFirstBackoff{5};
  static constexpr std::chrono::seconds kMaxBackoff{30};

  explicit RecoveryRetry(runloop::RunLoop& loop) : m_loop(loop) {}
  ~RecoveryRetry() { Cancel(); }
  RecoveryRetry(const RecoveryRetry&) = delete;
  RecoveryRetry& operator=(const RecoveryRetry&) = delete;

  // A pass ended without a host it was for: `retry` runs once the back-off has passed
  // (replacing one that waits), and the next back-off is longer.
  void PassEndedWithoutItsHosts(std::function<void()> retry);
  // A pass brought its hosts back, or had none to wait for: no retry waits, and the next
  // back-off is the first again.
  void HostsBack();
  // No retry waits (the peer stops, or another pass takes over); the back-off stays.
  void Cancel();

  bool IsWaiting() const { return m_timer && m_timer->active(); }
  runloop::Duration NextBackoff() const { return m_backoff; }

 private:
  runloop::RunLoop& m_loop;
  runloop::Duration m_backoff = kFirstBackoff;
  runloop::SourceRef m_timer;
};

}  // namespace corvane::travex
