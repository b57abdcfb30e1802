/*
 * Turns a desktop command into a workspace call or a key chord from the table, and records a no-op
 * when neither is available. The two space switches try the workspace first and go on to the chord
 * only when it is null or returns false. The outcome returns to the caller as a bool.
 */
#include "Mac/Daemon/actions/LinuxDesktopCommands.h"

#include <memory>

#include "Mac/Daemon/Utils/RecordedNoOps.h"
#include "Mac/Daemon/actions/ChordPosting.h"

namespace {
constexpr const char* kTag = "LinuxDesktopCommands";
}

bool postChordOrRecordNoOp(ActionInjector& injector, const LinuxChords& chords, int chordId, const char* tag,
                           const char* what) {
  if (const auto chord = chords.chordForId(chordId)) {
    postChord(injector, *chord);
    return true;
  }
  recordNoOp(tag, what);
  return false;
}

bool LinuxDesktopCommands::perform(input::DesktopCommand command) {
  switch (command) {
    case input::DesktopCommand::ShowDesktop:
      // A null workspace and a failed toggle end the same way; no chord is tried for this command.
      if (workspace_ && workspace_->toggleShowingDesktop()) return true;
      recordNoOp(kTag, "ShowDesktop");
      return false;
    case input::DesktopCommand::MoveToLeftSpace:
      // The short circuit matters: posting the chord after a successful switch could move the user
      // a second desktop along.
      return (workspace_ && workspace_->switchDesktopBy(-1)) ||
             postChordOrRecordNoOp(injector_, chords_, 602, kTag, "MoveToLeftSpace");
    case input::DesktopCommand::MoveToRightSpace:
      return (workspace_ && workspace_->switchDesktopBy(+1)) ||
             postChordOrRecordNoOp(injector_, chords_, 603, kTag, "MoveToRightSpace");
    case input::DesktopCommand::MissionControl:
      return postChordOrRecordNoOp(injector_, chords_, 150, kTag, "MissionControl");
    case input::DesktopCommand::AppExpose:
      return postChordOrRecordNoOp(injector_, chords_, 158, kTag, "AppExpose");
    case input::DesktopCommand::Launchpad:
      return postChordOrRecordNoOp(injector_, chords_, 110, kTag, "Launchpad");
    case input::DesktopCommand::NotificationCenterToggle:
      return postChordOrRecordNoOp(injector_, chords_, 613, kTag, "NotificationCenterToggle");
    case input::DesktopCommand::Dashboard:
      recordNoOp(kTag, "Dashboard");
      return false;
    case input::DesktopCommand::MoveToRightApplication:
      return false;  // left to the injector's own Command+Tab (handles() says so)
  }
  // Reached only for a value outside the listed cases, since each case returns.
  return false;
}

bool LinuxDesktopCommands::handles(input::DesktopCommand command) {
  // Must agree with the one case of perform() that returns false without recording anything.
  return command != input::DesktopCommand::MoveToRightApplication;
}
