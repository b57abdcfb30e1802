#include "Mac/Daemon/devices/QBDeviceAgentServices.h"

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

void QBDeviceAgentServices::completeDravikDeviceConfigurationContext(QBDravikDevice& device, int context) {
  auto settings = device.currentDeviceSettings();
  if (!settings) return;
  plist::Dictionary global = device.settingsStore().accessGlobalSettings();
  device.setupDevicePidDictContext(global, *settings, context);
}
