#pragma once
// What the injection plug-in inside the agent does for an application without a plug-in
// of its own: it reports the tool "nothing" on touch and turns each dial turn into a
// tool-option update, so the host runs the task the plug-in's manifest assigns to the
// option.

#include <cstdint>
#include <string>

#include "CrossPlatform/plugin_manager/src/PluginManager.h"

namespace agent {

class InjectionPluginImplementation {
 public:
  explicit InjectionPluginImplementation(const std::string& pluginGUID);

  void setEvents(PluginManager::INativePlugin::Events* events) { events_ = events; }
  void setSessionGUID(const GUID& sessionGUID) { sessionGUID_ = sessionGUID; }
  void setCurrentModelId(std::uint32_t modelId);
  std::uint32_t currentModelId() const { return currentModelId_; }

  void touchEventForModelIdUnitIdStartToolIdToolOption(std::uint32_t modelId, std::uint32_t unitId, bool start,
                                                       const std::string& toolId, const std::string& toolOption);
  void turnEventForModelIdUnitIdSlotRatchetToolIdToolOption(std::uint32_t modelId, std::uint32_t unitId,
                                                            std::int32_t slot, std::int32_t ratchet,
                                                            const std::string& toolId, const std::string& toolOption);
  void toolUpdateForModelIdUnitIdToolIdToolOptionToolOptionValue(std::uint32_t modelId, std::uint32_t unitId,
                                                                 const std::string& toolId,
                                                                 const std::string& toolOption,
                                                                 const std::string& toolOptionValue);

 private:
  std::uint32_t currentModelId_ = 0;
  PluginManager::INativePlugin::Events* events_ = nullptr;
  GUID pluginGUID_;
  GUID sessionGUID_;
};

}  // namespace agent
