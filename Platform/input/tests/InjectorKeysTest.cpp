/*
 * Checks how the static calls of QBInjector and IOHIDSystemUtils turn virtual key codes, HID
 * usages, mouse buttons and auxiliary keys into evdev lines, and when they refuse. A test posts to
 * a queue on a manual loop, then runs the loop and reads the sink; the boolean results say whether
 * a call was accepted. The workspace and application switches also take a desktop layer, and the
 * tests vary whether it claims a command and whether it succeeds. That decides between a desktop
 * command, a key chord and a logged failure.
 */
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/input/DesktopCommands.h"
#include "Platform/input/IOHIDSystemUtils.h"
#include "Platform/input/KeyboardLayout.h"
#include "Platform/input/Log.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/input/UnavailableOutput.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace input {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// A layout that types like US except for the keys given.
class TableLayout final : public KeyboardLayout {
 public:
  // The US characters are written first and `changes` over them, so a key in both maps ends with
  // the changed character.
  explicit TableLayout(const std::map<uint16_t, char32_t>& changes) {
    auto table = std::make_shared<LevelOneCharacters>();
    for (const auto& [key, character] : std::map<uint16_t, char32_t>{
             {KEY_A, U'a'}, {KEY_Q, U'q'}, {KEY_C, U'c'}, {KEY_1, U'1'}, {KEY_MINUS, U'-'}, {KEY_SLASH, U'/'}}) {
      (*table)[key] = character;
    }
    for (const auto& [key, character] : changes) (*table)[key] = character;
    table_ = table;
  }
  std::shared_ptr<const LevelOneCharacters> levelOneCharacters() override { return table_; }

 private:
  std::shared_ptr<const LevelOneCharacters> table_;
};

class InjectorKeys : public ::testing::Test {
 protected:
  InjectorKeys() {
    auto owned = std::make_unique<RecordingSink>();
    sink = owned.get();
    queue = std::make_unique<OutputQueue>(loop, std::move(owned));
  }
  // Returns everything recorded since the start or the last clear, not just what this run added. A
  // second call in a test therefore repeats the earlier lines.
  Lines run() {
    loop.runUntilIdle();
    return sink->describe();
  }
  // Exchanges A and Q as a French keyboard does: the key in the US A position types q, and the key
  // in the US Q position types a.
  void useAzerty() {
    queue->setKeyboardLayout(std::make_shared<TableLayout>(std::map<uint16_t, char32_t>{{KEY_A, U'q'}, {KEY_Q, U'a'}}));
  }

  runloop::ManualRunLoop loop;
  RecordingSink* sink;
  std::unique_ptr<OutputQueue> queue;
};

TEST_F(InjectorKeys, KeyboardEventHoldsItsFlagsAroundTheKey) {
  // Virtual key 0x08 is C. Press and release carry the same flags, yet each modifier changes once:
  // down before the key goes down, and up after it is released.
  EXPECT_TRUE(QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(*queue, 0x08, kFlagControl | kFlagShift, true));
  EXPECT_TRUE(QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(*queue, 0x08, kFlagControl | kFlagShift, false));
  EXPECT_EQ(run(), (Lines{"kbd KEY_LEFTCTRL 1", "kbd KEY_LEFTSHIFT 1", "kbd KEY_C 1", "kbd KEY_C 0",
                          "kbd KEY_LEFTCTRL 0", "kbd KEY_LEFTSHIFT 0"}));
}

TEST_F(InjectorKeys, KeyWithoutAnEvdevKeyIsNotPosted) {
  // Neither virtual key 0x34 nor HID usage 0x83 has an evdev key. The calls answer false and the
  // sink stays empty.
  EXPECT_FALSE(QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(*queue, 0x34, 0, true));
  EXPECT_FALSE(IOHIDSystemUtils::HIDPostHIDKeyPostUpRepeat(*queue, 0x82 + 1, 0, 0));
  EXPECT_TRUE(run().empty());
}

