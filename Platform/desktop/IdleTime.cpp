#include "Platform/desktop/IdleTime.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <memory>

#include "Platform/desktop/X11Display.h"

namespace desktop {

struct IdleTime::Display {
  std::unique_ptr<X11Display> connection;
  ::Display* x = nullptr;
  XScreenSaverInfo* info = nullptr;
};

IdleTime::IdleTime(const std::string& display) {
  auto connection = X11Display::open(display, "the idle time");
  if (!connection) throw IdleTimeError("IdleTimeIOKitError", "Error communicating with the display");
  ::Display* x = connection->get();
  bool counter = false;
  if (!connection->use([&] {
        int event = 0, error = 0;
        counter = XScreenSaverQueryExtension(x, &event, &error);
      }))
    throw IdleTimeError("IdleTimeIOKitError", "Error communicating with the display");
  XScreenSaverInfo* info = counter ? XScreenSaverAllocInfo() : nullptr;
  if (!info) throw IdleTimeError("IdleTimeIOHIDError", "Error accessing the idle counter");
  display_ = new Display{std::move(connection), x, info};
}

IdleTime::~IdleTime() {
  XFree(display_->info);
  delete display_;
}

std::uint64_t IdleTime::timeIdle() {
  bool read = false;
  unsigned long idle = 0;
  display_->connection->use([&] {
    read = XScreenSaverQueryInfo(display_->x, DefaultRootWindow(display_->x), display_->info);
    idle = display_->info->idle;
  });
  if (!read) throw IdleTimeError("IdleTimeSystemTimeError", "Cannot get system idle time");
  return std::uint64_t(idle) * 1000000u;  // milliseconds to nanoseconds
}

}  // namespace desktop
