/*
 * Answers two questions about the front window for Chrome: the inherited frontIsBrowser decides
 * whether it is this browser, and the title alone decides whether it shows a Google document.
 */
#include "Mac/Daemon/plugins/ChromePluginImplementation.h"

#include "Mac/Common/OtherAdditions/PluginProfileLists.h"

namespace agent {

bool ChromePluginImplementation::considerActiveAppWithBundleAndProcess(const FrontWindow& front) {
  return frontIsBrowser(front, static_cast<int>(plugin_profile_lists::Browser::kChrome));
}

bool ChromePluginImplementation::considerSelection(const FrontWindow& front) {
  return isGoogleDocumentTitle(front.title);
}

}  // namespace agent