TEST_F(InjectorKeys, HidKeyWithModifiersSetsThemBeforeThePressAndClearsThemBeforeTheRelease) {
  const std::vector<int> modifiers = {225, 227};  // left Shift, left GUI
  // The last two arguments are the release flag and the repeat flag. Unlike the flags of a
  // keyboard event, these modifiers go up before the key does, so the order of the expected lines
  // is part of the check.
  EXPECT_TRUE(IOHIDSystemUtils::HIDPostHIDKeyModifiersPostUpRepeat(*queue, 0x2c, modifiers, 0, 0));
  EXPECT_TRUE(IOHIDSystemUtils::HIDPostHIDKeyModifiersPostUpRepeat(*queue, 0x2c, modifiers, 1, 0));
  EXPECT_EQ(run(), (Lines{"kbd KEY_LEFTSHIFT 1", "kbd KEY_LEFTMETA 1", "kbd KEY_SPACE 1", "kbd KEY_LEFTSHIFT 0",
                          "kbd KEY_LEFTMETA 0", "kbd KEY_SPACE 0"}));
  const auto events = sink->events();
  // Both modifiers of a list must share a frame, so a reader of the device does not see one
  // without the other.
  EXPECT_EQ(events[0].frame, events[1].frame) << "the modifiers change in one frame";
}

TEST_F(InjectorKeys, ModifiersAloneAndRightGui) {
  // Usage 231 must give the right Meta key, not the left one that 227 gives. The key usage 0 in
  // the two calls below means no key, so the modifier changes alone.
  const std::vector<int> rightGui = {231};
  EXPECT_TRUE(IOHIDSystemUtils::HIDPostHIDKeyModifiersPostUpRepeat(*queue, 0, rightGui, 0, 0));
  EXPECT_TRUE(IOHIDSystemUtils::HIDPostHIDKeyModifiersPostUpRepeat(*queue, 0, rightGui, 1, 0));
  // A list without modifier usages changes nothing but still posts the key.
  const std::vector<int> capsLock = {0x39};
  EXPECT_TRUE(IOHIDSystemUtils::HIDPostHIDKeyModifiersPostUpRepeat(*queue, 0x04, capsLock, 0, 0));
  EXPECT_EQ(run(), (Lines{"kbd KEY_RIGHTMETA 1", "kbd KEY_RIGHTMETA 0", "kbd KEY_A 1"}));
}

TEST_F(InjectorKeys, RepeatOfAHeldHidKey) {
  // Release and repeat flags map to evdev values: 0 and 0 give a press (1), 0 and 1 a repeat (2),
  // 1 and 0 a release (0).
  EXPECT_TRUE(IOHIDSystemUtils::HIDPostHIDKeyPostUpRepeat(*queue, 0x51, 0, 0));
  EXPECT_TRUE(IOHIDSystemUtils::HIDPostHIDKeyPostUpRepeat(*queue, 0x51, 0, 1));
  EXPECT_TRUE(IOHIDSystemUtils::HIDPostHIDKeyPostUpRepeat(*queue, 0x51, 1, 0));
  EXPECT_EQ(run(), (Lines{"kbd KEY_DOWN 1", "kbd KEY_DOWN 2", "kbd KEY_DOWN 0"}));
}

TEST_F(InjectorKeys, AuxiliaryKeyIsAPressAndARelease) {
  // One call posts both the press and the release, so the caller has nothing to let go. Code 4 has
  // no key here and is refused.
  EXPECT_TRUE(IOHIDSystemUtils::postAuxKey(*queue, 7));
  EXPECT_TRUE(IOHIDSystemUtils::postAuxKey(*queue, 16));
  EXPECT_FALSE(IOHIDSystemUtils::postAuxKey(*queue, 4));
  EXPECT_EQ(run(), (Lines{"kbd KEY_MUTE 1", "kbd KEY_MUTE 0", "kbd KEY_PLAYPAUSE 1", "kbd KEY_PLAYPAUSE 0"}));
}

