#pragma once
// SessionLock over the system bus: GetSession of $XDG_SESSION_ID (else "auto", the
// caller's own session), then Lock on that session. Each call has its own short-lived
// connection and a bounded reply time; callers are the main thread's rare lock presses.

#include <chrono>
#include <string>

#include "Platform/desktop/SessionLock.h"

namespace desktop {

class Login1SessionLock : public SessionLock {
 public:
  // address: a bus address (tests: a private bus); empty: the system bus.
  explicit Login1SessionLock(std::string address = {}, std::string sessionId = {})
      : address_(std::move(address)), sessionId_(std::move(sessionId)) {}
  bool lock() override;

 private:
  std::string address_;
  std::string sessionId_;
};

}  // namespace desktop
