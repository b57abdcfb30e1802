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
      return true;
    case input::DesktopCommand::MoveToLeftSpace:
      if (!ActionPlatform::current().workspace->switchDesktopBy(-1)) postChordOrRecordNoOp(602, kTag, "MoveToLeftSpace");
      return true;
    case input::DesktopCommand::MoveToRightSpace:
      if (!ActionPlatform::current().workspace->switchDesktopBy(+1)) postChordOrRecordNoOp(603, kTag, "MoveToRightSpace");
      return true;
    case input::DesktopCommand::MissionControl:
      postChordOrRecordNoOp(150, kTag, "MissionControl");
      return true;
    case input::DesktopCommand::AppExpose:
      postChordOrRecordNoOp(158, kTag, "AppExpose");
      return true;
    case input::DesktopCommand::Launchpad:
      postChordOrRecordNoOp(110, kTag, "Launchpad");
      return true;
    case input::DesktopCommand::NotificationCenterToggle:
      postChordOrRecordNoOp(613, kTag, "NotificationCenterToggle");
      return true;
    case input::DesktopCommand::Dashboard:
      recordNoOp(kTag, "Dashboard");
      return true;
    case input::DesktopCommand::MoveToRightApplication:
      return false;  // the injector's own Command+Tab
  }
  return false;
}

namespace {

// Installed when the actions are loaded (before main), unless something else already is.
struct Installer {
  Installer() {
    if (!input::DesktopCommands::shared()) input::DesktopCommands::setShared(std::make_shared<LinuxDesktopCommands>());
  }
} installer;

}  // namespace
