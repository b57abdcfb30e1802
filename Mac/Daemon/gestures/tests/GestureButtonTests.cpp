/*
 * Drives a gesture button against a fake feature and checks the exact lines that its calls leave
 * in one shared journal. The feature writes its divert and enable requests there and the echoing
 * handlers write the events they receive, so the order across both can be compared. A test usually
 * connects first, then applies settings, which assigns handlers to gestures, and only then reports
 * gesture events. Reading the output also empties it, so a bare output() call discards what the
 * setup wrote.
 */
#include <gtest/gtest.h>

#include "Mac/Daemon/gestures/BuiltInGestureHandlers.h"
#include "Mac/Daemon/gestures/QB6501GestureButton.h"
#include "Mac/Daemon/gestures/tests/FakeGestureFeature.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"

namespace gesturetest {
namespace {

using namespace std::chrono_literals;

// Handlers are made from a GestureDevice alone, so they reach the running test's journal through
// this pointer. The fixture sets it and clears it again.
Journal* gHandlerJournal = nullptr;

// A handler that writes what it receives; 9990 allows the delayed thumbwheel end, 9991
// does not.
template <bool kDelayedEnd>
class EchoHandler final : public QBGestureHandlerBase {
 public:
  explicit EchoHandler(GestureDevice* device) : QBGestureHandlerBase(device) {}
  const char* className() const override { return "EchoHandler"; }
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned, unsigned gesture, int type, int period, int dx,
                                                        int, int, int) override {
    // The fixture's destructor body clears the pointer before its members are destroyed, so a
    // handler called while the button is torn down writes nothing.
    if (gHandlerJournal) {
      gHandlerJournal->add("handler " + std::to_string(gesture) + " type " + std::to_string(type) + " period " +
                           std::to_string(period) + " dx " + std::to_string(dx));
    }
  }
  // An empty value leaves the delayed end allowed; only an explicit false for
  // allowDelayedTermination turns it off.
  plist::Value gestureProperties() const override {
    if (kDelayedEnd) return {};
    return plist::Value::dict({{"allowDelayedTermination", false}});
  }
  void stopPendingGesture() override {
    if (gHandlerJournal) gHandlerJournal->add("handler stop");
  }
  void requestCancel() override {
    if (gHandlerJournal) gHandlerJournal->add("handler cancel");
  }
};

QBGestureHandlerClass echoClass(bool delayedEnd) {
  QBGestureHandlerClass c;
  c.name = "EchoHandler";
  // The flag is a template argument of the handler, so the run-time choice has to be made here
  // between two instantiations.
  c.make = [delayedEnd](GestureDevice* device) -> std::unique_ptr<QBGestureHandlerBase> {
    if (delayedEnd) return std::make_unique<EchoHandler<true>>(device);
    return std::make_unique<EchoHandler<false>>(device);
  };
  return c;
}

class GestureButton : public GestureRig {
 protected:
  // The journal pointer is set before the button exists, so no handler can be made without it.
  GestureButton() {
    gHandlerJournal = &journal;
    button = std::make_unique<QB6501GestureButton>(device, loop, echoHandlers);
    button->setFeature(&feature);
    device.properties = gestureButtonTaskTypes();
  }
  ~GestureButton() override { gHandlerJournal = nullptr; }
  // The built-in handlers and the echoing ones under 9990 and 9991.
  static QBGestureHandlerFactory echoTable() {
    QBGestureHandlerFactory table(builtInGestureHandlers());
    table.registerHandlerImplementationClassForHandler(echoClass(true), 9990);
    table.registerHandlerImplementationClassForHandler(echoClass(false), 9991);
    return table;
  }
  // Declared ahead of the button, as is the feature, so both are destroyed after it.
  const QBGestureHandlerFactory echoHandlers = echoTable();

  // Also replaces the device's task types, so the call changes state even before the returned
  // settings are applied. With "remap" the button's gesture is diverted; with "divert" it is not.
  plist::Dictionary settings(int buttonHandler, int wheelHandler, const char* taskType = "remap") {
    device.properties = gestureButtonTaskTypes(taskType);
    return gestureButtonSettings(buttonHandler, wheelHandler);
  }
  // Types 1, 2 and 3 are the start, the movement and the end. The period is always one unit, which
  // the handlers see as 8 ms.
  void report(unsigned index, int type, int dx = 0) {
    button->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(index, feature.gestures[index].id, type, 1, dx, 0, 0, 0);
  }

