#include "CrossPlatform/plugin_manager/src/PluginRegistry.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

#include "CrossPlatform/plugin_manager/src/InboundMessages.h"
#include "CrossPlatform/plugin_manager/src/OutboundMessages.h"
#include "CrossPlatform/plugin_manager/src/PluginFactory.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/PluginPackageException.h"
#include "CrossPlatform/plugin_manager/src/RegisteredNativePlugin.h"
#include "CrossPlatform/plugin_manager/src/SignedPackageCheck.h"
#include "Platform/ipc/KernelTcpPeerLookup.h"
#include "Platform/ipc/ProcessOwner.h"

using plugin_log::kPluginManager;

namespace {

constexpr std::uint16_t kRefusalCode = 1011;
constexpr std::int32_t kRegistrationAccepted = 200;
constexpr const char* kAnotherUser = "Attempting to connect to another user";
constexpr const char* kMissingManifest = "Unsupported plugin; missing default manifest";
constexpr const char* kUnsupported = "Unsupported plugin";
constexpr const char* kRegisteredTwice = "Attempting to register same plugin multiple times";

ipc::TcpConnection connectionOf(const boost::asio::ip::tcp::endpoint& local,
                                const boost::asio::ip::tcp::endpoint& remote) {
  ipc::TcpConnection view;
  view.localAddress = local.address().to_v4().to_bytes();
  view.localPort = local.port();
  view.remoteAddress = remote.address().to_v4().to_bytes();
  view.remotePort = remote.port();
  return view;
}

}  // namespace

PluginRegistry::PluginRegistry(PluginHostState& state, PluginRegistryServices& services, OverlayBinding& overlay,
                               ToolState& toolState, PluginActivation& activation)
    : state_(state), services_(services), overlay_(overlay), toolState_(toolState), activation_(activation) {}

PluginRegistry::~PluginRegistry() = default;

void PluginRegistry::Initialize() {
  signatureCheck_ = std::make_unique<SignedPackageCheck>(state_.folders);
  BuildPluginList();
}

void PluginRegistry::BuildPluginList() {
  {
    std::lock_guard lock(state_.pluginsMutex);
    state_.plugins.clear();
  }
  BuildPluginList(state_.folders.plugins, state_.plugins);
  BuildPluginList(state_.folders.sdk, state_.plugins);
}

void PluginRegistry::BuildPluginList(const std::string& folder, PluginList& list) {
  std::error_code error;
  std::filesystem::directory_iterator entry(folder, error), end;
  // Until something is installed there (a fresh home has no SDK folder), there is nothing
  // to read: nothing is wrong.
  if (error == std::errc::no_such_file_or_directory)
    PLUGIN_LOG(kPluginManager, 2, "No plugins folder at '%s' yet: no plugins from there", folder.c_str());
  else if (error)
    PLUGIN_LOG(kPluginManager, 0, "Cannot read the plugins folder '%s' (%s): no plugins from there", folder.c_str(),
               error.message().c_str());
  const bool opened = !error;
  for (; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.empty()) {
      PLUGIN_LOG(kPluginManager, 0, "Malformed directory entry: '%s'\n", entry->path().string().c_str());
      continue;
    }
    std::error_code typeError;
    if (!entry->is_directory(typeError) || name == "." || name == "..") continue;
    ScanAndAddPlugin(name, folder);
  }
  if (opened && error)
    PLUGIN_LOG(kPluginManager, 0, "Reading the plugins folder '%s' stopped (%s): the plugins after it are left out",
               folder.c_str(), error.message().c_str());
  std::size_t count = 0;
  {
    std::lock_guard lock(state_.pluginsMutex);
    count = list.size();
  }
  PLUGIN_LOG(kPluginManager, 3, "Accumulated a total of %d plugins after scanning the directory '%s'.",
             static_cast<int>(count), folder.c_str());
}

