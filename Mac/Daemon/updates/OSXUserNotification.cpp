#include "Mac/Daemon/updates/OSXUserNotification.h"

#include "Mac/Daemon/updates/UpdaterClientLog.h"

namespace Corvane::KDeviceMgr::UI::Notifications {

OSXUserNotification::OSXUserNotification(desktop::UserNotifications& center, NotificationId id)
    : center_(center), id_(id), listener_(std::make_unique<UserNotificationListener>(center, *this, identity(), id)) {}

OSXUserNotification::~OSXUserNotification() { listener_.reset(); }

bool OSXUserNotification::SendNotification(const std::string& title, const std::string& bodyText,
                                           const std::string& actionButtonTitle, const std::string&) {
  RemovePendingNotifications();
  desktop::UserNotice notice;
  notice.title = title;
  notice.informativeText = bodyText;
  notice.actionButtonTitle = actionButtonTitle;
  notice.userInfo = plist::Dictionary{{UserNotificationListener::kUpdateNotificationKey, 1},
                                      {UserNotificationListener::kObjectKey, static_cast<std::int64_t>(identity())},
                                      {UserNotificationListener::kIdKey, static_cast<std::int64_t>(id_)}};
  return center_.deliver(notice) != 0;
}

bool OSXUserNotification::RemovePendingNotifications() {
  bool removed = false;
  for (const auto& [shownId, shown] : center_.delivered()) {
    if (!UserNotificationListener::IsNoticeOf(shown.userInfo, identity(), id_)) continue;
    UPDATER_CLIENT_LOG(3,
                       "OSXUserNotification::SendNotification() notification with Id: %d has already been presented "
                       "and delivered",
                       static_cast<int>(id_));
    UPDATER_CLIENT_LOG(3, "Removing this notification first.");
    center_.remove(shownId);
    removed = true;
  }
  return removed;
}

void OSXUserNotification::onNotificationActivated() {
  const NotificationId id = id_;
  produce([id](IUINotification::Event* subscriber) { subscriber->OnClicked(id); });
}

void OSXUserNotification::onNotificationDismissed() {
  const NotificationId id = id_;
  produce([id](IUINotification::Event* subscriber) { subscriber->OnDismissed(id); });
}

}  // namespace Corvane::KDeviceMgr::UI::Notifications
