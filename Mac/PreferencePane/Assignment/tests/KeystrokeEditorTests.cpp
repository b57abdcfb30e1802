// The keystroke editors on a host of the tests' own: which direction a capture changes
// and what survives in it, when the captures and names are stored (on the fake clock),
// and the modifier check boxes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <linux/input-event-codes.h>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeDirectionsAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/ModifiersViewController.h"
#include "Mac/PreferencePane/Assignment/tests/EditorHost.h"
#include "Mac/PreferencePane/Assignment/tests/GrantedKeyboardGrabs.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

// Sends presses without releases, so a modifier in the list is still held when the key after it
// arrives. As with the window's own events, the scan code is the evdev code plus 8.
void type(QWidget* window, std::initializer_list<int> keys) {
  for (int code : keys) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, static_cast<quint32>(code) + 8, 0, 0);
    QApplication::sendEvent(window, &event);
  }
}

plist::Dictionary direction(std::int64_t key) {
  // The label is no part of a keystroke. It is there to show that a capture changes the
  // direction's dictionary in place instead of replacing it.
  return plist::Dictionary{{"keystroke", key}, {"modifiers", plist::Array{}}, {"label", "kept"}};
}

class KeystrokeDirections : public ::testing::Test {
 protected:
  // One editor at a time: the window of the last call is destroyed here together with its child
  // widgets, so the editor whose view it holds must be gone already.
  std::unique_ptr<KeystrokeDirectionsAssignmentViewController> make(bool upDown, std::int32_t control) {
    auto model = std::make_shared<PrefDeviceModel>();
    std::unique_ptr<KeystrokeDirectionsAssignmentViewController> editor;
    if (upDown)
      editor = std::make_unique<KeystrokeUpDownAssignmentViewController>(model, control, grabs, keylessResources(),
                                                                         host.loop, &analytics);
    else
      editor = std::make_unique<KeystrokeLeftRightAssignmentViewController>(model, control, grabs, keylessResources(),
                                                                            host.loop, &analytics);
    editor->setDelegate(&host);
    window = std::make_unique<QWidget>();
    corv::ui::UIStrings::attach(*window, installedControlTexts());
    editor->view()->setParent(window.get());
    window->show();
    editor->populateContents();
    QCoreApplication::processEvents();
    return editor;
  }
  // The events are processed after the click so that the field is armed before the keys come, and
  // again so that the end of the capture is handled.
  void capture(CorvaneKeystrokeCaptureStaticTextFieldView* field, std::initializer_list<int> keys) {
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, 4));
    QCoreApplication::processEvents();
    type(window.get(), keys);
    QCoreApplication::processEvents();
  }
  // The host and the folder come before the analytics, which are set up with the host's loop and
  // the folder's path.
  EditorHost host;
  GrantedKeyboardGrabs grabs;
  corv::testing::TempDir folder;
  // The editors' analytics, whose events are recorded whatever the opt-in.
  corv::testing::RecordingQBAnalytics analytics{
      corv::testing::environmentIn(folder.path(), "com.example.suite", "com.example.brivel", host.loop, nullptr)};
  std::unique_ptr<QWidget> window;
};

