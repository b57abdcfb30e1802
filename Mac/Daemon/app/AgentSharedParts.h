#pragma once
// The parts of the running agent that the settings-interface object and the application
// delegate both always work with: the main loop, the notification centre, the settings
// store, the user defaults and the device manager. Each outlives its holders.

namespace runloop {
class RunLoop;
}
namespace ipc {
class NotificationCenter;
}
namespace defaults {
class UserDefaults;
}
class QBSettingsManager;

namespace agent {

class AgentDeviceManagerAccess;

struct AgentSharedParts {
  runloop::RunLoop& loop;
  ipc::NotificationCenter& notifications;
  QBSettingsManager& settings;
  defaults::UserDefaults& userDefaults;
  AgentDeviceManagerAccess& devices;
};

}  // namespace agent