void PluginRegistry::ScanAndAddPlugin(const std::string& name, const std::string& folder) {
  const bool native = folder == state_.folders.plugins;
  PLUGIN_LOG(kPluginManager, 2, "Enumerating plugin: %s at location: %s", name.c_str(), folder.c_str());
  try {
    const GUID pluginGUID = GUID::FromString(name);
    if (state_.FindPlugin(pluginGUID)) {
      PLUGIN_LOG(kPluginManager, 2, "Duplicate GUID already exists for different application");
      return;
    }
    const IPlugin::Ptr plugin = ReadPackage(pluginGUID, native);
    PLUGIN_LOG(kPluginManager, 3, "Plugin: %s verification %s", name.c_str(),
               plugin->isWhiteListed() ? "SUCCEEDED" : "FAILED");
    std::lock_guard lock(state_.pluginsMutex);
    state_.plugins.push_back(plugin);
  } catch (const GUID::Exception& error) {
    PLUGIN_LOG(kPluginManager, 0, "Caught exception trying to create Plugin obj. Exception report: %s",
               error.Report());
  } catch (const PluginPackageException& error) {
    PLUGIN_LOG(kPluginManager, 0, "Caught exception trying to create Plugin obj. Exception report: %s",
               error.Report());
  } catch (const std::exception& error) {
    PLUGIN_LOG(kPluginManager, 0, "Caught exception trying to create Plugin obj. Exception message: %s",
               error.what());
  }
}

IPlugin::Ptr PluginRegistry::ReadPackage(const GUID& pluginGUID, bool native) const {
  const IPlugin::Ptr plugin = PluginFactory::CreatePlugin(pluginGUID, FolderOf(native));
  plugin->markAsWhiteListed(VerifySignedPlugin(plugin));
  plugin->setNative(native);
  return plugin;
}

const std::string& PluginRegistry::FolderOf(bool native) const {
  // A package of the plug-ins folder is the native kind (as ScanAndAddPlugin marks it).
  return native ? state_.folders.plugins : state_.folders.sdk;
}

bool PluginRegistry::VerifySignedPlugin(const IPlugin::Ptr& plugin) const {
  // The key's refusal is logged once per check object: the one Initialize made.
  if (signatureCheck_) return signatureCheck_->VerifySignedPlugin(plugin);
  return SignedPackageCheck(state_.folders).VerifySignedPlugin(plugin);
}

void PluginRegistry::RemovePlugin(const GUID& pluginGUID) {
  std::lock_guard lock(state_.pluginsMutex);
  const auto found = state_.plugins.FindByPluginGUID(pluginGUID);
  if (found != state_.plugins.end()) state_.plugins.erase(found);
}

bool PluginRegistry::ReloadPlugin(const GUID& pluginGUID) {
  const IPlugin::Ptr current = state_.FindPlugin(pluginGUID);
  if (!current) {
    PLUGIN_LOG(kPluginManager, 1, "Could not find plugin to reload: %s", pluginGUID.ToString().c_str());
    return false;
  }
  const bool native = current->isNative();
  IPlugin::Ptr reloaded;
  try {
    // Trusted only as far as the signature covers the manifests read now.
    reloaded = ReadPackage(pluginGUID, native);
  } catch (const PluginPackageException& error) {
    PLUGIN_LOG(kPluginManager, 0, "Caught exception trying to reload Plugin obj. Exception report: %s", error.Report());
    return false;
  } catch (const std::exception& error) {
    PLUGIN_LOG(kPluginManager, 0, "Caught exception trying to reload Plugin obj. Exception message: %s", error.what());
    return false;
  }
  if (!Replace(reloaded)) return false;  // removed meanwhile
  PLUGIN_LOG(kPluginManager, 2, "Reloaded plugin %s from %s, verification %s", pluginGUID.ToString().c_str(),
             FolderOf(native).c_str(), reloaded->isWhiteListed() ? "SUCCEEDED" : "FAILED");
  return true;
}

bool PluginRegistry::Replace(const IPlugin::Ptr& reading) {
  std::lock_guard lock(state_.pluginsMutex);
  const auto found = state_.plugins.FindByPluginGUID(reading->PluginGUID());
  if (found == state_.plugins.end()) return false;
  *found = reading;
  return true;
}

