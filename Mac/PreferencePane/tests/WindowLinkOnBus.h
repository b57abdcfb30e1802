#pragma once
// The window's link to the agent and its distributed notifications on a bus of the test's
// (a private one): what a window made for a test reaches the agent with, its host's defaults
// and the agent's preferences file in the test's folder.

#include <filesystem>
#include <memory>
#include <string>

#include "Mac/PreferencePane/AgentLink/AgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/tests/TurnUntil.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane::testing {

inline std::unique_ptr<QBUIDaemonInterface> windowLinkOn(runloop::RunLoop& loop, AgentBus& bus,
                                                         defaults::UserDefaults& hostDefaults,
                                                         const std::filesystem::path& folder) {
  return std::make_unique<QBUIDaemonInterface>(
      QBUIDaemonInterface::Context{&loop, &bus, &hostDefaults, folder / "com.corvane.manager.daemon.plist"});
}

// The link's proxy once the agent has answered (a look-up asks it without waiting): the
// loop turned until then, within the guard; null when it does not answer.
inline std::shared_ptr<QBDaemonProxy> linkedProxyOf(runloop::ManualRunLoop& loop, QBUIDaemonInterface& link) {
  std::shared_ptr<QBDaemonProxy> proxy;
  turnUntil(loop, [&] { return (proxy = link.daemonProxy()) != nullptr; });
  return proxy;
}

inline std::unique_ptr<ipc::DBusNotificationCenter> windowNotificationsOn(const std::string& busAddress) {
  ipc::DBusNotificationCenter::Options options;
  options.address = busAddress;
  return std::make_unique<ipc::DBusNotificationCenter>(options);
}

}  // namespace prefpane::testing
