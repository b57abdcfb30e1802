#pragma once
// Whether Shift is in effect on the X server's core keyboard (held or locked), asked of
// the server through XKB. Without a server it never is.

#include <string>

#include "Mac/Daemon/features/wheel/QBX11ModifierMonitor.h"

class QBX11ShiftState {
 public:
  // `display` empty: $DISPLAY.
  explicit QBX11ShiftState(const std::string& display = {}) : keyboard_(nullptr, display) {}

  bool connected() const { return keyboard_.connected(); }
  bool shiftHeld() const { return keyboard_.shiftHeld(); }

 private:
  QBX11ModifierMonitor keyboard_;
};
