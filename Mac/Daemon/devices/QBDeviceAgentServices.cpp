#include "Mac/Daemon/devices/QBDeviceAgentServices.h"

#include <mutex>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

namespace {
struct Installed {
  std::mutex mutex;
  std::shared_ptr<QBDeviceAgentServices> services;
};
Installed& installed() {
  static Installed* slot = new Installed();
  return *slot;
}
}  // namespace

QBDeviceAgentServices& QBDeviceAgentServices::shared() {
  static QBDeviceAgentServices defaults;
  auto& slot = installed();
  std::lock_guard<std::mutex> lock(slot.mutex);
  return slot.services ? *slot.services : defaults;
}

void QBDeviceAgentServices::install(std::shared_ptr<QBDeviceAgentServices> services) {
  auto& slot = installed();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.services = std::move(services);
}

void QBDeviceAgentServices::completeDravikDeviceConfigurationContext(QBDravikDevice& device, int context) {
  auto settings = device.currentDeviceSettings();
  if (!settings) return;
  plist::Dictionary global = device.settingsStore().accessGlobalSettings();
  device.setupDevicePidDictContext(global, *settings, context);
}
