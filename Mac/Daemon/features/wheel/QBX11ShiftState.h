#pragma once
// Whether Shift is in effect on the X server's core keyboard (held or locked), and whether
// Option (Alt) is, asked of the server through XKB. Without a server neither ever is.

#include <string>

#include "Mac/Daemon/features/wheel/QBX11ModifierMonitor.h"

class QBX11ShiftState {
 public:
  // `display` empty: $DISPLAY.
  explicit QBX11ShiftState(const std::string& display = {}) : keyboard_(display) {}

  bool connected() const { return keyboard_.connected(); }
  bool shiftHeld() const { return keyboard_.shiftHeld(); }
  bool optionHeld() const { return keyboard_.optionHeld(); }

 private:
  QBX11ModifierMonitor keyboard_;
};
