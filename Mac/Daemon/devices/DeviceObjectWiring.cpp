#include "Mac/Daemon/devices/DeviceObjectWiring.h"

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/QBPluginHost.h"

QBSettingsManager& DeviceObjectWiring::settingsStore() const {
  return settings ? *settings : QBSettingsManager::instance();
}

QBPluginHost& DeviceObjectWiring::pluginHost() const {
  return featureServices ? featureServices->pluginHost() : QBPluginHost::shared();
}
