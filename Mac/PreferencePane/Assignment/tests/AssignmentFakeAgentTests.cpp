// The assignment popup of a mouse's control over the fake agent on a private bus: a
// keystroke picked for a button and captured as Ctrl+Shift+K, and a keystroke on "up" of
// the gesture button's custom set, each reach the agent once, in the page's whole settings,
// a tenth of a second (on the window's fake clock) after the capture; a web address typed
// just before the popup closes is still stored.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <linux/input-event-codes.h>

#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"
#include "Mac/PreferencePane/Assignment/tests/GrantedKeyboardGrabs.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/OpenActionViewController.h"
#include "Mac/PreferencePane/Assignment/Gestures/AssignmentOptionsGestureEnableController.h"
#include "Mac/PreferencePane/Assignment/Gestures/CustomGestureViewController.h"
#include "Mac/PreferencePane/Assignment/tests/PopupOnFakeAgent.h"

namespace prefpane::testing {
namespace {

constexpr std::int32_t kGestureSettings = 0xC4;

// The agent's defaults of the keystroke and of the web page task.
class EditorDefaults final : public agent::ActionServices {
 public:
  std::optional<plist::Dictionary> defaultAssignmentDataForTask(std::int32_t task) override {
    if (task == 73) return plist::Dictionary{{"keystroke", 0}, {"modifiers", plist::Array{}}, {"name", "keystroke"}};
    if (task == 71) return plist::Dictionary{{"URL", ""}};
    return std::nullopt;
  }
};

plist::Value keystrokeEntry() {
  return plist::Value::dict({{"keystroke", 0}, {"modifiers", plist::Array{}}, {"name", "keystroke"}});
}

class KeystrokeOnFakeAgent : public PopupOnFakeAgent {
 protected:
  void SetUp() override {
    keyboardGrabs = &grantedGrabs;  // the offscreen platform grants no grab of the window's
    PopupOnFakeAgent::SetUp();
  }
  GrantedKeyboardGrabs grantedGrabs;
  void configureAgent(agent::Neighbours& n) override { n.actions = std::make_shared<EditorDefaults>(); }
  // Control 0x51 runs Back and offers the keystroke; control 0x52 runs the gesture button,
  // whose gesture settings (control 0xc4) offer the presets and the custom set.
  plist::Dictionary initialSettings() const override {
    auto direction = [] {
      return plist::Value::dict({{"currentAssignment", 0}, {"assignmentData", plist::Value::dict({{"0x49", keystrokeEntry()}})}});
    };
    const plist::Value custom = plist::Value::dict(
        {{"order", 6},
         {"currentAssignments", plist::Value::dict({{"up", direction()}, {"down", direction()}, {"left", direction()},
                                                    {"right", direction()}, {"button", direction()}})},
         {"assignments", plist::Value::dict({{"0x00", plist::Value::dict({{"default", true}})},
                                             {"0x49", plist::Value::dict({})}})}});
    return plist::Dictionary{
        {"ControlIDToGestureSettingsControlID", plist::Value::dict({{"0x52", kGestureSettings}})},
        {"controlIDPreferences",
         plist::Value::dict(
             {{"0x51", plist::Value::dict({{"currentAssignment", 153},
                                           {"assignments", plist::Value::dict({{"0x99", plist::Value::dict({{"default", true}})},
                                                                               {"0x49", plist::Value::dict({{"recommendedPriority", 1}})},
                                                                               {"0x47", plist::Value::dict({{"recommendedPriority", 2}})}})}})},
              {"0x52", plist::Value::dict({{"currentAssignment", 156},
                                           {"assignments", plist::Value::dict({{"0x9c", plist::Value::dict({{"default", true}})}})}})},
              {"0xc4", plist::Value::dict({{"currentAssignment", 400},
                                           {"assignments", plist::Value::dict({{"0x190", plist::Value::dict({{"order", 1}})},
                                                                               {"0x1f4", custom}})}})}})}};
  }
  // Arms the keystroke editor's field and types Ctrl+Shift+K into the window.
  void captureControlShiftK(KeystrokeAssignmentViewController& editor) {
    click(editor.textFieldOutlet(), QPoint(5, 5));
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor.textFieldOutlet()->capturing());
    for (int key : {KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_K}) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, static_cast<quint32>(key) + 8, 0, 0);
      QApplication::sendEvent(pageView.window(), &press);
    }
  }
  // How many of the page's writes so far hold the chord at that place of the settings.
  std::size_t writesWithChord(const std::vector<std::string>& path) {
    const plist::Value chord = plist::Value::dict(
        {{"keystroke", 14}, {"modifiers", plist::Value::array({224, 225})}, {"name", "keystroke"}});
    std::size_t count = 0;
    for (const plist::Dictionary& written : writes()) {
      plist::Value value(written);
      const plist::Value* at = &value;
      for (const std::string& key : path) at = at ? at->get(key) : nullptr;
      if (at && *at == chord) ++count;
    }
    return count;
  }
  // Lets the chord's tenth of a second pass on the window's clock, and counts the writes
  // that hold it before and after.
  void expectOneWriteATenthOfASecondLater(const std::vector<std::string>& path) {
    loop.advance(KeystrokeAssignmentViewController::kStoreDelay - std::chrono::milliseconds(1));
    loop.runUntilIdle();
    EXPECT_EQ(writesWithChord(path), 0u) << "nothing stored before a tenth of a second";
    loop.advance(std::chrono::milliseconds(1));
    settleAll();
    EXPECT_EQ(writesWithChord(path), 1u) << "stored at a tenth of a second, once";
  }
};

