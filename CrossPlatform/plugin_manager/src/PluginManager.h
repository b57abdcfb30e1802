#pragma once
// The application plug-in host, as the rest of the agent reaches it: the facade object
// (the agent's composition makes one and hands it to the parts that use it), the callbacks
// the agent implements (EventHandler), the interface of plug-ins that live inside the
// agent (INativePlugin) and the records that cross the facade.
//
// The facade forwards each operation to its implementation object (PluginManagerImpl),
// which runs the loopback WebSocket server plug-ins connect to. The agent calls the facade
// on its main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/CAdobeIllustratorGarbageCollector.h"
#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/HostClock.h"
#include "Platform/runloop/RunLoop.h"

class IVaridivo;
class GenericResponseMessage;
class ToolChangeMessage;
class ToolUpdateMessage;

class PluginManager {
 public:
  class PluginManagerImpl;
  class EventHandler;
  class INativePlugin;

  enum class ButtonState : std::uint8_t { Pressed = 1, Repeated = 2, Released = 3 };
  enum class GestureState : std::uint8_t { Start = 1, Continue = 2, Stop = 3 };

  struct PluginInfo {
    std::string name;
    GUID pluginGUID;
    bool whiteListed = false;
    bool native = false;
  };
  struct ButtonEventData {
    ButtonState state;
  };
  struct VantorEventData {
    std::uint8_t rotation = 0;  // 0 inactive, 1 start, 2 in progress, 3 stop
    std::int32_t slot = 0;
    std::int32_t ratchet = 0;
    std::uint8_t proximity = 0;  // 1 start, 3 stop
    std::uint8_t touch = 0;      // 1 start, 3 stop
    std::uint8_t tap = 0;        // 1 tap
    std::uint8_t press = 0;      // 1 start, 3 long press, 5 stop
    std::int32_t speed = 0;
  };
  struct Event2150Info {
    GestureState state;
    std::int32_t delta = 0;
    bool discrete = false;
    std::int32_t filterParameters[4] = {};
  };

  // The plug-in flags file "flags.json": "global" lists every plug-in's flags, a member
  // named by a plug-in GUID's text form that plug-in's own.
  class PluginFlags {
   public:
    // The global flags, then the plug-in's; raises std::runtime_error when the file cannot
    // be read and nlohmann::json's exceptions for bad JSON or a flag that is no text.
    static std::vector<std::string> ReadFlagsFromJsonFile(const GUID& pluginGUID, const std::string& path);
  };

  // `clock` is the host's (never empty; the system's monotonic clock in a program): it
  // stamps the device events plug-ins get and measures the connections' deadlines. `loop` is
  // the main loop (which outlives the host) the dial's gestures are timed on.
  PluginManager(host_clock::Clock clock, runloop::RunLoop& loop);
  virtual ~PluginManager();
  PluginManager(const PluginManager&) = delete;
  PluginManager& operator=(const PluginManager&) = delete;

  // Stores the plug-ins folder (the signature key "public.pem" lies in it) and the agent's
  // callbacks (may be null). Called once, before any other operation.
  void Initialize(const std::string& pluginsFolder, EventHandler* eventHandler);
  void Initialize(const std::string& pluginsFolder, EventHandler* eventHandler, const std::string& sdkPluginsFolder);

  void StartServer();
  void StopServer();
  // Queues one text frame for the connection of a session; nothing when there is none.
  void SendMessageToPlugin(const GUID& sessionGUID, const std::string& message);

  // Registry (the GUID's text is the package folder's name).
  void ScanAndAddPlugin(const GUID& pluginGUID, const std::string& folder);
  void RemovePlugin(const GUID& pluginGUID);
  // Reads an installed package's manifests again (its tools among them), checking its
  // signature again; false when there is no such package or it cannot be read now.
  bool ReloadPlugin(const GUID& pluginGUID);
  // Takes the object when it answers true.
  bool RegisterNativePlugin(const GUID& pluginGUID, const std::string& executablePath, INativePlugin* nativePlugin);
  bool UnregisterNativePlugin(const GUID& pluginGUID);

