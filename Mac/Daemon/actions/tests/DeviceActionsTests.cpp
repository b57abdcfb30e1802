// Actions that reach the agent's device objects: the screen lock ends every running
// action before logind locks the session; the settings window opens for the pressed
// device's model.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Mac/Daemon/actions/tests/ActionRig.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/actions/tests/DeviceTaskRegistryWiring.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/tests/SettingsStoreRig.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"
#include "Mac/Daemon/features/tests/RecordingWheelServices.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"

namespace actions_testing {
namespace {

using Lines = std::vector<std::string>;

// The session lock writes into the injector's lines, so the order shows.
class JournalledLock : public desktop::SessionLock {
 public:
  explicit JournalledLock(RecordingActionInjector& injector) : injector_(injector) {}
  bool lock() override {
    injector_.lines.push_back("session locked");
    return true;
  }

 private:
  RecordingActionInjector& injector_;
};

class DeviceActions : public agent_testing::SettingsStoreRig {
 protected:
  void SetUp() override {
    SettingsStoreRig::SetUp();
    QBDravikDevice::addDravikDeviceToGlobalInstances(device);
  }
  void TearDown() override {
    QBDravikDevice::removeDravikDeviceFromGlobalInstances(device.get());
    SettingsStoreRig::TearDown();
  }

  RecordingActionInjector injector;
  // The device's actions and the test's presses post through the recording injector.
  ClipboardPaste clipboardPaste;
  std::shared_ptr<desktop::RecordingLauncher> launcher = std::make_shared<desktop::RecordingLauncher>();
  const ActionPlatform actionPlatform{launcher, nullptr, std::make_shared<JournalledLock>(injector), nullptr, nullptr,
                                      nullptr, nullptr, {}, {}, nullptr};
  const LinuxChords chords{plist::Value(), ""};
  agent_testing::RecordingMicrophoneMuting microphones;
  agent_testing::RecordingWheelServices wheels;
  input::NoDesktopCommands desktop;
  input::UnavailableOutput nowhere{"a test's own action context"};
  const input::PlainInjectorFactory injectors{nowhere.queue()};
  const device_strings::Lookup texts = agent_testing::noTranslations();
  // The actions' context with the live objects `devices` (the rig's: the device's own).
  ActionContext contextWith(LiveDeviceObjects& devices) {
    return ActionContext{injector, clipboardPaste, actionPlatform, chords, microphones,
                         wheels, desktop, injectors, texts, devices, mainLoop};
  }
  const ActionContext actions = contextWith(*liveObjects);
  const RegistryTaskRunner runner{agent_testing::actionsWithDeviceActions(), actions};
  QBDravikDevice::Pointer device = QBDravikDevice::initWithPidUnitId(0x6B015, 7, wiring());

 private:
  DeviceObjectWiring wiring() const {
    auto extras = agent_testing::taskRegistryWiring(runner);
    extras.liveObjects = liveObjects;
    return agent_testing::testWiring(settingsStore(), std::move(extras));
  }
};

// The lock ends the running actions of the live objects its context is handed (the agent's
// device manager's), not those of another manager's objects.
TEST_F(DeviceActions, LockReleasesHeldModifiersOfItsContextsDevicesBeforeTheSessionLocks) {
  LiveDeviceObjects others;
  const ActionContext otherActions = contextWith(others);
  const struct {
    const char* what;
    const ActionContext* context;
    bool released;
  } rows[] = {{"a context of another manager's live objects", &otherActions, false},
              {"a context of the device's manager's live objects", &actions, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A modifiers task (Control and Shift held) is running on the device.
    if (!device->hasStatefulActionHandlerForTask(604)) {
      ASSERT_TRUE(device->taskRunner().executeAction(
          device->runningActions(), 604, plist::Value::dict({{"modifiers", plist::Value::array({224, 225})}}), 0x53,
          false, false));
    }
    ASSERT_NE(device->hasStatefulActionHandlerForTask(604), nullptr);
    injector.lines.clear();

    // Pressed on another device (this one ignores a second control while one is held).
    agent_testing::actionsWithDeviceActions().actionClassForTask(68)->executeActionWithData(*row.context, {}, nullptr,
                                                                                            0x56);
    ASSERT_FALSE(injector.lines.empty());
    EXPECT_EQ(injector.lines.back(), "session locked");
    EXPECT_EQ(injector.lines.size() >= 2u, row.released);
    for (std::size_t i = 0; i + 1 < injector.lines.size(); ++i) {
      EXPECT_NE(injector.lines[i].find(" up"), std::string::npos) << injector.lines[i];
    }
    EXPECT_EQ(device->hasStatefulActionHandlerForTask(604) == nullptr, row.released);
  }
}

TEST_F(DeviceActions, SettingsWindowForThePressedDevicesModel) {
  char pattern[] = "/tmp/corvane-brivel-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path data = pattern;
  std::filesystem::create_directories(data / "applications");
  std::ofstream(data / "applications/com.corvane.Corv-Brivel.desktop")
      << "[Desktop Entry]\nType=Application\nName=Corv Brivel\nExec=corv-brivel\n";
  setenv("XDG_DATA_HOME", pattern, 1);
  device->taskRunner().executeAction(device->runningActions(), 626, {}, 0x56, false, false);
  unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(data);
  ASSERT_EQ(launcher->launches.size(), 1u);
  EXPECT_EQ(launcher->launches[0], (std::vector<std::string>{"corv-brivel", "--openForModelId", "438293"}));
}

}  // namespace
}  // namespace actions_testing
