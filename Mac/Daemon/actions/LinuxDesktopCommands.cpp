#include "Mac/Daemon/actions/LinuxDesktopCommands.h"

#include <memory>

#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ChordPosting.h"

namespace {
constexpr const char* kTag = "LinuxDesktopCommands";
}

bool postChordOrRecordNoOp(int chordId, const char* tag, const char* what) {
  if (const auto chord = LinuxChords::shared().chordForId(chordId)) {
    postChord(*chord);
    return true;
  }
  recordNoOp(tag, what);
  return false;
}

bool LinuxDesktopCommands::perform(input::DesktopCommand command) {
  switch (command) {
    case input::DesktopCommand::ShowDesktop:
      if (ActionPlatform::current().workspace->toggleShowingDesktop()) return true;
      recordNoOp(kTag, "ShowDesktop");
      return false;
    case input::DesktopCommand::MoveToLeftSpace:
      return ActionPlatform::current().workspace->switchDesktopBy(-1) ||
             postChordOrRecordNoOp(602, kTag, "MoveToLeftSpace");
    case input::DesktopCommand::MoveToRightSpace:
      return ActionPlatform::current().workspace->switchDesktopBy(+1) ||
             postChordOrRecordNoOp(603, kTag, "MoveToRightSpace");
    case input::DesktopCommand::MissionControl:
      return postChordOrRecordNoOp(150, kTag, "MissionControl");
    case input::DesktopCommand::AppExpose:
      return postChordOrRecordNoOp(158, kTag, "AppExpose");
    case input::DesktopCommand::Launchpad:
      return postChordOrRecordNoOp(110, kTag, "Launchpad");
    case input::DesktopCommand::NotificationCenterToggle:
      return postChordOrRecordNoOp(613, kTag, "NotificationCenterToggle");
    case input::DesktopCommand::Dashboard:
      recordNoOp(kTag, "Dashboard");
      return false;
    case input::DesktopCommand::MoveToRightApplication:
      return false;  // left to the injector's own Command+Tab (handles() says so)
  }
  return false;
}

bool LinuxDesktopCommands::handles(input::DesktopCommand command) {
  return command != input::DesktopCommand::MoveToRightApplication;
}

namespace {

// Installed when the actions are loaded (before main), unless something else already is.
struct Installer {
  Installer() {
    if (!input::DesktopCommands::shared()) input::DesktopCommands::setShared(std::make_shared<LinuxDesktopCommands>());
  }
} installer;

}  // namespace
