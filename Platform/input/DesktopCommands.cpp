#include "Platform/input/DesktopCommands.h"

#include <mutex>
#include <string>

namespace input {
namespace {
std::mutex gMutex;
std::shared_ptr<DesktopCommands>& handler() {
  static std::shared_ptr<DesktopCommands> h;
  return h;
}
}  // namespace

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
  return "?";
}

std::shared_ptr<DesktopCommands> DesktopCommands::shared() {
  std::lock_guard lock(gMutex);
  return handler();
}

void DesktopCommands::setShared(std::shared_ptr<DesktopCommands> h) {
  std::lock_guard lock(gMutex);
  handler() = std::move(h);
}

}  // namespace input
