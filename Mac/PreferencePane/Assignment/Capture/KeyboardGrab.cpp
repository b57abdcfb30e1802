/*
 * Switches on the keyboard grab of a field's top-level window and remembers that window, so that
 * release or destruction switches the same one off if it still exists.
 */
#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"

#include <QWindow>

namespace prefpane {

WindowKeyboardGrab::~WindowKeyboardGrab() { release(); }

bool WindowKeyboardGrab::grabForField(QWidget* field) {
  QWidget* top = field ? field->window() : nullptr;
  QWindow* window = top ? top->windowHandle() : nullptr;
  if (!window || !window->setKeyboardGrabEnabled(true)) return false;
  window_ = window;
  return true;
}

void WindowKeyboardGrab::release() {
  if (window_) window_->setKeyboardGrabEnabled(false);
  window_ = nullptr;
}

}  // namespace prefpane
