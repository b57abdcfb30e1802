#pragma once
// The update notices' manager (the agent's composition makes one and hands it to its update
// manager): one notice object per id, shown, withdrawn, and its clicks passed on to the
// manager's subscribers (the update manager). A withdrawn notice is kept (and heard) until
// the next notice is sent. The notices go to the notification centre set with
// SetNotificationCenter; without one nothing is shown.

#include <map>
#include <memory>
#include <string>

#include "Mac/Daemon/updates/KProducer.h"
#include "Mac/Daemon/updates/KSubscriber.h"
#include "Mac/Daemon/updates/UINotifications.h"
#include "Platform/desktop/UserNotifications.h"

namespace Corvane::KDeviceMgr::UI::Notifications {

class UINotificationMgr : public IUINotificationMgrEvent,
                          public KSubscriber<IUINotification::Event>,
                          public KProducer<IUINotificationMgrEvent::Event> {
 public:
  // The desktop's notification service the notices go to (the agent's, set at its start;
  // null: none). The notices sent through the one before are forgotten: call it while
  // that one still exists.
  void SetNotificationCenter(desktop::UserNotifications* center);

  UINotificationMgr() = default;
  ~UINotificationMgr() override;

  // false when no notice could be shown.
  bool SendNotification(NotificationId id, const std::string& title, const std::string& bodyText,
                        const std::string& actionButtonTitle, const std::string& imagePath);
  void RemoveNotification(NotificationId id);

  void OnClicked(NotificationId id) override;
  void OnDismissed(NotificationId id) override;

 private:
  void ForgetNotices();

  std::map<NotificationId, std::shared_ptr<IUINotification>> active_;
  std::map<NotificationId, std::shared_ptr<IUINotification>> retired_;

  desktop::UserNotifications* center_ = nullptr;
};

}  // namespace Corvane::KDeviceMgr::UI::Notifications
