#include "Platform/pointer/X11PointerControl.h"

#include <X11/Xlib.h>

namespace pointing {

X11PointerControl::X11PointerControl(std::string display) : displayName_(std::move(display)) {}
X11PointerControl::~X11PointerControl() = default;

desktop::X11Display* X11PointerControl::connection() {
  if (display_ && display_->lost()) display_.reset();
  if (!display_) display_ = desktop::X11Display::open(displayName_, "the pointer control");
  return display_.get();
}

bool X11PointerControl::IsControlHeld() {
  std::lock_guard lock(mutex_);
  desktop::X11Display* connection = this->connection();
  if (!connection) return false;
  ::Display* x = connection->get();
  bool held = false;
  connection->use([&] {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    held = XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask) &&
           (mask & ControlMask) != 0;
  });
  return held;
}

bool X11PointerControl::Warp(Position to) {
  std::lock_guard lock(mutex_);
  desktop::X11Display* connection = this->connection();
  if (!connection) return false;
  ::Display* x = connection->get();
  return connection->use([&] {
    XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, static_cast<int>(to.x), static_cast<int>(to.y));
    XSync(x, False);  // moved once this returns
  });
}

}  // namespace pointing
