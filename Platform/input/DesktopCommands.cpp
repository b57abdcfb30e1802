/*
 * Gives each desktop command the spelling of its enumerator, as a view of a string literal that
 * stays valid for the whole run.
 */
#include "Platform/input/DesktopCommands.h"

namespace input {

std::string_view desktopCommandName(DesktopCommand command) {
  switch (command) {
    case DesktopCommand::MissionControl: return "MissionControl";
    case DesktopCommand::AppExpose: return "AppExpose";
    case DesktopCommand::ShowDesktop: return "ShowDesktop";
    case DesktopCommand::Launchpad: return "Launchpad";
    case DesktopCommand::Dashboard: return "Dashboard";
    case DesktopCommand::NotificationCenterToggle: return "NotificationCenterToggle";
    case DesktopCommand::MoveToLeftSpace: return "MoveToLeftSpace";
    case DesktopCommand::MoveToRightSpace: return "MoveToRightSpace";
    case DesktopCommand::MoveToRightApplication: return "MoveToRightApplication";
  }
  // The switch has no default label, so a compiler can warn of an enumerator without a case.
  return "?";
}

}  // namespace input
