#pragma once
// A text field that records a key combination. A left click inside it arms it (on the next
// turn): every other field stops, the field's window takes the keyboard and the field
// listens to the application's key events, eating all of them, so that no key press
// reaches anything while it records. Keys are read as keyboard usages (HID page 7) from
// the events' scan codes; the modifiers of a combination are every modifier pressed since
// the last moment no modifier was held, and the first other key ends the capture: the
// field shows the combination and, for a press, hands it to its delegate. Escape pressed
// without a modifier, a click outside the field, the window losing activation, another
// field starting, deInit and destruction end a capture without a combination; a refused
// keyboard grab tells the delegate the field lost the focus. Main thread.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"

class QKeyEvent;

namespace prefpane {

class CorvaneKeystrokeCaptureStaticTextFieldView;

class CorvaneKeystrokeCaptureDelegate {
 public:
  virtual ~CorvaneKeystrokeCaptureDelegate() = default;
  virtual void validKeyCombination(CorvaneKeystrokeCaptureStaticTextFieldView* field) = 0;
  virtual void textFieldFocusChangeWithFocus(CorvaneKeystrokeCaptureStaticTextFieldView* field, bool focus) = 0;
};

class CorvaneKeystrokeCaptureStaticTextFieldView : public CorvaneTextFieldView {
 public:
  // `grabs` makes the field's keyboard grabs; it outlives the field.
  explicit CorvaneKeystrokeCaptureStaticTextFieldView(KeyboardGrabMaker& grabs, QWidget* parent = nullptr);
  ~CorvaneKeystrokeCaptureStaticTextFieldView() override;

  void deInit();
  void setKeyStrokeDelegate(CorvaneKeystrokeCaptureDelegate* delegate) { delegate_ = delegate; }
  CorvaneKeystrokeCaptureDelegate* keyStrokeDelegate() const { return delegate_; }
  bool editing() const { return editing_; }
  void setEditing(bool editing) { editing_ = editing; }

  std::vector<std::int32_t> modifiersHIDCodes() const { return validModifiers_; }
  std::uint32_t keyHIDCode() const { return validKey_; }

  void setNoKeyCombinationStringValue(const QString& text);
  void setDisplayedKeyCombinationWithModifiersWithKeyHIDCode(const std::vector<std::int32_t>& modifiers,
                                                            std::uint32_t key);

  void scheduleStartKeyboardCallbacks();
  void startKeyboardCallbacks();
  void stopKeyboardCallbacks();
  bool swallowKeystrokes();
  void unswallowKeystrokes();
  bool modifiersLifted() const;
  // One key of the keyboard page pressed (value 1) or released (0).
  void keyboardValue(std::uint32_t usage, int value);

  // Whether the field holds the keyboard and listens to keys now.
  bool capturing() const { return listening_; }
  bool swallowing() const { return grab_ != nullptr; }
  // The live fields, oldest first.
  static std::vector<CorvaneKeystrokeCaptureStaticTextFieldView*> liveFields();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void mouseDownAnywhere(QObject* watched, QEvent* event);
  bool keyEvent(QKeyEvent* event);
  void applicationStateChanged(Qt::ApplicationState state);
  // Stops capturing, the shown text as it was, on the next turn.
  void endCapture(const char* why);
  void tellFocus(CorvaneKeystrokeCaptureStaticTextFieldView* field, bool focus);

  CorvaneKeystrokeCaptureDelegate* delegate_ = nullptr;
  bool editing_ = false;
  bool monitoring_ = false;  // the mouse monitor is installed
  bool listening_ = false;   // the key listener ("HID manager") is on
  std::map<std::uint32_t, int> modifierState_;
  std::uint32_t lastKey_ = 0;
  std::vector<std::int32_t> validModifiers_;
  std::uint32_t validKey_ = 0;
  KeyboardGrabMaker& grabs_;
  std::unique_ptr<KeyboardGrab> grab_;
  std::pair<const void*, quint64> lastClick_{nullptr, 0};
};

// A formatter that keeps a field's text whatever is typed.
class KeyCaptureCustomFormatter {
 public:
  void setStringValue(QString value) { stringValue_ = std::move(value); }
  QString stringForObjectValue(const QVariant&) const { return stringValue_; }
  bool getObjectValueForString(QString& object, const QString& string) const {
    object = string;
    return true;
  }
  bool isPartialStringValid(const QString&) const { return false; }

 private:
  QString stringValue_;
};

}  // namespace prefpane
