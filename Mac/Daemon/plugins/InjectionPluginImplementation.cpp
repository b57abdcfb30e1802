/*
 * Turns touches and dial turns into events for the host, under the fixed tool name "nothing". Each
 * handler first records the model id and then reports if an events sink is set, so before
 * setEvents a touch or update changes just the model id. Option updates also carry the session
 * GUID, which therefore has to be set before they are sent.
 */
#include "Mac/Daemon/plugins/InjectionPluginImplementation.h"

#include "Mac/Daemon/Utils/AgentLog.h"

namespace agent {

namespace {
constexpr const char* kNothingTool = "nothing";
}

InjectionPluginImplementation::InjectionPluginImplementation(const std::string& pluginGUID)
    : pluginGUID_(GUID::FromString(pluginGUID)) {}

void InjectionPluginImplementation::setCurrentModelId(std::uint32_t modelId) {
  if (modelId == currentModelId_) return;
  agentLog("Untagged", 3, "Setting current model Id to: %u", modelId);
  currentModelId_ = modelId;
}

void InjectionPluginImplementation::touchEventForModelIdUnitIdStartToolIdToolOption(std::uint32_t modelId,
                                                                                    std::uint32_t, bool start,
                                                                                    const std::string&,
                                                                                    const std::string&) {
  setCurrentModelId(modelId);
  // A lift (start false) reports nothing; it only refreshes the model id.
  if (start && events_) events_->ToolChanged(pluginGUID_, kNothingTool);
}

void InjectionPluginImplementation::turnEventForModelIdUnitIdSlotRatchetToolIdToolOption(
    std::uint32_t modelId, std::uint32_t, std::int32_t, std::int32_t, const std::string&, const std::string&) {
  // A turn by itself sends no event; the caller follows it with the tool update below, which does.
  setCurrentModelId(modelId);
}

void InjectionPluginImplementation::toolUpdateForModelIdUnitIdToolIdToolOptionToolOptionValue(
    std::uint32_t modelId, std::uint32_t, const std::string&, const std::string& toolOption, const std::string&) {
  setCurrentModelId(modelId);
  // The caller's tool id and option value are not passed on: the host gets "nothing", the option's
  // name and an empty value.
  if (events_) events_->ToolOptionUpdated(pluginGUID_, sessionGUID_, kNothingTool, toolOption, "");
}

}  // namespace agent
