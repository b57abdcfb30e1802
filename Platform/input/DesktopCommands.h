#pragma once
// Desktop commands: the overview of windows, show desktop, the application launcher,
// the notification centre, and switching workspaces and applications. The desktop
// layer installs a handler at start-up that knows the running desktop's way of doing
// them. Without a handler (or for a command it leaves to the injector) the launcher
// commands are logged and dropped, and the switching commands post their key chords
// (Control+Arrow, Command+Tab). A command the handler takes but cannot carry out is not
// done: no chord replaces it.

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
  MoveToLeftSpace,
  MoveToRightSpace,
  MoveToRightApplication,
};

std::string_view desktopCommandName(DesktopCommand command);

class DesktopCommands {
 public:
  virtual ~DesktopCommands() = default;
  // True when the command was carried out.
  virtual bool perform(DesktopCommand command) = 0;
  // False for a command the handler leaves to the injector's own way of doing it.
  virtual bool handles(DesktopCommand /*command*/) { return true; }
  virtual bool isNotificationCenterOpen() { return false; }

  static std::shared_ptr<DesktopCommands> shared();
  static void setShared(std::shared_ptr<DesktopCommands> handler);
};

}  // namespace input
