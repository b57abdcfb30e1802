/*
 * Narrows the desktop's notice activations down to those of one notice and reports them to one
 * target. The constructor registers a handler that leads to onUserNotification, and the destructor
 * takes it out again. Each activation is checked first by its user information and then by its
 * type; what passes reaches the target, after which the notice is removed from the desktop.
 */
#include "Mac/Daemon/updates/UserNotificationListener.h"

#include "Mac/Daemon/updates/UpdaterClientLog.h"

bool UserNotificationListener::IsUpdateNotice(const plist::Dictionary& info) {
  return info.contains(kUpdateNotificationKey) && info.contains(kObjectKey) && info.contains(kIdKey);
}

// The stored integer is signed and the identity unsigned, so the cast lets an identity with its
// top bit set, stored as a negative number, still compare equal.
bool UserNotificationListener::IsNoticeOf(const plist::Dictionary& info, std::uint64_t object, int notificationId) {
  return IsUpdateNotice(info) && static_cast<std::uint64_t>(info.getInteger(kObjectKey)) == object &&
         info.getInteger(kIdKey, -1) == notificationId;
}

UserNotificationListener::UserNotificationListener(desktop::UserNotifications& center,
                                                   IUserNotificationTarget& target, std::uint64_t object,
                                                   int notificationId)
    : center_(center), target_(target), object_(object), notificationId_(notificationId) {
  handler_ = center_.addActivationHandler(
      [this, alive = std::weak_ptr<bool>(alive_)](const desktop::UserNotice& notice, int type, const std::string&) {
        // The weak pointer is the handler's own copy, so it can be tested even when the object
        // behind `this` is gone. Capturing the shared pointer instead would keep the flag alive
        // and the test would never fail.
        if (!alive.expired()) onUserNotification(notice, type);
      });
}

UserNotificationListener::~UserNotificationListener() {
  alive_.reset();
  center_.removeActivationHandler(handler_);
}

void UserNotificationListener::onUserNotification(const desktop::UserNotice& notice, int activationType) {
  UPDATER_CLIENT_LOG(3, "UserNotificationListener::onUserNotification");
  const plist::Dictionary& info = notice.userInfo;
  if (info.empty()) return;
  if (!IsUpdateNotice(info)) {
    UPDATER_CLIENT_LOG(3, "-- this notification is not for us");
    return;
  }
  // A notice of another object with the same id (one withdrawn and still listening) is not ours.
  if (!IsNoticeOf(info, object_, notificationId_)) {
    UPDATER_CLIENT_LOG(3, "-- notification id %lld is for another listener, ignoring",
                       static_cast<long long>(info.getInteger(kIdKey, -1)));
    return;
  }
  // Cases that break go on to the target, so a type not listed here counts as a click; 0 and 3 end
  // without telling it.
  switch (activationType) {
    case 0:
      UPDATER_CLIENT_LOG(3, "   -- notification type: no interaction with notification");
      return;
    case desktop::kActivationContentsClicked:
      UPDATER_CLIENT_LOG(3, "   -- the user clicked on the contents of the notification alert");
      if (!notice.actionButtonTitle.empty()) UPDATER_CLIENT_LOG(3, "  -- the notification has an action button");
      break;
    case desktop::kActivationActionButtonClicked:
      UPDATER_CLIENT_LOG(3, "   -- the user clicked on the action button of the notification alert");
      break;
    case 3:  // replied
      return;
    default:
      UPDATER_CLIENT_LOG(3, "   -- the user has interacted in some other way with the notification alert");
      break;
  }
  // The target may let this listener go while it handles the click.
  desktop::UserNotifications& center = center_;
  // A copy, because `info` refers into the caller's notice, and the comparison below must not
  // depend on that notice or on this listener outlasting the call to the target.
  const plist::Dictionary delivered = info;
  target_.onNotificationActivated();
  // The notice goes from the desktop: the one delivered with this user information.
  for (const auto& [shownId, shown] : center.delivered())
    if (shown.userInfo == delivered) center.remove(shownId);
}
