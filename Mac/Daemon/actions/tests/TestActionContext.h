#pragma once
// An action context of a test's own, over doubles: the injector the test names (a recording
// one unless it names another), a paste state, the platform's defaults, GNOME's chords, a
// recording microphone muting, the wheel services the test names (recording ones unless it
// names others), the desktop commands the test hands (none: a desktop that leaves every
// command to the injector) and the injector factory it hands (none: plain injectors over a
// state of the context's own). A fixture may derive from it to name the members directly.

#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/plist/Value.h"
#include "Mac/Daemon/features/tests/RecordingWheelServices.h"

namespace agent_testing {

template <class Injector = RecordingActionInjector, class Wheels = RecordingWheelServices>
struct TestActionContext {
  TestActionContext() : TestActionContext(noDesktop, plainInjectors) {}
  // What the test hands must outlive the context.
  explicit TestActionContext(input::DesktopCommands& desktop) : TestActionContext(desktop, plainInjectors) {}
  explicit TestActionContext(const input::QBInjectorFactory& injectors) : TestActionContext(noDesktop, injectors) {}
  TestActionContext(input::DesktopCommands& desktop, const input::QBInjectorFactory& injectors)
      : actions{injector, clipboardPaste, actionPlatform, chords, microphones, wheels, desktop, injectors} {}

  Injector injector;
  ClipboardPaste clipboardPaste;
  const ActionPlatform actionPlatform;
  const LinuxChords chords = LinuxChords::ofSession(plist::Value(), "GNOME");
  RecordingMicrophoneMuting microphones;
  Wheels wheels;
  input::NoDesktopCommands noDesktop;
  const input::PlainInjectorFactory plainInjectors;
  const ActionContext actions;
};

}  // namespace agent_testing
