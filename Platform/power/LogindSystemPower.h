#pragma once
// Sleep and wake from logind (org.freedesktop.login1 on the system bus). While the
// system is awake a delay inhibitor for sleep is held; PrepareForSleep(true) is
// delivered as "will sleep", and the inhibitor is released when that message is
// acknowledged, which lets the system go to sleep. PrepareForSleep(false) takes a new
// inhibitor and is delivered as "has powered on".
//
// The connection lives on a thread of its own; messages are delivered there.

#include <memory>
#include <string>

#include "Platform/power/SystemPower.h"

namespace power {

class LogindSystemPower : public SystemPower {
 public:
  // `address` names the bus; empty: the system bus (DBUS_SYSTEM_BUS_ADDRESS or the
  // standard socket).
  explicit LogindSystemPower(std::string address = {});
  ~LogindSystemPower() override;

  bool registerForSystemPower(Callback callback) override;
  void allowPowerChange(uint64_t argument) override;
  void deregisterForSystemPower() override;
  bool registered() const override;

  // Whether a sleep inhibitor is held now (for diagnostics and tests).
  bool holdsInhibitor() const;

  class Connection;

 private:
  std::unique_ptr<Connection> connection_;
};

}  // namespace power
