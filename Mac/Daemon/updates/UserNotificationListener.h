#pragma once
// Hears the activations of the desktop's notices and tells its target of those of its
// own notice: the one whose user information names the target's object and id. Other
// notices (other parts of the agent use the same service) are ignored.

#include <cstdint>
#include <memory>

#include "Platform/desktop/UserNotifications.h"

class IUserNotificationTarget {
 public:
  virtual ~IUserNotificationTarget() = default;
  virtual void onNotificationActivated() = 0;
  virtual void onNotificationDismissed() = 0;
};

class UserNotificationListener {
 public:
  // The keys of a notice's user information that mark it as the update client's.
  static constexpr const char* kUpdateNotificationKey = "com.corvane.Pomrelle.Update.Notification";
  static constexpr const char* kObjectKey = "OSXUserNotificationObject";
  static constexpr const char* kIdKey = "NotificationId";

  // Whether a notice's user information marks it as an update notice, and as the one of
  // `object` with `notificationId`.
  static bool IsUpdateNotice(const plist::Dictionary& info);
  static bool IsNoticeOf(const plist::Dictionary& info, std::uint64_t object, int notificationId);

  // `object` is the identity the target's notices carry under kObjectKey.
  UserNotificationListener(desktop::UserNotifications& center, IUserNotificationTarget& target,
                           std::uint64_t object, int notificationId);
  ~UserNotificationListener();
  UserNotificationListener(const UserNotificationListener&) = delete;
  UserNotificationListener& operator=(const UserNotificationListener&) = delete;

  void onUserNotification(const desktop::UserNotice& notice, int activationType);

 private:
  desktop::UserNotifications& center_;
  IUserNotificationTarget& target_;
  std::uint64_t object_;
  int notificationId_;
  desktop::UserNotifications::HandlerId handler_;
  // Cleared at destruction: a click already being handed round skips this listener.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
