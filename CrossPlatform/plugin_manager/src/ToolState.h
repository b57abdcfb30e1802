#pragma once
// Each registered plug-in's current tool and the current option of each of its tools: the
// manifest's defaults, the changes and updates plug-ins report, the alignment of
// Lightroom's "develop" options with those the user offers. Main thread; the messages of
// the server thread reach it through the hand-over its services give.

#include <functional>
#include <string>

#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/HandOverJob.h"
#include "CrossPlatform/plugin_manager/src/IPlugin.h"
#include "CrossPlatform/plugin_manager/src/PluginHostState.h"
#include "CrossPlatform/plugin_manager/src/RegisteredPluginList.h"

class ToolChangeMessage;
class ToolUpdateMessage;

// What the tool state needs of the host: a job handed over to the main run loop.
class ToolStateServices {
 public:
  virtual void HandOver(HandOverJob job, std::function<void()> body) = 0;

 protected:
  ~ToolStateServices() = default;
};

class ToolState {
 public:
  ToolState(PluginHostState& state, ToolStateServices& services) : state_(state), services_(services) {}

  void InitializeDefaultToolOptions(const IPlugin::Ptr& plugin, const RegisteredPluginList::Ptr& registered);
  // Any thread: the change is handed over to the main thread.
  void HandleToolChangeMessage(const ToolChangeMessage& message);
  void HandleToolUpdateMessage(const ToolUpdateMessage& message);
  void ToolChanged(const GUID& pluginGUID, const std::string& toolId);
  void ToolOptionUpdated(const GUID& pluginGUID, const GUID& sessionGUID, const std::string& toolId,
                         const std::string& option, const std::string& value);
  void AlignCurrentToolOptionWithAvailableToolOptions(const std::string& applicationPath);
  void ToolOptionsChanged(const std::string& applicationPath);
  bool SetToolOption(const std::string& toolId, const std::string& option);
  // Whether a tool id is "Unsupported", in any case.
  static bool IsUnsupportedTool(const std::string& toolId);

 private:
  // The tool update job's body.
  void ShowToolUpdate(const ToolUpdateMessage& update);

  PluginHostState& state_;
  ToolStateServices& services_;
};
