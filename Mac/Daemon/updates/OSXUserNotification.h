#pragma once
// One notice of the update client on the desktop's notification service, with an action
// button; its activation is told to its subscribers (the notice manager).

#include <cstdint>
#include <memory>
#include <vector>

#include "Mac/Daemon/updates/KProducer.h"
#include "Mac/Daemon/updates/UINotifications.h"
#include "Mac/Daemon/updates/UserNotificationListener.h"

namespace Corvane::KDeviceMgr::UI::Notifications {

class OSXUserNotification : public IUINotification,
                            public KProducer<IUINotification::Event>,
                            public IUserNotificationTarget {
 public:
  OSXUserNotification(desktop::UserNotifications& center, NotificationId id);
  ~OSXUserNotification() override;

  bool SendNotification(const std::string& title, const std::string& bodyText, const std::string& actionButtonTitle,
                        const std::string& imagePath) override;
  bool RemovePendingNotifications() override;
  void onNotificationActivated() override;
  void onNotificationDismissed() override;

 private:
  std::uint64_t identity() const { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this)); }

  desktop::UserNotifications& center_;
  NotificationId id_;
  std::unique_ptr<UserNotificationListener> listener_;
};

}  // namespace Corvane::KDeviceMgr::UI::Notifications
