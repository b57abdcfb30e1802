/*
 * Adapts the agent's proxy to the call interface the tours use. Each request for the proxy asks
 * the link afresh and wraps what it holds in a new forwarding object, so nothing is cached here
 * between requests.
 */
#include "Mac/PreferencePane/Onboarding/DaemonProxyTourAgent.h"

#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"

namespace prefpane {

namespace {

// Forwards each call with its arguments unchanged and returns the proxy's answer as it is. It does
// not test the pointer, so it must be made with a proxy that is not null.
class ProxyCalls final : public onboarder::tours::TourAgentCalls {
 public:
  explicit ProxyCalls(std::shared_ptr<QBDaemonProxy> proxy) : proxy_(std::move(proxy)) {}
  plist::Dictionary getDeviceSettingsUnitId(std::uint32_t modelId, std::uint32_t unitId) override {
    return proxy_->getDeviceSettingsUnitId(modelId, unitId);
  }
  void setDeviceSettingsUnitIdSettings(std::uint32_t modelId, std::uint32_t unitId,
                                       const plist::Dictionary& settings) override {
    proxy_->setDeviceSettingsUnitIdSettings(modelId, unitId, settings);
  }
  std::optional<plist::Dictionary> getPluginInfoAtIndexWithModelId(std::int32_t index,
                                                                   std::uint32_t modelId) override {
    return proxy_->getPluginInfoAtIndexWithModelId(index, modelId);
  }
  std::int32_t isPluginInstalledForModelIdUnitIdMatchGUID(const std::string& pluginGUID, std::uint32_t modelId,
                                                          std::uint32_t unitId, bool matchGUID) override {
    return proxy_->isPluginInstalledForModelIdUnitIdMatchGUID(pluginGUID, modelId, unitId, matchGUID);
  }
  bool isDeveloperMode() override { return proxy_->isDeveloperMode(); }
  void installPlugins(const plist::Array& requests) override { proxy_->installPlugins(requests); }

 private:
  // Shared ownership keeps the proxy object alive for as long as a tour holds these calls, even if
  // the link lets go of it meanwhile.
  std::shared_ptr<QBDaemonProxy> proxy_;
};

}  // namespace

std::shared_ptr<onboarder::tours::TourAgentCalls> DaemonProxyTourAgent::daemonProxy() {
  std::shared_ptr<QBDaemonProxy> proxy = link_.daemonProxy();
  // Tested before wrapping, so that a caller sees null instead of an object whose calls would
  // fail.
  if (!proxy) return nullptr;
  return std::make_shared<ProxyCalls>(std::move(proxy));
}

}  // namespace prefpane
