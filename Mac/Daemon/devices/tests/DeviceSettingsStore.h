#pragma once
// A test's settings store as the device objects read it in the agent: with the agent's
// device classes, which give a device without settings its defaults; over a folder of the
// test's or a temporary one (testing/agent/TemporarySettingsStore.h).

#include <cstdint>
#include <filesystem>
#include <memory>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "testing/agent/TemporarySettingsStore.h"

namespace agent_testing {

// Completes a store's configuration with the agent's device classes.
inline void withAgentDeviceClasses(QBSettingsManager::Configuration& config) {
  config.deviceFactory = std::make_shared<QBDeviceFactory>();
}

// A store with the agent's device classes over `folder` (its settings files and machine-wide
// root under it).
inline std::unique_ptr<QBSettingsManager> makeDeviceSettingsStore(const std::filesystem::path& folder) {
  QBSettingsManager::Configuration config = testSettingsConfiguration(folder);
  withAgentDeviceClasses(config);
  return std::make_unique<QBSettingsManager>(std::move(config));
}

// Stores `settings` (top-level keys replace the stored ones) for the model and unit.
inline void storeDeviceSettings(QBSettingsManager& store, std::uint32_t modelId, std::uint32_t unitId,
                                const plist::Dictionary& settings) {
  store.accessSettingsByDevicePidUnitId(modelId, unitId);
  store.updateSettingsByDevicePidUnitIdPreferences(modelId, unitId, settings);
}

}  // namespace agent_testing
