// Raw-wheel controls: presses held back until a short release, long presses and wheel
// turns, horizontal scrolling tasks, wheel-use reports.

#include <gtest/gtest.h>

#include "Mac/Daemon/buttons/QB1B04DivertedControls.h"
#include "Mac/Daemon/buttons/tests/DivertedControlsTestDoubles.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using plist::Value;

constexpr std::uint32_t kThumbButton = 0xC4;
constexpr std::uint32_t kOtherButton = 0x53;

struct Rig {
  explicit Rig(std::int32_t task) : keys(host, loop, nullptr) {
    feature.add(kThumbButton, QB1B04ControlConfiguration::kCapabilityRawWheel);
    feature.add(kOtherButton, 0);
    keys.onConnected(&feature, false);
    Value preferences = Value::dict({{"0xc4", Value::dict({{"currentAssignment", task}})},
                                     {"0x53", Value::dict({{"currentAssignment", 5}})}});
    keys.setupDevice(Value::dict({{"controlIDPreferences", preferences},
                                  {"virtualHorizontalScroll", true},
                                  {"scrollDirectionNatural", false},
                                  {"scrollingSpeed", 50}}),
                     Value::dict({}));
    host.calls.clear();
  }
  RecordingControlsFeatureHost host;
  runloop::ManualRunLoop loop;
  FakeSpecialKeys feature;
  QB1B04DivertedControls keys;
};

TEST(RawWheelManager, ShortClickRunsTheTaskOnRelease) {
  Rig rig(5);
  rig.keys.onKeyChange({kThumbButton, 0, 0, 0});
  EXPECT_TRUE(rig.host.calls.empty());
  EXPECT_EQ(rig.keys.manager().pressState(kThumbButton), QB1B04V5OnKeyChangeEventsManager::PressState::PendingShort);
  rig.loop.advance(500ms);
  rig.keys.onKeyChange({0, 0, 0, 0});
  EXPECT_EQ(rig.host.calls, (Lines{"execute 5 0xc4", "terminate 5 0xc4"}));
  EXPECT_EQ(rig.loop.activeTimers(), 0u);
}

TEST(RawWheelManager, LongHoldRunsNothing) {
  Rig rig(5);
  rig.keys.onKeyChange({kThumbButton, 0, 0, 0});
  rig.loop.advance(2s);
  EXPECT_EQ(rig.keys.manager().pressState(kThumbButton), QB1B04V5OnKeyChangeEventsManager::PressState::PendingLong);
  rig.keys.onKeyChange({0, 0, 0, 0});
  EXPECT_EQ(rig.host.calls, (Lines{"terminate 5 0xc4"}));  // the ordinary release of a task never started
}

TEST(RawWheelManager, WheelTurnedWhileHeldScrollsAndIsReportedOnce) {
  Rig rig(5);
  rig.keys.onKeyChange({kThumbButton, 0, 0, 0});
  rig.keys.onRawWheel(true, 1, 3);
  rig.keys.onRawWheel(false, 1, -2);
  rig.loop.advance(800ms);
  rig.keys.onKeyChange({0, 0, 0, 0});
  EXPECT_EQ(rig.host.calls, (Lines{"scroll x15 3", "scroll x1 -2", "usage +3 -2 1s", "terminate 5 0xc4"}));
  rig.host.calls.clear();
  rig.keys.onKeyChange({kOtherButton, 0, 0, 0});
  rig.keys.onKeyChange({0, 0, 0, 0});
  EXPECT_EQ(rig.host.calls, (Lines{"execute 5 0x53", "terminate 5 0x53"}));  // no second usage report
}

TEST(RawWheelManager, HorizontalScrollRunsAtOnceAndEndsWhenTheWheelTurns) {
  Rig rig(63);
  rig.keys.onKeyChange({kThumbButton, 0, 0, 0});
  EXPECT_EQ(rig.host.calls, (Lines{"execute 63 0xc4"}));
  rig.keys.onRawWheel(false, 1, 1);
  EXPECT_EQ(rig.host.calls, (Lines{"execute 63 0xc4", "terminate 63 0xc4", "scroll x1 1"}));
  EXPECT_TRUE(rig.keys.keys().lastKeyChangeControlIds() == (std::vector<std::uint32_t>{0}));
}

TEST(RawWheelManager, HorizontalScrollGetsNoSecondRunOnAShortRelease) {
  Rig rig(63);
  rig.keys.onKeyChange({kThumbButton, 0, 0, 0});
  rig.loop.advance(300ms);
  rig.keys.onKeyChange({0, 0, 0, 0});
  EXPECT_EQ(rig.host.calls, (Lines{"execute 63 0xc4", "terminate 63 0xc4"}));
}

TEST(RawWheelManager, TasksWithoutRawWheelTakeTheOrdinaryRoad) {
  for (std::int32_t task : {50, 601}) {
    Rig rig(task);
    rig.keys.onKeyChange({kThumbButton, 0, 0, 0});
    EXPECT_EQ(rig.keys.manager().pressState(kThumbButton), QB1B04V5OnKeyChangeEventsManager::PressState::None);
    EXPECT_EQ(rig.host.calls.size(), 1u) << task;
    rig.keys.onKeyChange({0, 0, 0, 0});
    EXPECT_EQ(rig.host.calls.size(), 2u) << task;
  }
}

TEST(RawWheelManager, RepeatedReportKeepsOnePendingPress) {
  Rig rig(5);
  rig.keys.onKeyChange({kThumbButton, 0, 0, 0});
  rig.loop.advance(1s);
  rig.keys.onKeyChange({kThumbButton, 0, 0, 0});
  EXPECT_EQ(rig.loop.activeTimers(), 1u);
  rig.loop.advance(800ms);  // the first press's timer: long now
  rig.keys.onKeyChange({0, 0, 0, 0});
  EXPECT_EQ(rig.host.calls, (Lines{"terminate 5 0xc4"}));
}

TEST(RawWheelManager, WheelWithoutPendingPressOrDelegateChangesNothing) {
  runloop::ManualRunLoop loop;
  QB1B04V5OnKeyChangeEventsManager manager(nullptr, loop);
  manager.onRawWheel(true, 1, 5);
  manager.onKeyChange({kThumbButton, 0, 0, 0});
  EXPECT_EQ(manager.pressState(kThumbButton), QB1B04V5OnKeyChangeEventsManager::PressState::None);
  EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST(RawWheelManager, DisconnectionDropsPendingPresses) {
  Rig rig(5);
  rig.keys.onKeyChange({kThumbButton, 0, 0, 0});
  rig.keys.onDisconnected();
  EXPECT_EQ(rig.loop.activeTimers(), 0u);
  EXPECT_TRUE(rig.keys.keys().lastKeyChangeControlIds().empty());
  rig.loop.advance(5s);
  EXPECT_TRUE(rig.host.calls.empty());
}

}  // namespace
