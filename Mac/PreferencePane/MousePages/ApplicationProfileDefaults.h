#pragma once
// Restoring an application profile's defaults on the pages with the application's own
// point-and-scroll switch: the profile comes back locked to the all-applications values
// with those values put aside, as the agent makes a new profile; and the confirmation
// that names the application when a plug-in serves it. Main thread.

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

namespace prefpane {
class PaneResources;
class QBDaemonProxy;
}

namespace prefpane::mousepages {

class ApplicationProfileDefaults {
 public:
  // Marks `defaults` for the profile `path` (nothing for all applications, the empty path).
  static void prepare(plist::Dictionary& defaults, const std::string& path, const std::vector<std::string>& lockedKeys,
                      const plist::Dictionary& workingCopy, const char* logTag);
  // The confirmation text for restoring the application `path` when a plug-in serves it,
  // from the window's `resources`; nullopt for all applications, without an agent or
  // without a plug-in.
  static std::optional<QString> pluginRestoreConfirmation(const PaneResources& resources,
                                                          const std::shared_ptr<QBDaemonProxy>& agent,
                                                          const std::string& path);
};

}  // namespace prefpane::mousepages
