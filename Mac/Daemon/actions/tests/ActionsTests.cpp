// What the keystroke, click, shortcut and media actions post, run through the registry
// the way the device object runs them.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/DesktopActions.h"
#include "Mac/Daemon/actions/KeystrokeActions.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/QueuedActionInjector.h"
#include "Mac/Daemon/actions/WindowCommands.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/actions/tests/TestActionContext.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using Lines = std::vector<std::string>;

// A window manager that keeps the commands it is sent and takes them while `present`.
struct RecordingWindowCommands final : WindowCommands {
  // The command is recorded before the answer is given, so a refused command shows up in
  // `commands` too. The answer decides what the task does next: true ends it there, false makes it
  // fall back to the desktop's chord.
  bool perform(WindowCommand command) override {
    commands.push_back(command);
    return present;
  }
  std::vector<WindowCommand> commands;
  bool present = true;
};

// Sets `windowCommands` alone and leaves the platform's other members at their defaults. The
// pointer is shared, so the caller's copy and the platform's refer to the same window manager.
ActionPlatform platformWithWindowManager(std::shared_ptr<WindowCommands> windowManager) {
  ActionPlatform platform;
  platform.windowCommands = std::move(windowManager);
  return platform;
}

// The actions post through the recording injector of the fixture's context, and nothing
// else; their window commands go to the recording window manager of its platform.
class Actions : public ::testing::Test, protected agent_testing::TestActionContext<> {
 protected:
  // An unregistered task number throws, so the running test fails with that number in the message
  // instead of dereferencing null.
  static const QBActionClass& classOf(std::int32_t task) {
    const QBActionClass* found = agent_testing::registeredActions().actionClassForTask(task);
    if (!found) throw std::runtime_error("no class for " + std::to_string(task));
    return *found;
  }

  // A press and its release, the way the device object runs the task.
  Lines pressAndRelease(std::int32_t task, const AssignmentData& data = {}, std::int32_t control = 0x53) {
    return pressAndReleaseIn(windowActions, task, data, control);
  }
  // The same with `context` handed to the task.
  Lines pressAndReleaseIn(const ActionContext& context, std::int32_t task, const AssignmentData& data = {},
                          std::int32_t control = 0x53) {
    // Drops what an earlier press recorded. The tests call this once or more per table row and
    // compare the whole list, so leftovers would break the next comparison.
    injector.lines.clear();
    const QBActionClass& actionClass = classOf(task);
    // A stateless class is run through one call on the class, with no object and no release. The
    // other kind needs an object that lives from press to release.
    if (actionClass.isStateLess()) {
      actionClass.executeActionWithData(context, data, nullptr, control);
      // "|" stands for the moment between press and release. Lines before it were posted on the
      // press, lines after it on the release.
      injector.lines.push_back("|");
    } else {
      auto action = actionClass.newAction(context);
      // The same object must get both calls, since it carries what it pressed over to the release.
      action->executeActionKeyPressWithData(data, nullptr, true, control);
      injector.lines.push_back("|");
      // The release comes with null data and control 0, so an action can't look up its modifiers
      // or button again. In the keystroke test, the final "hid 0 [224,225] up" can only come from
      // what the object kept of the press.
      action->executeActionKeyPressWithData(plist::Value(), nullptr, false, 0);
    }
    // Returned by value, so a result stays intact when the next press clears the recording.
    return injector.lines;
  }

  // Declared ahead of the members below because members are initialised in declaration order: the
  // two references bind into this object, and `windowPlatform` and `windowActions` are built on it
  // in turn.
  const std::shared_ptr<RecordingWindowCommands> windowManager = std::make_shared<RecordingWindowCommands>();
  std::vector<WindowCommand>& windowCommands = windowManager->commands;
  // A reference to the window manager's own flag, so a test that sets it changes the answer
  // `perform` gives from then on.
  bool& windowManagerPresent = windowManager->present;
  const ActionPlatform windowPlatform = platformWithWindowManager(windowManager);
  // Posts into the same `injector` as the inherited `actions`, so either context can be used with
  // `pressAndReleaseIn`. It differs in its platform, which has a window manager.
  const ActionContext windowActions{injector, clipboardPaste, windowPlatform, chords,
                                    microphones, wheels, noDesktop, plainInjectors, texts, devices, loop};
};

