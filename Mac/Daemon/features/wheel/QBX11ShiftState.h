#pragma once
// Whether Shift is in effect on the X server's core keyboard (held or locked), asked of
// the server through XKB. Without a server it never is.

#include <memory>
#include <string>

class QBX11ShiftState {
 public:
  // `display` empty: $DISPLAY.
  explicit QBX11ShiftState(const std::string& display = {});
  ~QBX11ShiftState();
  QBX11ShiftState(const QBX11ShiftState&) = delete;
  QBX11ShiftState& operator=(const QBX11ShiftState&) = delete;

  bool connected() const { return display_ != nullptr; }
  bool shiftHeld() const;

 private:
  struct Display;
  Display* display_ = nullptr;
};
