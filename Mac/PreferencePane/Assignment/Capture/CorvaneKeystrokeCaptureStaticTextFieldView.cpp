/*
 * Turns a text field into a recorder for one key combination. A click inside sets editing_ and,
 * deferred, startKeyboardCallbacks grabs the keyboard and sets listening_; eventFilter then
 * swallows key events and feeds presses and releases through keyEvent to keyboardValue, which
 * collects modifiers until another key is pressed. The combination is shown, the delegate told,
 * and a deferred stop gives the keyboard back. Escape or a click outside ends a capture without a
 * combination. A registry shared by the fields lets the one that starts stop the others.
 */
#include "Mac/PreferencePane/Assignment/Capture/CorvaneKeystrokeCaptureStaticTextFieldView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <string>

#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/CorvUIControls/HIDUtils.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardUsageOfScanCode.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "CorvaneKeystrokeCaptureStaticTextFieldView";
constexpr std::uint32_t kFirstModifier = 0xE0;
constexpr std::uint32_t kLastModifier = 0xE7;
constexpr std::uint32_t kEscapeUsage = 0x29;

// Holds the fields weakly: a destroyed field reads as null, is skipped by liveFields and is
// dropped at the next construction or deInit.
std::vector<QPointer<CorvaneKeystrokeCaptureStaticTextFieldView>>& registry() {
  static std::vector<QPointer<CorvaneKeystrokeCaptureStaticTextFieldView>> fields;
  return fields;
}

bool isModifier(std::uint32_t usage) { return usage >= kFirstModifier && usage <= kLastModifier; }

std::string describeState(const std::map<std::uint32_t, int>& state) {
  std::string text;
  for (const auto& [usage, value] : state) text += std::to_string(usage) + "=" + std::to_string(value) + " ";
  return text;
}
}  // namespace

CorvaneKeystrokeCaptureStaticTextFieldView::CorvaneKeystrokeCaptureStaticTextFieldView(KeyboardGrabMaker& grabs,
                                                                                       QWidget* parent)
    : CorvaneTextFieldView(parent), grabs_(grabs) {
  // The mouse monitor sees every event of the application; it passes them all on.
  qApp->installEventFilter(this);
  monitoring_ = true;
  auto& fields = registry();
  std::erase_if(fields, [](const auto& f) { return f.isNull(); });
  fields.push_back(this);
}

CorvaneKeystrokeCaptureStaticTextFieldView::~CorvaneKeystrokeCaptureStaticTextFieldView() {
  // Cleared first, because deInit may stop a running capture, and that would report a focus change
  // to the delegate with a field already being destroyed.
  delegate_ = nullptr;
  deInit();
}

// Returns a copy, so a loop over it is not disturbed when the registry changes. The raw pointers
// hold just as long as the fields do: use them at once and do not store them.
std::vector<CorvaneKeystrokeCaptureStaticTextFieldView*> CorvaneKeystrokeCaptureStaticTextFieldView::liveFields() {
  std::vector<CorvaneKeystrokeCaptureStaticTextFieldView*> out;
  for (const auto& f : registry())
    if (f) out.push_back(f.data());
  return out;
}

// May run twice, once by a caller and again from the destructor: monitoring_ guards the filter and
// the other steps do nothing the second time. The capture is stopped before the field leaves the
// registry, so this field is among those told that focus is lost.
void CorvaneKeystrokeCaptureStaticTextFieldView::deInit() {
  if (monitoring_) {
    paneLog(kTag, 3, "-- removing event monitor");
    qApp->removeEventFilter(this);
    monitoring_ = false;
  }
  stopKeyboardCallbacks();
  std::erase_if(registry(), [this](const auto& f) { return f.isNull() || f.data() == this; });
}

void CorvaneKeystrokeCaptureStaticTextFieldView::setNoKeyCombinationStringValue(const QString& text) {
  setStringValue(text);
}

void CorvaneKeystrokeCaptureStaticTextFieldView::setDisplayedKeyCombinationWithModifiersWithKeyHIDCode(
    const std::vector<std::int32_t>& modifiers, std::uint32_t key) {
  setStringValue(HIDUtils::getDisplayedKeyCombinationWithModifiersWithKeyHIDCode(corv::ui::UIStrings::of(*this), modifiers,
                                                                                 static_cast<std::int32_t>(key)));
  // Key events stop counting at once, while listening_ stays true until the deferred stop, so
  // those arriving in between are still swallowed. The QPointer covers a field destroyed before
  // that step runs.
  editing_ = false;
  QPointer<CorvaneKeystrokeCaptureStaticTextFieldView> self(this);
  corv::ui::performLater(this, [self] {
    if (self) self->stopKeyboardCallbacks();
  });
}