bool PluginRegistry::processBelongsToCurrentUser(std::uint64_t processId) {
  if (processId == 0 || processId > static_cast<std::uint64_t>(INT_MAX)) return false;
  const auto owner = ipc::EffectiveUidOfProcess(static_cast<pid_t>(processId));
  return owner && *owner == ::getuid();
}

std::optional<uid_t> PluginRegistry::PeerUidOf(const ConnectionHandle& connection) const {
  std::optional<uid_t> peer;
  if (const auto open = connection.lock()) {
    boost::asio::ip::tcp::endpoint local, remote;
    if (open->Endpoints(local, remote) && local.address().is_v4() && remote.address().is_v4()) {
      const ipc::TcpConnection view = connectionOf(local, remote);
      peer = peerLookup_ ? peerLookup_->PeerUid(view) : ipc::KernelTcpPeerLookup().PeerUid(view);
      if (!peer)
        PLUGIN_LOG_FROM(state_.connectionLines, std::nullopt, kPluginManager, 0, "No owner found for the socket of %s",
                        view.ToString().c_str());
    }
  }
  return peer;
}

bool PluginRegistry::RegistrationFromCurrentUser(const RegistrationMessage& message,
                                                 const ConnectionHandle& connection) const {
  // The declared process id is the plug-in's word only: the socket it connected from must
  // be the agent's user's too.
  const std::optional<uid_t> peer = PeerUidOf(connection);
  const uid_t agent = ::getuid();
  if (!peer || *peer != agent) {
    if (peer)
      PLUGIN_LOG_FROM(state_.connectionLines, peer, kPluginManager, 0, "-- The connecting socket belongs to user %u.",
                      static_cast<unsigned>(*peer));
    return false;
  }
  if (!processBelongsToCurrentUser(message.PID())) {
    PLUGIN_LOG(kPluginManager, 0, "-- Process %u does not run as this user.", message.PID());
    return false;
  }
  return true;
}

void PluginRegistry::HandleRegistrationMessage(const std::shared_ptr<RegistrationMessage>& message,
                                               const ConnectionHandle& connection) {
  if (registrationHandler_) {
    registrationHandler_(message, connection);
    return;
  }
  const GUID pluginGUID = message->PluginGUID();
  const std::string guidText = pluginGUID.ToString();
  const auto open = connection.lock();
  const std::optional<uid_t> peer = open ? open->PeerUid() : std::nullopt;
  PLUGIN_LOG_FROM(state_.connectionLines, peer, kPluginManager, 3,
                  "We received registration message from plugin GUID: %s PID: %u", guidText.c_str(), message->PID());
  if (!RegistrationFromCurrentUser(*message, connection)) {
    PLUGIN_LOG_FROM(state_.connectionLines, peer, kPluginManager, 0,
                    "-- This plugin registration comes from another user. Ignoring it.");
    services_.CloseConnection(connection, kRefusalCode, kAnotherUser);
    return;
  }

  // The package as its folder holds it now, not as an earlier reading left it: what is
  // trusted is what the signature check covered.
  const IPlugin::Ptr known = state_.FindPlugin(pluginGUID);
  const bool native = known && known->isNative();
  IPlugin::Ptr plugin;
  try {
    plugin = ReadPackage(pluginGUID, native);
  } catch (const PluginPackageException&) {
    services_.CloseConnection(connection, kRefusalCode, kMissingManifest);
    return;
  } catch (const GUID::Exception&) {
    services_.CloseConnection(connection, kRefusalCode, kMissingManifest);
    return;
  } catch (const std::exception& error) {
    PLUGIN_LOG(kPluginManager, 0, "Caught exception trying to create Plugin obj. Exception message: %s", error.what());
    return;
  }
  if (!Replace(plugin)) {
    std::lock_guard lock(state_.pluginsMutex);
    // Another registration may have added the same package meanwhile: the first stays.
    if (state_.plugins.FindByPluginGUID(pluginGUID) == state_.plugins.end()) state_.plugins.push_back(plugin);
  }
  if (plugin->isWhiteListed()) {
    PLUGIN_LOG(kPluginManager, 2, "-- This plugin registration comes from a signed plugin %s.", guidText.c_str());
  } else if (!state_.developerMode) {
    PLUGIN_LOG(kPluginManager, 2, "-- This plugin registration comes from an unsigned plugin.");
    PLUGIN_LOG(kPluginManager, 0, "-- This plugin is unsupported.");
    services_.CloseConnection(connection, kRefusalCode, kUnsupported);
    return;
  } else {
    PLUGIN_LOG(kPluginManager, 2, "-- This plugin registration comes from an unsigned plugin%s.", guidText.c_str());
  }

  const RegistrationInfo record{pluginGUID, message->PID()};
  if (!pending_.AddPendingRegistration(record)) {
    PLUGIN_LOG(kPluginManager, 1, "-- Duplicate registration message received for plugin GUID: %s", guidText.c_str());
    services_.CloseConnection(connection, kRefusalCode, kRegisteredTwice);
    return;
  }
  GUID sessionGUID;
  try {
    sessionGUID = GUID::FromRandom();
  } catch (const GUID::Exception& error) {
    PLUGIN_LOG(kPluginManager, 0, "No session GUID for plugin %s: %s", guidText.c_str(), error.Report());
    pending_.Remove(record);
    return;
  }
  services_.AddConnection(sessionGUID, connection);
  services_.HandOver(
      HandOverJob::Registration,
      [this, pluginGUID, sessionGUID, processId = message->PID(), version = message->ApplicationVersion()] {
        CompleteRegistration(pluginGUID, sessionGUID, processId, version);
      },
      [this, record] { pending_.Remove(record); });
}

