// The keyboard dial against a simulated keyboard: its mode set at setup and its ratchet
// setting written for the plug-in host; dial reports handed to the plug-in host and to
// analytics, the display woken at most every ten seconds of dial use, the shared overlay
// claimed between touch and lift and yielded to a mouse's pointer-speed overlay; the
// plug-in host's callbacks: the task of an event in an application's settings, and a task
// run as a gesture handler fed with the dial's rotation.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/gestures/tests/BuiltInHandlerTable.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/gestures/dial/QB4600FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Mac/Daemon/gestures/thumbwheel/tests/ThumbwheelWiring.h"
#include "Simulator/DialFeature.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

namespace {

using Event = QBPluginHost::VantorEventData;

// One call the handler got, cut down to what the tests compare. The defaulted equality lets a
// whole expected sequence be checked against steps() with a single EXPECT_EQ, order included.
struct Step {
  unsigned gesture;
  int type, dx;
  plist::Value data;
  bool operator==(const Step&) const = default;
};
// Shared by all handler instances, because the dial makes its handlers itself and a test has no
// object of its own to read from. It outlives a test, so SetUp clears it.
std::vector<Step>& steps() {
  static std::vector<Step> all;
  return all;
}
// Counts constructions, those of OtherDialHandler too, since its inherited constructor runs the
// base one. This is how a test tells a reused handler from a new one.
int& handlersMade() {
  static int made = 0;
  return made;
}

// Stands in for a real gesture task under handler id 9201: it acts on nothing and only appends
// each event to steps().
class RecordingDialHandler : public QBGestureHandlerBase {
  CORV_GESTURE_HANDLER_CLASS(RecordingDialHandler, 9201)
 public:
  explicit RecordingDialHandler(GestureDevice* device) : QBGestureHandlerBase(device) { ++handlersMade(); }
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(unsigned, unsigned gesture, int type, int,
                                                                          int dx, int, int, int,
                                                                          const AssignmentData& data) override {
    steps().push_back({gesture, type, dx, data});
  }
  plist::Value gestureProperties() const override {
    return plist::Dictionary{{"delayApplicationDetectionForVantor", true}};
  }
};
// A second handler, distinguishable by id and class name, that records into the same steps(). Its
// own handlerID() and kClassName hide those of the base, and className() is overridden so that a
// call through QBGestureHandlerBase gives the new name.
class OtherDialHandler : public RecordingDialHandler {
 public:
  static constexpr const char* kClassName = "OtherDialHandler";
  static constexpr std::int32_t handlerID() { return 9202; }
  const char* className() const override { return kClassName; }
  using RecordingDialHandler::RecordingDialHandler;
};

// The plug-in host as the dial sees it; notes the device's overlay claim at each event.
class DialPluginHost : public QBPluginHost {
 public:
  void Feature4600Event(std::uint32_t, std::uint32_t, const VantorEventData& event) override {
    events.push_back(event);
    // Read during the call, not afterwards, so the value shows whether the claim was already made
    // or still held when the event arrived. It is -1 as long as device is unset.
    claims.push_back(device ? device->deviceProperties().getInteger("feature_overlay") : -1);
  }
  void ProfilesEnabled(bool enabled) override { profiles.push_back(enabled); }
  std::vector<VantorEventData> events;
  std::vector<std::int64_t> claims;
  std::vector<bool> profiles;
  // Not owned. connectKeyboard() sets it after the setup, from the fixture's connected device.
  QBDravikDevice* device = nullptr;
};

// Counts the wake-ups and keeps the analytics records in order, so the tests can see what a dial
// event caused besides the call to the plug-in host.
struct DialServices : agent_testing::RecordingFeatureServices {
  using RecordingFeatureServices::RecordingFeatureServices;
  int wakeUps = 0;
  std::vector<VantorAnalyticsEvent> analyticsEvents;
  void declareUserActivity(const std::string& name) override {
    EXPECT_EQ(name, "Mirelle Vantor");
    ++wakeUps;
  }
  void vantorEventTriggeredForUnit(const VantorAnalyticsEvent& event, std::uint32_t) override {
    analyticsEvents.push_back(event);
  }
};

// Connects one simulated dial keyboard per test and holds the recorders around it. A test either
// sends wire reports through the main loop with send(report(...)), or calls the implementation
// directly with raw(...) and sees the effect at once.
class DialScenario : public agent_testing::FeatureScenarioRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    return agent_testing::withThumbwheel(agent_testing::gestureWiring(handlers_));
  }
  // The agent's handlers and the test's.
  const QBGestureHandlerFactory handlers_ =
      agent_testing::builtInHandlersWith<RecordingDialHandler, OtherDialHandler>();
  DialScenario() : FeatureScenarioRig("dial") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    // The recorders replace the rig's services after the base SetUp and before connectKeyboard()
    // brings up the device object.
    featureServices = dial;
    pluginHost = host;
    // This time is static and shared by every dial, so a value left by an earlier test could hold
    // back the first wake-up expected here.
    QB4600FeatureImplementation::lastUserActivityTime() = 0;
    steps().clear();
    handlersMade() = 0;
  }
  void TearDown() override {
    FeatureScenarioRig::TearDown();
  }
  // Brings the dial to the state the tests start from: connected without retained settings, then
  // set up with empty global settings and the dictionary below. Returns null when the device has
  // no dial implementation, hence the ASSERT_TRUE after each call.
  QB4600FeatureImplementation* connectKeyboard() {
    model = makeModel(0x4082, {sim::dialFeature(state)});
    auto* impl = connectedImplementation<QB4600FeatureImplementation>(model);
    if (!impl) return nullptr;
    impl->onConnected(false);
    impl->setupDevicePidDictContext({}, settings, 0);
    host->device = connected.get();
    return impl;
  }
  // Encodes an event as the 16 payload bytes of a dial report; bytes 7 to 13 stay zero. Slot and
  // ratchet are signed amounts in one byte each, so a slot of -5 travels as 0xFB.
  sim::Bytes report(const Event& e) const {
    std::vector<uint8_t> payload(16, 0);
    payload[0] = e.rotate;
    payload[1] = static_cast<uint8_t>(e.slot);
    payload[2] = static_cast<uint8_t>(e.ratchet);
    payload[3] = e.proximity;
    payload[4] = e.touch;
    payload[5] = e.tap;
    payload[6] = e.press;
    // The speed is sent high byte first. Going through uint16_t keeps the two's complement
    // pattern: -300 is 0xFED4, so byte 14 is 0xFE and byte 15 is 0xD4.
    payload[14] = static_cast<uint8_t>(static_cast<uint16_t>(e.speed) >> 8);
    payload[15] = static_cast<uint8_t>(e.speed & 0xFF);
    return model.device->makeReport(model.device->indexOf(sim::kFeatureDial), 0x00, payload);
  }
  // An event for direct calls to onVantorEvent, bypassing the report format. A nonzero slot also
  // sets rotate to 2, as in a turn; slot 0 gives a touch without rotation.
  static vurov::IIFeature4600Vantor::VantorEventData raw(int slot, uint8_t touch) {
    vurov::IIFeature4600Vantor::VantorEventData e;
    e.rotate = slot ? 2 : 0;
    e.slot = slot;
    e.touch = touch;
    return e;
  }

  // Each event's currentAssignment leads to a task through taskMappings: press has 1, found under
  // "0x01" as "edit:undo". The three task names differ in their colons on purpose of coverage:
  // none, one and two. Only the rotating events carry assignmentData, with steps 1 and 3 to tell
  // them apart.
  plist::Dictionary settings{
      {"0x4600",
       plist::Dictionary{
           {"events",
            plist::Dictionary{
                {"press", plist::Dictionary{{"currentAssignment", 1}}},
                {"rotate", plist::Dictionary{{"currentAssignment", 2},
                                             {"assignmentData",
                                              plist::Dictionary{{"0x23f1", plist::Dictionary{{"step", 1}}}}}}},
                {"pressandrotate",
                 plist::Dictionary{{"currentAssignment", 3},
                                   {"assignmentData", plist::Dictionary{{"0x23f1", plist::Dictionary{{"step", 3}}}}}}}}},
           {"taskMappings", plist::Dictionary{{"0x01", "edit:undo"}, {"0x02", "brush_size"}, {"0x03", "tool:zoom:in"}}}}}};
  std::shared_ptr<sim::Guarded<sim::DialState>> state = std::make_shared<sim::Guarded<sim::DialState>>();
  std::shared_ptr<DialServices> dial = std::make_shared<DialServices>(mainLoop);
  std::shared_ptr<DialPluginHost> host = std::make_shared<DialPluginHost>();
  Model model;
};

