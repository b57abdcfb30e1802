/*
 * Carries the popup's questions to the daemon by handing each one to the proxy the agent was built
 * over, with no caching or retry in between. The two functions at the end build agents from the
 * window's link and turn a missing proxy into a null agent, so callers test the agent once and the
 * methods use the proxy unchecked. The agent shares ownership of its proxy, which therefore lives
 * at least as long as the agent does.
 */
#include "Mac/PreferencePane/AppSS/AppSSAgent.h"

#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"

namespace prefpane {

namespace {
// Null in, null out: this test is what lets the methods dereference proxy_ without one of their
// own.
AppSSAgentRef agentOver(std::shared_ptr<QBDaemonProxy> proxy) {
  return proxy ? std::make_shared<DaemonProxyAppSSAgent>(std::move(proxy)) : nullptr;
}
}  // namespace

DaemonProxyAppSSAgent::DaemonProxyAppSSAgent(std::shared_ptr<QBDaemonProxy> proxy) : proxy_(std::move(proxy)) {}

std::optional<plist::Dictionary> DaemonProxyAppSSAgent::getDeviceSettings(std::uint32_t modelId,
                                                                          std::uint32_t unitId) {
  // An empty optional is passed on as it is, so no answer stays distinct from a device whose
  // settings are empty.
  return proxy_->getDeviceSettingsUnitIdIfAnswered(modelId, unitId);
}

void DaemonProxyAppSSAgent::setDeviceSettings(std::uint32_t modelId, std::uint32_t unitId,
                                              const plist::Dictionary& settings) {
  proxy_->setDeviceSettingsUnitIdSettingsAndWait(modelId, unitId, settings);
}

std::optional<plist::Array> DaemonProxyAppSSAgent::getProfilesList(std::uint32_t modelId, std::uint32_t unitId) {
  return proxy_->getProfilesListForPidUnitIdIfAnswered(modelId, unitId);
}

bool DaemonProxyAppSSAgent::addProfile(std::uint32_t modelId, std::uint32_t unitId, const std::string& name,
                                       const std::string& bundleId, const std::string& path) {
  return proxy_->addProfileForPidUnitIdWithNameWithBundleIdWithAppPath(modelId, unitId, name, bundleId, path);
}

bool DaemonProxyAppSSAgent::removeProfile(std::uint32_t modelId, std::uint32_t unitId, const std::string& path) {
  return proxy_->removeProfileForPidUnitIdWithAppPath(modelId, unitId, path);
}

std::optional<plist::Dictionary> DaemonProxyAppSSAgent::getPluginInfoAtIndex(std::int32_t index,
                                                                             std::uint32_t modelId) {
  return proxy_->getPluginInfoAtIndexWithModelId(index, modelId);
}

std::int32_t DaemonProxyAppSSAgent::isPluginInstalled(const std::string& guid, std::uint32_t modelId,
                                                      std::uint32_t unitId, bool matchGuid) {
  // The raw number is returned; callers compare it with PluginInstallState, where 2 means
  // installed without a profile.
  return proxy_->isPluginInstalledForModelIdUnitIdMatchGUID(guid, modelId, unitId, matchGuid);
}

bool DaemonProxyAppSSAgent::isDeveloperMode() { return proxy_->isDeveloperMode(); }

std::optional<plist::Dictionary> DaemonProxyAppSSAgent::getPluginInfoForApplicationPath(const std::string& path) {
  return proxy_->getPluginInfoForApplicationPath(path);
}

AppSSAgentRef appSSAgentOf(QBUIDaemonInterface& link) { return agentOver(link.daemonProxy()); }

AppSSAgentRef appSSAgentForAnotherThreadOf(QBUIDaemonInterface& link) {
  // Differs from appSSAgentOf only in the proxy it asks the link for.
  return agentOver(link.daemonProxyForAnotherThread());
}

}  // namespace prefpane
