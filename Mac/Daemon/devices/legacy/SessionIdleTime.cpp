#include "Mac/Daemon/devices/legacy/SessionIdleTime.h"

#include <sdbus-c++/sdbus-c++.h>

#include "Platform/desktop/IdleTime.h"

namespace {

std::optional<uint32_t> fromScreenSaver(const SessionIdleTimeOptions& options) {
  try {
    auto connection = options.busAddress.empty() ? sdbus::createSessionBusConnection()
                                                 : sdbus::createSessionBusConnectionWithAddress(options.busAddress);
    auto proxy = sdbus::createProxy(*connection, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver");
    uint32_t seconds = 0;
    proxy->callMethod("GetSessionIdleTime")
        .onInterface("org.freedesktop.ScreenSaver")
        .withTimeout(options.timeout)
        .storeResultsTo(seconds);
    return seconds;
  } catch (const sdbus::Error&) {
    return std::nullopt;
  }
}

std::optional<uint32_t> fromXServer(const SessionIdleTimeOptions& options) {
  try {
    desktop::IdleTime idle(options.display);
    return static_cast<uint32_t>(idle.secondsIdle());
  } catch (const desktop::IdleTimeError&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<uint32_t> sessionIdleSeconds(const SessionIdleTimeOptions& options) {
  if (auto seconds = fromScreenSaver(options)) return seconds;
  return fromXServer(options);
}
