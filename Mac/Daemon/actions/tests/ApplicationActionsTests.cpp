// Office and creative application tasks: the chords they post, the spreadsheet insert
// sequences, the font-size snapping table, the text-size no-ops, and the image editor's
// pan and undo.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mac/Daemon/actions/ApplicationShortcutActions.h"
#include "Mac/Daemon/actions/KeystrokeActions.h"
#include "Mac/Daemon/actions/tests/ActionRig.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"

namespace actions_testing {
namespace {

using Lines = std::vector<std::string>;

// Each test runs tasks through the rig and compares the lines its recording injector gathered.
// linesOf() covers a full press and release of a registered task, keystroke() runs the keystroke
// action directly, and chord() builds the two lines expected of a plain shortcut. The injector's
// lines pile up from call to call, so both helpers clear them before pressing; a test that drives
// an action object itself must do the same if it has pressed before.
class ApplicationActions : public ActionRig {
 protected:
  Lines linesOf(std::int32_t task) {
    injector.lines.clear();
    pressAndRelease(task);
    // The result is a copy, so it stays valid when the next call clears the lines; tests hold
    // several results side by side.
    return injector.lines;
  }
  // What a keystroke task posts for one key with one modifier.
  Lines keystroke(int usage, int modifier) {
    injector.lines.clear();
    // The modifier goes in as a usage number in a list, unlike chord(), which takes a mask of flag
    // bits.
    const AssignmentData data = plist::Value::dict({{"modifiers", plist::Value::array({modifier})}, {"keystroke", usage}});
    QBKeystrokeAction action(actions);
    action.executeActionKeyPressWithData(data, nullptr, true, 0);
    action.executeActionKeyPressWithData(data, nullptr, false, 0);
    return injector.lines;
  }
};

Lines chord(int key, unsigned flags) {
  char flagText[16];
  // Flags print in hex and the key in decimal: chord(0x2d, 0x60000) expects "key 45 flags 0x60000
  // down", then the same with "up". No modifiers gives "0x0". The longest 32-bit value takes 11
  // bytes with its terminator, so 16 are enough.
  std::snprintf(flagText, sizeof flagText, "0x%x", flags);
  const std::string k = "key " + std::to_string(key) + " flags " + flagText;
  return {k + " down", k + " up"};
}

TEST_F(ApplicationActions, ShortcutsByTask) {
  constexpr unsigned kCtrl = 0x40000, kShift = 0x20000, kAlt = 0x80000;
  struct Row {
    std::int32_t task;
    Lines lines;
  } rows[] = {
      {1001, chord(0x02, kCtrl | kShift)},        {1002, chord(0x2d, kCtrl | kShift)},
      {1003, chord(0x24, kAlt)},                  {1004, chord(0x79, 0)},
      {1005, chord(0x74, 0)},                     {901, chord(0x79, kCtrl)},
      {902, chord(0x74, kCtrl)},                  {903, chord(0x7e, kCtrl)},
      {904, chord(0x7d, kCtrl)},                  {908, chord(0x09, kCtrl | kAlt)},
      {950, chord(0x03, kCtrl)},                  {951, chord(0x09, kCtrl | kShift | kAlt)},
      {1200, chord(0x2e, 0)},                     {1201, chord(0x2e, kAlt)},
      {1202, chord(0x33, 0)},                     {1205, chord(0x2e, kShift)},
      {1206, chord(0x2e, kCtrl | kShift)},        {1210, chord(0x31, 0)},
      {1305, chord(0x27, kCtrl)},                 {1306, chord(0x29, kCtrl)},
      {1308, chord(0x0b, kCtrl)},                 {1314, chord(0x45, kCtrl)},
      {1315, chord(0x4e, kCtrl)},                 {1317, chord(0x06, kShift)},
      {1319, chord(0x7b, 0)},                     {1320, chord(0x7c, 0)},
      {619, chord(0x06, kCtrl)},                  {620, chord(0x06, kCtrl | kShift)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.task);
    EXPECT_EQ(linesOf(row.task), row.lines);
  }
  for (std::int32_t task : {1004, 1005, 619, 620, 407}) EXPECT_FALSE(classOf(task).canAutoRepeat()) << task;
  // The registry is asked directly, because the expected answer is that it holds no class for
  // these tasks.
  for (std::int32_t task : {1311, 1312, 1313, 1318})
    EXPECT_EQ(agent_testing::registeredActions().actionClassForTask(task), nullptr) << task;
}

TEST_F(ApplicationActions, SpreadsheetInsertsTypeEachShortcutToTheEndInOrder) {
  // The expected parts come from the keystroke action itself, so the test fixes which shortcuts
  // are typed and in what order, not how one is spelled out in lines.
  const Lines shiftBackspace = keystroke(42, 225), shiftSpace = keystroke(44, 225), ctrlSpace = keystroke(44, 224),
              ctrlPlus = keystroke(87, 224);
  // If keystroke() recorded nothing, an insert that typed nothing would match too.
  ASSERT_FALSE(shiftBackspace.empty());
  auto join = [](std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // Comparing the flat list shows that one shortcut's release comes before the next one's press.
  EXPECT_EQ(linesOf(905), join({shiftBackspace, shiftSpace, ctrlPlus}));
  EXPECT_EQ(linesOf(906), join({shiftBackspace, ctrlSpace, ctrlPlus}));
  EXPECT_EQ(linesOf(907), ctrlPlus);
}

TEST_F(ApplicationActions, FontSizesSnapToTheTable) {
  struct Row {
    double size;
    bool shrink;
    double result;
  } rows[] = {
      {12, false, 14},   {12, true, 11},     {12.05, false, 14}, {12.05, true, 11}, {13, false, 14},
      {13, true, 12},    {7, false, 8},      {1.5, true, 1.0},   {0.5, true, 1.0},  {8, true, 7},
      {8.5, false, 9},   {8.5, true, 8},     {9, true, 8},       {10.5, false, 11}, {95.95, false, 115.14},
      {96, false, 115.2}, {96, true, 80},    {120, true, 100},   {88, false, 96},   {90, true, 88},
  };
  // Sizes near an entry count as that entry: 12.05 grows to 14 and shrinks to 11, just as 12 does,
  // while 13 lies between two and goes to 14 or 12. From about 96 up the step is a factor of 1.2:
  // 96 grows to 115.2 and 120 shrinks to 100. Shrinking stops at 1, even from 0.5.
  for (const Row& row : rows) {
    EXPECT_NEAR(QBMacPowerPointTextSizeBase::predefinedFontSize(row.size, row.shrink), row.result, 1e-9)
        << row.size << (row.shrink ? " shrink" : " grow");
  }
}

TEST_F(ApplicationActions, TextSizeThroughScriptingIsARecordedNoOp) {
  for (std::int32_t task : {953, 954, 1006, 1007}) EXPECT_TRUE(linesOf(task).empty()) << task;
  // linesOf() leaves the no-op list alone, so the four presses add up here in task order, with one
  // entry for a press and its release together.
  EXPECT_EQ(recordedNoOps(),
            (Lines{"WordTextSizeDown", "WordTextSizeUp", "PowerPointTextSizeDown", "PowerPointTextSizeUp"}));
}

TEST_F(ApplicationActions, PanHoldsSpaceAndTheLeftButtonWhileHeld) {
  // The button goes down after the key and comes up before it, with a wait on both sides, so the
  // button is never down without the key.
  EXPECT_EQ(linesOf(407), (Lines{"hid 44 [] down", "wait 100", "button left down", "button left up", "wait 100",
                                 "hid 44 [] up"}));
  EXPECT_FALSE(classOf(407).isStateLess());
}

TEST_F(ApplicationActions, UndoAndRedoOncePerPress) {
  auto undo = classOf(619).newAction(actions);
  undo->executeActionKeyPressWithData({}, nullptr, true, 0x52);
  undo->executeActionKeyPressWithData({}, nullptr, false, 0);
  // The release passes control 0, yet the action must still report the control that pressed it.
  EXPECT_EQ(undo->ctrlID(), 0x52);
  EXPECT_EQ(injector.lines, chord(0x06, 0x40000));
}

}  // namespace
}  // namespace actions_testing

namespace actions_testing {
namespace {

TEST_F(ApplicationActions, ZoomAtThePointerIsControlAndOneNotchPerPressOrTick) {
  struct Row {
    std::int32_t task;
    const char* wheel;
  } rows[] = {{617, "wheel 120 0"}, {618, "wheel -120 0"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.task);
    injector.lines.clear();
    const QBActionClass& zoom = classOf(row.task);
    EXPECT_FALSE(zoom.isStateLess());
    EXPECT_TRUE(zoom.canAutoRepeat());
    auto action = zoom.newAction(actions);
    action->executeActionKeyPressWithData({}, nullptr, true, 0x53);
    action->executeActionKeyPressWithData({}, nullptr, true, 0x53);  // an auto-repeat tick
    action->executeActionKeyPressWithData({}, nullptr, false, 0);
    // Control goes down and up again around each notch, so nothing stays held between ticks. Press
    // and tick give six lines, and the release must add none.
    const Lines step{"hid 224 [] down", row.wheel, "hid 224 [] up"};
    Lines twice = step;
    twice.insert(twice.end(), step.begin(), step.end());
    EXPECT_EQ(injector.lines, twice);
  }
}

}  // namespace
}  // namespace actions_testing
