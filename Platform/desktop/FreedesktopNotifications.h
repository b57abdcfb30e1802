#pragma once
// User notices through org.freedesktop.Notifications. Works on a connection driven by the
// caller's loop (the agent's session-bus connection): every call is asynchronous, the loop
// never waits for the notification service. A notice's buttons are its actions ("default"
// for a click on the notice, "action" and "other" for the buttons, then the further
// actions under their own identifiers); ActionInvoked and NotificationClosed count only
// from the service's current owner (the proxy's match names the service as sender) and
// only for notices this object showed; they reach the activation handlers on the
// connection's loop.

#include <map>
#include <memory>
#include <string>

#include "Platform/desktop/UserNotifications.h"

namespace sdbus {
class IConnection;
class IProxy;
}  // namespace sdbus

namespace desktop {

class FreedesktopNotifications : public UserNotifications {
 public:
  // `afterCall` runs after each call is sent (the connection driver's refresh).
  FreedesktopNotifications(sdbus::IConnection& connection, std::string applicationName,
                           std::function<void()> afterCall);
  ~FreedesktopNotifications() override;

  std::uint32_t deliver(const UserNotice& notice) override;
  void remove(std::uint32_t id) override;
  std::vector<std::pair<std::uint32_t, UserNotice>> delivered() const override;

 private:
  void actionInvoked(std::uint32_t serviceId, const std::string& key);
  void closed(std::uint32_t serviceId);

  sdbus::IConnection& connection_;
  std::string applicationName_;
  std::function<void()> afterCall_;
  std::unique_ptr<sdbus::IProxy> proxy_;
  // Our ids (given at once) and the service's (known once it answered).
  std::uint32_t lastId_ = 0;
  std::map<std::uint32_t, UserNotice> shown_;
  std::map<std::uint32_t, std::uint32_t> serviceIds_;  // ours -> the service's
  std::map<std::uint32_t, bool> removedBeforeAnswer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace desktop
