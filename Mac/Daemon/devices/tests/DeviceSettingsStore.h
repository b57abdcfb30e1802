#pragma once
// A test's settings store as the device objects read it in the agent: with the agent's
// device classes, which give a device without settings its defaults; over a folder of the
// test's or a temporary one (testing/agent/TemporarySettingsStore.h).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "testing/agent/TemporarySettingsStore.h"

namespace agent_testing {

// Completes a store's configuration with the agent's device classes, answering from `liveObjects`.
inline void withAgentDeviceClasses(QBSettingsManager::Configuration& config,
                                   std::shared_ptr<LiveDeviceObjects> liveObjects) {
  config.deviceFactory = std::make_shared<QBDeviceFactory>(std::move(liveObjects));
}

// A store with the agent's device classes over `folder` (its settings files and machine-wide
// root under it), answering from `liveObjects` (none: live objects of the store's own);
// `adjust` may complete its configuration (the writer of its files, the loop timing them).
inline std::unique_ptr<QBSettingsManager> makeDeviceSettingsStore(
    const std::filesystem::path& folder, std::shared_ptr<LiveDeviceObjects> liveObjects = nullptr,
    const std::function<void(QBSettingsManager::Configuration&)>& adjust = {}) {
  QBSettingsManager::Configuration config = testSettingsConfiguration(folder);
  withAgentDeviceClasses(config, liveObjects ? std::move(liveObjects) : std::make_shared<LiveDeviceObjects>());
  if (adjust) adjust(config);
  return std::make_unique<QBSettingsManager>(std::move(config));
}

// Stores `settings` (top-level keys replace the stored ones) for the model and unit.
inline void storeDeviceSettings(QBSettingsManager& store, std::uint32_t modelId, std::uint32_t unitId,
                                const plist::Dictionary& settings) {
  store.accessSettingsByDevicePidUnitId(modelId, unitId);
  store.updateSettingsByDevicePidUnitIdPreferences(modelId, unitId, settings);
}

}  // namespace agent_testing
