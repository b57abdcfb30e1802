// The thumbwheel against a simulated mouse: rotation reports become start, movement and
// end events for the handler of the assigned task, the end half a second after the stop
// on the loop's fake clock (at once for handlers that refuse a delayed end); inconsistent
// reports as the device sends them; the handler chosen again only when the task changes;
// plug-in tasks get the plug-in handlers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/gestures/tests/BuiltInHandlerTable.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Mac/Daemon/gestures/thumbwheel/tests/ThumbwheelWiring.h"
#include "Mac/Daemon/gestures/thumbwheel/QB2150FeatureImplementation.h"
#include "Mac/Daemon/gestures/thumbwheel/QB2150ThumbwheelPluginDiscreteHandler.h"
#include "Mac/Daemon/gestures/thumbwheel/QB2150ThumbwheelPluginHandler.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"
#include "Simulator/ThumbwheelFeature.h"

namespace {

using Impl = QB2150FeatureImplementation;

// One event as a handler saw it. Brace lists follow the field order, so {1, 10, 4, 46} is type 1
// (start), period 10, dx 4, gesture 46. Type 2 is a movement and type 3 the end.
struct Received {
  int type, period, dx;
  unsigned gesture;
  bool operator==(const Received&) const = default;
};
// One list for the whole program, which outlives handlers and fixtures. SetUp() and reset() have
// to clear it, or events of an earlier test or case would be compared too.
std::vector<Received>& received() {
  static std::vector<Received> events;
  return events;
}

// Test handlers: one that takes a delayed end, one that refuses it.
class RecordingThumbwheelHandler : public QBGestureHandlerBase {
  CORV_GESTURE_HANDLER_CLASS(RecordingThumbwheelHandler, 9101)
 public:
  using QBGestureHandlerBase::QBGestureHandlerBase;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned, unsigned gesture, int type, int period, int dx, int,
                                                        int, int) override {
    // Keeps four of the arguments in the order of Received, not of the parameters: gesture arrives
    // second but is stored last.
    received().push_back({type, period, dx, gesture});
  }
};
class ImmediateEndHandler : public RecordingThumbwheelHandler {
 public:
  static constexpr const char* kClassName = "ImmediateEndHandler";
  static constexpr std::int32_t handlerID() { return 9102; }
  // Needed besides kClassName, because the tests read the class through a base pointer and would
  // otherwise see the name of the parent class.
  const char* className() const override { return kClassName; }
  using RecordingThumbwheelHandler::RecordingThumbwheelHandler;
  // This property makes the end go out with the stop report itself: 5 at time 1, then a stop with
  // 7 at time 2, gives {3, 2, 7, 46} without moving the clock.
  plist::Value gestureProperties() const override {
    return plist::Dictionary{{"allowDelayedTermination", false}};
  }
};

// Knows one application and one of its tasks, and keeps a record of the manifest lookups, so a
// test can steer the choice of a plug-in handler and see what was asked.
class PluginHostDouble : public QBPluginHost {
 public:
  std::optional<PluginInfo> HasPluginWithExecutablePath(const std::string& path) override {
    // The tests pass this same path to updateCurrentProfilePath(); with another one there is no
    // plug-in and its tasks get no handler.
    if (path != "/opt/made-up-editor/editor") return std::nullopt;
    return PluginInfo{"Editor", "{00000000-0000-0000-0000-00000000c0de}", true, false};
  }
  std::string TaskNameForTaskId(const std::string&, std::uint32_t, int taskId) override {
    return taskId == 30001 ? "brush_size" : std::string();
  }
  std::optional<std::int64_t> ManifestIntValue(const std::string& manifest, std::uint32_t, const std::string&,
                                               const std::vector<std::string>& keyPath) override {
    // Records a lookup as manifest:first/second. at() throws when the key path has fewer than two
    // parts, so a shorter lookup does not pass unnoticed.
    paths.push_back(manifest + ":" + keyPath.at(0) + "/" + keyPath.at(1));
    // Set by the test before setup; nullopt stands for a manifest that names no handler.
    return namedHandler;
  }
  std::vector<std::string> paths;
  std::optional<std::int64_t> namedHandler;
};

