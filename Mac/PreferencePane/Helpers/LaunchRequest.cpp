/*
 * Maps the first launch argument to one field of a request; an unknown or absent argument leaves
 * the defaults.
 */
#include "Mac/PreferencePane/Helpers/LaunchRequest.h"

#include <cstdio>

#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

LaunchRequest LaunchRequest::fromArguments(const std::vector<std::string>& arguments) {
  LaunchRequest request;
  if (arguments.size() < 2) return request;
  paneLog("PrefsPane", 3, "Observer added for pluginInstallNotification");
  const std::string& first = arguments[1];
  if (first == "--pluginInstall") {
    paneLog("PrefsPane", 3,
            "===> --pluginInstall passed to command line arguments. Requesting onboarding for plugins.");
    request.pluginOnboarding = true;
  } else if (first == "--loginView") {
    request.forcedSSOLogin = true;
  } else if (first == "--openForModelId" && arguments.size() >= 3) {
    // The size test in this branch keeps arguments[2] in range; without a value the option changes
    // nothing.
    unsigned value = 0;
    // "12ab" gives 12, while "abc" or empty text converts nothing and gives 0.
    if (std::sscanf(arguments[2].c_str(), "%u", &value) != 1) value = 0;
    request.openForModelId = value;
  }
  return request;
}

}  // namespace prefpane
