// A Pivex mouse's page over the fake agent on a private bus, with the window's own
// assignment popup: the forward button (0x56) given the keystroke task 73 and Ctrl+Shift+K
// captured in its editor; the agent records the chord in one write, with refresh context 2,
// equal to the dictionary written out by hand from the page's key table.

#include <QApplication>
#include <QKeyEvent>

#include <linux/input-event-codes.h>

#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/Assignment/tests/GrantedKeyboardGrabs.h"
#include "Mac/PreferencePane/MousePages/tests/MousePageOnFakeAgent.h"
#include "Mac/PreferencePane/tests/AssignmentPopupRows.h"

namespace prefpane::mousepages::testing {
namespace {

using plist::Dictionary;
using plist::Value;

// Task ids are hex keys here: 0x0a is 10, the assignment stored at the start, and 0x49 is 73, the
// keystroke row the test clicks.
Value offeredForward() {
  return Value::dict({{"0x0a", Value::dict({{"default", true}})}, {"0x49", Value::dict({{"recommendedPriority", 1}})}});
}
// The keystroke task's data before a chord is captured, as the agent's defaults give it.
Value emptyKeystroke() { return Value::dict({{"keystroke", 0}, {"modifiers", plist::Array{}}, {"name", "keystroke"}}); }
// The numbers are USB HID usages, not evdev codes: KEY_K is 37 in evdev but must be stored as 14,
// with left Ctrl as 224 and left Shift as 225, in the order they are pressed.
Value chord() {
  return Value::dict({{"keystroke", 14}, {"modifiers", Value::array({224, 225})}, {"name", "keystroke"}});
}

class MousePageKeystroke : public MousePageOnFakeAgent {
 protected:
  void SetUp() override {
    // Must be set before open(), which hands the grab maker to the page through editorServices().
    keyboardGrabs = &grantedGrabs;  // the offscreen platform grants no grab of the window's
    MousePageOnFakeAgent::SetUp();
    // A skip in the base SetUp returns only from that function, so this one has to stop itself.
    if (IsSkipped()) return;
    // Cleared after the base SetUp, which installs the recording popup, and before open(), which
    // passes the maker to the window.
    mousePagePopups = {};  // the window's own popup
  }
  prefpane::testing::GrantedKeyboardGrabs grantedGrabs;
  assignment::AssignmentPopupViewController* popup() const {
    return dynamic_cast<assignment::AssignmentPopupViewController*>(mousePage()->assignmentPopupViewController());
  }
  // Loop work can start animations and finished animations can queue loop work, so the two are run
  // in turn.
  void settleAll() {
    for (int i = 0; i < 3; ++i) {
      loop.runUntilIdle();
      driver.settle();
    }
  }
  // Walks each recorded write down to the forward button's 0x49 data. A write lacking a step on
  // that path is passed over, and so is one still holding the empty keystroke, since the whole
  // value is compared.
  std::vector<Call> writesWithChord() {
    std::vector<Call> found;
    for (const Call& call : writes()) {
      const Dictionary* settings = call.arguments.size() > 2 ? call.arguments[2].asDict() : nullptr;
      const Dictionary* controls = settings ? settings->getDict("controlIDPreferences") : nullptr;
      const Dictionary* forward = controls ? controls->getDict("0x56") : nullptr;
      const Dictionary* data = forward ? forward->getDict("assignmentData") : nullptr;
      if (data && data->get("0x49") && *data->get("0x49") == chord()) found.push_back(call);
    }
    return found;
  }
};

TEST_F(MousePageKeystroke, TheForwardButtonGetsCtrlShiftKInOneWriteOfThePagesKeyTable) {
  const Dictionary stored = {{"trackingSpeed", 30},
                             {"scrollingSpeed", 40},
                             {"onBoardingHasRun", true},
                             {"controlIDPreferences",
                              Value::dict({{"0x56", Value::dict({{"currentAssignment", 10},
                                                                 {"assignments", offeredForward()},
                                                                 {"assignmentData", Value::dict({{"0x49", emptyKeystroke()}})}})}})}};
  ASSERT_TRUE(open(0x6B025, 3, stored));
  page->refreshDeviceSettings();
  settleAll();
  // Drops the calls made while opening and refreshing, so that later counts cover the assignment
  // alone.
  agent->clearCalls();

  click(dynamic_cast<QWidget*>(hotspot(3)));
  settleAll();
  ASSERT_NE(popup(), nullptr);
  QWidget* keystroke = prefpane::testing::rowOfTask(popup(), 73);
  ASSERT_NE(keystroke, nullptr) << ::testing::PrintToString(prefpane::testing::listedTasks(popup()));
  click(keystroke);
  settleAll();
  auto* editor = dynamic_cast<KeystrokeAssignmentViewController*>(popup()->currentOptionsController());
  ASSERT_NE(editor, nullptr) << "the keystroke editor opens";
  // This click bypasses the click() helper, so the fake clock is moved on by hand to keep it apart
  // from the previous click.
  clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(editor->textFieldOutlet(), Qt::LeftButton, {}, QPoint(5, 5));
  QCoreApplication::processEvents();
  ASSERT_TRUE(editor->textFieldOutlet()->capturing());
  EXPECT_EQ(grantedGrabs.held, 1) << "the page's editor grabs with what the window was handed";
  for (int key : {KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_K}) {
    // Native scan codes are evdev codes plus 8, so K goes out as 45. The Qt key is unknown and no
    // modifiers are set, which leaves the scan code as the only source of the chord.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, static_cast<quint32>(key) + 8, 0, 0);
    QApplication::sendEvent(page->view()->window(), &press);
  }
  // Stops one millisecond short of the store delay; the advance after the check supplies the last
  // one.
  loop.advance(KeystrokeAssignmentViewController::kStoreDelay - std::chrono::milliseconds(1));
  loop.runUntilIdle();
  EXPECT_TRUE(writesWithChord().empty()) << "nothing before a tenth of a second";
  loop.advance(std::chrono::milliseconds(1));
  settleAll();

  const auto withChord = writesWithChord();
  ASSERT_EQ(withChord.size(), 1u) << "one write holds the chord";
  ASSERT_EQ(withChord.front().arguments.size(), 6u);
  EXPECT_EQ(withChord.front().arguments[5], Value(2)) << "refresh context 2";
  const Dictionary* sent = withChord.front().arguments[2].asDict();
  ASSERT_NE(sent, nullptr);
  // The page's key table with the controls as filled and the forward button's new entry.
  const Dictionary* controls = sent->getDict("controlIDPreferences");
  ASSERT_NE(controls, nullptr);
  // Only the two speeds come from the stored settings. The stored onBoardingHasRun is absent, so a
  // write that carried it along would fail. The controls are copied from the write itself and
  // prove nothing here; the forward entry is checked below.
  const Dictionary expected = {{"scrollDirectionNatural", false},
                               {"secondaryClickValue", 5},
                               {"trackingSpeed", 30},
                               {"scrollingSpeed", 40},
                               {"pivexAutoDisengage", 0},
                               {"pivex", false},
                               {"smoothScrolling", false},
                               {"pivexWheelMode", 2},
                               {"virtualHorizontalScroll", false},
                               {"currentTunableTorque", 0},
                               {"controlIDPreferences", Value(*controls)}};
  EXPECT_TRUE(*sent == expected) << Value(*sent).describe();
  const Dictionary* forward = controls->getDict("0x56");
  ASSERT_NE(forward, nullptr);
  EXPECT_EQ(forward->getInteger("currentAssignment"), 73);
  // The lookups need no null checks: writesWithChord() has already found this path in the same
  // write.
  EXPECT_EQ(*forward->getDict("assignmentData")->get("0x49"), chord());
}

}  // namespace
}  // namespace prefpane::mousepages::testing
