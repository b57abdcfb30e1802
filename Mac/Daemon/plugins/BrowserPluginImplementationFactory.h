#pragma once
// A table of browser plug-in implementation classes by plug-in GUID. The agent's
// composition makes one from the built-in classes (BuiltInBrowserPlugins.h) and hands it
// down; a test makes one of its own. A table made empty holds no class.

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

  // One class of a table: its name and maker under its plug-in GUID text.
  struct Row {
    std::string className;
    std::string guid;
    Maker maker;
  };
  // The row of the implementation class T, under T::kPluginGUIDString.
  template <class T>
  static Row rowOf(std::string className) {
    return {std::move(className), T::kPluginGUIDString, makerOf<T>()};
  }

  BrowserPluginImplementationFactory() = default;
  // A table holding the rows' classes; a later row under the same GUID replaces an earlier one.
  explicit BrowserPluginImplementationFactory(const std::vector<Row>& rows);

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

}  // namespace agent
