/*
 * Holds the process-wide gesture services and their default way of reaching media players. A mutex
 * guards the installed pointer, and shared() falls back to a built-in instance while that pointer
 * is null.
 */
#include "Mac/Daemon/gestures/GestureServices.h"

#include <sdbus-c++/sdbus-c++.h>

#include <mutex>

#include "Mac/Daemon/actions/QueuedActionInjector.h"
#include "Mac/Daemon/gestures/MprisPlayers.h"

namespace {

std::mutex gMutex;
std::shared_ptr<GestureServices>& installed() {
  static std::shared_ptr<GestureServices> services;
  return services;
}

}  // namespace

GestureServices& GestureServices::shared() {
  // The injector is declared before the services that refer to it: statics are destroyed in
  // reverse order, so it outlives them.
  static QueuedActionInjector queued;
  static GestureServices defaults(queued);
  std::lock_guard lock(gMutex);
  return installed() ? *installed() : defaults;
}

void GestureServices::install(std::shared_ptr<GestureServices> services) {
  std::lock_guard lock(gMutex);
  installed() = std::move(services);
}

bool GestureServices::mediaCommand(MediaCommand command, const std::string& applicationPath) {
  // The agent's own connection to the session bus, driven by the main loop and used from
  // it only.
  runloop::RunLoop* loop = runloop::RunLoop::main();
  if (!loop) return false;
  struct Players {
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<MprisPlayers> players;
  };
  // The connection is attempted once, on the first call that finds a main loop. A failure is kept
  // as an empty pair, and later calls then return false without trying again.
  static const Players bus = [loop] {
    Players made;
    try {
      made.connection = sdbus::createSessionBusConnection();
      made.players = std::make_unique<MprisPlayers>(*made.connection, *loop);
    } catch (const sdbus::Error&) {
      made = {};
    }
    return made;
  }();
  if (!bus.players) return false;
  bus.players->command(command, applicationPath);
  return true;
}
