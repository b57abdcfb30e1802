// Running tasks on a device object: stateless and stateful actions, conflicts between
// controls, releases, the plug-in path and the foreground-switch count.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/QBActionBase.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/devices/tests/SettingsStoreRig.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

namespace agent_testing {
namespace {

std::vector<std::string> gJournal;

class Stateless : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "Stateless"; }
  static void executeActionWithData(const AssignmentData&, QBDravikDevice*, std::int32_t controlId) {
    gJournal.push_back("run S " + std::to_string(controlId));
  }
};

// A stateful action journalling its presses and releases under a letter.
template <char Letter, bool Multiple>
class Held : public QBActionBase {
 public:
  static std::string_view className() {
    static const std::string name(1, Letter);
    return name;
  }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  static bool allowMultipleStatefulHandler() { return Multiple; }
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice*, bool pressed,
                                     std::int32_t controlId) override {
    if (pressed) ctrlID_ = controlId;
    gJournal.push_back(std::string(pressed ? "press " : "release ") + Letter + " " + std::to_string(controlId) +
                       (data.isNull() ? "" : " data"));
  }
};

constexpr std::int32_t kStateless = -8001, kHeld = -8002, kMulti = -8003, kOther = -8004, kPluginTask = -8099;

// The agent's classes and the test's own, run as the agent runs them, posting nowhere.
const agent_testing::RegistryTasks& testTasks() {
  static const QBActionRegistry registry = [] {
    QBActionRegistry own = QBActionRegistry::builtIn();
    own.registerActionClassForTask(actionClass<Stateless>(), kStateless);
    own.registerActionClassForTask(actionClass<Held<'H', false>>(), kHeld);
    own.registerActionClassForTask(actionClass<Held<'M', true>>(), kMulti);
    own.registerActionClassForTask(actionClass<Held<'O', false>>(), kOther);
    return own;
  }();
  static const agent_testing::RegistryTasks tasks(agent_testing::nowhereInjectors(), registry);
  return tasks;
}

// A plug-in that serves every application and knows the plug-in task by name.
class FakePluginHost : public QBPluginHost {
 public:
  std::optional<PluginInfo> HasPluginWithExecutablePath(const std::string&) override {
    return PluginInfo{"Plug", "guid-1", true, false};
  }
  bool HasRegisteredPluginWithExecutablePath(const std::string&) override { return true; }
  std::string TaskNameForTaskId(const std::string&, std::uint32_t, int taskId) override {
    return taskId == kPluginTask ? "plugin_task" : "";
  }
  void Feature1b04Event(std::uint32_t, std::uint32_t, int state, const std::string& task) override {
    gJournal.push_back("plugin " + task + " " + std::to_string(state));
  }
};

class DeviceObjectActions : public SettingsStoreRig {
 protected:
  void SetUp() override {
    SettingsStoreRig::SetUp();
    gJournal.clear();
    device->updateCurrentProfilePath("/usr/bin/corvane-test-app");
  }
  void TearDown() override {
    SettingsStoreRig::TearDown();
  }

 public:
  bool press(std::int32_t task, std::int32_t control, bool repeat = false, bool multiple = false) {
    return device->taskRunner().executeAction(device->runningActions(), task, plist::Value(plist::Dictionary{{"k", 1}}),
                                              control, multiple, repeat);
  }
  void release(std::int32_t task, std::int32_t control) {
    device->taskRunner().terminateAction(device->runningActions(), task, control);
  }

  // Tasks run through the task registry; a plug-in serves every application.
  DeviceObjectWiring wiring() const {
    return agent_testing::testWiring(settingsStore(), agent_testing::withPluginHost(plugins, testTasks().wiring()));
  }

  std::shared_ptr<QBPluginHost> plugins = std::make_shared<FakePluginHost>();
  QBDravikDevice::Pointer device = QBDravikDevice::initWithPidUnitId(0x24082, 1, wiring());
};

