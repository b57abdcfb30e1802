#pragma once
// The plug-in host's implementation object: the loopback WebSocket server on a thread of
// its own, the connections of registered plug-ins, and the hand-over of work from the
// server thread to the agent's main run loop, tagged with the server's generation (the
// stop count) so that work of an earlier run is dropped.
//
// Threads: StartServer, StopServer and every handed-over job run on the main thread; the
// server thread runs Run(), the connection handlers and everything posted to the server.
// The connections map belongs to the server thread.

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
#include "CrossPlatform/plugin_manager/src/PluginConnection.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "CrossPlatform/plugin_manager/src/RegisteredPluginList.h"
#include "CrossPlatform/plugin_manager/src/SignalEvent.h"

class PluginWebSocketServer;
class JSONMessage;
class RegistrationMessage;
class ToolChangeMessage;
class ToolUpdateMessage;
class GenericResponseMessage;

class PluginManager::PluginManagerImpl {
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

  PluginManagerImpl();
  ~PluginManagerImpl();
  PluginManagerImpl(const PluginManagerImpl&) = delete;
  PluginManagerImpl& operator=(const PluginManagerImpl&) = delete;

  void Initialize(const std::string& pluginsFolder, PluginManager::EventHandler* eventHandler);
  void setSDKPluginDirectoryPath(const std::string& folder) { sdkPluginsFolder_ = folder; }

  void StartServer();
  void StopServer();
  void SendMessageToPlugin(const GUID& sessionGUID, const std::string& message);
  void ProfilesEnabled(bool enabled) { profilesEnabled_ = enabled; }
  bool profilesEnabled() const { return profilesEnabled_; }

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

  // Seams: the server's port (the loopback address is fixed), the waits between listen
  // attempts, the registration step. Set them while the server is stopped.
  void SetPort(std::uint16_t port) { port_ = port; }
  void SetListenRetryWait(ListenRetryWait wait) { listenRetryWait_ = std::move(wait); }
  void SetRegistrationHandler(RegistrationHandler handler) { registrationHandler_ = std::move(handler); }

  std::uint32_t ServerStateValue() const { return state_.load(); }
  std::uint32_t StopCount() const { return stopCount_.load(); }
  SignalEvent& ServerEnded() { return serverEnded_; }
  // Main thread.
  RegisteredPluginList& RegisteredPlugins() { return registeredPlugins_; }
  PluginManager::EventHandler* eventHandler() const { return eventHandler_; }

 private:
  void Run();
  void OnStopped();
  void PostClosing(const std::shared_ptr<PluginWebSocketServer>& server);
  void CloseAllConnections(const std::shared_ptr<PluginWebSocketServer>& server);
  std::shared_ptr<PluginWebSocketServer> Server() const;
  bool RetryListening(const std::shared_ptr<PluginWebSocketServer>& server);

  // Connection handlers (server thread).
  bool on_validate(const ConnectionHandle& connection, const std::optional<std::string>& origin);
  void on_open(const ConnectionHandle& connection);
  void on_message(const ConnectionHandle& connection, const std::string& payload);
  void on_close(const ConnectionHandle& connection);
  void Dispatch(const std::shared_ptr<JSONMessage>& message, const ConnectionHandle& connection);
  bool SessionBelongsTo(const GUID& sessionGUID, const ConnectionHandle& connection, const char* kind) const;
  void HandleRegistrationMessage(const std::shared_ptr<RegistrationMessage>& message,
                                 const ConnectionHandle& connection);
  void HandleToolChangeMessage(const ToolChangeMessage& message);
  void HandleToolUpdateMessage(const ToolUpdateMessage& message);
  void HandleGenericResponseMessage(const GenericResponseMessage& message);
  // Main thread: the body of the removal job.
  void RemoveRegisteredPlugin(const GUID& sessionGUID);

  RegisteredPluginList registeredPlugins_;
  std::string pluginsFolder_;
  std::string sdkPluginsFolder_;
  std::string publicKeyPath_;
  PluginManager::EventHandler* eventHandler_ = nullptr;
  bool profilesEnabled_ = false;
  std::map<GUID, ConnectionHandle> connections_;
  std::atomic<std::uint32_t> state_{kStopped};
  std::atomic<std::uint32_t> stopCount_{0};
  mutable std::mutex serverMutex_;  // guards server_, which both threads read
  std::shared_ptr<PluginWebSocketServer> server_;
  SignalEvent stopRequested_;
  SignalEvent serverEnded_;
  std::thread thread_;

  std::uint16_t port_ = kDefaultPort;
  ListenRetryWait listenRetryWait_;
  RegistrationHandler registrationHandler_;
};