  FakeGestureFeature feature{journal};
  std::unique_ptr<QB6501GestureButton> button;
};

TEST_F(GestureButton, ConnectionDivertsTheAlwaysDivertedGesturesAndReadsTheUnits) {
  // The two bytes are read high byte first: 0x1F40 is 8000 and gives a period unit of 8 ms, 0x0048
  // gives a resolution of 72.
  feature.specs = {{1, {0x1f, 0x40}}, {2, {0x00, 0x48}}, {3, {0x00, 0x00}}};
  button->onConnected(false);
  EXPECT_EQ(output(), (Lines{"divert 0 on", "divert 1 on", "divert 2 on"}));
  EXPECT_EQ(button->periodUnitMs(), 8);
  EXPECT_EQ(button->thumbwheelResolution(), 72);
  EXPECT_EQ(button->thumbwheelPeriodUnits(), 8);  // a reported 0 keeps it
  EXPECT_EQ(button->gestureIdFromIndex(5), -1);
  EXPECT_EQ(button->gestureIdFromIndex(-1), -1);
  EXPECT_EQ(button->gestureIndexFromId(10082), 3);
  EXPECT_EQ(button->gestureIndexFromId(10196), -1);

  // Here a reported zero is taken over for the period unit, while the resolution, with no spec 2
  // to read, becomes 24 instead of staying at 72.
  feature.specs = {{1, {0x00, 0x00}}};
  button->onConnected(true);
  EXPECT_EQ(button->periodUnitMs(), 0);
  EXPECT_EQ(button->thumbwheelResolution(), 24);
}

TEST_F(GestureButton, SetupDivertsRemappedGestureButtonsOnlyAndSkipsUnchangedSettings) {
  button->onConnected(false);
  output();
  button->setupDevice(settings(9990, 9990), 0);
  EXPECT_EQ(output(), (Lines{"divert 3 on", "divert 4 off"}));
  ASSERT_TRUE(button->handlerForGestureId(10082));
  QBGestureHandlerBase* handler = button->handlerForGestureId(10082);
  button->setupDevice(settings(9990, 9990), 0);
  EXPECT_EQ(output(), (Lines{}));
  // The same pointer shows that the unchanged settings did not replace the handler, which could
  // have lost a gesture under way.
  EXPECT_EQ(button->handlerForGestureId(10082), handler);

  // A second button has its own record of what is diverted, so it writes all five indexes again
  // although the first has already done so.
  QB6501GestureButton other(device, loop, echoHandlers);
  other.setFeature(&feature);
  other.onConnected(true);
  other.setupDevice(settings(9990, 9990, "divert"), 0);
  EXPECT_EQ(output(), (Lines{"divert 0 on", "divert 1 on", "divert 2 on", "divert 3 off", "divert 4 off"}));
}

// A divert is remembered only once it succeeds: the first request after the failure is written,
// and the identical one after that is not.
TEST_F(GestureButton, FailedDivertIsWrittenAgainNextTime) {
  feature.failDivert = true;
  button->onConnected(false);
  feature.failDivert = false;
  output();
  EXPECT_TRUE(button->divertDiverted(0, true));
  EXPECT_EQ(output(), (Lines{"divert 0 on"}));
  EXPECT_TRUE(button->divertDiverted(0, true));
  EXPECT_EQ(output(), (Lines{}));
}

TEST_F(GestureButton, ButtonGestureEventsReachTheirHandlerWithThePeriodInMs) {
  button->onConnected(false);
  button->setupDevice(settings(9990, 9990), 0);
  output();
  report(3, 1);
  report(3, 2, 5);
  report(3, 3);
  EXPECT_EQ(output(), (Lines{"gesture started", "handler 10082 type 1 period 8 dx 0", "handler 10082 type 2 period 8 dx 5",
                             "handler 10082 type 3 period 8 dx 0", "gesture ended"}));
  // Without a handler not even the "gesture started" line is written.
  report(4, 1);  // a gesture without an assignment
  EXPECT_EQ(output(), (Lines{}));
}

// The result is dx * 1000 / 72 at speed 1000, and speed 0 scales the same way. It is cut towards
// zero: 1 gives 13.9, so 13, and -1 gives -13, not -14. The last row far exceeds 32 bits and is
// clamped instead of wrapping.
TEST_F(GestureButton, ThumbwheelDxScalesWithSpeedAndResolution) {
  struct Row {
    std::int64_t speed;
    int dx;
    int expected;
  };
  button->onConnected(false);
  button->setupDevice(settings(9990, 9991), 0);
  output();
  for (const Row& row : {Row{0, 72, 1000}, Row{1000, 1, 13}, Row{1000, -1, -13},
                         Row{std::int64_t{1} << 31, 1000, INT32_MAX}}) {
    button->setThumbwheelSpeed(row.speed);
    report(1, 2, row.dx);
    EXPECT_EQ(output(), (Lines{"handler 46 type 2 period 8 dx " + std::to_string(row.expected)}));
  }
}

TEST_F(GestureButton, ThumbwheelEndIsHeldBack) {
  button->onConnected(false);
  button->setupDevice(settings(9990, 9990), 0);
  output();
  // Ends and restarts within 0.5 s: one gesture.
  report(1, 1);
  report(1, 2, 3);
  report(1, 3);
  wait(300ms);
  // The restart comes 300 ms after the end, so both the held end and this new start are swallowed
  // and the handler sees one continuous movement. Each dx of 3 arrives as 41, from 3000 / 72.
  report(1, 1);
  report(1, 2, 3);
  EXPECT_EQ(output(), (Lines{"gesture started", "handler 46 type 1 period 8 dx 0", "handler 46 type 2 period 8 dx 41",
                             "handler 46 type 2 period 8 dx 41"}));
  // An end, then a button's start: the wheel's end comes first.
  report(1, 3);
  report(1, 3);  // further ends are dropped
  report(3, 1);
  EXPECT_EQ(output(), (Lines{"handler 46 type 3 period 8 dx 0", "gesture ended", "gesture started",
                             "handler 10082 type 1 period 8 dx 0"}));
  report(3, 3);
  output();
  // Alone, the end arrives after 0.5 s.
  report(1, 1);
  report(1, 3);
  // One millisecond short of the delay nothing may have arrived yet; the next wait reaches it
  // exactly.
  wait(499ms);
  EXPECT_EQ(output(), (Lines{"gesture started", "handler 46 type 1 period 8 dx 0"}));
  wait(1ms);
  EXPECT_EQ(output(), (Lines{"handler 46 type 3 period 8 dx 0", "gesture ended"}));
}

// Handler 9991 turns the delay off, so the end arrives without the clock being advanced.
TEST_F(GestureButton, HandlerRefusingTheDelayGetsTheEndAtOnce) {
  button->onConnected(false);
  button->setupDevice(settings(9990, 9991), 0);
  output();
  report(1, 1);
  report(1, 3);
  EXPECT_EQ(output(), (Lines{"gesture started", "handler 46 type 1 period 8 dx 0", "handler 46 type 3 period 8 dx 0",
                             "gesture ended"}));
}

TEST_F(GestureButton, CompletionDeliversAPendingEndAndStopsTheActiveGesture) {
  button->onConnected(false);
  button->setupDevice(settings(9990, 9990), 0);
  output();
  report(1, 1);
  report(1, 3);
  button->completeGestureInProgress();
  EXPECT_EQ(output(), (Lines{"gesture started", "handler 46 type 1 period 8 dx 0", "handler 46 type 3 period 8 dx 0",
                             "gesture ended"}));
  report(3, 1);
  output();
  // A gesture still active at the disconnection is stopped, so its handler gets the stop call and
  // no type 3 event.
  button->onDisconnected();
  EXPECT_EQ(output(), (Lines{"handler stop", "gesture ended"}));
  // The handler outlives the disconnection and still takes a cancel. Index 4 has no handler, so
  // its cancel does nothing.
  button->requestCancelWithGestureIndex(3);
  button->requestCancelWithGestureIndex(4);
  EXPECT_EQ(output(), (Lines{"handler cancel"}));
}

// The refused calls never reach the feature, so the single valid one leaves the only line.
TEST_F(GestureButton, EnableRefusesNegativeIndexes) {
  EXPECT_FALSE(button->enableGestureIndexGroupIndexEnabled(-1, 0, true));
  EXPECT_FALSE(button->enableGestureIndexGroupIndexEnabled(1, -1, true));
  EXPECT_TRUE(button->enableGestureIndexGroupIndexEnabled(1, 0, true));
  EXPECT_EQ(output(), (Lines{"enable 1 on group 0"}));
}

}  // namespace
}  // namespace gesturetest
