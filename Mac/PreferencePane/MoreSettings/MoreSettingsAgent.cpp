/*
 * Forwards each request of the settings pages to a daemon proxy, keeping no state besides the
 * shared pointer to it. moreSettingsAgentOf is the entry point: it takes the link's current proxy
 * and wraps it, or gives null when the link has none.
 */
#include "Mac/PreferencePane/MoreSettings/MoreSettingsAgent.h"

#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"

namespace prefpane {

// The proxy must not be null, since the methods below dereference it unchecked;
// moreSettingsAgentOf tests it first.
DaemonProxyMoreSettingsAgent::DaemonProxyMoreSettingsAgent(std::shared_ptr<QBDaemonProxy> proxy)
    : proxy_(std::move(proxy)) {}

// The optional is passed on untouched, so a caller can tell no answer (nullopt) from an answer
// with an empty dictionary.
std::optional<plist::Dictionary> DaemonProxyMoreSettingsAgent::getDeviceSettings(std::uint32_t context,
                                                                                 std::uint32_t unitId) {
  return proxy_->getDeviceSettingsUnitIdIfAnswered(context, unitId);
}

void DaemonProxyMoreSettingsAgent::setDeviceSettings(std::uint32_t context, std::uint32_t unitId,
                                                     const plist::Dictionary& settings) {
  proxy_->setDeviceSettingsUnitIdSettingsAndWait(context, unitId, settings);
}

void DaemonProxyMoreSettingsAgent::toggleMuteMicrophoneNotification(bool show) {
  proxy_->toggleMuteMicrophoneNotification(show);
}

void DaemonProxyMoreSettingsAgent::enableLoggingWithOptions(bool on, std::uint32_t options) {
  proxy_->enableLoggingWithOptions(on, options);
}

void DaemonProxyMoreSettingsAgent::collectLogsFromDate(double secondsSince1970) {
  proxy_->collectLogsFromDate(secondsSince1970);
}

bool DaemonProxyMoreSettingsAgent::thereArePendingUpdates() { return proxy_->thereArePendingUpdates(); }
void DaemonProxyMoreSettingsAgent::installPendingUpdates() { proxy_->installPendingUpdates(); }
void DaemonProxyMoreSettingsAgent::checkCorvMgrUpdates() { proxy_->checkCorvMgrUpdates(); }
bool DaemonProxyMoreSettingsAgent::IsRequestsQueueEmpty() { return proxy_->IsRequestsQueueEmpty(); }
void DaemonProxyMoreSettingsAgent::enableDeveloperMode(bool on) { proxy_->enableDeveloperMode(on); }

// The model id fills the argument the proxy's method name calls Pid, ahead of the unit id; both
// are plain 32-bit numbers, so the compiler would not notice a swap.
std::optional<plist::Array> DaemonProxyMoreSettingsAgent::getProfilesList(std::uint32_t modelId,
                                                                          std::uint32_t unitId) {
  return proxy_->getProfilesListForPidUnitIdIfAnswered(modelId, unitId);
}

// The wrapper shares ownership of the proxy, which therefore lives at least as long as the
// returned agent.
MoreSettingsAgentRef moreSettingsAgentOf(QBUIDaemonInterface& link) {
  std::shared_ptr<QBDaemonProxy> proxy = link.daemonProxy();
  return proxy ? std::make_shared<DaemonProxyMoreSettingsAgent>(std::move(proxy)) : nullptr;
}

}  // namespace prefpane
