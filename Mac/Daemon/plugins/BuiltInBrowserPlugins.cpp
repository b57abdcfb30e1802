/*
 * Holds the one table that pairs each built-in browser class with its name, built on first use and
 * shared by reference afterwards.
 */
#include "Mac/Daemon/plugins/BuiltInBrowserPlugins.h"

#include "Mac/Daemon/plugins/ChromePluginImplementation.h"
#include "Mac/Daemon/plugins/FirefoxPluginImplementation.h"
#include "Mac/Daemon/plugins/SafariPluginImplementation.h"

namespace agent {

const std::vector<BrowserPluginImplementationFactory::Row>& builtInBrowserPlugins() {
  using Factory = BrowserPluginImplementationFactory;
  // A function-local static is initialised once, even with several threads calling, and the
  // returned reference stays valid until the program's static objects are destroyed.
  static const std::vector<Factory::Row> rows = {
      Factory::rowOf<SafariPluginImplementation>("SafariPluginImplementation"),
      Factory::rowOf<ChromePluginImplementation>("ChromePluginImplementation"),
      Factory::rowOf<FirefoxPluginImplementation>("FirefoxPluginImplementation"),
  };
  return rows;
}

}  // namespace agent
