#include "Mac/Daemon/plugins/SafariPluginImplementation.h"

namespace agent {

bool SafariPluginImplementation::considerActiveAppWithBundleAndProcess(const FrontWindow&) { return false; }

bool SafariPluginImplementation::considerSelection(const FrontWindow& front) {
  return isGoogleDocumentTitle(front.title);
}

}  // namespace agent
