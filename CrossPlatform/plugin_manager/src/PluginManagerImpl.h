#pragma once
// The plug-in host's implementation object: the loopback WebSocket server on a thread of
// its own, the connections of registered plug-ins, and the hand-over of work from the
// server thread to the agent's main run loop, tagged with the server's generation (the
// stop count) so that work of an earlier run is dropped.
//
// Threads: StartServer, StopServer and every handed-over job run on the main thread; the
// server thread runs Run(), the connection handlers and everything posted to the server.
// The connections map belongs to the server thread. The plug-in list is read and extended
// by both threads, under its own lock; the registered plug-in list, the foreground
// application, the tool state and the renderer belong to the main thread.
//
// The host is composed of parts, each of one subject, layered bottom to top: what they
// share (PluginHostState), the manifest queries (PluginQueries), the renderer
// (OverlayBinding), the tool state (ToolState), activation (PluginActivation), the dial's
// gestures (DialEvents), thumbwheel and button events (ThumbwheelEvents) and the registry
// (PluginRegistry). A part hears from the host through the services interface it owns,
// which this object implements; this object holds the server and wires the parts.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "CrossPlatform/plugin_manager/src/DialEvents.h"
#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/HandOverJob.h"
#include "CrossPlatform/plugin_manager/src/IVaridivoCallback.h"
#include "CrossPlatform/plugin_manager/src/OverlayBinding.h"
#include "CrossPlatform/plugin_manager/src/PluginActivation.h"
#include "CrossPlatform/plugin_manager/src/PluginConnection.h"
#include "CrossPlatform/plugin_manager/src/PluginHostState.h"
#include "CrossPlatform/plugin_manager/src/PluginList.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "CrossPlatform/plugin_manager/src/PluginQueries.h"
#include "CrossPlatform/plugin_manager/src/PluginRegistry.h"
#include "CrossPlatform/plugin_manager/src/RegisteredPluginList.h"
#include "CrossPlatform/plugin_manager/src/SignalEvent.h"
#include "CrossPlatform/plugin_manager/src/ThumbwheelEvents.h"
#include "CrossPlatform/plugin_manager/src/ToolState.h"
#include "Platform/ipc/TcpPeerLookup.h"

class PluginWebSocketServer;
class JSONMessage;
class RegistrationMessage;
class ToolChangeMessage;
class ToolUpdateMessage;
class GenericResponseMessage;

