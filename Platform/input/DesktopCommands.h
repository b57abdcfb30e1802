#pragma once
// Desktop commands: the overview of windows, show desktop, the application launcher,
// the notification centre, and switching workspaces and applications. The agent's
// composition makes the handler that knows the running desktop's way of doing them and
// hands it to what performs them (the injector's desktop calls take it). For a command
// the handler leaves to the injector the launcher commands are logged and dropped, and
// the switching commands post their key chords (Control+Arrow, Command+Tab). A command
// the handler takes but cannot carry out is not done: no chord replaces it.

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
};

// A desktop that carries out no command of its own: every command is left to the
// injector (the launcher commands dropped, the switches posted as chords). For a program
// or a test without a desktop layer.
class NoDesktopCommands final : public DesktopCommands {
 public:
  bool perform(DesktopCommand /*command*/) override { return false; }
  bool handles(DesktopCommand /*command*/) override { return false; }
};

}  // namespace input