// Short names that let the report tables below be read as sequences of statuses.
constexpr Impl::RotationStatus I = Impl::kInactive, S = Impl::kStart, A = Impl::kActive, P = Impl::kStop;

class ThumbwheelScenario : public agent_testing::FeatureScenarioRig {
 protected:
  // Virtual, so a derived fixture can hand the device another handler table and keep the rest of
  // the setup.
  agent_testing::TestObjectExtras objectExtras() const override {
    return agent_testing::withThumbwheel(agent_testing::gestureWiring(handlers_));
  }
  // The agent's handlers and the test's.
  const QBGestureHandlerFactory handlers_ =
      agent_testing::builtInHandlersWith<RecordingThumbwheelHandler, ImmediateEndHandler>();
  ThumbwheelScenario() : FeatureScenarioRig("thumbwheel") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    received().clear();
    // The fixture keeps its own pointer to the same double, through which tests set namedHandler
    // and read paths.
    pluginHost = host;
  }
  void TearDown() override {
    FeatureScenarioRig::TearDown();
  }
  // Gives null when the model yields no thumbwheel implementation, so each test asserts the result
  // before using it.
  Impl* connectMouse() {
    // The simulated feature shares the state object with the fixture, which is how a test can read
    // what setup wrote to the device.
    model = makeModel(0x4082, {sim::thumbwheelFeature(thumbwheel)});
    auto* impl = connectedImplementation<Impl>(model);
    if (impl) impl->onConnected(false);
    return impl;
  }
  // Builds the settings for one assigned task. The extra data sits under the task's own
  // hexadecimal key, so it belongs to that task alone.
  static plist::Dictionary assign(std::int32_t task, plist::Dictionary data = {}) {
    char key[16];
    // Task 1 becomes "0x01" and 9101 becomes "0x238d". The longest result, eight digits with the
    // prefix and the final null, takes 11 of the 16 bytes.
    std::snprintf(key, sizeof key, "0x%02x", static_cast<unsigned>(task));
    return plist::Dictionary{
        {"controlIDPreferences",
         plist::Dictionary{{"0xff01", plist::Dictionary{{"currentAssignment", task},
                                                        {"assignmentData", plist::Dictionary{{key, data}}}}}}},
        {"horizontalDirectionNatural", true},
        {"thumbwheelSensitivity", 50}};
  }
  // Rotation and time go out high byte first, the rotation in two's complement: -1 is sent as FF
  // FF, and time 10 as 00 0A.
  sim::Bytes report(int16_t rotation, uint16_t time, uint8_t status) const {
    const uint8_t payload[] = {static_cast<uint8_t>(static_cast<uint16_t>(rotation) >> 8),
                               static_cast<uint8_t>(rotation & 0xFF), static_cast<uint8_t>(time >> 8),
                               static_cast<uint8_t>(time & 0xFF), status, 0};
    return model.device->makeReport(model.device->indexOf(sim::kFeatureThumbwheel), 0x00, payload);
  }
  // Starts the next sequence from a closed gesture and INACTIVE.
  void reset(Impl* impl) {
    // Setup must come before this call, and the list is cleared last, so that nothing sent while
    // the old gesture closes counts for the next sequence.
    impl->onDisconnected();
    impl->onConnected(true);
    received().clear();
  }
  // A report as the main loop hands it over.
  static void feed(Impl* impl, int rotation, unsigned time, int status) {
    // Calls the implementation directly, past the simulated device, so the result can be checked
    // at once without running the main loop.
    impl->onThumbwheelEventWithRotationTimeStampRotationStatusTouchProxySingleTap(rotation, time, status, false, false,
                                                                                 false);
  }

  std::shared_ptr<sim::Guarded<sim::ThumbwheelState>> thumbwheel =
      std::make_shared<sim::Guarded<sim::ThumbwheelState>>();
  std::shared_ptr<PluginHostDouble> host = std::make_shared<PluginHostDouble>();
  Model model;
};