TEST_F(DialScenario, ModeAndRatchetSettingWritten) {
  auto* impl = connectKeyboard();
  ASSERT_TRUE(impl);
  // The simulated keyboard's own state, so this shows that the setup's write reached the device.
  EXPECT_EQ(state->get().mode[0], 2);
  EXPECT_EQ(host->profiles, std::vector<bool>{false});
  EXPECT_EQ(impl->nonApplicationSpecificSettings(),
            (std::optional<plist::Array>{{plist::Value(plist::Array{"0x4600", "events", "pressandrotate"})}}));
  impl->setRatchetMode(true);
  // In the second mode byte 2 is ratchet and 1 is free wheel.
  EXPECT_EQ(state->get().mode[1], 2);
  EXPECT_TRUE(impl->cachedRatchetMode());
  impl->setRatchetMode(false);
  EXPECT_EQ(state->get().mode[1], 1);
  // Disconnected: nothing written, the setting kept.
  impl->onDisconnected();
  impl->setRatchetMode(true);
  EXPECT_EQ(state->get().mode[1], 1);
  // The cached value is still the false set before the disconnect: a request that could not be
  // written must not change it, or it would disagree with the keyboard.
  EXPECT_FALSE(impl->cachedRatchetMode());
}

TEST_F(DialScenario, ReportsReachThePluginHostWithTheOverlayClaimed) {
  auto* impl = connectKeyboard();
  ASSERT_TRUE(impl);
  Event touch;
  touch.touch = 1;
  Event turn;
  turn.rotate = 2;
  // Negative slot and speed check that the sign survives the trip through the report bytes.
  turn.slot = -5;
  turn.ratchet = 1;
  turn.touch = 2;
  turn.speed = -300;
  Event lift;
  lift.touch = 3;
  for (const Event& e : {touch, turn, lift}) send(report(e));
  ASSERT_TRUE(runMainUntil([&] { return host->events.size() == 3; }));
  EXPECT_EQ(host->events, (std::vector<Event>{touch, turn, lift}));
  // Claimed before the touch reached the host, dropped after the lift did.
  EXPECT_EQ(host->claims, (std::vector<std::int64_t>{1, 1, 1}));
  EXPECT_EQ(connected->deviceProperties().getInteger("feature_overlay"), 0);
  ASSERT_EQ(dial->analyticsEvents.size(), 3u);
  EXPECT_EQ(dial->analyticsEvents[1], (QBFeatureServices::VantorAnalyticsEvent{2, 2, 0, -5, 0, 0}));
  // The same turn carries slot -5 and ratchet 1. In free wheel its analytics record held -5; with
  // the ratchet on, delta is 1, so the cached mode picks the amount reported.
  impl->setRatchetMode(true);
  impl->fireVantorEvent(turn);
  EXPECT_EQ(dial->analyticsEvents.back().delta, 1);
}