// Several task numbers may share one class: 45 and 177, 58 and 614, 804 and 810. `stateless` is
// the answer that picks the branch in `pressAndReleaseIn`, so a wrong value there changes how the
// other tests run the task.
TEST_F(Actions, RegisteredClassesAndTheirKind) {
  struct Row {
    std::int32_t task;
    const char* name;
    bool stateless, repeats;
  } rows[] = {
      {1, "QBVolumeControlUpAction", true, true},    {2, "QBVolumeControlDownAction", true, true},
      {3, "QBMuteAction", true, false},              {4, "QBPlayPauseAction", true, false},
      {5, "QBPreviousNextControlUpAction", true, false}, {6, "QBPreviousNextControlDownAction", true, false},
      {111, "QBBrightnessControlDownAction", true, true}, {112, "QBBrightnessControlUpAction", true, true},
      {45, "QBSpotlightSearchWindowAction", true, false}, {177, "QBSpotlightSearchWindowAction", true, false},
      {58, "QBActionMiddleClick", false, false},     {614, "QBActionMiddleClick", false, false},
      {152, "QBActionRightClick", true, false},      {605, "QBClickAction", false, false},
      {606, "QBAdvancedClickAction", false, false},  {1101, "QBCommandLeftClick", false, false},
      {73, "QBKeystrokeAction", false, false},       {604, "QBModifiersAction", false, false},
      {611, "QBMinimizeAction", false, false},       {612, "QBFullScreenAction", false, false},
      {625, "QBMaximizeAction", false, false},       {801, "QBActionCopy", true, false},
      {804, "QBActionUndo", true, false},            {810, "QBActionUndo", true, false},
      {806, "QBActionPageDown", true, true},         {807, "QBActionPageUp", true, true},
      {236, "QBDeleteAction", true, false},          {240, "QBPageDownAction", true, false},
      {1100, "QBReopenClosedTab", true, false},
  };
  for (const Row& row : rows) {
    const QBActionClass& actionClass = classOf(row.task);
    EXPECT_EQ(actionClass.name(), row.name) << row.task;
    EXPECT_EQ(actionClass.isStateLess(), row.stateless) << row.task;
    EXPECT_EQ(actionClass.canAutoRepeat(), row.repeats) << row.task;
    EXPECT_FALSE(actionClass.allowMultipleStatefulHandler()) << row.task;
  }
  // These answers differ between classes, so they are checked on single tasks and not as columns
  // of the table.
  EXPECT_EQ(classOf(5).timeBeforeNewGestureCanBePerformedInMs(), 400);
  EXPECT_TRUE(classOf(6).canAutoRepeatInCustomGesture());
  EXPECT_TRUE(classOf(73).canAutoRepeatInCustomGesture());
  EXPECT_FALSE(classOf(604).canAutoRepeatInCustomGesture());
  EXPECT_TRUE(classOf(605).terminateActionRightAwayWhenGesture());
  // An empty dictionary asks for no remapping, which is answered with no value at all and not with
  // some default control ID.
  EXPECT_FALSE(classOf(605).remapOverrideToControlIDWithData(plist::Value::dict({})).has_value());
}

