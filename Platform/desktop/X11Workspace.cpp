#include "Platform/desktop/X11Workspace.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "Platform/desktop/X11Display.h"

namespace desktop {
namespace {

using DisplayPtr = std::unique_ptr<X11Display>;

DisplayPtr open(const std::string& name) {
  const char* chosen = name.empty() ? std::getenv("DISPLAY") : name.c_str();
  if (!chosen || !*chosen) return nullptr;
  return X11Display::open(chosen, "the workspace commands");
}

// A CARDINAL property of the root window.
std::optional<long> rootCardinal(Display* display, const char* property) {
  const Atom atom = XInternAtom(display, property, False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::optional<long> value;
  if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &remaining, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 1 && data) {
    value = reinterpret_cast<long*>(data)[0];
  }
  if (data) XFree(data);
  return value;
}

bool sendToRoot(Display* display, const char* messageType, long l0, long l1) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = DefaultRootWindow(display);
  event.xclient.message_type = XInternAtom(display, messageType, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  const bool sent = XSendEvent(display, DefaultRootWindow(display), False,
                               SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
  XFlush(display);
  return sent;
}

}  // namespace

bool X11Workspace::toggleShowingDesktop() {
  DisplayPtr display = open(display_);
  if (!display) return false;
  ::Display* x = display->get();
  bool sent = false;
  const bool held = display->use([&] {
    const std::optional<long> showing = rootCardinal(x, "_NET_SHOWING_DESKTOP");
    if (showing) sent = sendToRoot(x, "_NET_SHOWING_DESKTOP", *showing ? 0 : 1, 0);
  });
  return held && sent;
}

bool X11Workspace::switchDesktopBy(int delta) {
  DisplayPtr display = open(display_);
  if (!display) return false;
  ::Display* x = display->get();
  bool done = false;
  const bool held = display->use([&] {
    const std::optional<long> current = rootCardinal(x, "_NET_CURRENT_DESKTOP");
    const std::optional<long> count = rootCardinal(x, "_NET_NUMBER_OF_DESKTOPS");
    if (!current || !count || *count <= 0) return;
    const long target = *current + delta;
    done = target < 0 || target >= *count || sendToRoot(x, "_NET_CURRENT_DESKTOP", target, CurrentTime);
  });
  return held && done;
}

}  // namespace desktop
