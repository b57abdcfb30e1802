#pragma once
// Session, sleep and power-off events from logind (org.freedesktop.login1 on the system
// bus): PrepareForSleep and PrepareForShutdown of the manager, and of this process's
// session (XDG_SESSION_ID, else the caller's own session, "auto") its Active property and
// its lock state: the Lock and Unlock signals (logind asking the session's screen locker)
// and the LockedHint property (the locker saying it has locked), told once per change. The
// connection lives on a thread of its own; events are handed to the loop given to start().

#include <memory>
#include <string>

#include "Platform/power/SessionEvents.h"

namespace power {

class LogindSessionEvents : public SessionEvents {
 public:
  // `address` names the bus; empty: the system bus (DBUS_SYSTEM_BUS_ADDRESS or the
  // standard socket). `sessionId` empty: XDG_SESSION_ID, else "auto".
  explicit LogindSessionEvents(std::string address = {}, std::string sessionId = {});
  ~LogindSessionEvents() override;

  bool start(runloop::RunLoop& loop, Handlers handlers) override;
  void stop() override;

  class Connection;

 private:
  std::unique_ptr<Connection> connection_;
};

}  // namespace power