// The "name" in the data need not match the class: 1101 is a QBCommandLeftClick, yet its data is
// named "advancedClick", like that of 606.
TEST_F(Actions, DefaultAssignmentData) {
  using plist::Value;
  EXPECT_EQ(classOf(73).defaultAssignmentDataForTask(73),
            Value::dict({{"keystroke", 0}, {"modifiers", plist::Array{}}, {"name", "keystroke"}}));
  EXPECT_EQ(classOf(604).defaultAssignmentDataForTask(604),
            Value::dict({{"modifiers", plist::Array{}}, {"name", "modifiers"}}));
  EXPECT_EQ(classOf(605).defaultAssignmentDataForTask(605), Value::dict({{"click", 0}, {"name", "click"}}));
  // Asked by direction and not by task, the same class adds a "direction" entry holding the string
  // it was given.
  EXPECT_EQ(classOf(606).defaultAssignmentDataForDirection("left"),
            Value::dict({{"name", "advancedClick"}, {"click", 0}, {"modifiers", plist::Array{}}, {"direction", "left"}}));
  EXPECT_EQ(classOf(1101).defaultAssignmentDataForTask(1101),
            Value::dict({{"click", 0}, {"modifiers", plist::Array{}}, {"name", "advancedClick"}}));
  EXPECT_EQ(classOf(238).defaultAssignmentDataForTask(238), Value::dict({{"name", "StandardEnd"}, {"path", ""}}));
  // Tasks with nothing to configure answer null, which is different from an empty dictionary.
  EXPECT_TRUE(classOf(612).defaultAssignmentDataForTask(612).isNull());
  EXPECT_TRUE(classOf(801).defaultAssignmentDataForTask(801).isNull());
}

// The flags are a bit mask in which 0x40000 is Ctrl and 0x20000 is Shift, so 805 with 0x60000
// holds both. A plain key such as that of 806 has flags 0x0. The media and brightness tasks post
// one "aux" line with no separate down and up.
TEST_F(Actions, StatelessTasksPostOnThePressOnly) {
  struct Row {
    std::int32_t task;
    Lines lines;
  } rows[] = {
      {801, {"key 8 flags 0x40000 down", "key 8 flags 0x40000 up", "|"}},
      {804, {"key 6 flags 0x40000 down", "key 6 flags 0x40000 up", "|"}},
      {810, {"key 6 flags 0x40000 down", "key 6 flags 0x40000 up", "|"}},
      {805, {"key 6 flags 0x60000 down", "key 6 flags 0x60000 up", "|"}},
      {1100, {"key 17 flags 0x60000 down", "key 17 flags 0x60000 up", "|"}},
      {914, {"key 48 flags 0x40000 down", "key 48 flags 0x40000 up", "|"}},
      {806, {"key 121 flags 0x0 down", "key 121 flags 0x0 up", "|"}},
      {239, {"key 116 flags 0x0 down", "key 116 flags 0x0 up", "|"}},
      {45, {"hid 0 [227] down", "hid 0 [227] up", "|"}},
      {1, {"aux 0", "|"}},
      {2, {"aux 1", "|"}},
      {3, {"aux 7", "|"}},
      {4, {"aux 16", "|"}},
      {5, {"aux 17", "|"}},
      {6, {"aux 18", "|"}},
      {112, {"aux 2", "|"}},
      {111, {"aux 3", "|"}},
      {152, {"button right down", "button right up", "|"}},
  };
  // "|" closes each expected list because the helper makes a single call for a stateless class and
  // then adds the marker.
  for (const Row& row : rows) EXPECT_EQ(pressAndRelease(row.task), row.lines) << row.task;
}

// On the press the key goes down with its modifiers, then comes up after 50 ms with an empty
// modifier list, which leaves the modifiers held. For key 23 with 224 and 225, the release then
// posts "hid 0 [224,225] up", where key 0 means modifiers alone.
TEST_F(Actions, KeystrokeTypesItsKeyOnThePressAndHoldsItsModifiersUntilTheRelease) {
  using plist::Value;
  struct Row {
    const char* name;
    AssignmentData data;
    Lines lines;
  } rows[] = {
      {"key with modifiers", Value::dict({{"keystroke", 23}, {"modifiers", Value::array({224, 225})}}),
       {"hid 23 [224,225] down", "wait 50", "hid 23 [] up", "|", "hid 0 [224,225] up"}},
      {"modifiers only", Value::dict({{"keystroke", 0}, {"modifiers", Value::array({227})}}),
       {"hid 0 [227] down", "wait 50", "|", "hid 0 [227] up"}},
      {"key only, low 8 bits", Value::dict({{"keystroke", 0x104}}),
       {"hid 4 [] down", "wait 50", "hid 4 [] up", "|", "hid 0 [] up"}},
  };
  // The last row keeps the low 8 bits: 0x104 is 260, and 260 - 256 = 4. It also has no "modifiers"
  // entry, which counts as an empty list, and its release is still posted, as "hid 0 [] up".
  for (const Row& row : rows) EXPECT_EQ(pressAndRelease(73, row.data), row.lines) << row.name;
}

