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
// The work is split by subject: the server (PluginManagerImpl.cpp), the registry and
// registration (PluginRegistry.cpp), activation (PluginActivation.cpp), tool state
// (ToolState.cpp), manifest queries (PluginQueries.cpp), the renderer (OverlayBinding.cpp),
// the dial's gestures (DialEvents.cpp) and thumbwheel and button events (ThumbwheelEvents.cpp).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/HandOverJob.h"
#include "CrossPlatform/plugin_manager/src/IVaridivoCallback.h"
#include "CrossPlatform/plugin_manager/src/MacVaridivoWrapper.h"
#include "CrossPlatform/plugin_manager/src/PendingRegistrations.h"
#include "CrossPlatform/plugin_manager/src/PluginConnection.h"
#include "CrossPlatform/plugin_manager/src/PluginFolders.h"
#include "CrossPlatform/plugin_manager/src/PluginList.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "CrossPlatform/plugin_manager/src/RegisteredPluginList.h"
#include "CrossPlatform/plugin_manager/src/SignalEvent.h"
#include "CrossPlatform/plugin_manager/src/ThumbwheelFilter.h"
#include "CrossPlatform/plugin_manager/src/UniqueDeviceIdentifier.h"
#include "CrossPlatform/plugin_manager/src/VantorStateMachine.h"
#include "Platform/ipc/TcpPeerLookup.h"

class PluginWebSocketServer;
class SignedPackageCheck;
class JSONMessage;
class RegistrationMessage;
class ToolChangeMessage;
class ToolUpdateMessage;
class GenericResponseMessage;