bool CorvaneKeystrokeCaptureStaticTextFieldView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      mouseDownAnywhere(watched, event);
      return false;
    case QEvent::ApplicationStateChange:
      if (watched == qApp) applicationStateChanged(static_cast<QApplicationStateChangeEvent*>(event)->applicationState());
      return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
      if (!listening_) return false;
      // Qt sends ShortcutOverride ahead of the KeyPress for the same key. It is swallowed but not
      // fed on, or one press would count twice.
      if (event->type() != QEvent::ShortcutOverride) keyEvent(static_cast<QKeyEvent*>(event));
      paneLog(kTag, 3, "-- slurrp... swallowing keystrokes");
      return true;
    default:
      return false;
  }
}

void CorvaneKeystrokeCaptureStaticTextFieldView::mouseDownAnywhere(QObject* watched, QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  // A press travels up from the widget under the pointer; it counts once.
  if (mouse->button() != Qt::LeftButton || !watched->isWidgetType()) return;
  // The event's address alone would not do, since a later press may reuse it; the timestamp tells
  // the two apart.
  const std::pair<const void*, quint64> click{event, mouse->timestamp()};
  if (click == lastClick_) return;
  lastClick_ = click;
  const QPoint inField = mapFromGlobal(mouse->globalPosition().toPoint());
  paneLog(kTag, 3, "-- click at (%d, %d) in a field of %d x %d", inField.x(), inField.y(), width(), height());
  // The far edges are outside: in a field 100 wide, x from 0 to 99 is a hit and 100 is not. For a
  // hidden field every press counts as outside.
  if (!isVisible() || inField.x() < 0 || inField.y() < 0 || inField.x() >= width() || inField.y() >= height()) {
    paneLog(kTag, 3, "Clicked outside the CorvaneKeystrokeCaptureStaticTextFieldView!");
    // The user has gone on to something else: the keys are theirs again.
    if (editing_ || listening_) endCapture("a click outside the field");
    return;
  }
  paneLog(kTag, 3, "Clicked inside the CorvaneKeystrokeCaptureStaticTextFieldView!");
  editing_ = true;
  scheduleStartKeyboardCallbacks();
}

void CorvaneKeystrokeCaptureStaticTextFieldView::scheduleStartKeyboardCallbacks() {
  QPointer<CorvaneKeystrokeCaptureStaticTextFieldView> self(this);
  corv::ui::performLater(this, [self] {
    if (self) self->startKeyboardCallbacks();
  });
}

void CorvaneKeystrokeCaptureStaticTextFieldView::tellFocus(CorvaneKeystrokeCaptureStaticTextFieldView* field,
                                                           bool focus) {
  // Goes to this field's own delegate, even when the field reported on is another one.
  if (delegate_) delegate_->textFieldFocusChangeWithFocus(field, focus);
}

void CorvaneKeystrokeCaptureStaticTextFieldView::startKeyboardCallbacks() {
  for (CorvaneKeystrokeCaptureStaticTextFieldView* other : liveFields()) {
    if (other == this) continue;
    tellFocus(other, false);
    other->stopKeyboardCallbacks();
  }
  // Must follow the loop: stopping a listening field reports false for every live field, this one
  // included, and would otherwise undo this true.
  tellFocus(this, true);
  if (!swallowKeystrokes()) {
    paneLog(kTag, 3, "-- accessibility access was not granted. Not listening for keystrokes then.");
    return;
  }
  if (listening_) {
    paneLog(kTag, 3, "-- we have already started keyboard callbacks");
    return;
  }
  listening_ = true;
}

// True means a grab is held, whether new or from an earlier click. On failure it takes back the
// focus that startKeyboardCallbacks has just reported, and grab_ stays empty, so a later click can
// try again.
bool CorvaneKeystrokeCaptureStaticTextFieldView::swallowKeystrokes() {
  if (grab_) {
    paneLog(kTag, 0, "-- an event tap has already been created, and is currently active.");
    return true;
  }
  // Reading keys needs no permission here: the window's own key events are read.
  paneLog(kTag, 3, "-- accessibility is approved, and input monitoring granted");
  std::unique_ptr<KeyboardGrab> grab = grabs_.makeGrab();
  if (!grab || !grab->grabForField(this)) {
    paneLog(kTag, 3, "-- CGEventTapCreate failed");
    tellFocus(this, false);
    return false;
  }
  grab_ = std::move(grab);
  paneLog(kTag, 3, "-- Starting to swallow keystrokes");
  return true;
}

void CorvaneKeystrokeCaptureStaticTextFieldView::unswallowKeystrokes() {
  if (!grab_) {
    paneLog(kTag, 3, "-- Keystrokes are not being swallowed at this point.");
    return;
  }
  paneLog(kTag, 3, "-- Stopping to swallow keystrokes");
  grab_->release();
  grab_.reset();
}