  // Activation and enabling.
  void ApplicationDidGoToForeground(const std::string& executablePath, std::uint32_t processId);
  // Turns the plug-ins' application profiles on or off, for all plug-ins.
  virtual void ProfilesEnabled(bool enabled);
  bool EnablePlugin(const GUID& pluginGUID, bool enable);
  void DeviceConnected(std::uint32_t modelId, bool connected);
  void EnableDeveloperMode(bool on);
  bool isDeveloperMode() const;
  bool HasRegisteredPluginWithExecutablePath(const std::string& executablePath) const;
  GUID SessionGUIDForPluginGUID(const GUID& pluginGUID) const;

  // Device events for the foreground application's plug-in (main thread): each raw dial
  // report, while not ignored; continuous and discrete thumbwheel turns of a plug-in task;
  // clicks of a control assigned to a plug-in task. A device that went away loses its
  // thumbwheel filter.
  void Feature4600Event(std::uint32_t modelId, std::uint32_t unitId, const VantorEventData& data);
  void IgnoreVantorEvents(bool ignore);
  void Feature2150Event(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskId,
                        const Event2150Info& info);
  void Feature1b04Event(std::uint32_t modelId, std::uint32_t unitId, const ButtonEventData& data,
                        const std::string& taskName);
  void DeviceDisconnected(std::uint32_t modelId, std::uint32_t unitId);

  // Tool state.
  bool SetToolOption(const std::string& toolId, const std::string& option);
  void ToolOptionsChanged(const std::string& applicationPath);

  // Manifest queries.
  bool HasPluginWithExecutablePath(const std::string& executablePath, PluginInfo& info) const;
  // Whether the path is an executable of the package of the GUID, white-listed or not.
  bool IsExecutableOfPlugin(const GUID& pluginGUID, const std::string& executablePath) const;
  std::string ManifestFilePath(std::uint32_t modelId, const std::string& manifest, const GUID& pluginGUID) const;
  std::string PluginGalleryPath(const GUID& pluginGUID) const;
  std::string PluginLanguagesPath(const GUID& pluginGUID) const;
  bool isWhiteListedPluginGUID(const GUID& pluginGUID) const;
  std::string getPublisherNameForPluginGUID(const GUID& pluginGUID) const;
  std::string getVersionForPluginGUID(const GUID& pluginGUID) const;
  std::string ManifestStringValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                                  const std::vector<std::string>& keyPath, bool& found) const;
  int ManifestIntValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                       const std::vector<std::string>& keyPath, bool& found) const;
  bool ManifestBoolValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                         const std::vector<std::string>& keyPath, bool& found) const;
  bool GetPluginProfileInfo(int index, GUID& pluginGUID, std::uint32_t modelId, std::string& path,
                            std::string& name) const;
  bool GetPluginProfileInfo(const GUID& pluginGUID, int index, std::string& path, std::string& name) const;
  bool GetPluginProfileInfo(const GUID& pluginGUID, int index, std::string& path, std::string& name,
                            std::string& nameSuffix) const;
  int GetProfileApplicationPathCount(const GUID& pluginGUID) const;
  std::string TaskNameForTaskId(const GUID& pluginGUID, std::uint32_t modelId, std::uint32_t taskId) const;

  // The overlay renderer (null without one).
  std::shared_ptr<IVaridivo> getVaridivo() const;
  // The agent's Illustrator cleanup, asked while Illustrator's plug-in is in front.
  void SetIllustratorCollector(std::shared_ptr<CAdobeIllustratorGarbageCollector::Collector> collector);

  // The clock the host was made with (for the plug-ins made for it).
  const host_clock::Clock& clock() const;
  PluginManagerImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<PluginManagerImpl> impl_;
};

// The agent's side of the host.
class PluginManager::EventHandler {
 public:
  enum class VantorEvent { Press = 1, Rotate = 2, PressAndRotate = 3 };
  enum class VantorGestureState { EventStart = 1, EventContinue = 2, EventEnd = 3, SinglePress = 4 };
  struct ToolOptionEnabled {
    std::string optionName;
    bool enabled = false;
  };

