#pragma once
// Whether the user's desktop is up: a session service that only a running desktop
// provides has an owner on the session bus (the notification server, or the panel's
// status-item watcher).

#include <functional>

namespace sdbus {
class IConnection;
}

namespace desktop {

class DesktopSessionServices {
 public:
  // `rearm` runs after each call, for a connection served by a loop (see ipc::BusDriver).
  DesktopSessionServices(sdbus::IConnection& connection, std::function<void()> rearm = {});

  // Asks the bus; a bus that does not answer counts as no desktop.
  bool desktopIsUp();

  static constexpr const char* kNotificationsName = "org.freedesktop.Notifications";
  static constexpr const char* kStatusNotifierWatcherName = "org.kde.StatusNotifierWatcher";

 private:
  bool hasOwner(const char* name);
  sdbus::IConnection& connection_;
  std::function<void()> rearm_;
};

}  // namespace desktop
