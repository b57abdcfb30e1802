// The capture field with key events as the window gets them (native scan codes of the
// evdev keys): the combination it reports for a sequence of presses, a second field, the
// window losing activation, a refused keyboard grab, and the grab released when the
// editor's popup goes while a field is armed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <linux/input-event-codes.h>

#include "Mac/PreferencePane/Assignment/Capture/CorvaneKeystrokeCaptureStaticTextFieldView.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/tests/PopupRig.h"
#include "Mac/PreferencePane/tests/ControlTexts.h"

namespace prefpane::testing {
namespace {

// An X11 key code is the evdev code plus 8: KEY_K is 37 and reaches the window as 45.
constexpr std::uint32_t kScanCodeOffset = 8;
// HID usages, which is what the field reports. They are unrelated to the evdev codes sent in: K
// goes in as KEY_K and comes out as 14.
constexpr std::int32_t kLeftControl = 224, kLeftShift = 225, kLeftCommand = 227, kUsageK = 14;

// Keyboard grabs that the test can refuse; it counts what is held.
struct FakeGrabs {
  // The grabs held at this moment, while taken is the total so far. A grab that was taken and
  // given back at once shows in taken alone.
  int held = 0;
  int taken = 0;
  bool refuse = false;
};

// Shares the counters with the test, so they still exist when a grab is destroyed late, with the
// field or the popup that owns it.
class FakeGrab final : public KeyboardGrab {
 public:
  explicit FakeGrab(std::shared_ptr<FakeGrabs> grabs) : grabs_(std::move(grabs)) {}
  ~FakeGrab() override { release(); }
  bool grabForField(QWidget*) override {
    // A refusal changes no counter and leaves holding_ false, so the release in the destructor
    // then does nothing.
    if (grabs_->refuse) return false;
    holding_ = true;
    ++grabs_->held;
    ++grabs_->taken;
    return true;
  }
  void release() override {
    // Releasing twice counts once. That is needed because the destructor also releases, after a
    // field may already have done so.
    if (holding_) --grabs_->held;
    holding_ = false;
  }

 private:
  std::shared_ptr<FakeGrabs> grabs_;
  bool holding_ = false;
};

class FakeGrabMaker final : public KeyboardGrabMaker {
 public:
  explicit FakeGrabMaker(std::shared_ptr<FakeGrabs> grabs) : grabs_(std::move(grabs)) {}
  std::unique_ptr<KeyboardGrab> makeGrab() override { return std::make_unique<FakeGrab>(grabs_); }

 private:
  std::shared_ptr<FakeGrabs> grabs_;
};

// Reads the modifiers and the key off the field during the call and keeps copies, so a later
// capture does not change what was recorded. The focus changes are kept in order with the field
// they came from.
class RecordingCaptureDelegate : public CorvaneKeystrokeCaptureDelegate {
 public:
  void validKeyCombination(CorvaneKeystrokeCaptureStaticTextFieldView* field) override {
    combinations.push_back({field->modifiersHIDCodes(), static_cast<std::int32_t>(field->keyHIDCode())});
  }
  void textFieldFocusChangeWithFocus(CorvaneKeystrokeCaptureStaticTextFieldView* field, bool focus) override {
    focus_.push_back({field, focus});
  }
  std::vector<std::pair<std::vector<std::int32_t>, std::int32_t>> combinations;
  std::vector<std::pair<CorvaneKeystrokeCaptureStaticTextFieldView*, bool>> focus_;
};

// A key as the window gets it: press or release of an evdev key, by its scan code.
void key(QWidget* window, int evdevKey, bool press, bool autoRepeat = false) {
  // The Qt key is unknown and no modifiers are set, so the capture has to work from the scan code
  // and keep track of the held modifiers from the presses and releases themselves.
  QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                  static_cast<quint32>(evdevKey) + kScanCodeOffset, 0, 0, QString(), autoRepeat);
  QApplication::sendEvent(window, &event);
}

class KeystrokeCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 200);
    corv::ui::UIStrings::attach(window, installedControlTexts());
    // The window owns both fields as its children and deletes them; the fixture's pointers just
    // watch them.
    first = new CorvaneKeystrokeCaptureStaticTextFieldView(maker, &window);
    second = new CorvaneKeystrokeCaptureStaticTextFieldView(maker, &window);
    // The fields cover x from 10 to 209, and y from 10 to 39 and from 100 to 129. The test that
    // clicks outside them relies on this.
    first->setGeometry(10, 10, 200, 30);
    second->setGeometry(10, 100, 200, 30);
    first->setKeyStrokeDelegate(&firstDelegate);
    second->setKeyStrokeDelegate(&secondDelegate);
    window.show();
  }
  static void arm(CorvaneKeystrokeCaptureStaticTextFieldView* field) {
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
    // Handles what the click has queued, so that a test can check the capture and the grab
    // straight after arming.
    QCoreApplication::processEvents();
  }

  std::shared_ptr<FakeGrabs> grabs = std::make_shared<FakeGrabs>();
  FakeGrabMaker maker{grabs};
  QWidget window;
  QPointer<CorvaneKeystrokeCaptureStaticTextFieldView> first, second;
  RecordingCaptureDelegate firstDelegate, secondDelegate;
};