// "language_key" picks the identifier to look up: the preferred language when it is absent or
// "system_language", the layout for "keyboard_layout", and neither for other values. The full
// identifier is tried first, then the part before the dash, so "de-AT" finds no entry of its own
// and takes "de", key 6. With no match the data's own keystroke, 4, stands.
TEST_F(Actions, KeystrokeTakesTheEntryOfTheCurrentLanguage) {
  using plist::Value;
  const Value languages = Value::dict({{"de-CH", Value::dict({{"keystroke", 5}})},
                                       {"de", Value::dict({{"keystroke", 6}})},
                                       {"fr", Value::dict({{"keystroke", 7}})}});
  auto data = [&](const char* languageKey) {
    Value d = Value::dict({{"keystroke", 4}, {"languages", languages}});
    // A null key leaves the entry out altogether, which covers data that has no "language_key".
    if (languageKey) d.set("language_key", languageKey);
    return d;
  };
  struct Row {
    const char* languageKey;
    const char* preferred;
    const char* layout;
    std::int64_t key;
    bool specific;
  } rows[] = {
      {nullptr, "de-CH", "en", 5, true},           // the full identifier wins
      {"system_language", "de-AT", "en", 6, true},  // then its language
      {"system_language", "it-IT", "fr", 4, false},
      {"keyboard_layout", "de-CH", "fr", 7, true},
      {"keyboard_layout", "de-CH", "ja", 4, false},
      {"elsewhere", "de-CH", "fr", 4, false},
  };
  for (const Row& row : rows) {
    ActionPlatform platform;
    // The layout comes first and the preferred language second. Both callbacks return a string, so
    // swapping them would still compile and give wrong rows. They capture `row` by reference and
    // are used only within this iteration.
    platform.languages = {[&] { return std::string(row.layout); }, [&] { return std::string(row.preferred); }};
    const ActionContext context{injector, clipboardPaste, platform, chords,
                                microphones, wheels, noDesktop, plainInjectors, texts, devices, loop};
    // Built directly and not through the registry, because the test calls a method of this very
    // class.
    QBKeystrokeAction action(context);
    // Declared anew for each row, so a true from an earlier row can't carry over into one that
    // expects false.
    bool specific = false;
    const AssignmentData chosen = action.languageSpecificAssignmentData(data(row.languageKey), &specific);
    // -1 matches no row, so a chosen keystroke that isn't an integer fails the comparison.
    EXPECT_EQ(chosen.get("keystroke")->integerOr(-1), row.key) << row.preferred << " " << row.layout;
    EXPECT_EQ(specific, row.specific) << row.preferred << " " << row.layout;
  }
}

// Each modifier is posted as a key of its own with an empty modifier list, unlike the keystroke
// task, which sends them together under key 0. They are released in the order they were pressed,
// not in reverse: 224, then 227.
TEST_F(Actions, ModifiersTaskHoldsTheLeftHandModifiersOnly) {
  using plist::Value;
  EXPECT_EQ(pressAndRelease(604, Value::dict({{"modifiers", Value::array({226})}})),
            (Lines{"hid 226 [] down", "|", "hid 226 [] up"}));
  EXPECT_EQ(pressAndRelease(604, Value::dict({{"modifiers", Value::array({224, 227})}})),
            (Lines{"hid 224 [] down", "hid 227 [] down", "|", "hid 224 [] up", "hid 227 [] up"}));
  // Entries outside the left-hand modifiers 224 to 227 are dropped without an error. When none
  // remain, neither press nor release posts anything, just as for an empty list.
  EXPECT_EQ(pressAndRelease(604, Value::dict({{"modifiers", Value::array({230, 57})}})), (Lines{"|"}));
  EXPECT_EQ(pressAndRelease(604, Value::dict({{"modifiers", plist::Array{}}})), (Lines{"|"}));
}

