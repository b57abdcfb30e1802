// The registry of option editors (every row of the window's table, replacement, creation
// from each registry's own classes), task keys, and the popup's frame geometry.

#include <gtest/gtest.h>

#include <QWidget>

#include "Mac/PreferencePane/Assignment/AssignmentKeys.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupGeometry.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"

namespace prefpane::testing {
namespace {

// Table-driven checks that need neither a running agent nor a window. The registry tests fill a
// registry, look classes up by task number and make editors from them; the key and geometry tests
// call static or free functions with plain numbers. Registries are separate objects that share no
// registrations, so each test builds its own and the tests can run in any order.
TEST(AssignmentRegistry, TheWindowsTableOfEditors) {
  AssignmentOptionsControllerFactory registry;
  registerWindowOptionsControllers(registry);
  // The total guards the whole table, while the rows below check only eight entries in detail, so
  // adding or dropping an editor changes this number.
  EXPECT_EQ(registry.size(), 28u);
  struct Row {
    std::int32_t task;
    const char* name;
    bool left, collapsed, fullWidth;
  };
  // The rows cover differing flag mixes: 156 is the one here that needs the full width, 615 the
  // one without its scroll bar on the left, and 63, 73 and 703 can remain collapsed.
  for (const Row& r : {Row{63, "ScrollLeftAssignmentViewController", true, true, false},
                       Row{73, "KeystrokeAssignmentViewController", true, true, false},
                       Row{156, "AssignmentOptionsGestureEnableController", true, false, true},
                       Row{218, "Emoji2AssignmentViewController", true, false, false},
                       Row{615, "CustomizableTaskListAssignmentViewController", false, false, false},
                       Row{627, "EmojiAssignmentViewController", true, false, false},
                       Row{632, "WeChatEmoji4AssignmentViewController", true, false, false},
                       Row{703, "TiltWheelHorizontalScrollingAssignmentViewController", true, true, false}}) {
    SCOPED_TRACE(r.task);
    const AssignmentOptionsEditorClass* editor = registry.findClassFromTid(r.task);
    // Stops the test here on a missing class, as the checks below dereference the pointer.
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->name, r.name);
    EXPECT_EQ(editor->taskId, r.task);
    EXPECT_EQ(editor->assignmentScrollBarOnLeft, r.left);
    EXPECT_EQ(editor->canRemainCollapsed, r.collapsed);
    EXPECT_EQ(editor->requiresFullWidth, r.fullWidth);
  }
  // Tasks without an editor are answered with null, so callers have to test the result before
  // using it.
  for (std::int64_t none : {0, 405, 45}) EXPECT_EQ(registry.findClassFromTid(none), nullptr) << none;
}

TEST(AssignmentRegistry, ALaterRegistrationReplacesAndEachRegistryMakesEditorsOfItsOwnClasses) {
  const AssignmentOptionsControllerFactory window = AssignmentOptionsControllerFactory::withWindowEditors();
  const AssignmentOptionsEditorClass* keystroke = window.findClassFromTid(73);
  ASSERT_NE(keystroke, nullptr);
  // Declared before the editor, so the editor is destroyed before the services it was made with.
  NoAgentLink noAgent;
  auto model = std::make_shared<PrefDeviceModel>();
  std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> editor =
      window.createControllerFromTidDeviceModelControlID(73, model, 0x53, noAgent.services);
  ASSERT_NE(editor, nullptr);
  EXPECT_NE(editor->view(), nullptr);
  EXPECT_EQ(window.createControllerFromTidDeviceModelControlID(405, model, 0x53, noAgent.services), nullptr);

  AssignmentOptionsControllerFactory other;  // empty, while the window's registry has the class
  // Null here shows that registrations are kept per registry: task 73 is known to the first one
  // only.
  EXPECT_EQ(other.createControllerFromTidDeviceModelControlID(73, model, 0x53, noAgent.services), nullptr);
  AssignmentOptionsEditorClass second = *keystroke;
  second.name = "SecondKeystrokeEditor";
  // With an empty creator the class can still be found by its task, but asking for an editor gives
  // null.
  second.create = {};
  other.registerOptionsControllerForTid(*keystroke, 73);
  // Order matters: the same task is registered twice and the later class wins.
  other.registerOptionsControllerForTid(second, 73);
  EXPECT_EQ(other.findClassFromTid(73)->name, "SecondKeystrokeEditor");
  EXPECT_EQ(other.createControllerFromTidDeviceModelControlID(73, model, 0x53, noAgent.services), nullptr)
      << "the replacing class makes no editor";
  EXPECT_EQ(window.findClassFromTid(73)->name, "KeystrokeAssignmentViewController") << "the window's is unchanged";
}

TEST(TaskKeys, KeysNameTasksOnlyWithHexadecimalDigitsAfterThePrefix) {
  struct Case {
    const char* key;
    std::optional<std::int64_t> task;
  };
  // The prefix alone, an incomplete prefix and non-hexadecimal digits name no task, nor does the
  // nine-digit value, which exceeds 32 bits. Digits of either case are read: 0x1F is 1 * 16 + 15 =
  // 31.
  for (const Case& c : {Case{"0x", std::nullopt}, Case{"0", std::nullopt}, Case{"0xZZ", std::nullopt},
                        Case{"0x1F", 31}, Case{"0x49", 73}, Case{"0x1f4", 500}, Case{"0x123456789", std::nullopt}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(taskIdOfTaskKey(c.key), c.task);
  }
  // Keys are written in lower case and padded to at least two digits, so 5 gives 0x05.
  EXPECT_EQ(taskKeyOfTaskId(5), "0x05");
  EXPECT_EQ(taskKeyOfTaskId(0x1F4), "0x1f4");
}

using assignment::AssignmentPopupGeometry;

TEST(AssignmentPopupGeometry, ListScrollsAboveItsMaximumHeight) {
  // The limit is inclusive: 330 still fits without scrolling, and from 331 on the list area stays
  // at 330.
  EXPECT_FALSE(AssignmentPopupGeometry::requiresScrolling(330));
  EXPECT_EQ(AssignmentPopupGeometry::listAreaHeight(330), 330);
  EXPECT_TRUE(AssignmentPopupGeometry::requiresScrolling(331));
  EXPECT_EQ(AssignmentPopupGeometry::listAreaHeight(331), 330);
}

TEST(AssignmentPopupGeometry, TheFrameHangsBelowThePointAndStaysOffTheRightEdge) {
  struct Case {
    double x, width, superviewWidth, expectedX;
  };
  // The frame keeps 11 from the right edge: 800 - 392 - 11 = 397, so 500 is pulled back to 397
  // while 397 itself stays. The left side is not clamped, hence -20 is kept.
  for (const Case& c : {Case{100, 392, 800, 100}, Case{500, 392, 800, 397}, Case{397, 392, 800, 397},
                        Case{-20, 392, 800, -20}}) {
    SCOPED_TRACE(c.x);
    const corv::ui::Rect frame = AssignmentPopupGeometry::requiredFrame({c.x, 600}, {c.width, 250}, c.superviewWidth);
    EXPECT_EQ(frame.x, c.expectedX);
    // The y axis points up, so the origin is the bottom edge: 600 - 250 = 350.
    EXPECT_EQ(frame.y, 350) << "its top at the point";
    EXPECT_EQ(frame.size(), (corv::ui::Size{c.width, 250}));
  }
}

TEST(AssignmentPopupGeometry, AMoveGoesThroughTheUnionOfBothFrames) {
  using M = AssignmentPopupGeometry::Margins;
  // Margins are listed left, bottom, right, top, each the gap between a frame and the union around
  // it.
  struct Case {
    const char* name;
    corv::ui::Rect from, to, unionFrame;
    M start, target;
  };
  // In the first case the old frame ends at 100 + 392 = 492 and the union at 700, which leaves 208
  // on the right; its bottom is 300 - 200 = 100 above the union's. The second case swaps the
  // frames, so start and target swap too.
  const Case cases[] = {
      {"grows right and down", {100, 300, 392, 200}, {100, 200, 600, 300}, {100, 200, 600, 300}, {0, 100, 208, 0},
       {0, 0, 0, 0}},
      {"shrinks from the right and the bottom", {100, 200, 600, 300}, {100, 300, 392, 200}, {100, 200, 600, 300},
       {0, 0, 0, 0}, {0, 100, 208, 0}},
      {"moves left as it widens", {300, 100, 392, 200}, {200, 100, 600, 200}, {200, 100, 600, 200}, {100, 0, 108, 0},
       {0, 0, 0, 0}},
      {"grows upwards", {100, 100, 392, 200}, {100, 100, 392, 260}, {100, 100, 392, 260}, {0, 0, 0, 60}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AssignmentPopupGeometry::Move move = AssignmentPopupGeometry::moveFrom(c.from, c.to);
    EXPECT_EQ(move.unionFrame, c.unionFrame);
    // The start margins place the old frame inside the union and the target margins the new one,
    // so a margin is zero wherever that frame already touches the union's edge.
    EXPECT_EQ(move.start, c.start);
    EXPECT_EQ(move.target, c.target);
  }
}

}  // namespace
}  // namespace prefpane::testing