TEST_F(KeystrokeCapture, TheCombinationOfASequenceOfKeys) {
  struct Key {
    int code;
    bool press;
  };
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::vector<std::int32_t> modifiers;  // in usage order
  };
  // A shift pressed and let go on its own is forgotten. Let go while control is still held, it
  // stays part of the chord: the last case gives 224 and 225.
  const Case cases[] = {
      {"shift, command, K", {{KEY_LEFTSHIFT, true}, {KEY_LEFTMETA, true}, {KEY_K, true}}, {kLeftShift, kLeftCommand}},
      {"shift pressed and released, then K", {{KEY_LEFTSHIFT, true}, {KEY_LEFTSHIFT, false}, {KEY_K, true}}, {}},
      {"control held over a shift press and release, then K",
       {{KEY_LEFTCTRL, true}, {KEY_LEFTSHIFT, true}, {KEY_LEFTSHIFT, false}, {KEY_K, true}},
       {kLeftControl, kLeftShift}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    firstDelegate.combinations.clear();
    arm(first);
    ASSERT_TRUE(first->capturing());
    // One grab is held before the keys are sent, so the zero checked later shows that it was given
    // back.
    ASSERT_EQ(grabs->held, 1);
    for (const Key& k : c.keys) key(&window, k.code, k.press);
    key(&window, KEY_K, true, true);  // auto-repeat changes nothing
    // The capture ends in two steps: editing is over as soon as K arrives, while capturing and the
    // grab are checked after the queued events have run.
    EXPECT_FALSE(first->editing()) << "the first other key ends the capture";
    EXPECT_FALSE(first->stringValue().isEmpty()) << "it shows what it got";
    QCoreApplication::processEvents();
    EXPECT_FALSE(first->capturing());
    EXPECT_EQ(grabs->held, 0);
    // The repeated K came before this check, so a second report for it would show here.
    ASSERT_EQ(firstDelegate.combinations.size(), 1u);
    std::vector<std::int32_t> modifiers = firstDelegate.combinations[0].first;
    // The order in which the field lists its modifiers is not part of the test, so a copy is
    // sorted before the comparison.
    std::sort(modifiers.begin(), modifiers.end());
    EXPECT_EQ(modifiers, c.modifiers);
    EXPECT_EQ(firstDelegate.combinations[0].second, kUsageK);
    // Keys after the capture reach the window again.
    key(&window, KEY_K, true);
    // Another press of K after the capture has ended must not be reported to the delegate.
    EXPECT_EQ(firstDelegate.combinations.size(), 1u);
  }
}