void PluginRegistry::CompleteRegistration(const GUID& pluginGUID, const GUID& sessionGUID, std::uint32_t processId,
                                          const std::string& applicationVersion) {
  const IPlugin::Ptr plugin = state_.FindPlugin(pluginGUID);
  if (!plugin) {
    PLUGIN_LOG(kPluginManager, 0, "Could not find plugin for GUID: %s during registration.",
               pluginGUID.ToString().c_str());
    return;
  }
  const std::string path = plugin->ExecutablePathForVersion(applicationVersion);
  bool enable = true;
  if (state_.eventHandler) {
    state_.eventHandler->PluginRegistered(path, processId, pluginGUID, enable);
    PLUGIN_LOG(kPluginManager, 3, "-- this plugin (%s) is %s", path.c_str(), enable ? "ENABLED" : "DISABLED");
  }
  const auto registered =
      std::make_shared<RegisteredPlugin>(services_, state_.clock, pluginGUID, sessionGUID, processId, path);
  registered->Enable(enable);
  state_.registeredPlugins.Append(registered);
  toolState_.InitializeDefaultToolOptions(plugin, registered);
  if (enable) overlay_.sendRegisterToOverlayManagerForPluginGUID(pluginGUID, path, sessionGUID);
  std::vector<std::string> flags;
  if (state_.eventHandler) state_.eventHandler->SetPluginFlags(pluginGUID, flags);
  services_.SendMessageToPlugin(sessionGUID, RegistrationAcknowledgeMessage(pluginGUID, sessionGUID, processId,
                                                                            kRegistrationAccepted, enable, flags)
                                                 .ToJSON());
  activation_.SendPluginActivationMessages();
}

void PluginRegistry::RemoveRegisteredPlugin(const GUID& sessionGUID) {
  const auto plugin = state_.registeredPlugins.FindBySessionGUID(sessionGUID);
  if (!plugin) return;
  PLUGIN_LOG(kPluginManager, 3, "Registered plugin %s was disconnected. Removing it from list.",
             plugin->ExecutablePath().c_str());
  if (state_.renderer) {
    const std::string guid = plugin->PluginGUID().ToString();
    const std::string session = sessionGUID.ToString();
    state_.renderer->hideOverlay(guid, session);
    state_.renderer->pluginUnregister(guid, session);
  }
  state_.registeredPlugins.Remove(plugin);
}

void PluginRegistry::HandleDisconnect(const GUID& sessionGUID) {
  PLUGIN_LOG(kPluginManager, 2, "We received a disconnect message, session %s", sessionGUID.ToString().c_str());
  services_.HandOver(HandOverJob::Disconnect, [this, sessionGUID] { DisconnectSession(sessionGUID); });
}

