#include "Platform/desktop/KWinWorkspace.h"

#include <sdbus-c++/sdbus-c++.h>

#include <cstdio>

namespace desktop {

namespace {
constexpr auto kCallTimeout = std::chrono::seconds(5);
}  // namespace

bool KWinWorkspace::call(const char* name, const char* object, const char* interface, const char* method,
                         const std::string* argument) const {
  try {
    auto connection =
        address_.empty() ? sdbus::createSessionBusConnection() : sdbus::createSessionBusConnectionWithAddress(address_);
    auto proxy = sdbus::createProxy(*connection, name, object);
    auto message = proxy->createMethodCall(interface, method);
    if (argument) message << *argument;
    proxy->callMethod(message, std::chrono::duration_cast<std::chrono::microseconds>(kCallTimeout).count());
    return true;
  } catch (const sdbus::Error& e) {
    std::fprintf(stderr, "workspace: KWin's %s.%s (%s) failed: %s\n", interface, method, name, e.what());
    return false;
  }
}

bool KWinWorkspace::toggleShowingDesktop() {
  const std::string shortcut = kShowDesktopShortcut;
  return call(kShortcutsName, kKWinShortcutsObject, kShortcutsInterface, "invokeShortcut", &shortcut);
}

bool KWinWorkspace::switchDesktopBy(int delta) {
  const char* method = delta < 0 ? "previousDesktop" : "nextDesktop";
  for (int step = 0; step < (delta < 0 ? -delta : delta); ++step)
    if (!call(kKWinName, kKWinObject, kKWinInterface, method)) return false;
  return true;
}

}  // namespace desktop
