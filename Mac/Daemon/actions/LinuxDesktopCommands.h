#pragma once
// How the injector's desktop commands are carried out on a Linux desktop (the agent's
// composition installs them over its action injector):
//   show desktop          the window manager's show-desktop state, toggled (EWMH);
//   left / right space    the previous / next virtual desktop (the session's workspace
//                         commands), else the desktop's own workspace shortcut (LinuxChords,
//                         ids 602, 603, in a desktop's section only), else a recorded no-op:
//                         Control+Arrow would move the caret of a text field instead;
//   overview, windows of the application, launcher, notification list
//                         the running desktop's chord (LinuxChords, ids 150, 158, 110,
//                         613), else a recorded no-op;
//   dashboard             a recorded no-op (no such view).
// Each answers whether it was carried out: a recorded no-op answers false. Switching
// applications is left to the injector, which posts its own chord.

#include <memory>

#include "Platform/desktop/Workspace.h"
#include "Platform/input/DesktopCommands.h"

class ActionInjector;
class LinuxChords;

class LinuxDesktopCommands : public input::DesktopCommands {
 public:
  // The chords of `chords` are posted through the injector, both of which must outlive the
  // commands; the workspace commands go to `workspace` (none: none are carried out).
  LinuxDesktopCommands(ActionInjector& injector, const LinuxChords& chords,
                       std::shared_ptr<desktop::Workspace> workspace)
      : injector_(injector), chords_(chords), workspace_(std::move(workspace)) {}
  bool perform(input::DesktopCommand command) override;
  bool handles(input::DesktopCommand command) override;
  // There is no way to ask a Linux desktop whether its notification list is open.
  bool isNotificationCenterOpen() override { return false; }

 private:
  ActionInjector& injector_;
  const LinuxChords& chords_;
  std::shared_ptr<desktop::Workspace> workspace_;
};

// Posts the chord of `chordId` in `chords` through the injector, or records `what` as a
// no-op when the table has none. True when a chord was posted.
bool postChordOrRecordNoOp(ActionInjector& injector, const LinuxChords& chords, int chordId, const char* tag,
                           const char* what);
