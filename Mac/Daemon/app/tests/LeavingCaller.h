#pragma once
// A caller of the agent that sends one call without waiting for its answer and leaves the
// bus at once, as a script's `busctl --expect-reply=no` does; and a wait until the bus has
// forgotten such a caller, after which nobody can ask the bus for its user.

#include <sdbus-c++/sdbus-c++.h>

#include <cstdint>
#include <string>

#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Platform/ipc/MethodServer.h"
#include "Platform/ipc/tests/DrivenConnection.h"

namespace agent::testing {

// setDeviceSettings:unitId:settings: with `settings` for a device's settings; the unique
// name the caller had.
inline std::string setDeviceSettingsAndLeave(const std::string& address, std::uint32_t product, std::uint32_t unitId,
                                             const plist::Dictionary& settings) {
  auto connection = sdbus::createSessionBusConnectionWithAddress(address);
  const std::string name = connection->getUniqueName();
  auto proxy = sdbus::createProxy(*connection, kDaemonBusName, kDaemonObjectPath);
  auto call = proxy->createMethodCall(kDaemonAccessInterface, "setDeviceSettingsUnitIdSettings");
  call << product << unitId;
  ipc::writeDictionary(call, settings);
  call.dontExpectReply();
  proxy->callMethod(call);
  return name;  // the connection writes out the call and closes here
}

// The same for the global settings.
inline std::string setGlobalSettingsAndLeave(const std::string& address, const plist::Dictionary& settings) {
  return setDeviceSettingsAndLeave(address, 0xFFFF, 0xFFFF, settings);
}

using ipc::testing::waitUntilTheBusForgets;

}  // namespace agent::testing