// Takes the whole way from the bytes of a report to the handler, while the sequences in the next
// test skip the transport.
TEST_F(ThumbwheelScenario, ReportsOfTheDeviceBecomeGestureEvents) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  EXPECT_EQ(impl->defaultFeatureSettings(nullptr), (plist::Dictionary{{"horizontalDirectionNatural", true}}));
  EXPECT_EQ(impl->timeUnitInUs(), 1000);
  impl->setupDevicePidDictContext({}, assign(9101), 0);
  EXPECT_EQ(thumbwheel->get().reportingMode, 1);
  EXPECT_EQ(thumbwheel->get().statusFlags & 0x01, 0x01);  // inverted whatever the direction setting
  ASSERT_TRUE(impl->activeThumbwheelGesture());

  send(report(4, 10, S));
  send(report(2, 12, A));
  send(report(-1, 14, A));
  send(report(3, 16, A));
  send(report(0, 20, P));
  // The reports are handled as the main loop runs. The stop was sent last, so its status shows
  // that the four before it have been handled.
  ASSERT_TRUE(runMainUntil([&] { return impl->lastRotationStatus() == P; }));
  // Four events for five reports: the stop has only scheduled the end. The period of each event is
  // the time stamp of its report.
  EXPECT_EQ(received(), (std::vector<Received>{{1, 10, 4, 46}, {2, 12, 2, 46}, {2, 14, -1, 46}, {2, 16, 3, 46}}));
  EXPECT_TRUE(impl->endGesturePending());
  // Checks both sides of the limit: nothing one millisecond before the delay is over, the end
  // exactly when it is.
  mainLoop.advance(Impl::kEndGestureDelay - std::chrono::milliseconds(1));
  EXPECT_EQ(received().size(), 4u);
  mainLoop.advance(std::chrono::milliseconds(1));
  ASSERT_EQ(received().size(), 5u);
  // The delayed end carries the time 20 and rotation 0 of the stop report, not values from the
  // moment it is sent.
  EXPECT_EQ(received().back(), (Received{3, 20, 0, 46}));
}

