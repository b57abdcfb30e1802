#include "Mac/Daemon/gestures/GestureServices.h"

#include <sdbus-c++/sdbus-c++.h>

#include <mutex>

#include "Mac/Daemon/gestures/MprisPlayers.h"

namespace {

std::mutex gMutex;
std::shared_ptr<GestureServices>& installed() {
  static std::shared_ptr<GestureServices> services;
  return services;
}

}  // namespace

GestureServices& GestureServices::shared() {
  static GestureServices defaults;
  std::lock_guard lock(gMutex);
  return installed() ? *installed() : defaults;
}

void GestureServices::install(std::shared_ptr<GestureServices> services) {
  std::lock_guard lock(gMutex);
  installed() = std::move(services);
}

bool GestureServices::mediaCommand(MediaCommand command, const std::string& applicationPath) {
  // The agent's own connection to the session bus, used from the main loop only.
  static const std::unique_ptr<sdbus::IConnection> connection = []() -> std::unique_ptr<sdbus::IConnection> {
    try {
      return sdbus::createSessionBusConnection();
    } catch (const sdbus::Error&) {
      return nullptr;
    }
  }();
  if (!connection) return false;
  MprisPlayers players(*connection);
  return players.command(command, applicationPath);
}
