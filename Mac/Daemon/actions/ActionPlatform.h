#pragma once
// The desktop services the actions call (Platform/desktop): the launcher, the window
// manager's workspace, the session lock, the keyboard's input sources and the
// notifications' do-not-disturb and the clipboard. The agent uses
// the system's; a test installs doubles for the length of a case.
//
// A platform call that this desktop cannot make is a recorded no-op: it is logged and
// kept in the bounded list of the latest recorded no-ops, which tests read.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Mac/Daemon/Utils/RecordedNoOps.h"
#include "Platform/clipboard/Clipboard.h"
#include "Platform/desktop/DoNotDisturb.h"
#include "Platform/desktop/InputSources.h"
#include "Platform/desktop/Launcher.h"
#include "Platform/desktop/Screenshots.h"
#include "Platform/desktop/SessionLock.h"
#include "Platform/desktop/Workspace.h"

struct ActionPlatform {
  std::shared_ptr<desktop::Launcher> launcher;
  std::shared_ptr<desktop::Workspace> workspace;
  std::shared_ptr<desktop::SessionLock> sessionLock;
  std::shared_ptr<desktop::InputSources> inputSources;
  std::shared_ptr<desktop::DoNotDisturb> doNotDisturb;
  std::shared_ptr<clipboard::Clipboard> clipboard;
  // None until the agent installs the screenshot portal on its session bus.
  std::shared_ptr<desktop::Screenshots> screenshots;

  // The services in use: the installed ones, else the system's (made on first use).
  static ActionPlatform current();
  // Installs services (tests); a default-constructed value goes back to the system's.
  static void install(ActionPlatform platform);
};
