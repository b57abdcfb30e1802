#include "Platform/desktop/UserActivity.h"

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>

namespace desktop {

bool simulateUserActivity(const std::string& address) {
  try {
    auto connection =
        address.empty() ? sdbus::createSessionBusConnection() : sdbus::createSessionBusConnectionWithAddress(address);
    auto proxy = sdbus::createProxy(*connection, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver");
    proxy->callMethod("SimulateUserActivity")
        .onInterface("org.freedesktop.ScreenSaver")
        .withTimeout(std::chrono::microseconds(std::chrono::seconds(2)));
    return true;
  } catch (const sdbus::Error&) {
    return false;
  }
}

}  // namespace desktop
