#pragma once
// User notices through org.freedesktop.Notifications. Works on a connection driven by the
// caller's loop (the agent's session-bus connection): every call is asynchronous, the loop
// never waits for the notification service. A notice's buttons are its actions ("default"
// for a click on the notice, "action" and "other" for the buttons, then the further
// actions under their own identifiers).
//
// Any connection of the bus may take the service's name, and on a bus other users reach
// that may be another user's: notices (texts of the user's account among them) go only to
// an owner the bus says runs as this user. The owner is looked up before the first notice
// and again after the name changes hands; notices delivered meanwhile wait for the answer.
// An owner of another user gets none, and one line of the platform log says so.
// ActionInvoked and NotificationClosed count only from that checked owner's unique name
// and only for notices this object showed; they reach the activation handlers on the
// connection's loop.

#include <sdbus-c++/TypeTraits.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/desktop/UserNotifications.h"

namespace sdbus {
class IConnection;
class IProxy;
}  // namespace sdbus
namespace ipc {
class SenderCheck;
}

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
  // What is known of the service's name's owner.
  enum class OwnerState { kUnknown, kLookingUp, kTrusted, kRefused };

  void lookUpOwner(bool startService);
  void ownerFound(const std::string& owner, uid_t uid);
  void ownerUnreachable(const std::string& why);
  void ownerChanged();
  void send(std::uint32_t id);
  void actionInvoked(std::uint32_t serviceId, const std::string& key);
  void closed(std::uint32_t serviceId);
  bool fromOwner() const;

  sdbus::IConnection& connection_;
  std::string applicationName_;
  std::function<void()> afterCall_;
  std::unique_ptr<sdbus::IProxy> busProxy_;
  std::unique_ptr<ipc::SenderCheck> ownerCheck_;
  sdbus::Slot ownerMatch_;
  OwnerState ownerState_ = OwnerState::kUnknown;
  std::string owner_;                     // the checked owner's unique name
  std::uint64_t lookUp_ = 0;              // the current look-up; answers of older ones are dropped
  std::unique_ptr<sdbus::IProxy> proxy_;  // the trusted owner's object
  std::vector<std::uint32_t> waiting_;    // notices delivered while the owner is looked up
  // Our ids (given at once) and the service's (known once it answered).
  std::uint32_t lastId_ = 0;
  std::map<std::uint32_t, UserNotice> shown_;
  std::map<std::uint32_t, std::uint32_t> serviceIds_;  // ours -> the service's
  std::map<std::uint32_t, bool> removedBeforeAnswer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace desktop