// Single clicks hold the button until the release, while double and triple clicks finish on the
// press and leave the release nothing to post. The 50 ms waits stand between clicks and not after
// the last, so three clicks have two waits.
TEST_F(Actions, Clicks) {
  using plist::Value;
  struct Row {
    const char* name;
    std::int32_t task;
    AssignmentData data;
    Lines lines;
  } rows[] = {
      {"left click follows the control", 605, Value::dict({{"click", 0}}), {"button left down", "|", "button left up"}},
      {"unknown type is a left click", 605, Value::dict({{"click", 9}}), {"button left down", "|", "button left up"}},
      {"double click on the press", 605, Value::dict({{"click", 1}}),
       {"button left down", "button left up", "wait 50", "button left down", "button left up", "|"}},
      {"triple click on the press", 605, Value::dict({{"click", 2}}),
       {"button left down", "button left up", "wait 50", "button left down", "button left up", "wait 50",
        "button left down", "button left up", "|"}},
      {"right click follows the control", 605, Value::dict({{"click", 3}}), {"button right down", "|", "button right up"}},
      {"advanced click holds its modifiers around the button", 606,
       Value::dict({{"click", 0}, {"modifiers", Value::array({227, 225})}}),
       {"hid 0 [225,227] down", "button left down", "|", "button left up", "hid 0 [225,227] up"}},
      {"command-click is a Ctrl-click", 1101, Value(),
       {"hid 0 [224] down", "button left down", "|", "button left up", "hid 0 [224] up"}},
      {"middle click follows the control", 58, Value(), {"button middle down", "|", "button middle up"}},
  };
  // For the advanced click, [227,225] in the data comes out as [225,227], so the order in the data
  // doesn't carry through. The modifiers go down before the button and come up after it; otherwise
  // the click's end would arrive without them.
  for (const Row& row : rows) EXPECT_EQ(pressAndRelease(row.task, row.data), row.lines) << row.name;
}

// Covers three cases per task: the window manager takes the command, it refuses, or the platform
// has none. The last two must give the same chord.
TEST_F(Actions, WindowCommandsGoToTheWindowManagerElseTheDesktopsChord) {
  struct Row {
    std::int32_t task;
    WindowCommand command;
    Lines chordLines;
  } rows[] = {
      {611, WindowCommand::Minimize, {"key 4 flags 0x100000 down", "key 4 flags 0x100000 up", "|"}},
      {612, WindowCommand::ToggleFullScreen, {"key 103 flags 0x0 down", "key 103 flags 0x0 up", "|"}},
      {625, WindowCommand::ToggleMaximized, {"key 126 flags 0x100000 down", "key 126 flags 0x100000 up", "|"}},
  };
  for (const Row& row : rows) {
    windowManagerPresent = true;
    windowCommands.clear();
    // The marker alone: a command that was taken must not be followed by the chord, or the window
    // would be acted on twice.
    EXPECT_EQ(pressAndRelease(row.task), (Lines{"|"})) << row.task;
    // Exactly one command, although the helper sends both a press and a release to these stateful
    // classes. The release must not repeat it, which would undo a toggle.
    EXPECT_EQ(windowCommands, (std::vector<WindowCommand>{row.command})) << row.task;
    windowManagerPresent = false;
    EXPECT_EQ(pressAndRelease(row.task), row.chordLines) << row.task;
    // A platform without a window manager: the chord, and nothing sent anywhere else.
    windowManagerPresent = true;
    // Emptied because the refused command was recorded as well, and the check for an empty list
    // below would trip over it.
    windowCommands.clear();
    EXPECT_EQ(pressAndReleaseIn(actions, row.task), row.chordLines) << row.task;
    EXPECT_TRUE(windowCommands.empty()) << row.task;
  }
}