// A key's release whose press the capture did not get (the key held before the field was
// armed, or its press taken by the desktop as a shortcut of its own, as Control+Alt+F5 is)
// changes nothing: the field goes on showing the stored chord and capturing; the next press
// gives the combination.
TEST_F(KeystrokeCapture, AReleaseWithoutItsPressLeavesTheStoredChordShown) {
  const QString stored = QStringLiteral("Control + Alt + M");
  // The first case is a lone release. The second also presses two modifiers before it, and even
  // those must not replace the chord shown.
  const std::vector<std::vector<std::pair<int, bool>>> strays = {
      {{KEY_F5, false}},
      {{KEY_LEFTCTRL, true}, {KEY_LEFTALT, true}, {KEY_F5, false}},
  };
  for (const auto& stray : strays) {
    SCOPED_TRACE(stray.size());
    firstDelegate.combinations.clear();
    first->setStringValue(stored);
    arm(first);
    ASSERT_TRUE(first->capturing());
    for (const auto& [code, press] : stray) key(&window, code, press);
    QCoreApplication::processEvents();
    EXPECT_EQ(first->stringValue(), stored);
    EXPECT_TRUE(first->editing());
    EXPECT_TRUE(first->capturing());
    EXPECT_EQ(grabs->held, 1);
    EXPECT_TRUE(firstDelegate.combinations.empty());
    // The field has to be listening still: K is reported without a new click. In the second case
    // control and alt are still held, but just the key is compared.
    key(&window, KEY_K, true);
    ASSERT_EQ(firstDelegate.combinations.size(), 1u);
    EXPECT_EQ(firstDelegate.combinations[0].second, kUsageK);
    EXPECT_NE(first->stringValue(), stored);
    key(&window, KEY_K, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(first->capturing());
  }
}

TEST_F(KeystrokeCapture, ASecondFieldTakesOverAndDeactivationStopsACapture) {
  arm(first);
  ASSERT_TRUE(first->capturing());
  arm(second);
  EXPECT_FALSE(first->capturing());
  EXPECT_TRUE(second->capturing());
  // Still one and not two: the first field gave its grab back when the second took over.
  EXPECT_EQ(grabs->held, 1);
  ASSERT_FALSE(secondDelegate.focus_.empty());
  EXPECT_EQ(secondDelegate.focus_.back(), std::make_pair(second.data(), true)) << "its own focus is told last";
  // The first field must be told that it lost the focus, but at which point among its
  // notifications is left open.
  EXPECT_NE(std::find(firstDelegate.focus_.begin(), firstDelegate.focus_.end(), std::make_pair(first.data(), false)),
            firstDelegate.focus_.end());

  // The state change is sent to the application object by hand, so the test does not depend on a
  // window system that moves the focus.
  QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
  QCoreApplication::sendEvent(qApp, &inactive);
  EXPECT_FALSE(second->capturing());
  EXPECT_EQ(grabs->held, 0);
  // Becoming active again does not resume the capture, so the K that follows must go unreported.
  QApplicationStateChangeEvent active(Qt::ApplicationActive);
  QCoreApplication::sendEvent(qApp, &active);
  key(&window, KEY_K, true);
  EXPECT_TRUE(secondDelegate.combinations.empty()) << "nothing is captured until the next click";
  EXPECT_FALSE(second->capturing());
}

TEST_F(KeystrokeCapture, ARefusedGrabTellsTheDelegateNoAndCapturesNothing) {
  // Set before the click, as the grab is asked for when the field is armed.
  grabs->refuse = true;
  arm(first);
  EXPECT_FALSE(first->capturing());
  ASSERT_FALSE(firstDelegate.focus_.empty());
  EXPECT_EQ(firstDelegate.focus_.back(), std::make_pair(first.data(), false));
  // The keys still reach the window, but without a grab the field must not take them for a
  // combination.
  key(&window, KEY_LEFTSHIFT, true);
  key(&window, KEY_K, true);
  EXPECT_TRUE(firstDelegate.combinations.empty());
}

TEST_F(KeystrokeCapture, AClickOutsideTheFieldArmsNothing) {
  // (300, 180) is to the right of both fields and below the second one.
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(300, 180));
  QCoreApplication::processEvents();
  EXPECT_FALSE(first->editing());
  // Checks the total and not the grabs held, so a grab that was taken and released again would
  // fail as well.
  EXPECT_EQ(grabs->taken, 0);
}

// The keystroke editor in its popup: a field armed there gives the keyboard back when the
// popup closes the editor or goes away.
TEST(KeystrokeCaptureInPopup, ClosingTheEditorOrThePopupReleasesTheGrab) {
  auto grabs = std::make_shared<FakeGrabs>();
  // Outlives the rig of each round, which is given a reference to it.
  FakeGrabMaker maker(grabs);
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "popup destroyed" : "editor closed");
    PopupRig rig(maker);
    // The keystroke task is the stored one (73 is "0x49"), so the popup opens its editor without a
    // choice being made.
    rig.control() = plist::Dictionary{
        {"currentAssignment", 73},
        {"assignments", plist::Dictionary{{"0x3d", plist::Value::dict({{"default", true}})},
                                          {"0x49", plist::Value::dict({{"recommendedPriority", 1}})}}}};
    rig.page.show();
    auto& popup = rig.open();
    popup.populateAssignmentWithPosition({20, 20});
    rig.settle();
    auto* editor = dynamic_cast<KeystrokeAssignmentViewController*>(popup.currentOptionsController());
    ASSERT_NE(editor, nullptr);
    // A guarded pointer, because the field is destroyed below and the test asks afterwards whether
    // it is gone.
    QPointer<CorvaneKeystrokeCaptureStaticTextFieldView> field = editor->textFieldOutlet();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    ASSERT_TRUE(field->capturing());
    ASSERT_EQ(grabs->held, 1);
    // Both ways destroy the editor, and the first one also the popup that the local reference
    // stands for. After this just the counters and the guarded pointer may be used.
    if (destroy)
      rig.popup.reset();
    else
      popup.removeOptionsControllerAdjustMatrix(false, false);
    // No events are processed in between: the grab has to be back when the call returns, not at
    // some later turn of the event loop.
    EXPECT_EQ(grabs->held, 0);
    EXPECT_TRUE(field.isNull()) << "the field went with its editor";
  }
}

}  // namespace
}  // namespace prefpane::testing
