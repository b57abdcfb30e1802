/*
 * Gives Firefox's answers about the front window: the application check passes Firefox's profile
 * list value to the inherited frontIsBrowser, and the selection check looks at nothing but the
 * title.
 */
#include "Mac/Daemon/plugins/FirefoxPluginImplementation.h"

#include "Mac/Common/OtherAdditions/PluginProfileLists.h"

namespace agent {

bool FirefoxPluginImplementation::considerActiveAppWithBundleAndProcess(const FrontWindow& front) {
  return frontIsBrowser(front, static_cast<int>(plugin_profile_lists::Browser::kFirefox));
}

bool FirefoxPluginImplementation::considerSelection(const FrontWindow& front) {
  return isGoogleDocumentTitle(front.title);
}

}  // namespace agent
