#include "Platform/desktop/IdleTime.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace desktop {

struct IdleTime::Display {
  ::Display* x = nullptr;
  XScreenSaverInfo* info = nullptr;
};

IdleTime::IdleTime(const std::string& display) : display_(new Display) {
  display_->x = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  if (!display_->x) {
    delete display_;
    throw IdleTimeError("IdleTimeIOKitError", "Error communicating with the display");
  }
  int event = 0, error = 0;
  if (!XScreenSaverQueryExtension(display_->x, &event, &error) || !(display_->info = XScreenSaverAllocInfo())) {
    XCloseDisplay(display_->x);
    delete display_;
    throw IdleTimeError("IdleTimeIOHIDError", "Error accessing the idle counter");
  }
}

IdleTime::~IdleTime() {
  XFree(display_->info);
  XCloseDisplay(display_->x);
  delete display_;
}

std::uint64_t IdleTime::timeIdle() {
  if (!XScreenSaverQueryInfo(display_->x, DefaultRootWindow(display_->x), display_->info))
    throw IdleTimeError("IdleTimeSystemTimeError", "Cannot get system idle time");
  return std::uint64_t(display_->info->idle) * 1000000u;  // milliseconds to nanoseconds
}

}  // namespace desktop
