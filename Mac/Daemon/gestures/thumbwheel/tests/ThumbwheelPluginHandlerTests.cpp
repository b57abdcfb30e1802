// The thumbwheel's plug-in handler: each gesture step reaches the plug-in host as one
// thumbwheel event (state, delta in the user's direction, period, sensitivity range) for
// the device and task; Shift goes out as a press and release.

#include <gtest/gtest.h>

#include <vector>

#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/gestures/thumbwheel/QB2150ThumbwheelPluginDiscreteHandler.h"
#include "Mac/Daemon/gestures/thumbwheel/QB2150ThumbwheelPluginHandler.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"

namespace {

using State = QBPluginHost::GestureState;

class RecordingPluginHost : public QBPluginHost {
 public:
  struct Sent {
    std::uint32_t modelId, unitId;
    std::string taskName;
    Event2150Info event;
  };
  std::vector<Sent> sent;
  void Feature2150Event(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskName,
                        const Event2150Info& event) override {
    sent.push_back({modelId, unitId, taskName, event});
  }
};

class ThumbwheelPluginHandlerTest : public gesturetest::GestureRig {
 protected:
  ThumbwheelPluginHandlerTest() { device.plugins = host.get(); }
  std::shared_ptr<RecordingPluginHost> host = std::make_shared<RecordingPluginHost>();
};

TEST_F(ThumbwheelPluginHandlerTest, StepsReachThePluginHostInTheUsersDirection) {
  struct Case {
    const char* what;
    plist::Dictionary settings;
    int eventType, period, dx;
    State state;
    int delta;
  } cases[] = {
      {"natural direction keeps the sign", {{"horizontalDirectionNatural", true}, {"thumbwheelSensitivity", 40}}, 1, 8, 5,
       State::kStart, 5},
      {"standard direction inverts", {{"horizontalDirectionNatural", false}, {"thumbwheelSensitivity", 40}}, 2, 12, 5,
       State::kContinue, -5},
      {"no direction setting inverts", {{"thumbwheelSensitivity", 40}}, 3, 16, -7, State::kStop, 7},
      {"an unknown event type is passed as unknown", {{"horizontalDirectionNatural", true}}, 5, 8, 1, State::kUnknown, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host->sent.clear();
    QB2150ThumbwheelPluginHandler handler(&device, "made_up_task");
    handler.setupDevicePidDictContext(&device, c.settings, 0);
    handler.onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, gestureid::kThumbwheel, c.eventType, c.period, c.dx,
                                                             9, 0, 0);
    ASSERT_EQ(host->sent.size(), 1u);
    const auto& sent = host->sent[0];
    EXPECT_EQ(sent.modelId, device.modelId());
    EXPECT_EQ(sent.unitId, device.unitId());
    EXPECT_EQ(sent.taskName, "made_up_task");
    EXPECT_EQ(sent.event.state, c.state);
    EXPECT_EQ(sent.event.delta, c.delta);
    EXPECT_FALSE(sent.event.ratchet);
    EXPECT_EQ(sent.event.period, c.period);
    EXPECT_EQ(sent.event.minimumSensitivity, 10);
    EXPECT_EQ(sent.event.maximumSensitivity, 100);
    EXPECT_EQ(sent.event.sensitivity, c.settings.getInteger("thumbwheelSensitivity"));
  }
}

// Virtual ratchets: each step of a gesture one event of delta +1 or -1 (start, then
// continue), at most the plug-in's number per gesture; the end one stop, steps or not.
TEST_F(ThumbwheelPluginHandlerTest, DiscreteStepsUpToTheRatchetLimit) {
  struct Case {
    const char* what;
    int maxRatchets;
    int dx;
    bool limited;
  } cases[] = {
      {"three ratchets to the right", 3, 3, true},
      {"three ratchets to the left", 3, -3, true},
      {"no limit", -1, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host->sent.clear();
    QB2150ThumbwheelPluginDiscreteHandler handler(&device, "brush_size", c.maxRatchets, 100);
    handler.setupDevicePidDictContext(&device, plist::Dictionary{{"thumbwheelSensitivity", 100}}, 0);
    EXPECT_EQ(handler.thumbwheelSensitivity, 100);
    for (int gesture = 0; gesture < 2; ++gesture) {
      host->sent.clear();
      handler.onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, gestureid::kThumbwheel, 1, 8, c.dx, 0, 0, 0);
      for (int i = 0; i < 20; ++i)
        handler.onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, gestureid::kThumbwheel, 2, 8, c.dx, 0, 0, 0);
      handler.onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, gestureid::kThumbwheel, 3, 8, 0, 0, 0, 0);
      ASSERT_GE(host->sent.size(), 2u);
      const std::size_t steps = host->sent.size() - 1;
      if (c.limited) EXPECT_EQ(steps, 3u); else EXPECT_GT(steps, 3u);
      for (std::size_t i = 0; i < steps; ++i) {
        EXPECT_EQ(host->sent[i].event.state, i == 0 ? State::kStart : State::kContinue);
        EXPECT_EQ(host->sent[i].event.delta, c.dx > 0 ? 1 : -1);
        EXPECT_TRUE(host->sent[i].event.ratchet);
        EXPECT_EQ(host->sent[i].taskName, "brush_size");
      }
      EXPECT_EQ(host->sent.back().event.state, State::kStop);
      EXPECT_EQ(host->sent.back().event.delta, 0);
      EXPECT_FALSE(handler.inGesture());
    }
  }
  // A factor below 100 lowers the sensitivity once more after the base's own use of it.
  QB2150ThumbwheelPluginDiscreteHandler slow(&device, "brush_size", 3, 50);
  slow.setupDevicePidDictContext(&device, plist::Dictionary{{"thumbwheelSensitivity", 80}}, 0);
  EXPECT_EQ(slow.thumbwheelSensitivity, 20);
  // A gesture without a step still ends with one stop.
  host->sent.clear();
  slow.onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, gestureid::kThumbwheel, 1, 8, 0, 0, 0, 0);
  slow.onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, gestureid::kThumbwheel, 3, 8, 0, 0, 0, 0);
  ASSERT_EQ(host->sent.size(), 1u);
  EXPECT_EQ(host->sent[0].event.state, State::kStop);
}

TEST_F(ThumbwheelPluginHandlerTest, ShiftIsPressedAndReleased) {
  QB2150ThumbwheelPluginHandler(&device, "made_up_task").injectShiftKey();
  const auto lines = output();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("LEFTSHIFT"), std::string::npos);
  EXPECT_NE(lines[1].find("LEFTSHIFT"), std::string::npos);
  EXPECT_NE(lines[0], lines[1]);
}

TEST_F(ThumbwheelPluginHandlerTest, ShiftGoesThroughTheInjectorOfItsDevice) {
  RecordingActionInjector handed;
  device.actionInjector = &handed;
  QB2150ThumbwheelPluginHandler(&device, "made_up_task").injectShiftKey();
  EXPECT_EQ(handed.lines, (std::vector<std::string>{"key 56 flags 0x0 down", "key 56 flags 0x0 up"}));
  EXPECT_TRUE(output().empty()) << "Shift reached the output queue past the device's injector";
}

}  // namespace
