// The thumbwheel's plug-in handler: each gesture step reaches the plug-in host as one
// thumbwheel event (state, delta in the user's direction, period, sensitivity range) for
// the device and task; Shift goes out as a press and release.

#include <gtest/gtest.h>

#include <vector>

#include "Mac/Daemon/features/thumbwheel/QB2150ThumbwheelPluginHandler.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"

namespace {

using State = QBPluginHost::GestureState;

// Takes the place of the real host and copies what each delivery carries, so a test can count the
// events and read them after the handler has returned.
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
  // The handlers are given no host, so the recording one is installed globally. The member's
  // initializer has already run here, so `host` is not null.
  ThumbwheelPluginHandlerTest() { QBPluginHost::install(host); }
  // Uninstalled again, or the next test would still find this fixture's host.
  ~ThumbwheelPluginHandlerTest() override { QBPluginHost::install(nullptr); }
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
  // In the second row a dx of 5 with the natural direction off must arrive as -5; in the third a
  // missing setting behaves the same, so -7 arrives as 7.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The host is shared by the rows; without this the count below would include earlier ones.
    host->sent.clear();
    QB2150ThumbwheelPluginHandler handler(&device, "made_up_task");
    handler.setupDevicePidDictContext(&device, c.settings, 0);
    // The dy of 9 matches no expected delta, so a handler that read the wrong axis would fail.
    handler.onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, gestureid::kThumbwheel, c.eventType, c.period, c.dx,
                                                             9, 0, 0);
    // An assertion, since the next line indexes the first element.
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
    // The last row sets no sensitivity, so the expectation is whatever the dictionary answers for
    // a missing key.
    EXPECT_EQ(sent.event.sensitivity, c.settings.getInteger("thumbwheelSensitivity"));
  }
}

TEST_F(ThumbwheelPluginHandlerTest, ShiftIsPressedAndReleased) {
  QB2150ThumbwheelPluginHandler::injectShiftKey();
  const auto lines = output();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("LEFTSHIFT"), std::string::npos);
  EXPECT_NE(lines[1].find("LEFTSHIFT"), std::string::npos);
  // Both lines name the same key, so their difference is what tells a press from a release.
  EXPECT_NE(lines[0], lines[1]);
}

}  // namespace
