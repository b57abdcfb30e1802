#pragma once
// The browser plug-in implementations by plug-in GUID: each implementation class
// registers itself at start-up through a static RegisterBrowserPluginImplementation, in
// the process's table (sharedInstance(), which the agent's composition hands down). A
// table made otherwise starts empty.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Mac/Daemon/plugins/BrowserPluginImplementation.h"

namespace agent {

class BrowserPluginImplementationFactory {
 public:
  using Maker = std::function<std::unique_ptr<BrowserPluginImplementation>(BrowserPluginServices, ActionInjector&)>;
  // The maker of the implementation class T.
  template <class T>
  static Maker makerOf() {
    return [](BrowserPluginServices services, ActionInjector& keys) {
      return std::make_unique<T>(std::move(services), keys);
    };
  }

  BrowserPluginImplementationFactory() = default;
  static BrowserPluginImplementationFactory& sharedInstance();

  void registerBrowserPluginImplementationClassForBrowserPlugin(const std::string& className, Maker maker,
                                                                const std::string& guid);
  std::vector<std::string> implementedBrowserPluginIds() const;
  // A new implementation of the class registered for the GUID text, posting through `keys`
  // (which must outlive it); null when none is.
  std::unique_ptr<BrowserPluginImplementation> newBrowserPluginImplementation(const std::string& guid,
                                                                              BrowserPluginServices services,
                                                                              ActionInjector& keys) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Maker> classes_;
};

class RegisterBrowserPluginImplementation {
 public:
  RegisterBrowserPluginImplementation(const std::string& className, BrowserPluginImplementationFactory::Maker maker,
                                      const std::string& guid);
};

}  // namespace agent
