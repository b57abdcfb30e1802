#pragma once
// What a guided tour asks of the agent. Every call goes to the agent link of that moment:
// a tour asks for it afresh before each call, and an unreachable agent answers nothing.
// The window hands in its own (over its agent link); tests hand in theirs.
//
// Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace onboarder::tours {

// One reach of the agent: valid for the calls of one step.
class TourAgentCalls {
 public:
  virtual ~TourAgentCalls() = default;
  virtual plist::Dictionary getDeviceSettingsUnitId(std::uint32_t modelId, std::uint32_t unitId) = 0;
  virtual void setDeviceSettingsUnitIdSettings(std::uint32_t modelId, std::uint32_t unitId,
                                               const plist::Dictionary& settings) = 0;
  // The agent's plug-in row at the index for the model; none past the last row.
  virtual std::optional<plist::Dictionary> getPluginInfoAtIndexWithModelId(std::int32_t index,
                                                                           std::uint32_t modelId) = 0;
  virtual std::int32_t isPluginInstalledForModelIdUnitIdMatchGUID(const std::string& pluginGUID,
                                                                  std::uint32_t modelId, std::uint32_t unitId,
                                                                  bool matchGUID) = 0;
  virtual bool isDeveloperMode() = 0;
  // Hands the install requests over without waiting: every plug-in's result comes back as
  // the plug-in install notification.
  virtual void installPlugins(const plist::Array& requests) = 0;
};

class TourAgent {
 public:
  virtual ~TourAgent() = default;
  // The agent as it can be reached now; null when it cannot.
  virtual std::shared_ptr<TourAgentCalls> daemonProxy() = 0;
};

}  // namespace onboarder::tours
