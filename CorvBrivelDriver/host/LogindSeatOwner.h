#pragma once
// The seat's user from logind (org.freedesktop.login1 on the system bus): the User of the
// seat's ActiveSession, followed through the seat's PropertiesChanged. The connection lives
// on a thread of its own; the owner is kept on the host's loop and changes are told there.

#include <memory>
#include <optional>
#include <string>

#include "CorvBrivelDriver/host/PeerPolicy.h"
#include "CorvBrivelDriver/ports/DriverLog.h"
#include "Platform/runloop/RunLoop.h"

namespace driverhost {

class LogindSeatOwner final : public SeatOwner {
 public:
  // `address` names the bus; empty: the system bus (DBUS_SYSTEM_BUS_ADDRESS or the
  // standard socket). What it cannot read, and whose the seat is, is said in `log`, which
  // outlives the object.
  explicit LogindSeatOwner(corvdrv::DriverLog& log, std::string address = {}, std::string seat = "seat0");
  ~LogindSeatOwner() override;

  // False (logged) when logind cannot be reached: nobody is the seat's user then.
  bool start(runloop::RunLoop& loop);
  void stop();

  std::optional<uid_t> activeUid() const override { return uid_; }
  void setChangeHandler(std::function<void()> handler) override { handler_ = std::move(handler); }

  class Connection;

 private:
  void changed(std::optional<uid_t> uid);

  corvdrv::DriverLog& log_;
  std::unique_ptr<Connection> connection_;
  std::optional<uid_t> uid_;
  std::function<void()> handler_;
  std::shared_ptr<LogindSeatOwner*> self_;
};

}  // namespace driverhost
