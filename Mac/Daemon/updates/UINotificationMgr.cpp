/*
 * Turns send and remove requests into notice objects and passes their clicks and dismissals on to
 * subscribers. A send reuses the object in active_ for its id, or makes one and subscribes to it.
 * A removal or an event moves the object to retired_, which the next send empties.
 */
#include "Mac/Daemon/updates/UINotificationMgr.h"

#include "Mac/Daemon/updates/OSXUserNotification.h"
#include "Mac/Daemon/updates/UpdaterClientLog.h"

namespace Corvane::KDeviceMgr::UI::Notifications {

void UINotificationMgr::SetNotificationCenter(desktop::UserNotifications* center) {
  // Goes first because the notices were built on a reference to the old centre.
  ForgetNotices();
  center_ = center;
}

void UINotificationMgr::ForgetNotices() {
  for (auto* notices : {&retired_, &active_}) {
    for (auto& [id, notification] : *notices) unsubscribe(notification);
    notices->clear();
  }
}

UINotificationMgr::~UINotificationMgr() {
  retired_.clear();
  active_.clear();
}

bool UINotificationMgr::SendNotification(NotificationId id, const std::string& title, const std::string& bodyText,
                                         const std::string& actionButtonTitle, const std::string& imagePath) {
  UPDATER_CLIENT_LOG(3, "SendNotification, notificationId:%d, title:%s, bodyText:%s, imagePath:%s",
                     static_cast<int>(id), title.c_str(), bodyText.c_str(), imagePath.c_str());
  // Runs ahead of every check, so even a send that shows nothing ends the retired notices.
  for (auto& [retiredId, notification] : retired_) unsubscribe(notification);
  retired_.clear();
  // Needs no check of center_: active_ is emptied whenever the centre is set, so an object found
  // here belongs to the present one.
  if (auto active = active_.find(id); active != active_.end())
    return active->second->SendNotification(title, bodyText, actionButtonTitle, imagePath);
  if (!center_) {
    UPDATER_CLIENT_LOG(0, "SendNotification - no notification service; notice %d is not shown", static_cast<int>(id));
    return false;
  }
  auto notification = std::make_shared<OSXUserNotification>(*center_, id);
  subscribe(std::shared_ptr<IUINotification>(notification), kDeliveryQueued);
  // Entered before it is shown, so the object stays active even if the send returns false.
  active_[id] = notification;
  return notification->SendNotification(title, bodyText, actionButtonTitle, imagePath);
}

void UINotificationMgr::RemoveNotification(NotificationId id) {
  auto active = active_.find(id);
  if (active == active_.end()) return;
  // Stored before the erase, so the object lives on after leaving active_.
  retired_[id] = active->second;
  active->second->RemovePendingNotifications();
  active_.erase(active);
}

void UINotificationMgr::OnClicked(NotificationId id) {
  UPDATER_CLIENT_LOG(3, "OnClicked, notificationId:%d", static_cast<int>(id));
  produce([id](IUINotificationMgrEvent::Event* subscriber) { subscriber->OnUINotificationActivated(id); });
  // Does nothing if a subscriber has already removed the notice.
  RemoveNotification(id);
}

void UINotificationMgr::OnDismissed(NotificationId id) {
  UPDATER_CLIENT_LOG(3, "OnDismissed, notificationId:%d \n", static_cast<int>(id));
  produce([id](IUINotificationMgrEvent::Event* subscriber) { subscriber->OnUINotificationDismissed(id); });
  RemoveNotification(id);
}

}  // namespace Corvane::KDeviceMgr::UI::Notifications