TEST_F(InjectorKeys, LettersFollowTheLayoutUnlessTranslationIsOff) {
  useAzerty();
  struct Case {
    uint32_t virtualKey, corrected;
  };
  // The correction finds the key that types the wanted character. Virtual key 0x0c is the US Q; on
  // this layout q is typed in the US A position, so the answer is 0x00, and the reverse for A. C
  // and 1 are where US has them, and the left arrow (0x7b) types no character, so these stay as
  // they are.
  for (const Case c : {Case{0x0c, 0x00}, Case{0x00, 0x0c}, Case{0x08, 0x08}, Case{0x7b, 0x7b}, Case{0x12, 0x12}}) {
    EXPECT_EQ(IOHIDSystemUtils::correctedScanCode(*queue, c.virtualKey), c.corrected) << c.virtualKey;
  }
  EXPECT_TRUE(QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(*queue, 0x0c, 0, true));  // US Q
  EXPECT_TRUE(QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(*queue, 0x0c, 0, false));
  EXPECT_TRUE(IOHIDSystemUtils::HIDPostHIDKeyPostUpRepeat(*queue, 0x04, 0, 0));  // A, translated
  EXPECT_TRUE(IOHIDSystemUtils::HIDPostHIDKeyPostUpRepeat(*queue, 0x04, 1, 0));
  // The final 0 turns the translation off: usage 0x04 gives KEY_A here, while the two calls above,
  // which translate, give KEY_Q.
  EXPECT_TRUE(IOHIDSystemUtils::HIDPostHIDKeyPostUpRepeatTranslateKeyAccordingToLayout(*queue, 0x04, 0, 0, 0));
  EXPECT_TRUE(IOHIDSystemUtils::HIDPostHIDKeyPostUpRepeatTranslateKeyAccordingToLayout(*queue, 0x04, 1, 0, 0));
  EXPECT_EQ(run(), (Lines{"kbd KEY_A 1", "kbd KEY_A 0", "kbd KEY_Q 1", "kbd KEY_Q 0", "kbd KEY_A 1", "kbd KEY_A 0"}));
}

TEST_F(InjectorKeys, MoveToSpaceIsControlArrowThenControlUp) {
  // This desktop layer leaves the switches to the injector. Each switch finishes its chord,
  // Control included, before the next begins, so Control goes down twice.
  NoDesktopCommands desktop;
  EXPECT_TRUE(QBInjector::InjectMoveToLeftSpace(desktop, *queue));
  EXPECT_TRUE(QBInjector::InjectMoveToRightSpace(desktop, *queue));
  EXPECT_EQ(run(), (Lines{"kbd KEY_LEFTCTRL 1", "kbd KEY_LEFT 1", "kbd KEY_LEFT 0", "kbd KEY_LEFTCTRL 0",
                          "kbd KEY_LEFTCTRL 1", "kbd KEY_RIGHT 1", "kbd KEY_RIGHT 0", "kbd KEY_LEFTCTRL 0"}));
}

TEST_F(InjectorKeys, MouseButtonsWithFlagsAndTimedPairs) {
  // The flag is given with the press only. The release below passes none, and Meta still goes up
  // after the button, because the chord belongs to the button that is down.
  EXPECT_TRUE(QBInjector::PostMouseButton(*queue, 0, true, kFlagCommand));
  EXPECT_TRUE(QBInjector::PostMouseButton(*queue, 0, false));
  // The delay is an entry in the queue, not a wait in the caller. The first run shows four lines;
  // the second click arrives after the loop has advanced 50 ms, which makes six.
  EXPECT_TRUE(QBInjector::PostDelay(*queue, 50ms));
  EXPECT_TRUE(QBInjector::PostMouseButton(*queue, 0, true));
  EXPECT_TRUE(QBInjector::PostMouseButton(*queue, 0, false));
  // Buttons 0 to 4 are accepted; the numbers just outside that range are refused and post nothing.
  EXPECT_FALSE(QBInjector::PostMouseButton(*queue, 5, true));
  EXPECT_FALSE(QBInjector::PostMouseButton(*queue, -1, true));
  EXPECT_EQ(run(), (Lines{"kbd KEY_LEFTMETA 1", "ptr BTN_LEFT 1", "ptr BTN_LEFT 0", "kbd KEY_LEFTMETA 0"}));
  loop.advance(50ms);
  EXPECT_EQ(run().size(), 6u);
  const Lines buttons = {"ptr BTN_RIGHT", "ptr BTN_MIDDLE", "ptr BTN_SIDE", "ptr BTN_EXTRA"};
  // Button 1 is the right button and 2 the middle one. The buttons stay down from pass to pass, so
  // the sink is cleared each time to leave only the new press.
  for (int button = 1; button <= 4; ++button) {
    sink->clear();
    EXPECT_TRUE(QBInjector::PostMouseButton(*queue, button, true));
    EXPECT_EQ(run(), Lines{buttons[button - 1] + " 1"});
  }
}

