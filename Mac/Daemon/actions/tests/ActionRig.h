#pragma once
// What the actions' platform calls reach in tests: the recording injector (handed to the
// actions in their context and to their desktop commands), a fake EWMH desktop, the
// recording launcher, session lock and fake input sources, and the chord table of the
// desktop the test names (GNOME until it names another). Presses run through the registry
// the way the device objects' task runner runs them.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Mac/Daemon/actions/ActionContext.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/LinuxDesktopCommands.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Platform/clipboard/MemoryClipboard.h"
#include "Mac/Daemon/features/tests/RecordingWheelServices.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"

namespace actions_testing {

class ActionRig : public ::testing::Test {
 protected:
  void SetUp() override { clearRecordedNoOps(); }
  void TearDown() override { clearRecordedNoOps(); }

  // The chords of `desktop` (the $XDG_CURRENT_DESKTOP form), for the actions and the
  // desktop commands from now on.
  void useDesktop(const char* desktop) { chords = LinuxChords::ofSession(plist::Value(), desktop); }

  static const QBActionClass& classOf(std::int32_t task) {
    const QBActionClass* found = agent_testing::registeredActions().actionClassForTask(task);
    if (!found) throw std::runtime_error("no class for " + std::to_string(task));
    return *found;
  }

  // A press and its release.
  void pressAndRelease(std::int32_t task, const AssignmentData& data = {}, std::int32_t control = 0x53,
                       QBDravikDevice* device = nullptr) {
    const QBActionClass& actionClass = classOf(task);
    if (actionClass.isStateLess()) {
      actionClass.executeActionWithData(actions, data, device, control);
      return;
    }
    auto action = actionClass.newAction(actions);
    action->executeActionKeyPressWithData(data, device, true, control);
    action->executeActionKeyPressWithData(plist::Value(), device, false, 0);
  }

  RecordingActionInjector injector;
  std::shared_ptr<desktop::RecordingLauncher> launcher = std::make_shared<desktop::RecordingLauncher>();
  std::shared_ptr<desktop::FakeWorkspace> workspace = std::make_shared<desktop::FakeWorkspace>();
  std::shared_ptr<desktop::RecordingSessionLock> sessionLock = std::make_shared<desktop::RecordingSessionLock>();
  std::shared_ptr<desktop::FakeInputSources> inputSources = std::make_shared<desktop::FakeInputSources>();
  std::shared_ptr<desktop::RecordingDoNotDisturb> doNotDisturb = std::make_shared<desktop::RecordingDoNotDisturb>();
  std::shared_ptr<clipboard::MemoryClipboard> clipboard = std::make_shared<clipboard::MemoryClipboard>();
  // What the actions are handed: they post through the recording injector alone and call
  // the doubles above.
  ClipboardPaste clipboardPaste;
  const ActionPlatform actionPlatform{launcher, workspace, sessionLock, inputSources, doNotDisturb, clipboard, nullptr, {}, {}, nullptr};
  LinuxChords chords = LinuxChords::ofSession(plist::Value(), "GNOME");
  agent_testing::RecordingMicrophoneMuting microphones;
  agent_testing::RecordingWheelServices wheels;
  // The actions' desktop commands, posting the same chords through the same injector.
  LinuxDesktopCommands desktopCommands{injector, chords, workspace};
  input::UnavailableOutput nowhere{"a test's own action context"};
  const input::PlainInjectorFactory injectors{nowhere.queue()};
  LiveDeviceObjects devices;
  const device_strings::Lookup texts = agent_testing::noTranslations();
  // The loop the actions run on (the clipboard put back after a paste): the test drives it.
  runloop::ManualRunLoop loop;
  const ActionContext actions{injector, clipboardPaste, actionPlatform, chords,
                              microphones, wheels, desktopCommands, injectors, texts, devices, loop};
};

}  // namespace actions_testing
