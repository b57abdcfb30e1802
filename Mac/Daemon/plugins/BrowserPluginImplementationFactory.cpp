#include "Mac/Daemon/plugins/BrowserPluginImplementationFactory.h"

#include "Mac/Daemon/Utils/AgentLog.h"

namespace agent {

BrowserPluginImplementationFactory::BrowserPluginImplementationFactory(const std::vector<Row>& rows) {
  for (const Row& row : rows)
    registerBrowserPluginImplementationClassForBrowserPlugin(row.className, row.maker, row.guid);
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

}  // namespace agent
