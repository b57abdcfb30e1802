#pragma once
// The plug-in host of a system without the plug-in installer: an installation asked for
// is answered at once with one installation result per plug-in, reporting a failure
// ("PlugsetterResult" 1), under the installation notification's name, so a caller that
// waits for one result per plug-in is not left waiting. Nothing else changes: the host
// knows no plug-ins.

#include "Mac/Daemon/app/Neighbours.h"

namespace ipc {
class NotificationCenter;
}

namespace agent {

class UnavailablePluginHost : public PluginHost {
 public:
  static constexpr std::int64_t kInstallFailure = 1;

  explicit UnavailablePluginHost(ipc::NotificationCenter& notifications) : notifications_(notifications) {}

  void installPlugins(const plist::Array& plugins) override;
  // The same, answered under `notificationName` (a restore's own name).
  void installPluginsWithNotificationName(const plist::Array& plugins, const std::string& notificationName) override;

 private:
  ipc::NotificationCenter& notifications_;
};

}  // namespace agent
