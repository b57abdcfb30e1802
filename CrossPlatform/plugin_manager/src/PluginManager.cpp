#include "CrossPlatform/plugin_manager/src/PluginManager.h"

#include <mutex>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/PluginManagerImpl.h"

namespace {

std::mutex& installedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<PluginManager>& installed() {
  static std::shared_ptr<PluginManager> manager;
  return manager;
}

}  // namespace

PluginManager& PluginManager::sharedInstance() {
  {
    std::lock_guard lock(installedMutex());
    if (const auto& manager = installed()) return *manager;
  }
  // Made on the first call, never destroyed: the server thread may still use it at exit.
  static PluginManager* const own = new PluginManager();
  return *own;
}

void PluginManager::install(std::shared_ptr<PluginManager> manager) {
  std::lock_guard lock(installedMutex());
  installed() = std::move(manager);
}

PluginManager::PluginManager() : impl_(std::make_unique<PluginManagerImpl>()) {}

PluginManager::~PluginManager() = default;

void PluginManager::Initialize(const std::string& pluginsFolder, EventHandler* eventHandler) {
  impl_->Initialize(pluginsFolder, eventHandler);
}

void PluginManager::Initialize(const std::string& pluginsFolder, EventHandler* eventHandler,
                               const std::string& sdkPluginsFolder) {
  impl_->setSDKPluginDirectoryPath(sdkPluginsFolder);
  Initialize(pluginsFolder, eventHandler);
}

void PluginManager::StartServer() {
  PLUGIN_LOG(plugin_log::kPluginManagerImpl, 2, "PluginManager starting");
  impl_->StartServer();
}

void PluginManager::StopServer() {
  PLUGIN_LOG(plugin_log::kPluginManagerImpl, 2, "PluginManager stopping");
  impl_->StopServer();
}

void PluginManager::SendMessageToPlugin(const GUID& sessionGUID, const std::string& message) {
  impl_->SendMessageToPlugin(sessionGUID, message);
}

void PluginManager::ProfilesEnabled(bool enabled) { impl_->ProfilesEnabled(enabled); }

bool PluginManager::profilesEnabled() const { return impl_->profilesEnabled(); }