TEST_F(ThumbwheelScenario, ReportSequences) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  using R = std::vector<Received>;
  struct Report {
    int rotation;
    unsigned time;
    int status;
    int advanceMs;  // the fake clock moved after the report
  };
  // In the first case the stop at time 2 is pending for 300 ms when the new start comes. That
  // start cancels the end and sends no event itself, so its rotation 2 does not appear; the
  // movement of 6 follows in the same gesture.
  struct Case {
    const char* what;
    std::int32_t task;
    // A dxMultiplier of 2.9 is cut to 2 before multiplying: -3 gives -6, where cutting the product
    // -8.7 would give -8.
    plist::Dictionary data;
    // A movement does not put off a pending end: 100 ms after the stop and 400 ms after the
    // movement make the 500, and the end still has the stop's time 2 and rotation 1.
    std::vector<Report> reports;
    R events;
    // Not always the status last fed: an inactive report that ends a movement is remembered as a
    // stop, while the unknown status 7 is kept as it is.
    int lastStatus;
  } cases[] = {
      {"a restart within half a second continues the gesture", 9101, {},
       {{5, 1, S, 0}, {1, 2, P, 300}, {2, 3, S, 0}, {6, 4, A, 0}, {0, 5, P, 500}},
       R{{1, 1, 5, 46}, {2, 4, 6, 46}, {3, 5, 0, 46}}, P},
      {"a handler that refuses a delayed end gets it at the stop", 9102, {},
       {{5, 1, S, 0}, {7, 2, P, 0}}, R{{1, 1, 5, 46}, {3, 2, 7, 46}}, P},
      {"double start and double stop: the second ignored", 9101, {},
       {{5, 1, S, 0}, {6, 2, S, 0}, {1, 3, P, 0}, {9, 4, P, 500}}, R{{1, 1, 5, 46}, {3, 3, 1, 46}}, P},
      {"active after inactive is a start", 9101, {}, {{8, 1, A, 0}, {2, 2, A, 0}},
       R{{1, 1, 8, 46}, {2, 2, 2, 46}}, A},
      {"inactive after active is a stop", 9101, {}, {{8, 1, S, 0}, {2, 2, A, 0}, {4, 3, I, 500}},
       R{{1, 1, 8, 46}, {2, 2, 2, 46}, {3, 3, 4, 46}}, P},
      {"a stop outside a gesture: nothing", 9101, {}, {{3, 1, P, 500}}, R{}, P},
      {"active after a stop while the end is pending: a movement, then the end", 9101, {},
       {{5, 1, S, 0}, {1, 2, P, 100}, {4, 3, A, 400}}, R{{1, 1, 5, 46}, {2, 3, 4, 46}, {3, 2, 1, 46}}, A},
      {"dxMultiplier truncated", 9101, {{"dxMultiplier", 2.9}}, {{-3, 1, S, 0}}, R{{1, 1, -6, 46}}, S},
      {"an unknown status only moves the last status", 9101, {}, {{3, 1, 7, 0}}, R{}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Setup can send the pending end of the case before, so it has to run ahead of reset(), which
    // empties the list.
    impl->setupDevicePidDictContext({}, assign(c.task, c.data), 0);
    reset(impl);
    for (const auto& r : c.reports) {
      feed(impl, r.rotation, r.time, r.status);
      if (r.advanceMs) mainLoop.advance(std::chrono::milliseconds(r.advanceMs));
    }
    EXPECT_EQ(received(), c.events);
    EXPECT_EQ(impl->lastRotationStatus(), c.lastStatus);
  }
}

TEST_F(ThumbwheelScenario, SetupEndsAPendingGestureAndKeepsTheHandlerOfTheSameTask) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  impl->setupDevicePidDictContext({}, assign(9101), 0);
  // Kept to compare object identity after the second setup; a newly made handler of the same class
  // would not do.
  QBGestureHandlerBase* first = impl->activeThumbwheelGesture();
  feed(impl, 5, 1, S);
  feed(impl, 2, 2, P);
  ASSERT_TRUE(impl->endGesturePending());
  // Another sensitivity: the pending end goes out before the handler is chosen again.
  plist::Dictionary changed = assign(9101);
  changed["thumbwheelSensitivity"] = 70;
  impl->setupDevicePidDictContext({}, changed, 0);
  EXPECT_FALSE(impl->endGesturePending());
  // The end is sent by setup without any movement of the clock, with the time and rotation of the
  // stop.
  EXPECT_EQ(received().back(), (Received{3, 2, 2, 46}));
  EXPECT_EQ(impl->activeThumbwheelGesture(), first);
  impl->setupDevicePidDictContext({}, assign(9102), 0);
  EXPECT_NE(impl->activeThumbwheelGesture(), nullptr);
  EXPECT_STREQ(impl->activeThumbwheelGesture()->className(), "ImmediateEndHandler");
  // No handler for the task and no plug-in: none, and no assignment data.
  impl->setupDevicePidDictContext({}, assign(12345, {{"dxMultiplier", 2}}), 0);
  EXPECT_EQ(impl->activeThumbwheelGesture(), nullptr);
  // The dxMultiplier given with the task is not kept when no handler was found for it.
  EXPECT_TRUE(impl->currentAssignmentData().isNull());
}