TEST_F(InjectorKeys, ReleaseAllEndsWhatTheActionsHold) {
  const std::vector<int> control = {224};
  // Control is held through a modifier list without a key, and the right button by a plain press.
  // The release has to end both kinds of hold, the button before the modifier.
  IOHIDSystemUtils::HIDPostHIDKeyModifiersPostUpRepeat(*queue, 0, control, 0, 0);
  QBInjector::PostMouseButton(*queue, 1, true);
  EXPECT_TRUE(QBInjector::ReleaseAll(*queue));
  EXPECT_EQ(run(), (Lines{"kbd KEY_LEFTCTRL 1", "ptr BTN_RIGHT 1", "ptr BTN_RIGHT 0", "kbd KEY_LEFTCTRL 0"}));
}

// A desktop that carries every command out (`accepts`) or none, and that takes them all or
// leaves them to the injector (`takes`).
class RecordingDesktop final : public DesktopCommands {
 public:
  // The two answers are independent: `takes` decides whether the injector hands a command over,
  // `accepts` whether carrying it out succeeds. The tests below use three of the combinations.
  explicit RecordingDesktop(bool accepts, bool takes = true) : accepts(accepts), takes(takes) {}
  bool perform(DesktopCommand command) override {
    commands.push_back(command);
    return accepts;
  }
  bool handles(DesktopCommand) override { return takes; }
  bool isNotificationCenterOpen() override { return true; }
  const bool accepts, takes;
  std::vector<DesktopCommand> commands;
};

TEST_F(InjectorKeys, DesktopCommandsGoToTheDesktopLayerTheyAreHanded) {
  // With a desktop that takes and performs everything, the commands must arrive in call order, and
  // the switches answer true without touching the queue.
  RecordingDesktop desktop(true);
  QBInjector::InjectMissionControl(desktop);
  QBInjector::InjectAppExpose(desktop);
  QBInjector::InjectShowDesktop(desktop);
  QBInjector::InjectLaunchpad(desktop);
  QBInjector::InjectDashboard(desktop);
  QBInjector::injectNotificationCenterToggle(desktop);
  EXPECT_TRUE(QBInjector::InjectMoveToLeftSpace(desktop, *queue));
  EXPECT_TRUE(QBInjector::InjectMoveToRightSpace(desktop, *queue));
  EXPECT_TRUE(QBInjector::InjectMoveToRightApplication(desktop, *queue));
  EXPECT_TRUE(QBInjector::isNotificationCenterOpen(desktop));
  EXPECT_EQ(desktop.commands,
            (std::vector<DesktopCommand>{DesktopCommand::MissionControl, DesktopCommand::AppExpose,
                                         DesktopCommand::ShowDesktop, DesktopCommand::Launchpad,
                                         DesktopCommand::Dashboard, DesktopCommand::NotificationCenterToggle,
                                         DesktopCommand::MoveToLeftSpace, DesktopCommand::MoveToRightSpace,
                                         DesktopCommand::MoveToRightApplication}));
  EXPECT_TRUE(run().empty()) << "the desktop did it: no chords";
}

// The injector's log lines, for one test.
struct InjectorLogScope {
  InjectorLogScope() {
    // Each line is the level's number, the tag and the message, as in "1 QBInjector ...". The sink
    // captures this object, so the object must not be moved while it is installed.
    setLogSink([this](LogLevel level, std::string_view tag, std::string_view message) {
      lines.push_back(std::to_string(static_cast<int>(level)) + " " + std::string(tag) + " " + std::string(message));
    });
  }
  // Removes the sink before `lines` is destroyed, so that later messages do not reach a dead
  // object.
  ~InjectorLogScope() { setLogSink({}); }
  Lines lines;
};

// A switch whose chords were posted happened: only the launcher command left undone is said.
TEST_F(InjectorKeys, SwitchingFallsBackToChordsWhenTheDesktopLeavesIt) {
  // The desktop neither takes nor performs commands. The switches then succeed through their
  // chords, while Launchpad has no chord to fall back on and is logged.
  RecordingDesktop desktop(false, false);
  InjectorLogScope log;
  EXPECT_TRUE(QBInjector::InjectMoveToRightSpace(desktop, *queue));
  EXPECT_TRUE(QBInjector::InjectMoveToRightApplication(desktop, *queue));
  QBInjector::InjectLaunchpad(desktop);  // left undone: dropped
  EXPECT_EQ(log.lines, (Lines{"1 QBInjector the desktop did not carry out Launchpad, command dropped"}));
  loop.advance(100ms);
  EXPECT_EQ(run(), (Lines{"kbd KEY_LEFTCTRL 1", "kbd KEY_RIGHT 1", "kbd KEY_RIGHT 0", "kbd KEY_LEFTCTRL 0",
                          "kbd KEY_LEFTMETA 1", "kbd KEY_TAB 1", "kbd KEY_TAB 0", "kbd KEY_LEFTMETA 0"}));
  // Commands are recorded in `perform`, so an empty list shows that it was not called, rather than
  // called and refused.
  EXPECT_TRUE(desktop.commands.empty()) << "none was the desktop's";
}