TEST_F(DialScenario, DisplayWokenAtMostEveryTenSeconds) {
  auto* impl = connectKeyboard();
  ASSERT_TRUE(impl);
  struct Step {
    const char* what;
    int advanceMs, slot;
    uint8_t touch;
    int wakeUps;
  } sequence[] = {
      {"the first rotation", 0, 3, 2, 1},
      {"a rotation 9 s later", 9000, 2, 2, 1},
      {"a touch held without rotation: no check", 5000, 0, 2, 1},
      {"a rotation 10.5 s after the first", 1500, -1, 2, 2},
      {"a touch start right after", 100, 0, 1, 2},
      {"a touch start 11 s later", 11000, 0, 1, 3},
  };
  for (const auto& s : sequence) {
    SCOPED_TRACE(s.what);
    mainLoop.advance(std::chrono::milliseconds(s.advanceMs));
    impl->onVantorEvent(raw(s.slot, s.touch));
    EXPECT_EQ(dial->wakeUps, s.wakeUps);
  }
}

TEST_F(DialScenario, OverlayYieldedToAMousesPointerSpeedOverlay) {
  auto* impl = connectKeyboard();
  ASSERT_TRUE(impl);
  // Its own claim at a higher priority is not another device's.
  connected->startUsingFeatureNamedWithPriority("overlay", 2);
  EXPECT_TRUE(host->events.empty());
  connected->stopUsingFeatureNamed("overlay");

  impl->onVantorEvent(raw(0, 1));
  ASSERT_EQ(host->events.size(), 1u);
  // A mouse of the same device manager shows its pointer-speed overlay: the dial's gesture
  // gets a touch lift...
  auto extras = agent_testing::withPluginHost(host, agent_testing::gestureTaskWiring());
  // The mouse shares the keyboard's list of live objects, which makes it another device of the
  // same manager.
  extras.liveObjects = liveObjects;
  auto mouse = QBDravikDevice::initWithPidUnitId(
      0x2B0A1, 7, agent_testing::testWiring(settingsStore(), std::move(extras), featureServices, agentServices));
  QBDravikDevice::addDravikDeviceToGlobalInstances(mouse);
  // The lift arrives within this call, so the count is checked without running the loop.
  mouse->startUsingFeatureNamedWithPriority("overlay", 2);
  ASSERT_EQ(host->events.size(), 2u);
  Event lift;
  lift.touch = 3;
  EXPECT_EQ(host->events.back(), lift);
  // ...and rotations reach neither the host nor analytics while it is shown.
  const std::size_t analytics = dial->analyticsEvents.size();
  impl->onVantorEvent(raw(4, 2));
  EXPECT_EQ(host->events.size(), 2u);
  EXPECT_EQ(dial->analyticsEvents.size(), analytics);
  // A claim below the dial's own priority preempts nothing.
  mouse->stopUsingFeatureNamed("overlay");
  // Priority 1 equals kDialOverlayPriority and stays under kPreemptingOverlayPriority, which is 2,
  // so no second lift is sent.
  mouse->startUsingFeatureNamedWithPriority("overlay", 1);
  EXPECT_EQ(host->events.size(), 2u);
  // With the mouse gone from the instances, the same rotation that was withheld above gets
  // through.
  QBDravikDevice::removeDravikDeviceFromGlobalInstances(mouse.get());
  impl->onVantorEvent(raw(4, 2));
  EXPECT_EQ(host->events.size(), 3u);
}