TEST_F(ThumbwheelScenario, PluginTasksGetThePluginHandlers) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  connected->updateCurrentProfilePath("/opt/made-up-editor/editor");
  struct Case {
    const char* what;
    plist::Dictionary data;
    std::optional<std::int64_t> named;
    const char* handler;
  } cases[] = {
      {"no virtual ratchets: the continuous handler", {}, std::nullopt, "QB2150ThumbwheelPluginHandler"},
      {"virtual ratchets: the discrete handler", {{"thumbwheel_ratchet", 3}}, std::nullopt,
       "QB2150ThumbwheelPluginDiscreteHandler"},
      {"virtual ratchets and a handler named by the manifest", {{"thumbwheel_ratchet", 3}, {"thumbwheel_factor", 40}},
       9101, "RecordingThumbwheelHandler"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host->namedHandler = c.named;
    // All cases assign task 30001, and a handler is kept while the task stays the same. Without
    // this step in between, the second and third case would still see the handler of the first.
    impl->setupDevicePidDictContext({}, assign(1), 0);  // a task without handler first
    impl->setupDevicePidDictContext({}, assign(30001, c.data), 0);
    ASSERT_TRUE(impl->activeThumbwheelGesture());
    // A handler named by the manifest goes before the choice by ratchets: the third case also has
    // a ratchet of 3 but gets the class with id 9101.
    EXPECT_STREQ(impl->activeThumbwheelGesture()->className(), c.handler);
  }
  // The lookup of the last case: the task id is part of the key, so the manifest entry is found by
  // 30001.
  EXPECT_EQ(host->paths.back(), "tools.json:tasks/[mac_id=30001] mac_subid");
  // A task the plug-in does not name: nothing.
  impl->setupDevicePidDictContext({}, assign(30002), 0);
  EXPECT_EQ(impl->activeThumbwheelGesture(), nullptr);
}

// A mouse whose device object was handed a table of its own, with one handler class under an
// id the built-in table does not hold: the thumbwheel makes its handlers from that table,
// for an assigned task and for one a plug-in's manifest names, and not from the built-in one.
class ThumbwheelWithHandedHandlers : public ThumbwheelScenario {
 protected:
  static constexpr std::int32_t kHandedOnly = 9103;
  agent_testing::TestObjectExtras objectExtras() const override {
    return agent_testing::withThumbwheel(agent_testing::gestureWiring(handedHandlers));
  }
  // Registers the class under 9103 although its own handlerID() is 9102, so finding it by 9103 is
  // possible only through this table.
  const QBGestureHandlerFactory handedHandlers = agent_testing::handlerTableWith<ImmediateEndHandler>(kHandedOnly);
};

TEST_F(ThumbwheelWithHandedHandlers, TheThumbwheelMakesItsHandlersFromTheTableItsDeviceWasHanded) {
  // The precondition of the test: if the built-in table also held this id, a handler found below
  // would not show which table it came from.
  ASSERT_EQ(agent_testing::builtInHandlerTable().gestureClassForTask(kHandedOnly), nullptr);
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  impl->setupDevicePidDictContext({}, assign(kHandedOnly), 0);
  ASSERT_TRUE(impl->activeThumbwheelGesture());
  EXPECT_STREQ(impl->activeThumbwheelGesture()->className(), "ImmediateEndHandler");
  // A task only the built-in table holds gets no handler.
  impl->setupDevicePidDictContext({}, assign(9101), 0);
  EXPECT_EQ(impl->activeThumbwheelGesture(), nullptr);

  connected->updateCurrentProfilePath("/opt/made-up-editor/editor");
  // Now the id comes from the manifest instead of the assignment, and has to be looked up in the
  // same handed table.
  host->namedHandler = kHandedOnly;
  impl->setupDevicePidDictContext({}, assign(30001, {{"thumbwheel_ratchet", 3}}), 0);
  ASSERT_TRUE(impl->activeThumbwheelGesture());
  EXPECT_STREQ(impl->activeThumbwheelGesture()->className(), "ImmediateEndHandler");
}

}  // namespace