// Without a desktop layer every command is the injector's: the switches post their chords,
// the launcher commands are dropped, and no notification list is open.
TEST_F(InjectorKeys, WithoutADesktopLayerTheSwitchesPostTheirChords) {
  NoDesktopCommands desktop;
  InjectorLogScope log;
  EXPECT_TRUE(QBInjector::InjectMoveToLeftSpace(desktop, *queue));
  QBInjector::InjectMissionControl(desktop);
  EXPECT_FALSE(QBInjector::isNotificationCenterOpen(desktop));
  // The workspace switch is missing from the log because its chord counts as success.
  EXPECT_EQ(log.lines, (Lines{"1 QBInjector the desktop did not carry out MissionControl, command dropped"}));
  EXPECT_EQ(run(), (Lines{"kbd KEY_LEFTCTRL 1", "kbd KEY_LEFT 1", "kbd KEY_LEFT 0", "kbd KEY_LEFTCTRL 0"}));
}

// The desktop took the commands and could not carry them out: the caller is told, and no
// chord stands in for them. A workspace switch that did not happen is said once, as a
// warning, as a launcher command that did not is.
TEST_F(InjectorKeys, CommandsTheDesktopTookButDidNotDoAnswerFalse) {
  // The desktop claims each command and then fails it, which must not lead to a chord.
  RecordingDesktop desktop(false, true);
  InjectorLogScope log;
  EXPECT_FALSE(QBInjector::InjectMoveToLeftSpace(desktop, *queue));
  EXPECT_FALSE(QBInjector::InjectMoveToRightSpace(desktop, *queue));
  EXPECT_FALSE(QBInjector::InjectMoveToRightApplication(desktop, *queue));
  QBInjector::InjectLaunchpad(desktop);
  // Time is advanced before the check so that a chord posted with a delay would show up too.
  loop.advance(100ms);
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(desktop.commands, (std::vector<DesktopCommand>{DesktopCommand::MoveToLeftSpace,
                                                            DesktopCommand::MoveToRightSpace,
                                                            DesktopCommand::MoveToRightApplication,
                                                            DesktopCommand::Launchpad}));
  // Four commands fail but three lines are expected: the application switch reports its failure
  // through its result only.
  EXPECT_EQ(log.lines, (Lines{"1 QBInjector the desktop did not carry out MoveToLeftSpace, command dropped",
                              "1 QBInjector the desktop did not carry out MoveToRightSpace, command dropped",
                              "1 QBInjector the desktop did not carry out Launchpad, command dropped"}));
}

TEST(InjectorWithoutOutput, ClaimsNothing) {
  // This output has a queue that accepts nothing. Calls that would post must answer false, so a
  // caller does not take the input as delivered.
  UnavailableOutput nowhere("a test of an injector without output");
  EXPECT_FALSE(QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(nowhere.queue(), 0x08, 0, true));
  EXPECT_FALSE(QBInjector::PostMouseButton(nowhere.queue(), 0, true));
  EXPECT_FALSE(QBInjector::PostDelay(nowhere.queue(), 1ms));
  EXPECT_FALSE(QBInjector::ReleaseAll(nowhere.queue()));
  EXPECT_FALSE(IOHIDSystemUtils::postAuxKey(nowhere.queue(), 0));
  EXPECT_FALSE(IOHIDSystemUtils::HIDPostHIDKeyPostUpRepeat(nowhere.queue(), 0x04, 0, 0));
  // The correction posts nothing and has no failure value, so it hands the code back unchanged.
  EXPECT_EQ(IOHIDSystemUtils::correctedScanCode(nowhere.queue(), 0x0c), 0x0cu);
}

}  // namespace
}  // namespace input
