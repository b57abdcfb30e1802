#pragma once
// Takes the keyboard for a capture field, so that no key press reaches another
// application while a key combination is recorded: the field's window grabs the keyboard.
// A grab can be refused (no window, or the display server will not give it). Capture fields
// take their grabs from the maker the window hands them (the window's own: WindowKeyboardGrabs).

#include <QPointer>
#include <QWidget>

#include <memory>

namespace prefpane {

class KeyboardGrab {
 public:
  virtual ~KeyboardGrab() = default;
  // Whether the keyboard is now taken for that field.
  virtual bool grabForField(QWidget* field) = 0;
  virtual void release() = 0;
};

// What makes the grab of a capture field as it starts to listen.
class KeyboardGrabMaker {
 public:
  virtual ~KeyboardGrabMaker() = default;
  virtual std::unique_ptr<KeyboardGrab> makeGrab() = 0;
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

// The window's grabs: each field's own top-level window takes the keyboard.
class WindowKeyboardGrabs final : public KeyboardGrabMaker {
 public:
  std::unique_ptr<KeyboardGrab> makeGrab() override { return std::make_unique<WindowKeyboardGrab>(); }
};

}  // namespace prefpane