TEST_F(DialScenario, TaskOfAnEventInAnApplicationsSettings) {
  auto* impl = connectKeyboard();
  ASSERT_TRUE(impl);
  // Only events 1 to 3 have names; the values on either side give an empty string, and event 4
  // below accordingly has no task.
  EXPECT_EQ(QB4600FeatureImplementation::actionNameForVantorEvent(0), "");
  EXPECT_EQ(QB4600FeatureImplementation::actionNameForVantorEvent(4), "");
  // Makes the path asked about the foreground application, whose settings are those handed over in
  // the last setup.
  connected->setForegroundApplicationPath("/opt/made-up-paint/paint");
  struct Case {
    // The part up to the first colon is dropped and later colons stay: "tool:zoom:in" becomes
    // "zoom:in", while "brush_size" has no prefix to lose.
    int event;
    std::optional<std::string> task;
  } cases[] = {{1, "undo"}, {2, "brush_size"}, {3, "zoom:in"}, {4, std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(impl->TaskIdForEventForApplication(c.event, "/opt/made-up-paint/paint"), c.task) << c.event;
  // Another application: its stored settings, not those of the last setup.
  store(connected->modelId(), connected->unitId(),
        plist::Dictionary{{"0x4600", plist::Dictionary{{"events", plist::Dictionary{{"rotate", plist::Dictionary{
                                                                                         {"currentAssignment", 5}}}}},
                                                       {"taskMappings", plist::Dictionary{{"0x05", "opacity"}}}}}});
  // Rotate has assignment 5 in the stored settings, which "0x05" maps to "opacity". An answer of
  // "brush_size" would mean the last setup's settings were used.
  EXPECT_EQ(impl->TaskIdForEventForApplication(2, "/opt/other/app"), std::optional<std::string>("opacity"));
}

TEST_F(DialScenario, TasksRunAsGestureHandlers) {
  auto* impl = connectKeyboard();
  ASSERT_TRUE(impl);
  // These equal the dictionaries in the fixture's settings for rotate and pressandrotate; the
  // handler must receive the data of the event being run.
  const plist::Value rotateData = plist::Dictionary{{"step", 1}};
  const plist::Value pressRotateData = plist::Dictionary{{"step", 3}};
  struct Case {
    const char* what;
    bool ratchet;
    std::uint32_t handler;
    int event, state, slot, ratchetAmount;
    std::vector<Step> sent;
  } cases[] = {
      {"free wheel: a start with an amount is a start and a movement", false, 9201, 2, 1, 7, 1,
       {{19000, 1, 0, rotateData}, {19000, 2, 7, rotateData}}},
      {"free wheel: the slot amount", false, 9201, 2, 2, 7, 1, {{19000, 2, 7, rotateData}}},
      {"ratchet: the ratchet amount", true, 9201, 3, 2, 7, 1, {{19001, 2, 1, pressRotateData}}},
      {"a start without an amount", true, 9201, 2, 1, 7, 0, {{19001, 1, 0, rotateData}}},
      {"a press has no assignment data", false, 9201, 1, 3, 0, 0, {{19000, 3, 0, plist::Value()}}},
      {"an unknown state", false, 9201, 2, 9, 2, 0, {{19000, 5, 2, rotateData}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The mode has to be set before the task runs, since it decides the gesture number and the
    // amount. The change also reaches a handler that already exists, as the trigger style below
    // shows.
    impl->setRatchetMode(c.ratchet);
    steps().clear();
    impl->ExecuteTaskForTaskIdVantorEventGestureStateSlotRatchet(c.handler, c.event, c.state, c.slot, c.ratchetAmount);
    EXPECT_EQ(steps(), c.sent);
    EXPECT_EQ(impl->activeGesture()->triggerStyle(), c.ratchet ? 1 : 0);
  }
  // The same handler id all along: one handler; another id replaces it without an end.
  EXPECT_EQ(handlersMade(), 1);
  steps().clear();
  impl->ExecuteTaskForTaskIdVantorEventGestureStateSlotRatchet(9202, 2, 2, 1, 1);
  EXPECT_EQ(handlersMade(), 2);
  EXPECT_STREQ(impl->activeGesture()->className(), "OtherDialHandler");
  // Both handlers write to the same list, so an end sent to the old one would make this 2.
  EXPECT_EQ(steps().size(), 1u);
  // No handler for an id: nothing sent.
  steps().clear();
  impl->ExecuteTaskForTaskIdVantorEventGestureStateSlotRatchet(4242, 2, 1, 3, 3);
  // An unknown id also drops the handler that was active; the old one does not stay behind to
  // receive later events.
  EXPECT_EQ(impl->activeGesture(), nullptr);
  EXPECT_TRUE(steps().empty());
}

// A keyboard whose device object was handed a table of its own, with one handler class under
// an id the built-in table does not hold: the dial makes its gesture from that table.
class DialWithHandedHandlers : public DialScenario {
 protected:
  static constexpr std::int32_t kHandedOnly = 9203;
  agent_testing::TestObjectExtras objectExtras() const override {
    return agent_testing::withThumbwheel(agent_testing::gestureWiring(handedHandlers));
  }
  // The class calls itself 9202 but is entered under 9203, so it can be found only by the id in
  // the table.
  const QBGestureHandlerFactory handedHandlers = agent_testing::handlerTableWith<OtherDialHandler>(kHandedOnly);
};

TEST_F(DialWithHandedHandlers, TheDialMakesItsGestureFromTheTableItsDeviceWasHanded) {
  // Guards the point of the test: if the built-in table knew this id too, making the handler would
  // not show which table was used.
  ASSERT_EQ(agent_testing::builtInHandlerTable().gestureClassForTask(kHandedOnly), nullptr);
  auto* impl = connectKeyboard();
  ASSERT_TRUE(impl);
  impl->obtainCurrentGestureForTaskId(kHandedOnly);
  ASSERT_TRUE(impl->activeGesture());
  EXPECT_STREQ(impl->activeGesture()->className(), "OtherDialHandler");
  // A handler only the built-in table holds is not made.
  impl->obtainCurrentGestureForTaskId(RecordingDialHandler::handlerID());
  EXPECT_EQ(impl->activeGesture(), nullptr);
}

}  // namespace