  virtual ~EventHandler() = default;
  virtual void PluginRegistered(const std::string& applicationPath, std::uint32_t processId, const GUID& pluginGUID,
                                bool& enable) = 0;
  virtual void PluginUnregistered(const std::string& applicationPath, std::uint32_t processId,
                                  const GUID& pluginGUID) = 0;
  virtual void PluginConnectionLost(const std::string& applicationPath, std::uint32_t processId,
                                    const GUID& pluginGUID) = 0;
  virtual void DivertKey(std::int32_t controlId, bool divert) = 0;
  virtual void SetRatchetMode(bool ratchet) = 0;
  virtual std::string TaskIdForEventAndApplication(std::uint32_t modelId, std::uint32_t unitId, VantorEvent event,
                                                   const std::string& applicationPath) = 0;
  virtual void ExecuteTask(std::uint32_t modelId, std::uint32_t unitId, std::uint32_t taskId, VantorEvent event,
                           VantorGestureState state, std::int32_t slot, std::int32_t ratchet, bool further) = 0;
  virtual void ExecuteTask(const GUID& pluginGUID, const std::string& taskName) = 0;
  virtual std::vector<ToolOptionEnabled> ToolOptionsEnabledArray(std::uint32_t modelId, std::uint32_t unitId,
                                                                 const std::string& applicationPath,
                                                                 const std::string& toolName) = 0;
  virtual void SetPluginFlags(const GUID& pluginGUID, std::vector<std::string>& flags) = 0;
  virtual void GenericPluginResponse(GUID pluginGUID, GUID sessionGUID, std::string name, std::string message,
                                     std::string extra) = 0;
};

// A plug-in that lives inside the agent. The registered record that wraps it writes both
// GUIDs into it.
class PluginManager::INativePlugin {
 public:
  class Events;

  virtual void SetSessionGUID(const GUID& /*sessionGUID*/) {}
  virtual void Subscribe(Events* events) { events_ = events; }
  virtual Events* GetEvents() { return events_; }
  virtual ~INativePlugin() = default;
  virtual void ButtonEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskId,
                           ButtonState state) = 0;
  virtual void TouchEvent(std::uint32_t modelId, std::uint32_t unitId, bool touching, const std::string& currentToolId,
                          const std::string& currentToolOption) = 0;
  virtual void TurnEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskId, std::int32_t delta,
                         std::int32_t ratchetDelta, const std::string& currentToolId,
                         const std::string& currentToolOption) = 0;
  virtual void ThumbwheelTurnEvent(std::uint32_t modelId, std::uint32_t unitId, std::uint32_t featureId,
                                   const std::string& taskId, GestureState state, std::int32_t delta) = 0;
  virtual void Activate(bool /*activate*/, std::uint32_t /*processId*/) {}
  virtual void Enable(bool /*enable*/) {}
  virtual void ToolOptionUpdated(std::uint32_t modelId, std::uint32_t unitId, const std::string& toolId,
                                 const std::string& toolOption) = 0;

  Events* events_ = nullptr;
  GUID pluginGUID_;
  GUID sessionGUID_;
};

// How a native plug-in talks back to the host.
class PluginManager::INativePlugin::Events {
 public:
  virtual ~Events() = default;
  virtual void ToolChanged(const GUID& pluginGUID, const std::string& toolId) = 0;
  virtual void ToolOptionUpdated(const GUID& pluginGUID, const GUID& sessionGUID, const std::string& toolId,
                                 const std::string& option, const std::string& value) = 0;
  virtual void HandleGenericResponseMessage(const GenericResponseMessage& message) = 0;
  virtual void HandleToolChangeMessage(const ToolChangeMessage& message) = 0;
  virtual void HandleToolUpdateMessage(const ToolUpdateMessage& message) = 0;
  virtual void HandleDisconnect(const GUID& sessionGUID) = 0;
  virtual void HandleGetPluginFlags(const GUID& pluginGUID, std::vector<std::string>& flags) = 0;
};
