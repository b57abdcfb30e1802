#pragma once
// Desktop commands the injector cannot express as input events (overview of windows,
// show desktop, application launcher, notification centre). The desktop layer installs
// a handler at start-up; without one the commands are logged and dropped.

#include <memory>
#include <string_view>

namespace input {

enum class DesktopCommand {
  MissionControl,
  AppExpose,
  ShowDesktop,
  Launchpad,
  Dashboard,
  NotificationCenterToggle,
};

std::string_view desktopCommandName(DesktopCommand command);

class DesktopCommands {
 public:
  virtual ~DesktopCommands() = default;
  virtual void perform(DesktopCommand command) = 0;
  virtual bool isNotificationCenterOpen() { return false; }

  static std::shared_ptr<DesktopCommands> shared();
  static void setShared(std::shared_ptr<DesktopCommands> handler);
};

}  // namespace input
