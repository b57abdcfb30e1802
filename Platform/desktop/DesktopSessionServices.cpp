#include "Platform/desktop/DesktopSessionServices.h"

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <cstdio>

namespace desktop {

namespace {
constexpr std::chrono::microseconds kReplyTime = std::chrono::seconds(2);
}

DesktopSessionServices::DesktopSessionServices(sdbus::IConnection& connection, std::function<void()> rearm)
    : connection_(connection), rearm_(std::move(rearm)) {}

bool DesktopSessionServices::hasOwner(const char* name) {
  bool owned = false;
  try {
    // The bus's own object answers; it is never served by the caller's loop.
    auto bus = sdbus::createProxy(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    bus->callMethod("NameHasOwner")
        .onInterface("org.freedesktop.DBus")
        .withTimeout(kReplyTime)
        .withArguments(std::string(name))
        .storeResultsTo(owned);
  } catch (const sdbus::Error& e) {
    std::fprintf(stderr, "desktop check: the session bus did not answer for %s: %s\n", name, e.what());
    owned = false;
  }
  if (rearm_) rearm_();
  return owned;
}

bool DesktopSessionServices::desktopIsUp() {
  return hasOwner(kNotificationsName) || hasOwner(kStatusNotifierWatcherName);
}

}  // namespace desktop