// A task posts the chords of the table in the context it is handed: a table with the user's
// own bindings, and the built-in one of the fixture's context.
TEST_F(Actions, TasksPostTheChordsOfTheTableInTheirContext) {
  // Holds bindings for every desktop under "default" and for one desktop under "desktops".
  // "Ctrl+Shift+C" for 801 becomes key 8 with 0x40000 | 0x20000 = 0x60000, and "Super+M" for 611
  // becomes key 46 with 0x100000. "Alt" names no key, so 1101 just holds modifier 226 around its
  // click.
  const plist::Value setting = plist::Value::dict(
      {{"default", plist::Value::dict({{"801", "Ctrl+Shift+C"}, {"1101", "Alt"}, {"619", "Ctrl+Y"}})},
       {"desktops", plist::Value::dict({{"GNOME", plist::Value::dict({{"611", "Super+M"}})}})}});
  const LinuxChords rebound(setting, "GNOME");
  const ActionContext reboundActions{injector, clipboardPaste, windowPlatform, rebound,
                                     microphones, wheels, noDesktop, plainInjectors, texts, devices, loop};
  // Task 611 posts its chord only when the window manager refuses, so without this its rows would
  // record nothing but the marker.
  windowManagerPresent = false;
  struct Row {
    std::int32_t task;
    Lines builtIn, rebound;
  } rows[] = {
      {801, {"key 8 flags 0x40000 down", "key 8 flags 0x40000 up", "|"},
       {"key 8 flags 0x60000 down", "key 8 flags 0x60000 up", "|"}},
      {1101, {"hid 0 [224] down", "button left down", "|", "button left up", "hid 0 [224] up"},
       {"hid 0 [226] down", "button left down", "|", "button left up", "hid 0 [226] up"}},
      {611, {"key 4 flags 0x100000 down", "key 4 flags 0x100000 up", "|"},
       {"key 46 flags 0x100000 down", "key 46 flags 0x100000 up", "|"}},
      {619, {"key 6 flags 0x40000 down", "key 6 flags 0x40000 up", "|"},
       {"key 16 flags 0x40000 down", "key 16 flags 0x40000 up", "|"}},
  };
  for (const Row& row : rows) {
    // Both contexts are used in turn within a row, which shows that the chords come from the
    // context handed over and that one table doesn't affect the other.
    EXPECT_EQ(pressAndRelease(row.task), row.builtIn) << row.task;
    EXPECT_EQ(pressAndReleaseIn(reboundActions, row.task), row.rebound) << row.task;
  }
}

// Failing to reach a display must end in false and not in a crash or a wait, as false is what
// sends the tasks to their chord. ":4711" relies on no X server running under that number.
TEST_F(Actions, WindowCommandWithoutDisplayAnswersFalse) {
  EXPECT_FALSE(performWindowCommandOnDisplay(WindowCommand::Minimize, ""));
  EXPECT_FALSE(performWindowCommandOnDisplay(WindowCommand::Minimize, ":4711"));
  EXPECT_FALSE(X11WindowCommands("").perform(WindowCommand::Minimize));
  EXPECT_FALSE(X11WindowCommands(":4711").perform(WindowCommand::ToggleMaximized));
}

// The events written to `sink`, synchronisation and key repeats left out, and forgotten.
std::vector<std::string> presses(input::RecordingSink& sink) {
  std::vector<std::string> lines;
  for (const std::string& line : sink.describe())
    if (line.find("SYN") == std::string::npos && line.find("MSC") == std::string::npos) lines.push_back(line);
  // Cleared after the lines are copied, so the next call returns only what was written since this
  // one.
  sink.clear();
  return lines;
}

