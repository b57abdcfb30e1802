#pragma once
// An action context of a test's own, over doubles: the injector the test names (a recording
// one unless it names another), a paste state, the platform's defaults, GNOME's chords, a
// recording microphone muting, the wheel services the test names (recording ones unless it
// names others; the agent's kinds of both post to the injector factory's queue), the desktop
// commands the test hands (none: a desktop that leaves every command to the injector), the
// injector factory it hands (none: plain injectors over a state of the context's own,
// posting to a queue that reaches nothing), texts without translations and a fake-clock loop
// of its own the actions run on (`loop`: the test drives it). A fixture may derive from it
// to name the members directly.

#include <type_traits>

#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"
#include "Mac/Daemon/features/tests/RecordingWheelServices.h"

namespace agent_testing {

template <class Injector = RecordingActionInjector, class Wheels = RecordingWheelServices>
struct TestActionContext {
  TestActionContext() : TestActionContext(noDesktop, plainInjectors) {}
  // What the test hands must outlive the context.
  explicit TestActionContext(input::DesktopCommands& desktop) : TestActionContext(desktop, plainInjectors) {}
  explicit TestActionContext(const input::QBInjectorFactory& injectors) : TestActionContext(noDesktop, injectors) {}
  TestActionContext(input::DesktopCommands& desktop, const input::QBInjectorFactory& injectors)
      : injector(madeOn<Injector>(injectors.queue())),
        wheels(madeOn<Wheels>(injectors.queue())),
        actions{injector, clipboardPaste, actionPlatform, chords, microphones, wheels, desktop, injectors, texts, devices,
                loop} {}

  // Where the context's own injectors post: nowhere.
  input::UnavailableOutput nowhere{"a test's own action context"};
  const input::PlainInjectorFactory plainInjectors{nowhere.queue()};
  Injector injector;
  ClipboardPaste clipboardPaste;
  const ActionPlatform actionPlatform;
  const LinuxChords chords = LinuxChords::ofSession(plist::Value(), "GNOME");
  RecordingMicrophoneMuting microphones;
  Wheels wheels;
  input::NoDesktopCommands noDesktop;
  LiveDeviceObjects devices;
  const device_strings::Lookup texts = noTranslations();
  runloop::ManualRunLoop loop;
  const ActionContext actions;

 private:
  // What posts to an output queue (the agent's kind of injector, wheel services of the
  // agent's kind) is made with the factory's.
  template <class Part>
  static Part madeOn(input::OutputQueue& queue) {
    if constexpr (std::is_constructible_v<Part, input::OutputQueue&>)
      return Part(queue);
    else
      return Part();
  }
};

}  // namespace agent_testing