void PluginRegistry::DisconnectSession(const GUID& sessionGUID) {
  const auto plugin = state_.registeredPlugins.FindBySessionGUID(sessionGUID);
  if (!plugin) {
    PLUGIN_LOG(kPluginManager, 2, "could not find plugin for session %s, ignoring disconnnect",
               sessionGUID.ToString().c_str());
    return;
  }
  static const std::string kUnsupportedTool = "Unsupported";
  plugin->SetCurrentToolId(kUnsupportedTool);
  if (state_.renderer)
    state_.renderer->toolChange(plugin->PluginGUID().ToString(), sessionGUID.ToString(), kUnsupportedTool,
                                plugin->CurrentToolOption(kUnsupportedTool));
}

bool PluginRegistry::RegisterNativePlugin(const GUID& pluginGUID, const std::string& executablePath,
                                          PluginManager::INativePlugin* nativePlugin) {
  PLUGIN_LOG(kPluginManager, 3, "Registering native plugin: %s", executablePath.c_str());
  const IPlugin::Ptr plugin = state_.FindPlugin(pluginGUID);
  if (plugin && !plugin->isWhiteListed()) {
    PLUGIN_LOG(kPluginManager, 3, "Unsigned native plugin will not be registered: %s", executablePath.c_str());
    return false;
  }
  GUID sessionGUID;
  try {
    sessionGUID = GUID::FromRandom();
  } catch (const GUID::Exception& error) {
    PLUGIN_LOG(kPluginManager, 0, "No session GUID for native plugin %s: %s", executablePath.c_str(),
               error.Report());
    return false;
  }
  const auto registered =
      std::make_shared<RegisteredNativePlugin>(services_, state_.clock, pluginGUID, sessionGUID, 0, executablePath,
                                               nativePlugin);
  if (plugin) {
    registered->Enable(true);
    toolState_.InitializeDefaultToolOptions(plugin, registered);
  }
  if (nativePlugin) {
    nativePlugin->Subscribe(&services_.NativePluginEvents());
    nativePlugin->SetSessionGUID(sessionGUID);
  }
  state_.registeredPlugins.Append(registered);
  if (plugin && state_.renderer)
    state_.renderer->pluginRegister(pluginGUID.ToString(), executablePath, sessionGUID.ToString(),
                                    plugin->ToolsManifestPath(PluginHostState::kDialModelId), false);
  toolState_.AlignCurrentToolOptionWithAvailableToolOptions(executablePath);
  return true;
}

bool PluginRegistry::UnregisterNativePlugin(const GUID& pluginGUID) {
  overlay_.sendUnregisterToOverlayManagerForPluginGUID(pluginGUID);
  const auto registered = state_.registeredPlugins.FindByPluginGUID(pluginGUID);
  if (!registered) {
    PLUGIN_LOG(kPluginManager, 1, "Could not unregister native plugin with GUID: %s. The plugin has not been registered.",
               pluginGUID.ToString().c_str());
    return false;
  }
  PLUGIN_LOG(kPluginManager, 3, "Unregistering native plugin: %s", registered->ExecutablePath().c_str());
  state_.registeredPlugins.Remove(registered);
  return true;
}

void PluginRegistry::HandleGetPluginFlags(const GUID& pluginGUID, std::vector<std::string>& flags) {
  if (state_.eventHandler) state_.eventHandler->SetPluginFlags(pluginGUID, flags);
}

void PluginRegistry::HandleGenericResponseMessage(const GenericResponseMessage& message) {
  PLUGIN_LOG(kPluginManager, 3, "We received a generic plugin response message");
  // The registered list is the main thread's: the handler is asked there.
  services_.HandOver(HandOverJob::GenericResponse, [this, session = message.SessionGUID(), name = message.Name(),
                                                    text = message.Message(), extra = message.Extra()] {
    if (state_.eventHandler == nullptr) return;
    const auto plugin = state_.registeredPlugins.FindBySessionGUID(session);
    state_.eventHandler->GenericPluginResponse(plugin ? plugin->PluginGUID() : GUID::Empty(), session, name, text,
                                               extra);
  });
}
