#pragma once
// The registry of the plug-in host: the packages of both folders, the registration of
// plug-ins that connect over the server and of those inside the agent, and their removal.
// A registration starts on the server thread and completes on the main thread, handed
// over by the host; everything else runs on the main thread.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/HandOverJob.h"
#include "CrossPlatform/plugin_manager/src/IPlugin.h"
#include "CrossPlatform/plugin_manager/src/OverlayBinding.h"
#include "CrossPlatform/plugin_manager/src/PendingRegistrations.h"
#include "CrossPlatform/plugin_manager/src/PluginActivation.h"
#include "CrossPlatform/plugin_manager/src/PluginConnection.h"
#include "CrossPlatform/plugin_manager/src/PluginHostState.h"
#include "CrossPlatform/plugin_manager/src/PluginList.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "CrossPlatform/plugin_manager/src/PluginMessageSender.h"
#include "CrossPlatform/plugin_manager/src/ToolState.h"
#include "Platform/ipc/TcpPeerLookup.h"

class GenericResponseMessage;
class RegistrationMessage;
class SignedPackageCheck;

// What the registry needs of the host: the server's connections, messages to a session,
// jobs handed over to the main run loop, and the receiver of native plug-ins' events.
class PluginRegistryServices : public PluginMessageSender {
 public:
  // Server thread.
  virtual void AddConnection(const GUID& sessionGUID, const ConnectionHandle& connection) = 0;
  virtual void CloseConnection(const ConnectionHandle& connection, std::uint16_t code, const std::string& reason) = 0;
  virtual void HandOver(HandOverJob job, std::function<void()> body) = 0;
  virtual void HandOver(HandOverJob job, std::function<void()> body, std::function<void()> ended) = 0;
  virtual PluginManager::INativePlugin::Events& NativePluginEvents() = 0;

 protected:
  ~PluginRegistryServices() = default;
};

class PluginRegistry {
 public:
  // Stands in for the registry's first step, on the server thread.
  using RegistrationHandler =
      std::function<void(const std::shared_ptr<RegistrationMessage>& message, const ConnectionHandle& connection)>;

  PluginRegistry(PluginHostState& state, PluginRegistryServices& services, OverlayBinding& overlay,
                 ToolState& toolState, PluginActivation& activation);
  ~PluginRegistry();
  PluginRegistry(const PluginRegistry&) = delete;
  PluginRegistry& operator=(const PluginRegistry&) = delete;

  // Makes the signature check for the folders of the state and scans both folders.
  void Initialize();
  void BuildPluginList();
  void BuildPluginList(const std::string& folder, PluginList& list);
  void ScanAndAddPlugin(const std::string& name, const std::string& folder);
  bool VerifySignedPlugin(const IPlugin::Ptr& plugin) const;
  void RemovePlugin(const GUID& pluginGUID);
  // Reads an installed package again from its folder (its manifests may have changed) and
  // checks its signature over what was read; the new reading takes the old one's place,
  // white-listed or not. False, keeping the old reading, when no package has the GUID or its
  // folder cannot be read now.
  bool ReloadPlugin(const GUID& pluginGUID);
  bool RegisterNativePlugin(const GUID& pluginGUID, const std::string& executablePath,
                            PluginManager::INativePlugin* nativePlugin);
  bool UnregisterNativePlugin(const GUID& pluginGUID);
  void HandleDisconnect(const GUID& sessionGUID);
  void HandleGetPluginFlags(const GUID& pluginGUID, std::vector<std::string>& flags);
  void HandleGenericResponseMessage(const GenericResponseMessage& message);
  // The user test of a registration: the declared process runs as the agent's user.
  static bool processBelongsToCurrentUser(std::uint64_t processId);

  // Server thread: the first step of a registration.
  void HandleRegistrationMessage(const std::shared_ptr<RegistrationMessage>& message,
                                 const ConnectionHandle& connection);
  // Who owns the peer socket of a connection (logged when no one is found); any thread.
  std::optional<uid_t> PeerUidOf(const ConnectionHandle& connection) const;
  // Main thread: the removal job's body.
  void RemoveRegisteredPlugin(const GUID& sessionGUID);

  // A registration whose job never ran must not lock its plug-in out (a new server run).
  void ClearPending() { pending_.Clear(); }
  std::size_t PendingRegistrationCount() const { return pending_.size(); }
  void SetRegistrationHandler(RegistrationHandler handler) { registrationHandler_ = std::move(handler); }
  void SetPeerLookup(std::shared_ptr<ipc::TcpPeerLookup> lookup) { peerLookup_ = std::move(lookup); }

 private:
  // Server thread: whether the peer socket's owner and the declared process are the
  // agent's user (both logged when not).
  bool RegistrationFromCurrentUser(const RegistrationMessage& message, const ConnectionHandle& connection) const;
  // Main thread: the registration job's body and the disconnect job's.
  void CompleteRegistration(const GUID& pluginGUID, const GUID& sessionGUID, std::uint32_t processId,
                            const std::string& applicationVersion);
  void DisconnectSession(const GUID& sessionGUID);
  // The package of the GUID read from its folder (the plug-ins folder's when native), its
  // signature checked over the bytes read; throws as PluginFactory::CreatePlugin does.
  IPlugin::Ptr ReadPackage(const GUID& pluginGUID, bool native) const;
  const std::string& FolderOf(bool native) const;
  // Puts a reading in the place of the package of its GUID; false when there is none.
  bool Replace(const IPlugin::Ptr& reading);

  PluginHostState& state_;
  PluginRegistryServices& services_;
  OverlayBinding& overlay_;
  ToolState& toolState_;
  PluginActivation& activation_;
  std::unique_ptr<SignedPackageCheck> signatureCheck_;  // made by Initialize, for its folders
  PendingRegistrations pending_;
  std::shared_ptr<ipc::TcpPeerLookup> peerLookup_;
  RegistrationHandler registrationHandler_;
};
