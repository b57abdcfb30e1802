/*
 * Sends gesture calls through a QBInjector that has a DesktopGestureTranslator installed, and
 * compares the desktop commands, evdev lines and log records that come out. The fixture joins the
 * injector to a real output queue over a recording sink, with one Recorder acting as both the
 * desktop and the gesture logger. The queue runs on a manual loop, so the tests run that loop
 * before they read the sink. The table test uses one fixture for all its rows, so a gesture that
 * left a key held would disturb the rows after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/input/DesktopCommands.h"
#include "Platform/input/DesktopGestureTranslator.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace input {
namespace {

using Lines = std::vector<std::string>;

class Recorder final : public DesktopCommands, public QBGestureLogger {
 public:
  // The command is recorded even when `accepts` is false, so a test can tell a refused command
  // from one that was not asked for.
  bool perform(DesktopCommand command) override {
    lines.push_back("desktop " + std::string(desktopCommandName(command)));
    return accepts;
  }
  bool accepts = true;  // whether the desktop carries the commands out
  void logActionEventTime(const ScrollWheelEvent&, uint64_t) override {}
  void logActionEventTime(const GestureEvent&, uint64_t) override {}
  void logTranslation(const GestureEvent&, std::string_view output) override { translations.emplace_back(output); }
  Lines lines;
  Lines translations;
};

class GestureTranslation : public ::testing::Test {
 public:
  // The raw sink pointer is taken before ownership moves into the queue and is valid as long as
  // the queue is. The Recorder comes before the injector and the translator, which are both given
  // pointers to it.
  GestureTranslation() {
    auto owned = std::make_unique<RecordingSink>();
    sink = owned.get();
    queue = std::make_unique<OutputQueue>(loop, std::move(owned));
    recorder = std::make_shared<Recorder>();
    shared = std::make_shared<InjectorSharedState>([this] { return loop.now(); });
    injector = std::make_unique<QBInjector>(1, 1, 1, recorder.get(), shared, *queue);
    injector->setGestureTranslator(std::make_shared<DesktopGestureTranslator>(recorder.get(), *recorder, *queue));
  }

  // In the rows below, state 1 begins a gesture, 2 changes it, 4 completes it and 8 cancels it.
  // `motion` is 1 except for the vertical dock swipe, which passes 2.
  void gesture(int type, int subtype, int state, unsigned mask, uint16_t motion = 1) {
    injector->InjectEventTypeSubtypeBegendActiontimeFingertimeFingersFingercountStateSwipemaskMotionDxDyProgressVxVyCxCy(
        type, subtype, 0, 1, 1, {}, 0, state, mask, motion, 0, 0, 0, 0, 0, 0, 0);
  }
  // The swipe mask follows the sign of the scale: 32 for a negative one, otherwise 16, which
  // includes zero and NaN.
  void zoom(int state, double scale) {
    injector->InjectZoomWithactiontimeFingertimeFingersFingercountStateSwipemaskScaleFactorCxCy(
        1, 1, {}, 0, state, scale < 0 ? 32 : 16, scale, 0, 0);
  }
  // Distances are turned into inches at 2000 units to the inch, so a `dx` of 300 is passed with
  // 0.15 inches.
  void appSwipe(bool end, bool deliberate, double dx) {
    injector->InjectAppSwipeWithActiontimeEndDeliberateEndHorizontalDxDyXInchesYInches(1, end, deliberate, true, dx,
                                                                                        0, dx / 2000, 0);
  }
  // Desktop commands come first and evdev lines after them, whatever their real order. Both
  // records are cleared so the next row starts empty; `translations` is not.
  Lines output() {
    loop.runUntilIdle();
    Lines lines = recorder->lines;
    for (const auto& line : sink->describe()) lines.push_back(line);
    recorder->lines.clear();
    sink->clear();
    return lines;
  }

  // Members are destroyed from the last to the first: the injector goes while the queue its
  // translator may still post to exists, and the loop outlives the queue built over it.
  runloop::ManualRunLoop loop;
  RecordingSink* sink;
  std::unique_ptr<OutputQueue> queue;
  std::shared_ptr<Recorder> recorder;
  std::shared_ptr<InjectorSharedState> shared;
  std::unique_ptr<QBInjector> injector;
};

// Control held around `notches` wheel steps (down for a negative count).
Lines controlAndWheel(int notches) {
  // Zero notches leave the Control press and release alone. For -2, `direction` is -1 and the loop
  // runs twice, adding a step of -1 and its -120 high-resolution part each time.
  Lines lines{"kbd KEY_LEFTCTRL 1"};
  const int direction = notches > 0 ? 1 : -1;
  for (int i = 0; i < notches * direction; ++i) {
    lines.push_back("ptr REL_WHEEL " + std::to_string(direction));
    lines.push_back("ptr REL_WHEEL_HI_RES " + std::to_string(120 * direction));
  }
  lines.push_back("kbd KEY_LEFTCTRL 0");
  return lines;
}

struct Row {
  const char* name;
  std::function<void(GestureTranslation&)> calls;
  Lines expected;
};

TEST_F(GestureTranslation, EachInjectorGestureCallGivesItsLinuxOutput) {
  // A mask of 0 does not erase a direction: the first row goes from 4 to 0 before its end and
  // still expects Back. For magnification, 0.05 + 0.07 + 0.1 makes 0.22, hence two steps. A scale
  // of 5.0 would be 50 steps but gives 20, and the 0.05 after it adds none. Infinite and NaN
  // scales add nothing to the gesture, which still holds and releases Control.
  const Row rows[] = {
      {"navigation swipe completed with mask 4",
       [](auto& t) { t.gesture(29, 16, 1, 0), t.gesture(29, 16, 2, 4), t.gesture(29, 16, 2, 0), t.gesture(29, 16, 4, 0); },
       {"kbd KEY_BACK 1", "kbd KEY_BACK 0"}},
      {"navigation swipe completed with mask 8",
       [](auto& t) { t.gesture(29, 16, 1, 0), t.gesture(29, 16, 2, 8), t.gesture(29, 16, 4, 0); },
       {"kbd KEY_FORWARD 1", "kbd KEY_FORWARD 0"}},
      {"navigation swipe cancelled",
       [](auto& t) { t.gesture(29, 16, 1, 0), t.gesture(29, 16, 2, 8), t.gesture(29, 16, 8, 0); }, {}},
      {"dock swipe left",
       [](auto& t) { t.gesture(30, 23, 1, 0), t.gesture(30, 23, 2, 4), t.gesture(30, 23, 4, 0); },
       {"desktop MoveToLeftSpace"}},
      {"dock swipe right",
       [](auto& t) { t.gesture(30, 23, 1, 0), t.gesture(30, 23, 2, 8), t.gesture(30, 23, 4, 0); },
       {"desktop MoveToRightSpace"}},
      {"vertical dock swipe",
       [](auto& t) { t.gesture(30, 23, 1, 0, 2), t.gesture(30, 23, 2, 1, 2), t.gesture(30, 23, 4, 0, 2); },
       {"desktop MissionControl"}},
      {"dock swipe cancelled",
       [](auto& t) { t.gesture(30, 23, 1, 0), t.gesture(30, 23, 2, 4), t.gesture(30, 23, 8, 0); }, {}},
      {"magnification: Control from begin to end, a wheel step per 0.1",
       [](auto& t) { t.zoom(1, 0.05), t.zoom(2, 0.07), t.zoom(2, 0.1), t.zoom(4, 0); },
       {"kbd KEY_LEFTCTRL 1", "ptr REL_WHEEL 1", "ptr REL_WHEEL_HI_RES 120", "ptr REL_WHEEL 1",
        "ptr REL_WHEEL_HI_RES 120", "kbd KEY_LEFTCTRL 0"}},
      {"magnification inward, cancelled",
       [](auto& t) { t.zoom(1, -0.1), t.zoom(8, 0); },
       {"kbd KEY_LEFTCTRL 1", "ptr REL_WHEEL -1", "ptr REL_WHEEL_HI_RES -120", "kbd KEY_LEFTCTRL 0"}},
      {"magnification of scale 1000: the most steps an event gives", [](auto& t) { t.zoom(1, 1000), t.zoom(4, 0); },
       controlAndWheel(20)},
      {"magnification of scale -1e17 returns with the most steps", [](auto& t) { t.zoom(1, -1e17), t.zoom(4, 0); },
       controlAndWheel(-20)},
      {"the excess past the bound is dropped, not carried",
       [](auto& t) { t.zoom(1, 5.0), t.zoom(2, 0.05), t.zoom(4, 0); }, controlAndWheel(20)},
      {"magnification of an infinite scale: nothing",
       [](auto& t) { t.zoom(1, 0), t.zoom(2, HUGE_VAL), t.zoom(2, std::nan("")), t.zoom(4, 0); },
       controlAndWheel(0)},
      {"a completed magnification short of a step gives one",
       [](auto& t) { t.zoom(1, 0), t.zoom(2, -0.0189), t.zoom(4, 0); }, controlAndWheel(-1)},
      {"a cancelled magnification short of a step gives none",
       [](auto& t) { t.zoom(1, 0), t.zoom(2, 0.05), t.zoom(8, 0); }, controlAndWheel(0)},
      {"rotation, smart zoom, notification-centre swipe, touch frame: nothing",
       [](auto& t) {
         // The rotation and the notification-centre swipe are begun and not ended, and must still
         // leave nothing held for the rows that follow.
         t.injector->InjectRotateWithActiontimeFingertimeFingersFingercountStateSwipemaskRotationCxCy(1, 1, {}, 0, 1, 64,
                                                                                                       0.2, 0, 0);
         t.injector->InjectSmartZoom();
         t.gesture(31, 27, 1, 0);
         t.gesture(33, 0, 0, 0);
       },
       {}},
      {"application swipe with a deliberate end past the travel",
       [](auto& t) {
         // The updates add up to -2100 units, or 1.05 inches to the left. The end call itself
         // carries no distance, so the result depends on what came before it.
         t.appSwipe(false, true, -300), t.appSwipe(false, true, -900), t.appSwipe(false, true, -900);
         t.appSwipe(true, true, 0);
       },
       {"kbd KEY_BACK 1", "kbd KEY_BACK 0"}},
      {"application swipe ending short of the travel is its scroll only",
       [](auto& t) { t.appSwipe(false, true, 300), t.appSwipe(false, true, 300), t.appSwipe(true, true, 0); }, {}},
      {"application swipe ended by other scrolling is its scroll only",
       [](auto& t) {
         // These 2700 units go further than the row that gives Back; only the end, which is not
         // deliberate, makes the difference.
         t.appSwipe(false, true, 900), t.appSwipe(false, true, 900), t.appSwipe(false, true, 900);
         t.appSwipe(true, false, 0);
       },
       {}},
  };
  for (const Row& row : rows) {
    // Names the row in a failure, since every row fails at the same expectation.
    SCOPED_TRACE(row.name);
    row.calls(*this);
    EXPECT_EQ(output(), row.expected);
  }
}

// The loop is not run: records are written while the call is translated, not when its output is
// delivered. The middle call of the swipe, which only changes the mask, adds no record.
TEST_F(GestureTranslation, TranslatedRecordsReachTheLogger) {
  gesture(30, 23, 1, 0);
  gesture(30, 23, 2, 8);
  gesture(30, 23, 4, 0);
  injector->InjectSmartZoom();
  EXPECT_EQ(recorder->translations,
            (Lines{"dock swipe begins", "workspace to the right", "smart zoom: none"}));
}

// A three-finger swipe whose workspace switch the desktop did not carry out records that
// nothing happened, not the switch.
TEST_F(GestureTranslation, ASwipeRecordsTheWorkspaceSwitchOnlyWhenItHappened) {
  recorder->accepts = false;
  for (unsigned mask : {4u, 8u}) {
    gesture(30, 23, 1, 0);
    gesture(30, 23, 2, mask);
    gesture(30, 23, 4, 0);
  }
  EXPECT_EQ(recorder->translations, (Lines{"dock swipe begins", "workspace to the left: none", "dock swipe begins",
                                           "workspace to the right: none"}));
  // Both commands reached the desktop although it refused them, and the absence of keyboard lines
  // shows that no arrow chord was posted in their place.
  EXPECT_EQ(output(), (Lines{"desktop MoveToLeftSpace", "desktop MoveToRightSpace"}));
}

TEST_F(GestureTranslation, ControlIsReleasedWhenTheTranslatorGoesAway) {
  // A scale of 0.01 is short of a step, so Control is the only thing held. Destroying the injector
  // drops the last owner of the translator, which posts the release without completing the
  // magnification: no wheel step appears.
  zoom(1, 0.01);
  injector.reset();
  EXPECT_EQ(output(), (Lines{"kbd KEY_LEFTCTRL 1", "kbd KEY_LEFTCTRL 0"}));
}

// The translator's keys, wheel steps and workspace chords go to the queue it was made with,
// not to its injector's (the fixture's).
TEST_F(GestureTranslation, ItsOutputGoesToTheQueueItWasHanded) {
  auto ownedSink = std::make_unique<RecordingSink>();
  RecordingSink* ownSink = ownedSink.get();
  OutputQueue own(loop, std::move(ownedSink));
  NoDesktopCommands noDesktop;  // the workspace switch is left to the chord
  injector->setGestureTranslator(std::make_shared<DesktopGestureTranslator>(recorder.get(), noDesktop, own));
  zoom(1, 0.1);
  zoom(4, 0);
  gesture(30, 23, 1, 0);
  gesture(30, 23, 2, 8);
  gesture(30, 23, 4, 0);
  loop.runUntilIdle();
  EXPECT_EQ(sink->describe(), Lines{});
  Lines keys;
  // The trailing spaces matter: they keep out other keys whose names begin with KEY_RIGHT, and the
  // REL_WHEEL_HI_RES lines.
  for (const auto& line : ownSink->describe())
    if (line.find("KEY_LEFTCTRL") != std::string::npos || line.find("KEY_RIGHT ") != std::string::npos ||
        line.find("REL_WHEEL ") != std::string::npos)
      keys.push_back(line);
  // The first three lines are the magnification, the last four the Control and Right chord of the
  // workspace switch.
  EXPECT_EQ(keys, (Lines{"kbd KEY_LEFTCTRL 1", "ptr REL_WHEEL 1", "kbd KEY_LEFTCTRL 0", "kbd KEY_LEFTCTRL 1",
                         "kbd KEY_RIGHT 1", "kbd KEY_RIGHT 0", "kbd KEY_LEFTCTRL 0"}));
}

}  // namespace
}  // namespace input
