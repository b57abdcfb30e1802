#include "Platform/pointer/X11Screens.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace pointing {

X11Screens::X11Screens(std::string display) : displayName_(std::move(display)) {}
X11Screens::~X11Screens() = default;

desktop::X11Display* X11Screens::connection() {
  if (display_ && display_->lost()) display_.reset();
  if (!display_) display_ = desktop::X11Display::open(displayName_, "the screen reader");
  return display_.get();
}

std::optional<Position> X11Screens::pointerPosition() {
  std::lock_guard lock(mutex_);
  desktop::X11Display* connection = this->connection();
  if (!connection) return std::nullopt;
  ::Display* x = connection->get();
  std::optional<Position> position;
  connection->use([&] {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    // False on another screen of the server.
    if (XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
      position = Position{rootX, rootY};
  });
  return position;
}

std::vector<Monitor> readX11Monitors(::Display* x) {
  std::vector<Monitor> result;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(x, DefaultRootWindow(x), True, &count);
  if (!monitors) return result;
  for (int i = 0; i < count; ++i)
    result.push_back(Monitor{monitors[i].primary != 0, monitors[i].x, monitors[i].y,
                             static_cast<std::uint32_t>(monitors[i].width), static_cast<std::uint32_t>(monitors[i].height)});
  XRRFreeMonitors(monitors);
  return result;
}

std::vector<Monitor> X11Screens::monitors() {
  std::lock_guard lock(mutex_);
  desktop::X11Display* connection = this->connection();
  std::vector<Monitor> monitors;
  if (connection) connection->use([&] { monitors = readX11Monitors(connection->get()); });
  return monitors;
}

}  // namespace pointing
