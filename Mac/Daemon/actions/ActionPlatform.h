#pragma once
// The desktop services the actions call (Platform/desktop): the launcher, the window
// manager's workspace and its commands to the active window, the session lock, the keyboard's input sources and the
// notifications' do-not-disturb, the clipboard and where the current languages come from.
// The agent's composition makes the
// system's and hands them to the actions in their context; a test hands doubles.
//
// A platform call that this desktop cannot make, or that a platform without the service
// cannot make, is a recorded no-op: it is logged and kept in the bounded list of the
// latest recorded no-ops, which tests read.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Mac/Daemon/Utils/RecordedNoOps.h"
#include "Mac/Daemon/actions/LanguageSources.h"
#include "Mac/Daemon/actions/ScreenCaptureSources.h"
#include "Mac/Daemon/actions/WindowCommands.h"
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
  // The screenshot portal on the agent's session bus; none without one.
  std::shared_ptr<desktop::Screenshots> screenshots;
  // The languages keystrokes choose their language-specific entry by.
  LanguageSources languages;
  // The clock, screens and folder of screen captures.
  ScreenCaptureSources screenCapture;
  // The window manager that minimizes and resizes the active window; none: the window
  // commands post the desktop's chords.
  std::shared_ptr<WindowCommands> windowCommands;
};

// The system's services, made anew (no screenshot portal: it needs the agent's bus); the
// settings they read come from `userDefaults`, which outlives them.
ActionPlatform makeSystemActionPlatform(const defaults::UserDefaults& userDefaults);
