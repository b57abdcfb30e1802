#pragma once
// Takes the keyboard for a capture field, so that no key press reaches another
// application while a key combination is recorded: the field's window grabs the keyboard.
// A grab can be refused (no window, or the display server will not give it).

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace prefpane {

class KeyboardGrab {
 public:
  virtual ~KeyboardGrab() = default;
  // Whether the keyboard is now taken for that field.
  virtual bool grabForField(QWidget* field) = 0;
  virtual void release() = 0;

  // The grab capture fields take from now on (made by the factory; the window's by default).
  using Factory = std::function<std::unique_ptr<KeyboardGrab>()>;
  static std::unique_ptr<KeyboardGrab> make();
  static void setFactory(Factory factory);
};

// The grab of the field's top-level window (QWindow::setKeyboardGrabEnabled).
class WindowKeyboardGrab final : public KeyboardGrab {
 public:
  ~WindowKeyboardGrab() override;
  bool grabForField(QWidget* field) override;
  void release() override;

 private:
  QPointer<QWindow> window_;
};

}  // namespace prefpane
