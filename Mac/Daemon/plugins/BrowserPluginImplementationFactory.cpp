#include "Mac/Daemon/plugins/BrowserPluginImplementationFactory.h"

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/plugins/ChromePluginImplementation.h"
#include "Mac/Daemon/plugins/FirefoxPluginImplementation.h"
#include "Mac/Daemon/plugins/SafariPluginImplementation.h"

namespace agent {

// The implementations live in a static library, which keeps only the objects something
// refers to: this table (of external linkage, so it is never dropped) keeps their static
// registrations in every program that makes browser plug-ins.
extern const void* const kBrowserPluginImplementationRegistrations[];
const void* const kBrowserPluginImplementationRegistrations[] = {&SafariPluginImplementation::registration,
                                                                 &ChromePluginImplementation::registration,
                                                                 &FirefoxPluginImplementation::registration};

BrowserPluginImplementationFactory& BrowserPluginImplementationFactory::sharedInstance() {
  static BrowserPluginImplementationFactory* instance = new BrowserPluginImplementationFactory();
  return *instance;
}

void BrowserPluginImplementationFactory::registerBrowserPluginImplementationClassForBrowserPlugin(
    const std::string& className, Maker maker, const std::string& guid) {
  agentLog("Application", 2, "QBBrowserPluginImplementationFactory - adding class %s for BrowserPlugin %s",
           className.c_str(), guid.c_str());
  std::lock_guard lock(mutex_);
  classes_[guid] = std::move(maker);
}

std::vector<std::string> BrowserPluginImplementationFactory::implementedBrowserPluginIds() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> ids;
  for (const auto& [guid, maker] : classes_) ids.push_back(guid);
  return ids;
}

std::unique_ptr<BrowserPluginImplementation> BrowserPluginImplementationFactory::newBrowserPluginImplementation(
    const std::string& guid, BrowserPluginServices services, ActionInjector& keys) const {
  Maker maker;
  {
    std::lock_guard lock(mutex_);
    const auto found = classes_.find(guid);
    if (found == classes_.end()) return nullptr;
    maker = found->second;
  }
  return maker(std::move(services), keys);
}

RegisterBrowserPluginImplementation::RegisterBrowserPluginImplementation(
    const std::string& className, BrowserPluginImplementationFactory::Maker maker, const std::string& guid) {
  BrowserPluginImplementationFactory::sharedInstance().registerBrowserPluginImplementationClassForBrowserPlugin(
      className, std::move(maker), guid);
}

}  // namespace agent
