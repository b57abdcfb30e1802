// Held horizontal scrolling on the main loop's fake clock: one wheel step every 11 ms
// while held, left or right by task, the speed from the assignment (missing or not a
// number: 35; clamped to 0-100).

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "Mac/Daemon/actions/HorizontalScrollingActions.h"
#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Mac/Daemon/actions/tests/DeviceTaskRegistryWiring.h"
#include "Mac/Daemon/features/tests/RecordingWheelServices.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"

namespace {

using namespace std::chrono_literals;

class HorizontalScrolling : public ::testing::Test {
 protected:
  // The loop the actions are handed.
  runloop::ManualRunLoop loop;
  // What the actions' wheel handlers post through.
  agent_testing::RecordingWheelServices wheels;
  std::vector<QBWheelMouseHandler::ScrollPost>& posts = wheels.posts;
  RecordingActionInjector injector;
  ClipboardPaste clipboardPaste;
  const ActionPlatform actionPlatform;
  const LinuxChords chords{plist::Value(), ""};
  agent_testing::RecordingMicrophoneMuting microphones;
  input::NoDesktopCommands desktop;
  input::UnavailableOutput nowhere{"a test's own action context"};
  const input::PlainInjectorFactory injectors{nowhere.queue()};
  LiveDeviceObjects devices;
  const device_strings::Lookup texts = agent_testing::noTranslations();
  const ActionContext actions{injector, clipboardPaste, actionPlatform, chords,
                              microphones, wheels, desktop, injectors, texts, devices, loop};
};

TEST_F(HorizontalScrolling, SpeedFromTheAssignment) {
  struct Row {
    plist::Value data;
    double speed;
  } rows[] = {
      {plist::Value::dict({{"horizontalScrollingSpeed", 35}}), 0.10565},
      {plist::Value::dict({{"horizontalScrollingSpeed", 0}}), 0.001},
      {plist::Value::dict({{"horizontalScrollingSpeed", 100}}), 0.3},
      {plist::Value::dict({{"horizontalScrollingSpeed", 50.0}}), 0.1505},
      {plist::Value::dict({{"horizontalScrollingSpeed", 250}}), 0.3},
      {plist::Value::dict({{"horizontalScrollingSpeed", -4}}), 0.001},
      {plist::Value::dict({{"horizontalScrollingSpeed", "fast"}}), 0.10565},
      {plist::Value::dict({{"name", "horizontalScrolling"}}), 0.10565},
      {plist::Value(), 0.10565},
  };
  for (const Row& row : rows) {
    EXPECT_NEAR(QBTiltHorizontalScrollingAction::scrollingSpeedForData(row.data), row.speed, 1e-12)
        << row.data.describe();
  }
}

TEST_F(HorizontalScrolling, OneStepEvery11msWhileHeldAndNoneAfter) {
  struct Row {
    std::int32_t task;
    std::chrono::milliseconds held;
    std::size_t steps;
    int sign;  // of the handler's horizontal motion: a step up of a Shift-turned wheel is to the left
  } rows[] = {{63, 10ms, 0, 0}, {63, 11ms, 1, -1}, {63, 110ms, 10, -1}, {64, 55ms, 5, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.task) + " held " + std::to_string(row.held.count()) + " ms");
    posts.clear();
    auto action = agent_testing::actionsWithDeviceActions().actionClassForTask(row.task)->newAction(actions);
    action->executeActionKeyPressWithData(plist::Value::dict({{"horizontalScrollingSpeed", 35}}), nullptr, true,
                                          0x5B);
    loop.advance(row.held);
    action->executeActionKeyPressWithData({}, nullptr, false, 0);
    loop.advance(100ms);
    EXPECT_EQ(posts.size(), row.steps);
    for (const auto& post : posts) {
      EXPECT_EQ(post.y, 0);
      EXPECT_EQ(post.x > 0 ? 1 : -1, row.sign);
    }
    EXPECT_EQ(loop.activeTimers(), 0u);
  }
}

TEST_F(HorizontalScrolling, ClassesAndDefaultData) {
  const QBActionClass* left = agent_testing::actionsWithDeviceActions().actionClassForTask(63);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->name(), "QBLeftHorizontalScrollingAction");
  EXPECT_FALSE(left->isStateLess());
  EXPECT_FALSE(left->canAutoRepeat());
  EXPECT_EQ(left->defaultAssignmentDataForTask(63),
            plist::Value::dict({{"name", "horizontalScrolling"}, {"horizontalScrollingSpeed", 35}}));
  EXPECT_EQ(agent_testing::actionsWithDeviceActions().actionClassForTask(64)->name(),
            "QBRightHorizontalScrollingAction");
}

}  // namespace