// The agent's injector posts every kind of event through the queue it was made with.
TEST(QueuedActionInjectorOutput, EveryCallGoesToTheQueueItWasHanded) {
  runloop::ManualRunLoop loop;
  // Filled in by `recordingQueue`, so it must not be used before that call.
  input::RecordingSink* sink = nullptr;
  const auto queue = input::recordingQueue(loop, sink);
  QueuedActionInjector injector(*queue);
  injector.postKeyboardEvent(0x08, ActionInjector::kShift, true);  // C
  injector.postKeyboardEvent(0x08, ActionInjector::kShift, false);
  // The last argument here means "up", the reverse of `postKeyboardEvent` and `postMouseButton`,
  // where true means "down". So false presses the key and true releases it.
  injector.postHidKey(0x04, {}, false);  // A
  injector.postHidKey(0x04, {}, true);
  // One call gives both press and release, as `postEvdevKey` does below.
  injector.postAuxKey(7);  // mute
  // Doesn't block the caller: it puts a pause into the queue, and the events posted after it stay
  // behind it until 10 ms have passed on the loop.
  injector.wait(std::chrono::milliseconds(10));
  injector.postMouseButton(ActionInjector::MouseButton::Right, true);
  injector.postMouseButton(ActionInjector::MouseButton::Right, false);
  injector.postEvdevKey(KEY_BACK);
  injector.postWheel(120, 0);
  // Runs what is due without moving the loop's time, so the output stops at the pause. The mouse,
  // back key and wheel events are still waiting.
  loop.runUntilIdle();
  EXPECT_EQ(presses(*sink), (std::vector<std::string>{"kbd KEY_LEFTSHIFT 1", "kbd KEY_C 1", "kbd KEY_C 0",
                                                      "kbd KEY_LEFTSHIFT 0", "kbd KEY_A 1", "kbd KEY_A 0",
                                                      "kbd KEY_MUTE 1", "kbd KEY_MUTE 0"}));
  // Moves the loop on by exactly the length of the pause, which lets the rest out in the order it
  // was posted. The wheel's 120 arrives as one full step on REL_WHEEL and as 120 on
  // REL_WHEEL_HI_RES.
  loop.advance(std::chrono::milliseconds(10));
  EXPECT_EQ(presses(*sink), (std::vector<std::string>{"ptr BTN_RIGHT 1", "ptr BTN_RIGHT 0", "kbd KEY_BACK 1",
                                                      "kbd KEY_BACK 0", "ptr REL_WHEEL 1",
                                                      "ptr REL_WHEEL_HI_RES 120"}));
  // What it holds, it lets go of there too.
  injector.postMouseButton(ActionInjector::MouseButton::Left, true);
  // The left button was pressed and not released by the test, so the "BTN_LEFT 0" below comes from
  // this call.
  injector.releaseAll();
  loop.runUntilIdle();
  EXPECT_EQ(presses(*sink), (std::vector<std::string>{"ptr BTN_LEFT 1", "ptr BTN_LEFT 0"}));
}

// Where the desktop leaves the workspace switches to the injector, their chords go to the
// queue of the context's injector factory.
TEST(WorkspaceSwitches, TheirChordsGoToTheQueueOfTheContextsInjectors) {
  runloop::ManualRunLoop loop;
  input::RecordingSink* sink = nullptr;
  const auto queue = input::recordingQueue(loop, sink);
  const input::PlainInjectorFactory injectors(*queue);
  const agent_testing::TestActionContext<> context(injectors);  // no desktop layer
  using Switch = void (*)(const ActionContext&, const AssignmentData&, QBDravikDevice*, std::int32_t);
  // The functions are called directly, without the registry. Next and previous have a fixed
  // direction, while the tilt task takes its direction from the control: 83 is left and 93 is
  // right. 0x53 is also 83, yet it gives KEY_RIGHT for the next desktop, so the control plays no
  // part there.
  const struct Row {
    const char* what;
    Switch task;
    std::int32_t control;
    const char* arrow;
  } rows[] = {
      {"next desktop", &QBNextDesktopAction::executeActionWithData, 0x53, "KEY_RIGHT"},
      {"previous desktop", &QBPreviousDesktopAction::executeActionWithData, 0x53, "KEY_LEFT"},
      {"tilt left", &QBTiltSwitchBetweenDesktopsAction::executeActionWithData, 83, "KEY_LEFT"},
      {"tilt right", &QBTiltSwitchBetweenDesktopsAction::executeActionWithData, 93, "KEY_RIGHT"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.task(context.actions, AssignmentData{}, nullptr, row.control);
    // The chord is only queued by the call above, so the sink stays empty until the loop runs.
    loop.runUntilIdle();
    const std::string arrow = std::string("kbd ") + row.arrow;
    // Ctrl must enclose the arrow's press and release, otherwise a bare arrow key would reach the
    // focused window. `presses` also empties the sink for the next row.
    EXPECT_EQ(presses(*sink),
              (std::vector<std::string>{"kbd KEY_LEFTCTRL 1", arrow + " 1", arrow + " 0", "kbd KEY_LEFTCTRL 0"}));
  }
}

}  // namespace