TEST_F(KeystrokeDirections, ACaptureChangesOnlyItsDirectionAndKeepsItsOtherKeys) {
  struct Case {
    const char* name;
    bool upDown;
    bool second;  // the turn-down / turn-left field
    std::int32_t control;
    std::int64_t delayMs;
    std::vector<bool> analytics;  // the directions the analytics are handed, up first
  };
  // The up/down editor stores after 100 ms and the left/right one at once. Analytics are expected
  // for control 0xFF01 alone, with true for a turn up and false for a turn down.
  const Case cases[] = {
      {"turn up on the thumb wheel", true, false, 0xFF01, 100, {true}},
      {"turn down on the thumb wheel", true, true, 0xFF01, 100, {false}},
      {"turn up on another control", true, false, 0x53, 100, {}},
      {"turn right", false, false, 0x53, 0, {}},
      {"turn left", false, true, 0x53, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t task = c.upDown ? 504 : 502;
    host.settings = plist::Dictionary{};
    // Turning up is kept under "right" and turning down under "left", also for the up/down editor.
    // The keys 4 and 5 differ so that a mix-up of the two would show.
    host.defaults[task] = plist::Dictionary{{"right", direction(4)}, {"left", direction(5)}};
    host.updates = 0;
    analytics.events.clear();
    auto editor = make(c.upDown, c.control);
    // Filling the editor may itself store the defaults, so the updates are counted from here.
    const int seeded = host.updates;
    capture(c.second ? editor->secondField() : editor->firstField(), {KEY_LEFTSHIFT, KEY_K});
    if (c.delayMs > 0) {
      EXPECT_EQ(host.updates, seeded) << "not yet";
      host.loop.advance(std::chrono::milliseconds(c.delayMs));
    }
    // Shift and K together make one update, not one for each key.
    EXPECT_EQ(host.updates, seeded + 1);
    const plist::Dictionary& data = host.dataOf(task, nullptr);
    const char* changed = c.second ? "left" : "right";
    const char* kept = c.second ? "right" : "left";
    // 14 is the usage of K and 225 that of the left shift, in place of the stored key and the
    // empty list of modifiers.
    EXPECT_EQ(data.getDict(changed)->getInteger("keystroke"), 14);
    EXPECT_EQ(plist::Value(*data.getDict(changed)->getArray("modifiers")), plist::Value::array({225}));
    EXPECT_EQ(data.getDict(changed)->getString("label"), "kept");
    // The other direction must be exactly as it was: after a turn down "right" still has key 4,
    // and after a turn up "left" still has 5.
    EXPECT_EQ(plist::Value(*data.getDict(kept)), plist::Value(direction(c.second ? 4 : 5)));
    EXPECT_EQ(editor->thumbwheelCaptures(), c.analytics);
    std::vector<bool> recorded;
    for (const plist::Dictionary& event : analytics.events) {
      EXPECT_EQ(event.getString("evname"), "thumbwheel_keystroke_assignment");
      const plist::Dictionary* extra = event.getDict("extra");
      ASSERT_NE(extra, nullptr);
      // The event names its direction by which key it carries, so the presence of "turn_up" is
      // what counts and not its value.
      recorded.push_back(extra->contains("turn_up"));
    }
    EXPECT_EQ(recorded, c.analytics) << "the events the editor's own analytics were handed";
    editor->deInit();
  }
}

TEST_F(KeystrokeDirections, ADirectionWithoutADictionaryGetsNothing) {
  // Just "right" has a dictionary. The capture on the left field must not make one for "left".
  host.defaults[502] = plist::Dictionary{{"right", direction(4)}};
  auto editor = make(false, 0x53);
  capture(editor->secondField(), {KEY_K});
  EXPECT_FALSE(host.dataOf(502, nullptr).contains("left"));
  editor->deInit();
}

TEST_F(KeystrokeDirections, TheFunctionsNameIsStoredTrimmedHalfASecondAfterTheLastChangeOrAtTheClose) {
  struct Case {
    const char* name;
    QString typed;
    bool closeEarly;
    // No value means that the key must be absent, which is different from an empty name that was
    // stored.
    std::optional<std::string> stored;
  };
  const Case cases[] = {
      {"after half a second", "  Layers  ", false, "Layers"},
      {"closed within half a second", "Brushes", true, "Brushes"},
      {"only spaces", "   ", false, ""},
      {"the placeholder itself", "Custom function", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.settings = plist::Dictionary{};
    host.defaults[502] = plist::Dictionary{{"right", direction(4)}, {"left", direction(5)}};
    auto editor = make(false, 0x53);
    QLineEdit* name = editor->textFieldCustomFunctionName();
    name->setFocus();
    for (const QChar ch : c.typed) QTest::keyClick(name, ch.toLatin1());
    // The fake clock stands still while the keys are typed, so the half second runs from this
    // point: 499 ms is still too early and one more reaches 500.
    host.loop.advance(std::chrono::milliseconds(499));
    EXPECT_FALSE(host.dataOf(502, nullptr).contains("userEnteredName")) << "not before half a second";
    // Closing has to store the waiting name itself, as the clock is not moved any further in this
    // case.
    if (c.closeEarly)
      editor->deInit();
    else
      host.loop.advance(std::chrono::milliseconds(1));
    const plist::Dictionary& data = host.dataOf(502, nullptr);
    if (c.stored)
      EXPECT_EQ(data.getString("userEnteredName", "<none>"), *c.stored);
    else
      EXPECT_FALSE(data.contains("userEnteredName"));
    // The early case has closed its editor already, so each editor is closed once.
    if (!c.closeEarly) editor->deInit();
  }
}

TEST(ModifiersEditor, BoxesShowAndStoreTheLeftModifiersInTheirOrder) {
  EditorHost host;
  // 227 and 224 are the left command and control keys, and 229 is the right shift, for which there
  // is no box.
  host.defaults[604] = plist::Dictionary{{"modifiers", plist::Value::array({227, 229, 224})}};
  ModifiersViewController editor(std::make_shared<PrefDeviceModel>(), 0x53, keylessResources());
  editor.setDelegate(&host);
  editor.populateContents();
  EXPECT_EQ(host.updates, 1) << "the data was made";
  // Box i stands for usage 224 + i, so 224 and 227 check the first and the last. The right shift
  // does not check the box of the left one.
  const bool shown[] = {true, false, false, true};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(editor.checkbox(i)->isChecked(), shown[i]) << i;
  // Checks the box of the left shift, 225. The list is built anew in the order of the boxes, so
  // the stored 227, 229, 224 become 224, 225, 227.
  QTest::mouseClick(editor.checkbox(1), Qt::LeftButton, {}, QPoint(4, editor.checkbox(1)->height() / 2));
  EXPECT_EQ(plist::Value(*host.dataOf(604, nullptr).getArray("modifiers")), plist::Value::array({224, 225, 227}))
      << "the right-hand shift is dropped";
  // One more update than after filling, and without moving the clock: a click on a box is stored
  // at once.
  EXPECT_EQ(host.updates, 2);
}

}  // namespace
}  // namespace prefpane::testing