class PluginManager::PluginManagerImpl : public PluginManager::INativePlugin::Events,
                                         public IVaridivoCallback,
                                         public VantorStateMachine::StateMachineActions {
 public:
  enum ServerState : std::uint32_t { kStopped = 0, kStarted = 1, kStopping = 2 };

  static constexpr std::uint16_t kDefaultPort = 10134;
  static constexpr std::size_t kMaxMessageLength = 2048;

  // How the server thread waits between listen attempts: the wanted wait, and the event
  // a stop signals; true when the stop came. The default waits on the event.
  using ListenRetryWait = std::function<bool(std::chrono::seconds wanted, SignalEvent& stopRequested)>;
  // Stands in for the registry's first step, on the server thread.
  using RegistrationHandler =
      std::function<void(const std::shared_ptr<RegistrationMessage>& message, const ConnectionHandle& connection)>;

  // Manifest model id of the dial keyboard, whose tools manifest the renderer reads.
  static constexpr std::uint32_t kDialModelId = 0x6B350;
  static constexpr const char* kGlobalPluginName = "Global";
  static const GUID& GlobalPluginGUID();
  static const GUID& IllustratorPluginGUID();
  static const GUID& LightroomPluginGUID();

  PluginManagerImpl();
  ~PluginManagerImpl() override;
  PluginManagerImpl(const PluginManagerImpl&) = delete;
  PluginManagerImpl& operator=(const PluginManagerImpl&) = delete;

  // Stores the folders and the handler, scans both folders, creates the renderer and
  // registers the global package with it.
  void Initialize(const std::string& pluginsFolder, PluginManager::EventHandler* eventHandler);
  void setSDKPluginDirectoryPath(const std::string& folder) { folders_.sdk = folder; }

  void StartServer();
  void StopServer();
  void SendMessageToPlugin(const GUID& sessionGUID, const std::string& message);

  // Registry and registration.
  void BuildPluginList();
  void BuildPluginList(const std::string& folder, PluginList& list);
  void ScanAndAddPlugin(const std::string& name, const std::string& folder);
  bool VerifySignedPlugin(const IPlugin::Ptr& plugin) const;
  void RemovePlugin(const GUID& pluginGUID);
  bool RegisterNativePlugin(const GUID& pluginGUID, const std::string& executablePath,
                            PluginManager::INativePlugin* nativePlugin);
  bool UnregisterNativePlugin(const GUID& pluginGUID);
  void HandleDisconnect(const GUID& sessionGUID) override;
  void HandleGetPluginFlags(const GUID& pluginGUID, std::vector<std::string>& flags) override;
  // The user test of a registration: the declared process runs as the agent's user.
  static bool processBelongsToCurrentUser(std::uint64_t processId);
  // A copy of the plug-in list.
  PluginList GetPluginList() const;

  // Activation and enabling.
  void ApplicationDidGoToForeground(const std::string& path, std::uint32_t processId);
  void SendPluginActivationMessages();
  void EnableAllPlugins(bool enable);
  void ProfilesEnabled(bool enabled);
  bool EnablePlugin(const RegisteredPluginList::Ptr& plugin, bool enable);
  bool EnablePlugin(const GUID& pluginGUID, bool enable);
  void EnableDeveloperMode(bool on);
  bool isDeveloperMode() const { return developerMode_; }
  void DeviceConnected(std::uint32_t modelId, bool connected);
  // Whether the dial's ratchet mode has been sent to the agent since the dial connected.
  bool ratchetModeSent() const { return ratchetModeSent_; }
  void setRatchetModeSent(bool sent) { ratchetModeSent_ = sent; }
  bool HasRegisteredPluginWithExecutablePath(const std::string& path) const;
  GUID SessionGUIDForPluginGUID(const GUID& pluginGUID) const;

  // Tool state.
  void InitializeDefaultToolOptions(const IPlugin::Ptr& plugin, const RegisteredPluginList::Ptr& registered);
  void ToolChanged(const GUID& pluginGUID, const std::string& toolId) override;
  void ToolOptionUpdated(const GUID& pluginGUID, const GUID& sessionGUID, const std::string& toolId,
                         const std::string& option, const std::string& value) override;
  void AlignCurrentToolOptionWithAvailableToolOptions(const std::string& applicationPath);
  void ToolOptionsChanged(const std::string& applicationPath);
  bool SetToolOption(const std::string& toolId, const std::string& option);

  // Manifest queries.
  std::string ManifestStringValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                                  const std::vector<std::string>& keyPath, bool& found) const;
  int ManifestIntValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                       const std::vector<std::string>& keyPath, bool& found) const;
  bool ManifestBoolValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                         const std::vector<std::string>& keyPath, bool& found) const;
  bool HasPluginWithExecutablePath(const std::string& path, PluginManager::PluginInfo& info) const;
  bool isWhiteListedPluginGUID(const GUID& pluginGUID) const;
  std::string ManifestFilePath(std::uint32_t modelId, const std::string& manifest, const GUID& pluginGUID) const;
  std::string getPublisherNameForGUID(const GUID& pluginGUID) const;
  std::string getVersionForPluginGUID(const GUID& pluginGUID) const;
  std::string PluginGalleryPath(const GUID& pluginGUID) const;
  std::string PluginLanguagesPath(const GUID& pluginGUID) const;
  std::string TaskNameForTaskId(const GUID& pluginGUID, std::uint32_t modelId, std::uint32_t taskId) const;
  bool GetPluginProfileInfo(int index, GUID& pluginGUID, std::uint32_t modelId, std::string& path,
                            std::string& name) const;
  bool GetPluginProfileInfo(const GUID& pluginGUID, int index, std::string& path, std::string& name) const;
  bool GetPluginProfileInfo(const GUID& pluginGUID, int index, std::string& path, std::string& name,
                            std::string& nameSuffix) const;
  int GetProfileApplicationPathCount(const GUID& pluginGUID) const;

  // Dial events (main thread; the state machine's alarm runs on the main loop too).
  using VantorEvent = PluginManager::EventHandler::VantorEvent;
  using VantorGestureState = PluginManager::EventHandler::VantorGestureState;
  static constexpr const char* kToolValueTask = "changetoolvalue";
  static constexpr const char* kTextSizeOption = "textSize";
  // Where a gesture goes: the task and, with a registered plug-in serving it, that plug-in.
  struct DialTask {
    std::uint32_t taskId = 0;
    std::string taskName;
    GUID pluginGUID = GUID::Empty();
    GUID sessionGUID = GUID::Empty();
    RegisteredPluginList::Ptr plugin;  // null: the global package's task
  };
  void Feature4600Event(std::uint32_t modelId, std::uint32_t unitId, PluginManager::VantorEventData data);
  void IgnoreVantor(bool ignore);
  static int GetSpeedFactor(std::int32_t speed);
  static VantorGestureState GetGestureState(bool start, bool active);
  DialTask TaskForEvent(VantorEvent event, bool wantTaskId = true);
  RegisteredPluginList::Ptr FindPluginForForegroundApplication() const;
  static bool IsUnsupportedTool(const std::string& toolId);
  bool RatchetEnabledForTask(std::uint32_t modelId, const GUID& pluginGUID, const std::string& taskName);
  void UpdateRatchetMode();
  int IsToolOptionFlaggedForLocalExecution(std::uint32_t modelId, const GUID& pluginGUID, const std::string& tool,
                                           const std::string& option);
  // The installed global package's GUID; the empty GUID (logged) when there is none.
  GUID InstalledGlobalPluginGUID() const;
  void OnTouch(bool touching) override;
  void OnTap() override;
  void OnRotateStartStop(bool start, int slot, int ratchet) override;
  void OnRotate(int slot, int ratchet) override;
  void OnPressTurnStartStop(bool start, int slot, int ratchet) override;
  void OnPressTurn(int slot, int ratchet) override;
  void OnPress() override;
  void HandleTurn(std::uint32_t modelId, std::uint32_t unitId, bool start, bool active, int slot, int ratchet);
  void HandlePressTurn(std::uint32_t modelId, std::uint32_t unitId, bool start, bool active, int slot, int ratchet);
  VantorStateMachine& vantorStateMachine() { return vantorStateMachine_; }
  bool ratchetModeCurrent() const { return ratchetModeCurrent_; }

  // Thumbwheel and button events (main thread).
  void Feature2150Event(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskId,
                        PluginManager::Event2150Info info);
  void Feature1b04Event(std::uint32_t modelId, std::uint32_t unitId, PluginManager::ButtonEventData data,
                        const std::string& taskName);
  // A device went away: its thumbwheel filter goes with it.
  void DeviceDisconnected(std::uint32_t modelId, std::uint32_t unitId);
  std::size_t ThumbwheelFilterCount() const { return thumbwheelFilters_.size(); }

  // Renderer.
  std::shared_ptr<IVaridivo> getVaridivo() const { return renderer_; }
  bool sendRegisterToOverlayManagerForPluginGUID(const GUID& pluginGUID, const std::string& applicationPath,
                                                 const GUID& sessionGUID);
  bool sendUnregisterToOverlayManagerForPluginGUID(const GUID& pluginGUID);
  void sendDismissalToOverlayManager();
  // Answered on the main thread only: the device settings behind it are the main thread's.
  std::vector<ToolOptionEnabled> ToolOptionsEnabledArray(const std::string& firstText,
                                                         const std::string& applicationPath,
                                                         const std::string& toolName) override;

  // Inbound messages (also handed in by native plug-ins).
  void HandleToolChangeMessage(const ToolChangeMessage& message) override;
  void HandleToolUpdateMessage(const ToolUpdateMessage& message) override;
  void HandleGenericResponseMessage(const GenericResponseMessage& message) override;

  // Server thread: enters the connection of a registered session into the connections
  // map; when it has closed meanwhile, the session's removal job is handed over instead,
  // so a registration never outlives its connection.
  void AddConnection(const GUID& sessionGUID, const ConnectionHandle& connection);
  // Server thread: closes a connection with a code and reason (a refused registration).
  void CloseConnection(const ConnectionHandle& connection, std::uint16_t code, const std::string& reason);
  // Runs `work` on the server thread; nothing when no server runs.
  void PostToServer(std::function<void()> work);
  // Hands a job over to the main run loop, tagged with the current stop count.
  void HandOver(HandOverJob job, std::function<void()> body);
  // The same; `ended` runs after the body or in place of a skipped one.
  void HandOver(HandOverJob job, std::function<void()> body, std::function<void()> ended);

  // Seams: the server's port (the loopback address is fixed), the waits between listen
  // attempts, the registration step. Set them while the server is stopped. Port 0 lets
  // the system choose a free port at each listen; ListeningPort() tells which.
  void SetPort(std::uint16_t port) { port_ = port; }
  // The port the server listens on since its latest successful listen (0 before any).
  std::uint16_t ListeningPort() const { return listeningPort_.load(); }
  void SetListenRetryWait(ListenRetryWait wait) { listenRetryWait_ = std::move(wait); }
  void SetRegistrationHandler(RegistrationHandler handler) { registrationHandler_ = std::move(handler); }
  // Who owns a connecting socket (the kernel's table by default).
  void SetPeerLookup(std::shared_ptr<ipc::TcpPeerLookup> lookup) { peerLookup_ = std::move(lookup); }
  // Whose the key file and its folders must be, up to which folder (root's, up to "/", by
  // default). Before Initialize.
  void SetKeyTrust(signature_check::KeyTrust trust) { folders_.keyTrust = std::move(trust); }
  // Makes the renderer Initialize creates; without one there is no renderer.
  void SetRendererFactory(OverlayVaridivoFactory factory) { rendererFactory_ = std::move(factory); }
  // The device of the latest dial event (the dial's events set it).
  void SetLastDialDevice(std::uint32_t modelId, std::uint32_t unitId) {
    lastDialModelId_ = modelId;
    lastDialUnitId_ = unitId;
  }

  std::uint32_t ServerStateValue() const { return state_.load(); }
  std::uint32_t StopCount() const { return stopCount_.load(); }
  SignalEvent& ServerEnded() { return serverEnded_; }
  // Main thread.
  RegisteredPluginList& RegisteredPlugins() { return registeredPlugins_; }
  PluginManager::EventHandler* eventHandler() const { return eventHandler_; }
  std::size_t PendingRegistrationCount() const { return pending_.size(); }
  const std::string& ForegroundApplicationPath() const { return foregroundPath_; }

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
  void HandleRegistrationMessage(const std::shared_ptr<RegistrationMessage>& message,
                                 const ConnectionHandle& connection);
  // Server thread: whether the peer socket's owner and the declared process are the
  // agent's user (both logged when not).
  bool RegistrationFromCurrentUser(const RegistrationMessage& message, const ConnectionHandle& connection) const;
  // Who owns the peer socket of a connection (logged when no one is found); any thread.
  std::optional<uid_t> PeerUidOf(const ConnectionHandle& connection) const;
  // Main thread: the registration job's body, the removal job's and the disconnect job's.
  void CompleteRegistration(const GUID& pluginGUID, const GUID& sessionGUID, std::uint32_t processId,
                            const std::string& applicationVersion);
  void RemoveRegisteredPlugin(const GUID& sessionGUID);
  void DisconnectSession(const GUID& sessionGUID);
  // The package with the GUID, under the list's lock; null when there is none.
  IPlugin::Ptr FindPlugin(const GUID& pluginGUID) const;
  // The name application profiles of the package carry, written when its manifest has one.
  void ProfileName(const IPlugin::Ptr& plugin, std::string& name) const;
  // The tool update job's body.
  void ShowToolUpdate(const ToolUpdateMessage& update);
  // The global package; null when none is installed.
  IPlugin::Ptr FindGlobalPlugin() const;
  // The plug-in's trimmed current tool and its option for it; empty without a plug-in.
  static std::pair<std::string, std::string> CurrentToolAndOption(const RegisteredPluginList::Ptr& plugin);

  std::string foregroundPath_;
  std::uint32_t foregroundProcessId_ = 0;
  bool vantorTouching_ = false;
  bool overlayDismissed_ = false;
  mutable std::mutex pluginsMutex_;  // guards plugins_, which both threads read and extend
  PluginList plugins_;
  RegisteredPluginList registeredPlugins_;
  PluginFolders folders_;
  std::unique_ptr<SignedPackageCheck> signatureCheck_;  // made by Initialize, for its folders
  PluginManager::EventHandler* eventHandler_ = nullptr;
  std::shared_ptr<MacVaridivoWrapper> renderer_;
  OverlayVaridivoFactory rendererFactory_;
  bool ratchetModeSent_ = false;
  std::atomic<bool> developerMode_{false};
  std::thread::id mainThread_ = std::this_thread::get_id();
  std::map<GUID, ConnectionHandle> connections_;
  std::atomic<std::uint32_t> state_{kStopped};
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
  PendingRegistrations pending_;
  std::uint32_t lastDialModelId_ = kDialModelId;
  std::uint32_t lastDialUnitId_ = 0;
  std::shared_ptr<ipc::TcpPeerLookup> peerLookup_;
  VantorStateMachine vantorStateMachine_{this};
  bool ignoreVantor_ = false;
  bool screenMasked_ = false;
  bool agentTurnActive_ = false;
  std::uint32_t agentTurnTaskId_ = 0;
  bool agentTurnFromToolOption_ = false;
  bool ratchetModeCurrent_ = false;
  bool ratchetModeRequested_ = false;
  std::map<UniqueDeviceIdentifier, std::shared_ptr<ThumbwheelFilter>> thumbwheelFilters_;

  std::uint16_t port_ = kDefaultPort;
  std::atomic<std::uint16_t> listeningPort_{0};
  ListenRetryWait listenRetryWait_;
  RegistrationHandler registrationHandler_;
};
