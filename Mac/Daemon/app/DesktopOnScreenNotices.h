#pragma once
// The on-screen notices of the display dispatcher shown through the desktop's notification
// service: a short notice per event, replacing the shown one of the same kind and
// identifier, withdrawn when its duration has passed (a timer of the main loop). Texts
// come from the notice's picture where one is known, else from its name.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "Mac/Daemon/app/YMTheatre.h"
#include "Platform/desktop/UserNotifications.h"
#include "Platform/runloop/RunLoop.h"

namespace agent {

class DesktopOnScreenNotices : public OnScreenNotices {
 public:
  DesktopOnScreenNotices(desktop::UserNotifications& notifications, runloop::RunLoop& loop);
  ~DesktopOnScreenNotices() override;

  void postNotificationBypassSuspension(const YMNotification& notice) override;
  void removeIdenticalNotification(const YMNotification& notice) override;

  // The desktop notice a notice becomes.
  static desktop::UserNotice userNoticeFor(const YMNotification& notice);

 private:
  using Key = std::pair<std::string, std::string>;  // kind, identifier
  struct Shown {
    std::uint32_t id = 0;
    std::string title;
    runloop::SourceRef expiry;
  };
  void withdraw(const Key& key);

  desktop::UserNotifications& notifications_;
  runloop::RunLoop& loop_;
  std::map<Key, Shown> shown_;
};

}  // namespace agent