void CorvaneKeystrokeCaptureStaticTextFieldView::stopKeyboardCallbacks() {
  // Done before the listening_ check, so a grab is given back even when the field was not
  // listening.
  unswallowKeystrokes();
  if (!listening_) {
    paneLog(kTag, 3, "-- we have already stopped keyboard callbacks");
    return;
  }
  // Cleared before the delegate is told, so a stop called from within that report returns at the
  // check above.
  listening_ = false;
  for (CorvaneKeystrokeCaptureStaticTextFieldView* field : liveFields()) tellFocus(field, false);
}

// True for an empty map too, so the first key of a capture also starts from a clean state.
bool CorvaneKeystrokeCaptureStaticTextFieldView::modifiersLifted() const {
  return std::none_of(modifierState_.begin(), modifierState_.end(), [](const auto& m) { return m.second == 1; });
}

bool CorvaneKeystrokeCaptureStaticTextFieldView::keyEvent(QKeyEvent* event) {
  // A held key repeats its press; just the first one counts.
  if (event->isAutoRepeat()) return true;
  const std::uint32_t usage = keyboardUsageOfScanCode(event->nativeScanCode());
  keyboardValue(usage, event->type() == QEvent::KeyPress ? 1 : 0);
  return true;
}

void CorvaneKeystrokeCaptureStaticTextFieldView::keyboardValue(std::uint32_t usage, int value) {
  if (!editing_) {
    // Events that arrive after a capture has ended also wipe what was half collected, so nothing
    // carries over into the next one.
    paneLog(kTag, 3, "-- CorvaneKeystrokeCaptureStaticTextFieldView is not currently focused. Ignoring keystrokes.");
    modifierState_.clear();
    lastKey_ = 0;
    return;
  }
  if (modifiersLifted()) {
    paneLog(kTag, 3, "-- all modifiers were previously lifted.");
    modifierState_.clear();
    lastKey_ = 0;
  }
  // Escape alone is the way out of a capture, as in the desktop's own shortcut editors.
  if (usage == kEscapeUsage && modifierState_.empty()) {
    // The press ends the capture; a release returns here without effect. With Shift held the map
    // is not empty, so Escape passes on and is captured as the key of a combination.
    if (value == 1) endCapture("Escape");
    return;
  }
  if (isModifier(usage)) {
    paneLog(kTag, 3, "-- modifier pressed");
    // A release is stored as 0, not erased. Once no entry is 1, the modifiersLifted check at the
    // next event empties the map.
    modifierState_[usage] = value;
    paneLog(kTag, 3, "-- modifiers state: %s", describeState(modifierState_).c_str());
    return;
  }
  if (value == 0) {
    // A key's release whose press this capture did not get (held before the field was
    // armed, or taken by the desktop as a shortcut of its own): the field goes on showing
    // what is stored and waits for a press.
    paneLog(kTag, 3, "-- a key released without its press in this capture: ignored");
    return;
  }
  lastKey_ = usage;
  // Usage 0 gives no key to show, so the capture stays open and waits for another press.
  if (usage == 0) return;
  std::vector<std::int32_t> modifiers;
  // The map is sorted by usage, so the order of pressing does not matter: 0xE1 then 0xE0 gives the
  // same list as 0xE0 then 0xE1.
  for (const auto& [modifier, state] : modifierState_) modifiers.push_back(static_cast<std::int32_t>(modifier));
  setDisplayedKeyCombinationWithModifiersWithKeyHIDCode(modifiers, usage);
  if (!delegate_) return;
  // Stored before validKeyCombination is called, so the delegate finds the new combination in the
  // field. Without a delegate the combination is shown but not kept here.
  validModifiers_ = modifiers;
  validKey_ = usage;
  modifierState_.clear();
  paneLog(kTag, 3, "-- we now have a valid key combination.");
  delegate_->validKeyCombination(this);
}

// Leaves the shown text and the last valid combination as they were; just the half-collected state
// is dropped.
void CorvaneKeystrokeCaptureStaticTextFieldView::endCapture(const char* why) {
  paneLog(kTag, 3, "-- the capture ends without a combination: %s", why);
  editing_ = false;
  modifierState_.clear();
  lastKey_ = 0;
  // Like a shown combination: the key's own release is still swallowed.
  QPointer<CorvaneKeystrokeCaptureStaticTextFieldView> self(this);
  corv::ui::performLater(this, [self] {
    if (self) self->stopKeyboardCallbacks();
  });
}

void CorvaneKeystrokeCaptureStaticTextFieldView::applicationStateChanged(Qt::ApplicationState state) {
  if (state == Qt::ApplicationActive) return;
  // Stops at once, not deferred, so the keyboard is not held while another application is in use.
  stopKeyboardCallbacks();
}

}  // namespace prefpane
