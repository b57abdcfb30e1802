#pragma once
// Locking the user's session: logind's Session.Lock of the agent's own session, which the
// desktop's screen locker obeys.
//
// Implementations: Login1SessionLock and RecordingSessionLock (tests).

namespace desktop {

class SessionLock {
 public:
  virtual ~SessionLock() = default;
  // True when logind took the request.
  virtual bool lock() = 0;
};

class RecordingSessionLock : public SessionLock {
 public:
  bool lock() override {
    ++locks;
    return succeeds;
  }
  int locks = 0;
  bool succeeds = true;
};

}  // namespace desktop
