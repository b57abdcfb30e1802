#include "CrossPlatform/plugin_manager/src/ToolState.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "CrossPlatform/plugin_manager/src/InboundMessages.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"

using Corvane::RapidJsonUtils::RapidJsonValue;
using plugin_log::kPluginManager;

namespace {

constexpr const char* kAlignedTool = "develop";
constexpr const char* kUnsupportedTool = "Unsupported";
// U+29B8, circled reverse solidus.
constexpr const char* kUnsupportedText = "\xE2\xA6\xB8";

std::string valueText(const std::string& toolId, const ToolUpdateMessage::ToolValue& value) {
  if (ToolState::IsUnsupportedTool(toolId)) return kUnsupportedText;
  switch (value.kind) {
    case ToolUpdateMessage::ToolValue::Number: {
      char text[64];
      std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value.number));
      return text;
    }
    case ToolUpdateMessage::ToolValue::Text:
      return value.text;
    case ToolUpdateMessage::ToolValue::NoValue:
      break;
  }
  return kUnsupportedText;
}

const char* enabledText(bool enabled) { return enabled ? "ENABLED" : "DISABLED"; }

}  // namespace

bool ToolState::IsUnsupportedTool(const std::string& toolId) {
  return toolId.size() == 11 && std::equal(toolId.begin(), toolId.end(), kUnsupportedTool, [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

void ToolState::InitializeDefaultToolOptions(const IPlugin::Ptr& plugin, const RegisteredPluginList::Ptr& registered) {
  for (const IPlugin::ModelId model : plugin->GetSupportedDevices()) {
    const RapidJsonValue root(&plugin->ToolsManifest(model).Wrapped(), false);
    try {
      if (!root.HasMember("tools")) continue;
      for (const RapidJsonValue tool : root["tools"]) {
        const std::string toolId = tool["name"].Get<std::string>();
        const std::string option = tool["tool_options"][0u]["name"].Get<std::string>();
        registered->SetToolOption(toolId, option);
      }
    } catch (const Corvane::RapidJsonUtils::Exception& error) {
      PLUGIN_LOG(kPluginManager, 0, "Caught RapidJsonUtils Exception: %s", error.what());
    }
  }
}

void ToolState::HandleToolChangeMessage(const ToolChangeMessage& message) {
  PLUGIN_LOG(kPluginManager, 2, "We received a tool change message, session %s, tool %s",
             message.SessionGUID().ToString().c_str(), message.ToolId().c_str());
  services_.HandOver(HandOverJob::ToolChange, [this, session = message.SessionGUID(), toolId = message.ToolId()] {
    const auto plugin = state_.registeredPlugins.FindBySessionGUID(session);
    if (!plugin) {
      PLUGIN_LOG(kPluginManager, 2, "could not find plugin for session %s, ignoring tool change",
                 session.ToString().c_str());
      return;
    }
    plugin->SetCurrentToolId(toolId);
    if (state_.renderer)
      state_.renderer->toolChange(plugin->PluginGUID().ToString(), session.ToString(), toolId,
                                  plugin->CurrentToolOption(toolId));
  });
}

void ToolState::ToolChanged(const GUID& pluginGUID, const std::string& toolId) {
  const auto plugin = state_.registeredPlugins.FindByPluginGUID(pluginGUID);
  if (!plugin) return;
  PLUGIN_LOG(kPluginManager, 3, "Tool changed callback for plugin: %s, toolId = %s", plugin->ExecutablePath().c_str(),
             toolId.c_str());
  plugin->SetCurrentToolId(toolId);
  if (state_.renderer)
    state_.renderer->toolChange(pluginGUID.ToString(), plugin->SessionGUID().ToString(), toolId,
                                plugin->CurrentToolOption(toolId));
}

void ToolState::HandleToolUpdateMessage(const ToolUpdateMessage& message) {
  PLUGIN_LOG(kPluginManager, 3, "We received a tool update message");
  services_.HandOver(HandOverJob::ToolUpdate, [this, update = ToolUpdateMessage(message)] { ShowToolUpdate(update); });
}

void ToolState::ShowToolUpdate(const ToolUpdateMessage& update) {
  PLUGIN_LOG(kPluginManager, 3, "Tool id = %s", update.ToolId().c_str());
  // Shown for the foreground application's plug-in, whichever session sent it.
  const auto plugin = state_.registeredPlugins.FindByProcessIdentifierOrExecutablePath(state_.foregroundProcessId,
                                                                                       state_.foregroundPath);
  if (!plugin || update.Options().empty()) return;
  const auto& [option, value] = *update.Options().begin();
  const std::string text = valueText(update.ToolId(), value);
  PLUGIN_LOG(kPluginManager, 3, "toolUpdate (pluginGUID = %s)", plugin->PluginGUID().ToString().c_str());
  if (state_.renderer)
    state_.renderer->toolUpdate(plugin->PluginGUID().ToString(), plugin->SessionGUID().ToString(), update.ToolId(),
                                option, text);
  if (!update.PlayTask().empty() && state_.eventHandler)
    state_.eventHandler->ExecuteTask(plugin->PluginGUID(), update.PlayTask());
}

void ToolState::ToolOptionUpdated(const GUID& pluginGUID, const GUID& sessionGUID, const std::string& toolId,
                                  const std::string& option, const std::string& value) {
  if (state_.renderer)
    state_.renderer->toolUpdate(pluginGUID.ToString(), sessionGUID.ToString(), toolId, option, value);
}

void ToolState::AlignCurrentToolOptionWithAvailableToolOptions(const std::string& applicationPath) {
  PLUGIN_LOG(kPluginManager, 3, "===> About to align current tool option with available tool options.");
  const auto registered =
      state_.registeredPlugins.FindByPluginGUIDandApplication(PluginHostState::LightroomPluginGUID(), applicationPath);
  if (!registered) {
    PLUGIN_LOG(kPluginManager, 3, "The Lightroom plugin is not installed.");
    return;
  }
  PLUGIN_LOG(kPluginManager, 3, "Ensuring current tool option is in selected list...");
  const std::string current = registered->CurrentToolOption(kAlignedTool);
  std::string firstEnabled;
  const IPlugin::Ptr plugin = state_.FindPlugin(PluginHostState::LightroomPluginGUID());
  if (!plugin) {
    PLUGIN_LOG(kPluginManager, 0, "Could not find manifest for Lightroom plugin!");
    return;
  }
  std::vector<PluginManager::EventHandler::ToolOptionEnabled> choices;
  if (state_.eventHandler)
    choices = state_.eventHandler->ToolOptionsEnabledArray(state_.lastDialModelId, state_.lastDialUnitId,
                                                           applicationPath, kAlignedTool);

  const RapidJsonValue root(&plugin->ToolsManifest(state_.lastDialModelId).Wrapped(), false);
  try {
    for (const RapidJsonValue tool : root["tools"]) {
      const std::string name = tool["name"].Get<std::string>();
      PLUGIN_LOG(kPluginManager, 3, "-- Iterating over tool %s", name.c_str());
      if (name != kAlignedTool) {
        PLUGIN_LOG(kPluginManager, 3, "     -- %s is not a supported tool for customized tool options.", name.c_str());
        continue;
      }
      for (const RapidJsonValue option : tool["tool_options"]) {
        const std::string optionName = option["name"].Get<std::string>();
        bool enabled = false;
        const auto choice = std::find_if(choices.begin(), choices.end(),
                                         [&](const auto& entry) { return entry.optionName == optionName; });
        if (choice != choices.end()) {
          enabled = choice->enabled;
          PLUGIN_LOG(kPluginManager, 3, "        -- Tool option (customized): %s is %s", optionName.c_str(),
                     enabledText(enabled));
        } else {
          enabled = option["enabled"].Get<bool>();
          PLUGIN_LOG(kPluginManager, 3, "        -- Tool option (default): %s is %s", optionName.c_str(),
                     enabledText(enabled));
        }
        if (!enabled) continue;
        if (firstEnabled.empty()) {
          firstEnabled = optionName;
          PLUGIN_LOG(kPluginManager, 3, "        -- Found first selected tool option: %s", optionName.c_str());
        }
        if (optionName == current) {
          PLUGIN_LOG(kPluginManager, 3,
                     "        -- Current tool option matches enabled tool option: %s. No change needed.",
                     optionName.c_str());
          return;
        }
      }
    }
  } catch (const Corvane::RapidJsonUtils::Exception& error) {
    PLUGIN_LOG(kPluginManager, 0, "Exception processing tools: %s", error.what());
  }
  if (firstEnabled.empty()) return;
  PLUGIN_LOG(kPluginManager, 3, "-- The first enabled tool option: %s does not match the current tool option %s.",
             firstEnabled.c_str(), current.c_str());
  PLUGIN_LOG(kPluginManager, 3, "-- Setting the current tool option to: %s", firstEnabled.c_str());
  registered->SetCurrentToolId(kAlignedTool);
  registered->SetCurrentToolOption(firstEnabled);
}

void ToolState::ToolOptionsChanged(const std::string& applicationPath) {
  AlignCurrentToolOptionWithAvailableToolOptions(applicationPath);
}

bool ToolState::SetToolOption(const std::string& toolId, const std::string& option) {
  const auto plugin = state_.registeredPlugins.FindByProcessIdentifierOrExecutablePath(state_.foregroundProcessId,
                                                                                       state_.foregroundPath);
  if (!plugin) {
    PLUGIN_LOG(kPluginManager, 0, "Could not find registered plugin for foreground application.");
    return false;
  }
  plugin->SetToolOption(toolId, option);
  return true;
}