TEST_F(KeystrokeOnFakeAgent, AKeystrokeCapturedForAButtonReachesTheAgentOnce) {
  openPopup(0x51);
  pickTask(73);
  auto* editor = dynamic_cast<KeystrokeAssignmentViewController*>(popup()->currentOptionsController());
  ASSERT_NE(editor, nullptr);
  ASSERT_FALSE(writes().empty()) << "the choice is sent at once";
  EXPECT_EQ(writes().back().getDict("controlIDPreferences")->getDict("0x51")->getInteger("currentAssignment"), 73);
  captureControlShiftK(*editor);
  expectOneWriteATenthOfASecondLater({"controlIDPreferences", "0x51", "assignmentData", "0x49"});
}

TEST_F(KeystrokeOnFakeAgent, AKeystrokeOnUpOfTheCustomSetReachesTheAgentOnce) {
  openPopup(0x52);
  auto* gestures = dynamic_cast<AssignmentOptionsGestureEnableController*>(popup()->currentOptionsController());
  ASSERT_NE(gestures, nullptr) << "the gesture button's editor opens with the popup";
  QRadioButton* customSet = nullptr;
  for (QRadioButton* radio : gestures->radios())
    if (radio->group()->id(radio) == 500) customSet = radio;
  ASSERT_NE(customSet, nullptr);
  click(customSet, QPoint(4, customSet->height() / 2));
  settleAll();
  ASSERT_FALSE(writes().empty());
  EXPECT_EQ(writes().back().getDict("controlIDPreferences")->getDict("0xc4")->getInteger("currentAssignment"), 500);

  click(gestures->customizeButtonOutlet(), QPoint(4, 4));
  settleAll();
  CustomGestureViewController* custom = gestures->customGestureViewController();
  ASSERT_NE(custom, nullptr);
  QPushButton* up = custom->directionButtons().at(3);
  click(up, QPoint(4, 4));
  settleAll();
  CorvaneCategorizedRadioTableView* tasks = custom->assignmentTableOutlet();
  int row = -1;
  for (int i = 0; i < static_cast<int>(tasks->contents().size()); ++i)
    if (tasks->contents()[i].type == CorvaneCategorizedRadioTableView::kRadio && tasks->contents()[i].tag == 73) row = i;
  ASSERT_GE(row, 0);
  click(tasks->radioAt(row), QPoint(6, tasks->radioAt(row)->height() / 2));
  settleAll();
  auto* editor = dynamic_cast<KeystrokeAssignmentViewController*>(custom->currentOptionsController());
  ASSERT_NE(editor, nullptr);
  captureControlShiftK(*editor);
  expectOneWriteATenthOfASecondLater(
      {"controlIDPreferences", "0xc4", "assignments", "0x1f4", "currentAssignments", "up", "assignmentData", "0x49"});
  EXPECT_EQ(writes().back().getDict("controlIDPreferences")->getDict("0xc4")->getDict("assignments")->getDict("0x1f4")
                ->getDict("currentAssignments")->getDict("up")->getInteger("currentAssignment"),
            73);
}

TEST_F(KeystrokeOnFakeAgent, AWebAddressTypedJustBeforeThePopupClosesIsStored) {
  openPopup(0x51);
  const std::size_t before = writes().size();
  pickTask(71);
  auto* editor = dynamic_cast<OpenActionViewController*>(popup()->currentOptionsController());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(writes().size(), before) << "a web page task without its address is not sent";
  QLineEdit* field = editor->pathEntryTextFieldOutlet();
  click(field, QPoint(5, 5));
  for (const QChar ch : QString("  https://corvane.example/a  ")) QTest::keyClick(field, ch.toLatin1());
  loop.advance(OpenActionViewController::kSaveDelay - std::chrono::milliseconds(1));
  QTest::keyClick(popup()->view(), Qt::Key_Escape);
  settleAll();
  ASSERT_EQ(popup(), nullptr) << "closed";
  const std::vector<plist::Dictionary> written = writes();
  ASSERT_FALSE(written.empty());
  const plist::Dictionary* control = written.back().getDict("controlIDPreferences")->getDict("0x51");
  ASSERT_NE(control, nullptr);
  ASSERT_NE(control->getDict("assignmentData"), nullptr);
  EXPECT_EQ(control->getDict("assignmentData")->getDict("0x47")->getString("URL"), "https://corvane.example/a")
      << "stored trimmed as the popup closed";
  EXPECT_EQ(control->getInteger("currentAssignment"), 71) << "assigned with its address";
}

}  // namespace
}  // namespace prefpane::testing
