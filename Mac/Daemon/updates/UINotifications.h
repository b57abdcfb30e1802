#pragma once
// The update client's notices and their events: a notice (IUINotification) tells its
// events to the notice manager, which tells its own to the update manager.

#include <cstdint>
#include <string>

namespace Corvane::KDeviceMgr::UI::Notifications {

enum NotificationId : std::int32_t {
  kPendingUpdatesNotification = 0,
};

class IUINotification {
 public:
  class Event {
   public:
    virtual ~Event() = default;
    virtual void OnClicked(NotificationId id) = 0;
    virtual void OnDismissed(NotificationId id) = 0;
  };

  virtual ~IUINotification() = default;
  // Shows the notice (after withdrawing the one this object showed before); the image
  // path is not used.
  virtual bool SendNotification(const std::string& title, const std::string& bodyText,
                                const std::string& actionButtonTitle, const std::string& imagePath) = 0;
  // Withdraws the notices this object showed; true when there was one.
  virtual bool RemovePendingNotifications() = 0;
};

class IUINotificationMgrEvent {
 public:
  class Event {
   public:
    virtual ~Event() = default;
    virtual void OnUINotificationActivated(NotificationId id) = 0;
    virtual void OnUINotificationDismissed(NotificationId id) = 0;
  };

  virtual ~IUINotificationMgrEvent() = default;
};

}  // namespace Corvane::KDeviceMgr::UI::Notifications
