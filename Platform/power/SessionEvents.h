#pragma once
// The user session and the computer's power as the agent follows them: the session
// becoming active or inactive (another user took the seat), the session locking or
// unlocking, the computer about to sleep or having woken, and the computer about to
// power off or restart.
//
// Implementations: LogindSessionEvents (logind on the system bus) and FakeSessionEvents.

#include <functional>

#include "Platform/runloop/RunLoop.h"

namespace power {

class SessionEvents {
 public:
  struct Handlers {
    std::function<void(bool active)> sessionActiveChanged;
    std::function<void(bool locked)> sessionLockedChanged;
    std::function<void(bool start)> prepareForSleep;  // true: will sleep; false: woke
    std::function<void(bool start)> prepareForShutdown;
  };

  virtual ~SessionEvents() = default;

  // Starts delivering events to `handlers` on `loop` (which must outlive the delivery).
  // False when the events cannot be had (nothing is delivered then).
  virtual bool start(runloop::RunLoop& loop, Handlers handlers) = 0;
  // Stops the delivery; once it has returned on the loop's thread no handler runs again.
  virtual void stop() = 0;
};

}  // namespace power
