#include "CrossPlatform/plugin_manager/src/ThumbwheelEvents.h"

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

using plugin_log::kPluginManager;

namespace {

constexpr std::uint32_t kThumbwheelFeatureId = 0x2150;

// The order of Event2150Info's filter parameters.
enum FilterParameter { kPeriod = 0, kMinimumSensitivity = 1, kMaximumSensitivity = 2, kSensitivity = 3 };

}  // namespace

void ThumbwheelEvents::Feature2150Event(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskId,
                                        PluginManager::Event2150Info info) {
  PLUGIN_LOG(kPluginManager, 3, "Feature2150Event modelId = %08x, unitId = %08x, state = %d, delta = %d, taskId = %s",
             modelId, unitId, static_cast<int>(info.state), info.delta, taskId.c_str());
  const auto plugin = state_.FindPluginForForegroundApplication();
  if (!plugin) {
    PLUGIN_LOG(kPluginManager, 0, "-- could not find registered plugin! Thumbwheel event will be ignored.");
    return;
  }
  std::int32_t delta = info.delta;
  if (!info.discrete) {
    std::shared_ptr<ThumbwheelFilter>& filter = thumbwheelFilters_[UniqueDeviceIdentifier{modelId, unitId}];
    if (!filter) {
      PLUGIN_LOG(kPluginManager, 3, "-- creating new thumbwheel filter for modelID: 0x%08x unitID: 0x%08x", modelId,
                 unitId);
      filter = std::make_shared<ThumbwheelFilter>();
    }
    bool found = false;
    const int factor = queries_.ManifestIntValue("tools.json", modelId, plugin->PluginGUID(),
                                                 {"tasks", "[name=" + taskId + "] thumbwheel_factor"}, found);
    std::int32_t sensitivity = info.filterParameters[kSensitivity];
    if (found && factor > 0) sensitivity = static_cast<std::int32_t>(static_cast<double>(factor) * sensitivity / 100);
    delta = filter->Filter(delta, info.state != PluginManager::GestureState::Stop, info.filterParameters[kPeriod],
                           info.filterParameters[kMinimumSensitivity], info.filterParameters[kMaximumSensitivity],
                           sensitivity);
  }
  plugin->ThumbwheelTurnEvent(modelId, unitId, kThumbwheelFeatureId, taskId, info.state, delta, info.discrete);
}

void ThumbwheelEvents::Feature1b04Event(std::uint32_t modelId, std::uint32_t unitId,
                                        PluginManager::ButtonEventData data, const std::string& taskName) {
  const int state = static_cast<int>(data.state);
  PLUGIN_LOG(kPluginManager, 3, "===> Button event data: state:%d", state);
  if (state < static_cast<int>(PluginManager::ButtonState::Pressed) ||
      state > static_cast<int>(PluginManager::ButtonState::Released)) {
    PLUGIN_LOG(kPluginManager, 0, "Button state %d is invalid", state);
    return;
  }
  const auto plugin = state_.FindPluginForForegroundApplication();
  if (!plugin) {
    PLUGIN_LOG(kPluginManager, 2, "No registered plugin found for active app %s", state_.foregroundPath.c_str());
    return;
  }
  if (!plugin->isEnabled()) {
    PLUGIN_LOG(kPluginManager, 2, "Registered plugin %s is not enabled", plugin->ExecutablePath().c_str());
    return;
  }
  if (!state_.FindPlugin(plugin->PluginGUID())) {
    PLUGIN_LOG(kPluginManager, 0,
               "Could not find plugin with GUID: %s. This probably means the plugin metadata was not properly "
               "installed.",
               plugin->PluginGUID().ToString().c_str());
    return;
  }
  plugin->ButtonEvent(modelId, unitId, taskName, data.state);
}

void ThumbwheelEvents::DeviceDisconnected(std::uint32_t modelId, std::uint32_t unitId) {
  if (thumbwheelFilters_.erase(UniqueDeviceIdentifier{modelId, unitId}) != 0)
    PLUGIN_LOG(kPluginManager, 3, "-- dropping the thumbwheel filter of modelID: 0x%08x unitID: 0x%08x", modelId,
               unitId);
}
