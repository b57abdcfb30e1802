#include "Mac/Daemon/features/wheel/QBX11ShiftState.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

struct QBX11ShiftState::Display {
  ::Display* x = nullptr;
};

QBX11ShiftState::QBX11ShiftState(const std::string& display) {
  ::Display* x = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  if (!x) return;
  int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(x, &opcode, &event, &error, &major, &minor)) {
    XCloseDisplay(x);
    return;
  }
  display_ = new Display{x};
}

QBX11ShiftState::~QBX11ShiftState() {
  if (!display_) return;
  XCloseDisplay(display_->x);
  delete display_;
}

bool QBX11ShiftState::shiftHeld() const {
  if (!display_) return false;
  XkbStateRec state{};
  if (XkbGetState(display_->x, XkbUseCoreKbd, &state) != Success) return false;
  return (state.mods & ShiftMask) != 0;
}
