#include "CrossPlatform/plugin_manager/src/PluginManager.h"

#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/PluginManagerImpl.h"

PluginManager::PluginManager(host_clock::Clock clock, runloop::RunLoop& loop)
    : impl_(std::make_unique<PluginManagerImpl>(std::move(clock), loop)) {}

const host_clock::Clock& PluginManager::clock() const { return impl_->HostClock(); }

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

void PluginManager::ScanAndAddPlugin(const GUID& pluginGUID, const std::string& folder) {
  impl_->ScanAndAddPlugin(pluginGUID.ToString(), folder);
}

void PluginManager::RemovePlugin(const GUID& pluginGUID) { impl_->RemovePlugin(pluginGUID); }

bool PluginManager::ReloadPlugin(const GUID& pluginGUID) { return impl_->ReloadPlugin(pluginGUID); }

bool PluginManager::RegisterNativePlugin(const GUID& pluginGUID, const std::string& executablePath,
                                         INativePlugin* nativePlugin) {
  return impl_->RegisterNativePlugin(pluginGUID, executablePath, nativePlugin);
}

bool PluginManager::UnregisterNativePlugin(const GUID& pluginGUID) { return impl_->UnregisterNativePlugin(pluginGUID); }

void PluginManager::ApplicationDidGoToForeground(const std::string& executablePath, std::uint32_t processId) {
  impl_->ApplicationDidGoToForeground(executablePath, processId);
}

void PluginManager::ProfilesEnabled(bool enabled) { impl_->ProfilesEnabled(enabled); }

bool PluginManager::EnablePlugin(const GUID& pluginGUID, bool enable) { return impl_->EnablePlugin(pluginGUID, enable); }

void PluginManager::DeviceConnected(std::uint32_t modelId, bool connected) { impl_->DeviceConnected(modelId, connected); }

void PluginManager::Feature4600Event(std::uint32_t modelId, std::uint32_t unitId, const VantorEventData& data) {
  impl_->Feature4600Event(modelId, unitId, data);
}

void PluginManager::IgnoreVantorEvents(bool ignore) { impl_->IgnoreVantor(ignore); }

void PluginManager::Feature2150Event(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskId,
                                     const Event2150Info& info) {
  impl_->Feature2150Event(modelId, unitId, taskId, info);
}

void PluginManager::Feature1b04Event(std::uint32_t modelId, std::uint32_t unitId, const ButtonEventData& data,
                                     const std::string& taskName) {
  impl_->Feature1b04Event(modelId, unitId, data, taskName);
}

void PluginManager::DeviceDisconnected(std::uint32_t modelId, std::uint32_t unitId) {
  impl_->DeviceDisconnected(modelId, unitId);
}

void PluginManager::EnableDeveloperMode(bool on) { impl_->EnableDeveloperMode(on); }

bool PluginManager::isDeveloperMode() const { return impl_->isDeveloperMode(); }

bool PluginManager::HasRegisteredPluginWithExecutablePath(const std::string& executablePath) const {
  return impl_->HasRegisteredPluginWithExecutablePath(executablePath);
}

GUID PluginManager::SessionGUIDForPluginGUID(const GUID& pluginGUID) const {
  return impl_->SessionGUIDForPluginGUID(pluginGUID);
}

bool PluginManager::SetToolOption(const std::string& toolId, const std::string& option) {
  return impl_->SetToolOption(toolId, option);
}

void PluginManager::ToolOptionsChanged(const std::string& applicationPath) { impl_->ToolOptionsChanged(applicationPath); }

bool PluginManager::IsExecutableOfPlugin(const GUID& pluginGUID, const std::string& executablePath) const {
  return impl_->IsExecutableOfPlugin(pluginGUID, executablePath);
}

bool PluginManager::HasPluginWithExecutablePath(const std::string& executablePath, PluginInfo& info) const {
  return impl_->HasPluginWithExecutablePath(executablePath, info);
}

std::string PluginManager::ManifestFilePath(std::uint32_t modelId, const std::string& manifest,
                                            const GUID& pluginGUID) const {
  return impl_->ManifestFilePath(modelId, manifest, pluginGUID);
}

std::string PluginManager::PluginGalleryPath(const GUID& pluginGUID) const { return impl_->PluginGalleryPath(pluginGUID); }

std::string PluginManager::PluginLanguagesPath(const GUID& pluginGUID) const {
  return impl_->PluginLanguagesPath(pluginGUID);
}

bool PluginManager::isWhiteListedPluginGUID(const GUID& pluginGUID) const {
  return impl_->isWhiteListedPluginGUID(pluginGUID);
}

std::string PluginManager::getPublisherNameForPluginGUID(const GUID& pluginGUID) const {
  return impl_->getPublisherNameForGUID(pluginGUID);
}

std::string PluginManager::getVersionForPluginGUID(const GUID& pluginGUID) const {
  return impl_->getVersionForPluginGUID(pluginGUID);
}

std::string PluginManager::ManifestStringValue(const std::string& manifest, std::uint32_t modelId,
                                               const GUID& pluginGUID, const std::vector<std::string>& keyPath,
                                               bool& found) const {
  return impl_->ManifestStringValue(manifest, modelId, pluginGUID, keyPath, found);
}

int PluginManager::ManifestIntValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                                    const std::vector<std::string>& keyPath, bool& found) const {
  return impl_->ManifestIntValue(manifest, modelId, pluginGUID, keyPath, found);
}

bool PluginManager::ManifestBoolValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                                      const std::vector<std::string>& keyPath, bool& found) const {
  return impl_->ManifestBoolValue(manifest, modelId, pluginGUID, keyPath, found);
}

bool PluginManager::GetPluginProfileInfo(int index, GUID& pluginGUID, std::uint32_t modelId, std::string& path,
                                         std::string& name) const {
  return impl_->GetPluginProfileInfo(index, pluginGUID, modelId, path, name);
}

bool PluginManager::GetPluginProfileInfo(const GUID& pluginGUID, int index, std::string& path,
                                         std::string& name) const {
  return impl_->GetPluginProfileInfo(pluginGUID, index, path, name);
}

bool PluginManager::GetPluginProfileInfo(const GUID& pluginGUID, int index, std::string& path, std::string& name,
                                         std::string& nameSuffix) const {
  return impl_->GetPluginProfileInfo(pluginGUID, index, path, name, nameSuffix);
}

int PluginManager::GetProfileApplicationPathCount(const GUID& pluginGUID) const {
  return impl_->GetProfileApplicationPathCount(pluginGUID);
}

std::string PluginManager::TaskNameForTaskId(const GUID& pluginGUID, std::uint32_t modelId,
                                             std::uint32_t taskId) const {
  return impl_->TaskNameForTaskId(pluginGUID, modelId, taskId);
}

std::shared_ptr<IVaridivo> PluginManager::getVaridivo() const { return impl_->getVaridivo(); }

void PluginManager::SetIllustratorCollector(std::shared_ptr<CAdobeIllustratorGarbageCollector::Collector> collector) {
  impl_->SetIllustratorCollector(std::move(collector));
}
