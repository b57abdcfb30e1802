#pragma once
// Thumbwheel turns and clicks of controls assigned to plug-in tasks, for the foreground
// application's registered plug-in: continuous turns pass the device's acceleration filter
// first, scaled by the task's "thumbwheel_factor" in the plug-in's tools manifest. Main
// thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "CrossPlatform/plugin_manager/src/PluginHostState.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "CrossPlatform/plugin_manager/src/PluginQueries.h"
#include "CrossPlatform/plugin_manager/src/ThumbwheelFilter.h"
#include "CrossPlatform/plugin_manager/src/UniqueDeviceIdentifier.h"

class ThumbwheelEvents {
 public:
  ThumbwheelEvents(const PluginHostState& state, const PluginQueries& queries) : state_(state), queries_(queries) {}

  void Feature2150Event(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskId,
                        PluginManager::Event2150Info info);
  void Feature1b04Event(std::uint32_t modelId, std::uint32_t unitId, PluginManager::ButtonEventData data,
                        const std::string& taskName);
  // A device went away: its thumbwheel filter goes with it.
  void DeviceDisconnected(std::uint32_t modelId, std::uint32_t unitId);
  std::size_t ThumbwheelFilterCount() const { return thumbwheelFilters_.size(); }

 private:
  const PluginHostState& state_;
  const PluginQueries& queries_;
  std::map<UniqueDeviceIdentifier, std::shared_ptr<ThumbwheelFilter>> thumbwheelFilters_;
};