TEST_F(DeviceObjectActions, PressesAndReleasesByTheTable) {
  struct Row {
    const char* what;
    std::function<void(DeviceObjectActions&)> play;
    std::vector<std::string> journal;
    size_t running;
    int foregroundCount;
  } rows[] = {  // handlers end in the order of their task ids
      {"a stateless task runs at once and keeps nothing", [](auto& t) { EXPECT_TRUE(t.press(kStateless, 1)); },
       {"run S 1"}, 0, 1},
      {"a repeated press reuses the running handler", [](auto& t) {
         t.press(kHeld, 1);
         EXPECT_TRUE(t.press(kHeld, 1, true));
       },
       {"press H 1 data", "press H 1 data"}, 1, 0},
      {"a press on the control of a running handler ends it first", [](auto& t) {
         t.press(kHeld, 1);
         EXPECT_TRUE(t.press(kOther, 1));
       },
       {"press H 1 data", "release H 0", "press O 1 data"}, 1, 0},
      {"a press on another control while one handler runs is ignored", [](auto& t) {
         t.press(kHeld, 1);
         EXPECT_FALSE(t.press(kOther, 2));
       },
       {"press H 1 data"}, 1, 0},
      {"with two handlers running the conflict check is skipped", [](auto& t) {
         t.press(kMulti, 1);
         t.press(kOther, 2);
         EXPECT_TRUE(t.press(kHeld, 3));
       },
       {"press M 1 data", "press O 2 data", "press H 3 data"}, 3, -2},
      {"a release ends the handler of its task and control, with no data and control 0", [](auto& t) {
         t.press(kHeld, 1);
         t.release(kHeld, 1);
       },
       {"press H 1 data", "release H 0"}, 0, 1},
      {"a release on another control leaves the handler running", [](auto& t) {
         t.press(kHeld, 1);
         t.release(kHeld, 2);
       },
       {"press H 1 data"}, 1, 0},
      {"a release of a task reassigned while held ends the control's handler", [](auto& t) {
         t.press(kHeld, 1);
         t.release(kOther, 1);
       },
       {"press H 1 data", "release H 0"}, 0, 1},
      {"a task without a class goes to the plug-in: press, then release", [](auto& t) {
         EXPECT_FALSE(t.press(kPluginTask, 1));
         t.release(kPluginTask, 1);
       },
       {"plugin plugin_task 1", "plugin plugin_task 3"}, 0, 1},
      {"a repeat of a plug-in task is state 2", [](auto& t) { t.press(kPluginTask, 1, true); },
       {"plugin plugin_task 2"}, 0, 1},
      {"a handler replaced under its task id is released first", [](auto& t) {
         t.press(kMulti, 1);
         EXPECT_TRUE(t.press(kMulti, 2));
       },
       {"press M 1 data", "release M 0", "press M 2 data"}, 1, 0},
      {"a disconnection releases each handler once", [](auto& t) {
         t.press(kMulti, 1);
         t.press(kOther, 2);
         t.device->onDisconnected();
       },
       {"press M 1 data", "press O 2 data", "release O 0", "release M 0"}, 0, 1},
      {"terminating all running actions releases each once", [](auto& t) {
         t.press(kMulti, 1);
         t.press(kOther, 2);
         t.device->terminateAllRunningActions();
       },
       {"press M 1 data", "press O 2 data", "release O 0", "release M 0"}, 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    device = QBDravikDevice::initWithPidUnitId(0x24082, 1, wiring());
    device->updateCurrentProfilePath("/usr/bin/corvane-test-app");
    gJournal.clear();
    row.play(*this);
    EXPECT_EQ(gJournal, row.journal);
    EXPECT_EQ(device->statefulHandlerCount(), row.running);
    EXPECT_EQ(device->foregroundDetectorEnabledCount(), row.foregroundCount);
  }
}

TEST_F(DeviceObjectActions, ForegroundCountIsForcedBackToOneAndGesturesHoldIt) {
  device->onGestureStartedDelayAppDetect(false);
  EXPECT_EQ(device->foregroundDetectorEnabledCount(), 1);
  device->onGestureStartedDelayAppDetect(true);
  EXPECT_EQ(device->foregroundDetectorEnabledCount(), 0);
  device->frontmostApplicationDidChange(plist::Dictionary{{"applicationPath", "/usr/bin/x"}});
  EXPECT_TRUE(device->pendingApplicationSwitch());
  device->onGestureEndedDelayAppDetect(true);
  EXPECT_EQ(device->foregroundDetectorEnabledCount(), 1);
  device->incrementForegroundDetectorEnabledCount();
  EXPECT_EQ(device->foregroundDetectorEnabledCount(), 1);
}

TEST_F(DeviceObjectActions, TemporaryObjectOfADeviceNotConnectedRunsTasksThroughTheWiringItIsGiven) {
  // A device with no live object: the lookup makes a temporary one, which must reach the
  // same task registry the connected objects were wired to (not the plug-in host).
  const auto temporary = QBDravikDevice::dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(
      0x24083, 9, 0, false, agent_testing::testWiring(settingsStore(), testTasks().wiring()));
  ASSERT_TRUE(temporary);
  EXPECT_TRUE(temporary->isTemporary());
  gJournal.clear();
  EXPECT_TRUE(temporary->taskRunner().executeAction(temporary->runningActions(), kStateless,
                                                    plist::Value(plist::Dictionary{{"k", 1}}), 7, false, false));
  EXPECT_EQ(gJournal, std::vector<std::string>{"run S 7"});
}

}  // namespace
}  // namespace agent_testing