class PluginManager::PluginManagerImpl : public PluginManager::INativePlugin::Events,
                                         public IVaridivoCallback,
                                         public ToolStateServices,
                                         public PluginRegistryServices {
 public:
  enum ServerState : std::uint32_t { kStopped = 0, kStarted = 1, kStopping = 2 };

  static constexpr std::uint16_t kDefaultPort = 10134;
  static constexpr std::size_t kMaxMessageLength = 2048;

  // How the server thread waits between listen attempts: the wanted wait, and the event
  // a stop signals; true when the stop came. The default waits on the event.
  using ListenRetryWait = std::function<bool(std::chrono::seconds wanted, SignalEvent& stopRequested)>;
  using RegistrationHandler = PluginRegistry::RegistrationHandler;

  static constexpr std::uint32_t kDialModelId = PluginHostState::kDialModelId;
  static constexpr const char* kGlobalPluginName = PluginHostState::kGlobalPluginName;
  static const GUID& GlobalPluginGUID() { return PluginHostState::GlobalPluginGUID(); }
  static const GUID& IllustratorPluginGUID() { return PluginHostState::IllustratorPluginGUID(); }
  static const GUID& LightroomPluginGUID() { return PluginHostState::LightroomPluginGUID(); }

  // `clock` (never empty) stamps the messages and measures the deadlines and log limits.
  PluginManagerImpl(host_clock::Clock clock, runloop::RunLoop& loop);
  ~PluginManagerImpl() override;
  PluginManagerImpl(const PluginManagerImpl&) = delete;
  PluginManagerImpl& operator=(const PluginManagerImpl&) = delete;

  // Stores the folders and the handler, scans both folders, creates the renderer and
  // registers the global package with it.
  void Initialize(const std::string& pluginsFolder, PluginManager::EventHandler* eventHandler);
  void setSDKPluginDirectoryPath(const std::string& folder) { state_.folders.sdk = folder; }

  void StartServer();
  void StopServer();
  void SendMessageToPlugin(const GUID& sessionGUID, const std::string& message) override;

  // Registry and registration.
  void BuildPluginList() { registry_.BuildPluginList(); }
  void BuildPluginList(const std::string& folder, PluginList& list) { registry_.BuildPluginList(folder, list); }
  void ScanAndAddPlugin(const std::string& name, const std::string& folder) {
    registry_.ScanAndAddPlugin(name, folder);
  }
  bool VerifySignedPlugin(const IPlugin::Ptr& plugin) const { return registry_.VerifySignedPlugin(plugin); }
  void RemovePlugin(const GUID& pluginGUID) { registry_.RemovePlugin(pluginGUID); }
  bool ReloadPlugin(const GUID& pluginGUID) { return registry_.ReloadPlugin(pluginGUID); }
  bool RegisterNativePlugin(const GUID& pluginGUID, const std::string& executablePath,
                            PluginManager::INativePlugin* nativePlugin) {
    return registry_.RegisterNativePlugin(pluginGUID, executablePath, nativePlugin);
  }
  bool UnregisterNativePlugin(const GUID& pluginGUID) { return registry_.UnregisterNativePlugin(pluginGUID); }
  void HandleDisconnect(const GUID& sessionGUID) override { registry_.HandleDisconnect(sessionGUID); }
  void HandleGetPluginFlags(const GUID& pluginGUID, std::vector<std::string>& flags) override {
    registry_.HandleGetPluginFlags(pluginGUID, flags);
  }
  static bool processBelongsToCurrentUser(std::uint64_t processId) {
    return PluginRegistry::processBelongsToCurrentUser(processId);
  }
  // A copy of the plug-in list.
  PluginList GetPluginList() const { return state_.GetPluginList(); }

  // Activation and enabling.
  void ApplicationDidGoToForeground(const std::string& path, std::uint32_t processId) {
    activation_.ApplicationDidGoToForeground(path, processId);
  }
  void SendPluginActivationMessages() { activation_.SendPluginActivationMessages(); }
  void EnableAllPlugins(bool enable) { activation_.EnableAllPlugins(enable); }
  void ProfilesEnabled(bool enabled) { activation_.ProfilesEnabled(enabled); }
  bool EnablePlugin(const RegisteredPluginList::Ptr& plugin, bool enable) {
    return activation_.EnablePlugin(plugin, enable);
  }
  bool EnablePlugin(const GUID& pluginGUID, bool enable) { return activation_.EnablePlugin(pluginGUID, enable); }
  void EnableDeveloperMode(bool on) { activation_.EnableDeveloperMode(on); }
  bool isDeveloperMode() const { return state_.developerMode; }
  // A dial keyboard came or went: the ratchet mode is sent anew, the overlay dismissed.
  void DeviceConnected(std::uint32_t modelId, bool connected);
  bool ratchetModeSent() const { return dial_.ratchetModeSent(); }
  void setRatchetModeSent(bool sent) { dial_.setRatchetModeSent(sent); }
  bool HasRegisteredPluginWithExecutablePath(const std::string& path) const {
    return activation_.HasRegisteredPluginWithExecutablePath(path);
  }
  GUID SessionGUIDForPluginGUID(const GUID& pluginGUID) const {
    return activation_.SessionGUIDForPluginGUID(pluginGUID);
  }

  // Tool state.
  void ToolChanged(const GUID& pluginGUID, const std::string& toolId) override {
    toolState_.ToolChanged(pluginGUID, toolId);
  }
  void ToolOptionUpdated(const GUID& pluginGUID, const GUID& sessionGUID, const std::string& toolId,
                         const std::string& option, const std::string& value) override {
    toolState_.ToolOptionUpdated(pluginGUID, sessionGUID, toolId, option, value);
  }
  void AlignCurrentToolOptionWithAvailableToolOptions(const std::string& applicationPath) {
    toolState_.AlignCurrentToolOptionWithAvailableToolOptions(applicationPath);
  }
  void ToolOptionsChanged(const std::string& applicationPath) { toolState_.ToolOptionsChanged(applicationPath); }
  bool SetToolOption(const std::string& toolId, const std::string& option) {
    return toolState_.SetToolOption(toolId, option);
  }

  // Manifest queries.
  const PluginQueries& queries() const { return queries_; }
  std::string ManifestStringValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                                  const std::vector<std::string>& keyPath, bool& found) const {
    return queries_.ManifestStringValue(manifest, modelId, pluginGUID, keyPath, found);
  }
  int ManifestIntValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                       const std::vector<std::string>& keyPath, bool& found) const {
    return queries_.ManifestIntValue(manifest, modelId, pluginGUID, keyPath, found);
  }
  bool ManifestBoolValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                         const std::vector<std::string>& keyPath, bool& found) const {
    return queries_.ManifestBoolValue(manifest, modelId, pluginGUID, keyPath, found);
  }
  bool HasPluginWithExecutablePath(const std::string& path, PluginManager::PluginInfo& info) const {
    return queries_.HasPluginWithExecutablePath(path, info);
  }
  bool IsExecutableOfPlugin(const GUID& pluginGUID, const std::string& path) const {
    return queries_.IsExecutableOfPlugin(pluginGUID, path);
  }
  bool isWhiteListedPluginGUID(const GUID& pluginGUID) const { return queries_.isWhiteListedPluginGUID(pluginGUID); }
  std::string ManifestFilePath(std::uint32_t modelId, const std::string& manifest, const GUID& pluginGUID) const {
    return queries_.ManifestFilePath(modelId, manifest, pluginGUID);
  }
  std::string getPublisherNameForGUID(const GUID& pluginGUID) const {
    return queries_.getPublisherNameForGUID(pluginGUID);
  }
  std::string getVersionForPluginGUID(const GUID& pluginGUID) const {
    return queries_.getVersionForPluginGUID(pluginGUID);
  }
  std::string PluginGalleryPath(const GUID& pluginGUID) const { return queries_.PluginGalleryPath(pluginGUID); }
  std::string PluginLanguagesPath(const GUID& pluginGUID) const { return queries_.PluginLanguagesPath(pluginGUID); }
  std::string TaskNameForTaskId(const GUID& pluginGUID, std::uint32_t modelId, std::uint32_t taskId) const {
    return queries_.TaskNameForTaskId(pluginGUID, modelId, taskId);
  }
  bool GetPluginProfileInfo(int index, GUID& pluginGUID, std::uint32_t modelId, std::string& path,
                            std::string& name) const {
    return queries_.GetPluginProfileInfo(index, pluginGUID, modelId, path, name);
  }
  bool GetPluginProfileInfo(const GUID& pluginGUID, int index, std::string& path, std::string& name) const {
    return queries_.GetPluginProfileInfo(pluginGUID, index, path, name);
  }
  bool GetPluginProfileInfo(const GUID& pluginGUID, int index, std::string& path, std::string& name,
                            std::string& nameSuffix) const {
    return queries_.GetPluginProfileInfo(pluginGUID, index, path, name, nameSuffix);
  }
  int GetProfileApplicationPathCount(const GUID& pluginGUID) const {
    return queries_.GetProfileApplicationPathCount(pluginGUID);
  }

  // Dial events (main thread; the state machine's alarm runs on the main loop too).
  using VantorEvent = DialEvents::VantorEvent;
  using VantorGestureState = DialEvents::VantorGestureState;
  using DialTask = DialEvents::DialTask;
  static constexpr const char* kToolValueTask = DialEvents::kToolValueTask;
  static constexpr const char* kTextSizeOption = DialEvents::kTextSizeOption;
  void Feature4600Event(std::uint32_t modelId, std::uint32_t unitId, PluginManager::VantorEventData data) {
    dial_.Feature4600Event(modelId, unitId, data);
  }
  void IgnoreVantor(bool ignore) { dial_.IgnoreVantor(ignore); }
  static int GetSpeedFactor(std::int32_t speed) { return DialEvents::GetSpeedFactor(speed); }
  static VantorGestureState GetGestureState(bool start, bool active) {
    return DialEvents::GetGestureState(start, active);
  }
  DialTask TaskForEvent(VantorEvent event, bool wantTaskId = true) { return dial_.TaskForEvent(event, wantTaskId); }
  static bool IsUnsupportedTool(const std::string& toolId) { return ToolState::IsUnsupportedTool(toolId); }
  DialEvents& dialEvents() { return dial_; }
  VantorStateMachine& vantorStateMachine() { return dial_.vantorStateMachine(); }
  bool ratchetModeCurrent() const { return dial_.ratchetModeCurrent(); }

  // Thumbwheel and button events (main thread).
  void Feature2150Event(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskId,
                        PluginManager::Event2150Info info) {
    thumbwheel_.Feature2150Event(modelId, unitId, taskId, info);
  }
  void Feature1b04Event(std::uint32_t modelId, std::uint32_t unitId, PluginManager::ButtonEventData data,
                        const std::string& taskName) {
    thumbwheel_.Feature1b04Event(modelId, unitId, data, taskName);
  }
  // A device went away: its thumbwheel filter goes with it.
  void DeviceDisconnected(std::uint32_t modelId, std::uint32_t unitId) {
    thumbwheel_.DeviceDisconnected(modelId, unitId);
  }
  std::size_t ThumbwheelFilterCount() const { return thumbwheel_.ThumbwheelFilterCount(); }

  // Renderer.
  std::shared_ptr<IVaridivo> getVaridivo() const { return state_.renderer; }
  bool sendRegisterToOverlayManagerForPluginGUID(const GUID& pluginGUID, const std::string& applicationPath,
                                                 const GUID& sessionGUID) {
    return overlay_.sendRegisterToOverlayManagerForPluginGUID(pluginGUID, applicationPath, sessionGUID);
  }
  bool sendUnregisterToOverlayManagerForPluginGUID(const GUID& pluginGUID) {
    return overlay_.sendUnregisterToOverlayManagerForPluginGUID(pluginGUID);
  }
  void sendDismissalToOverlayManager() { overlay_.sendDismissalToOverlayManager(); }
  std::vector<ToolOptionEnabled> ToolOptionsEnabledArray(const std::string& firstText,
                                                         const std::string& applicationPath,
                                                         const std::string& toolName) override {
    return overlay_.ToolOptionsEnabledArray(firstText, applicationPath, toolName);
  }

  // Inbound messages (also handed in by native plug-ins).
  void HandleToolChangeMessage(const ToolChangeMessage& message) override {
    toolState_.HandleToolChangeMessage(message);
  }
  void HandleToolUpdateMessage(const ToolUpdateMessage& message) override {
    toolState_.HandleToolUpdateMessage(message);
  }
  void HandleGenericResponseMessage(const GenericResponseMessage& message) override {
    registry_.HandleGenericResponseMessage(message);
  }

  // Server thread: enters the connection of a registered session into the connections
  // map; when it has closed meanwhile, the session's removal job is handed over instead,
  // so a registration never outlives its connection.
  void AddConnection(const GUID& sessionGUID, const ConnectionHandle& connection) override;
  // Server thread: closes a connection with a code and reason (a refused registration).
  void CloseConnection(const ConnectionHandle& connection, std::uint16_t code, const std::string& reason) override;
  // Runs `work` on the server thread; nothing when no server runs.
  void PostToServer(std::function<void()> work);
  // Hands a job over to the main run loop, tagged with the current stop count.
  void HandOver(HandOverJob job, std::function<void()> body) override;
  // The same; `ended` runs after the body or in place of a skipped one.
  void HandOver(HandOverJob job, std::function<void()> body, std::function<void()> ended) override;
  PluginManager::INativePlugin::Events& NativePluginEvents() override { return *this; }

  // Seams: the server's port (the loopback address is fixed), the waits between listen
  // attempts, the registration step. Set them while the server is stopped. Port 0 lets
  // the system choose a free port at each listen; ListeningPort() tells which.
  void SetPort(std::uint16_t port) { port_ = port; }
  // The port the server listens on since its latest successful listen (0 before any).
  std::uint16_t ListeningPort() const { return listeningPort_.load(); }
  void SetListenRetryWait(ListenRetryWait wait) { listenRetryWait_ = std::move(wait); }
  void SetRegistrationHandler(RegistrationHandler handler) { registry_.SetRegistrationHandler(std::move(handler)); }
  // Who owns a connecting socket (the kernel's table by default).
  void SetPeerLookup(std::shared_ptr<ipc::TcpPeerLookup> lookup) { registry_.SetPeerLookup(std::move(lookup)); }
  // Whose the key file and its folders must be, up to which folder (root's, up to "/", by
  // default). Before Initialize.
  void SetKeyTrust(signature_check::KeyTrust trust) { state_.folders.keyTrust = std::move(trust); }
  // Makes the renderer Initialize creates; without one there is no renderer.
  void SetRendererFactory(OverlayVaridivoFactory factory) { rendererFactory_ = std::move(factory); }
  void SetIllustratorCollector(std::shared_ptr<CAdobeIllustratorGarbageCollector::Collector> collector) {
    state_.illustratorCleanup.setCollector(std::move(collector));
  }
  // The device of the latest dial event (the dial's events set it).
  void SetLastDialDevice(std::uint32_t modelId, std::uint32_t unitId) {
    state_.lastDialModelId = modelId;
    state_.lastDialUnitId = unitId;
  }

  const host_clock::Clock& HostClock() const { return state_.clock; }
  std::uint32_t ServerStateValue() const { return serverState_.load(); }
  std::uint32_t StopCount() const { return stopCount_.load(); }
  SignalEvent& ServerEnded() { return serverEnded_; }
  // Main thread.
  RegisteredPluginList& RegisteredPlugins() { return state_.registeredPlugins; }
  PluginManager::EventHandler* eventHandler() const { return state_.eventHandler; }
  std::size_t PendingRegistrationCount() const { return registry_.PendingRegistrationCount(); }
  const std::string& ForegroundApplicationPath() const { return state_.foregroundPath; }

 private:
  void Run(SignalEvent& stopRequested, std::uint32_t run);
  static void RaiseDescriptorLimit();
  void OnStopped();
  void PostClosing(const std::shared_ptr<PluginWebSocketServer>& server);
  void CloseAllConnections(const std::shared_ptr<PluginWebSocketServer>& server);
  std::shared_ptr<PluginWebSocketServer> Server() const;
  bool RetryListening(const std::shared_ptr<PluginWebSocketServer>& server, SignalEvent& stopRequested);

  // Connection handlers (server thread).
  bool on_validate(const ConnectionHandle& connection, const std::optional<std::string>& origin);
  void on_open(const ConnectionHandle& connection);
  void on_message(const ConnectionHandle& connection, const std::string& payload);
  void on_close(const ConnectionHandle& connection);
  void Dispatch(const std::shared_ptr<JSONMessage>& message, const ConnectionHandle& connection);
  bool SessionBelongsTo(const GUID& sessionGUID, const ConnectionHandle& connection, const char* kind) const;
  // The connection as the cause of the lines its events write (PluginLog.h).
  plugin_log::Cause CauseOf(const ConnectionHandle& connection) const;

  // The host's main run loop, which the jobs handed over and the dial's alarm run on.
  runloop::RunLoop& loop_;
  // The parts, bottom to top; each holds the ones below it.
  PluginHostState state_;
  PluginQueries queries_{state_};
  OverlayBinding overlay_{state_};
  ToolState toolState_{state_, *this};
  PluginActivation activation_{state_, overlay_, toolState_};
  DialEvents dial_;
  ThumbwheelEvents thumbwheel_{state_, queries_};
  PluginRegistry registry_{state_, *this, overlay_, toolState_, activation_};

  OverlayVaridivoFactory rendererFactory_;
  std::map<GUID, ConnectionHandle> connections_;
  std::atomic<std::uint32_t> serverState_{kStopped};
  std::atomic<std::uint32_t> stopCount_{0};
  // Expires with the host: main-loop jobs it handed over check it before they touch it.
  const std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  mutable std::mutex serverMutex_;  // guards server_, which both threads read
  std::shared_ptr<PluginWebSocketServer> server_;
  // The latest run's stop event, its number and its end (signalled by that run alone).
  std::mutex runMutex_;
  std::shared_ptr<SignalEvent> stopRequested_ = std::make_shared<SignalEvent>();
  std::uint32_t run_ = 0;
  SignalEvent serverEnded_;
  std::thread thread_;  // the latest run's; it joins the run before it

  std::uint16_t port_ = kDefaultPort;
  std::atomic<std::uint16_t> listeningPort_{0};
  ListenRetryWait listenRetryWait_;
};
