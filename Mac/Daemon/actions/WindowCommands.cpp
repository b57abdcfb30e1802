#include "Mac/Daemon/actions/WindowCommands.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Platform/desktop/X11Display.h"

namespace {

constexpr long kNetWmStateToggle = 2;
constexpr long kSourceApplication = 1;

Window activeWindow(Display* display, Window root) {
  const Atom netActiveWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  Window window = None;
  if (XGetWindowProperty(display, root, netActiveWindow, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &remaining, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data) {
    window = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
  }
  if (data) XFree(data);
  return window;
}

bool sendToRoot(Display* display, Window root, Window window, Atom messageType, long l0, long l1, long l2) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = messageType;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = kSourceApplication;
  return XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
}

}  // namespace

bool performWindowCommandOnDisplay(WindowCommand command, const char* displayName) {
  if (!displayName || !*displayName) return false;
  const auto connection = desktop::X11Display::open(displayName, "the window commands");
  if (!connection) return false;
  Display* display = connection->get();
  bool sent = false;
  const bool held = connection->use([&] {
    const Window root = DefaultRootWindow(display);
    const Window window = activeWindow(display, root);
    if (window == None) return;
    switch (command) {
      case WindowCommand::Minimize:
        sent = sendToRoot(display, root, window, XInternAtom(display, "WM_CHANGE_STATE", False), IconicState, 0, 0);
        break;
      case WindowCommand::ToggleFullScreen:
        sent = sendToRoot(display, root, window, XInternAtom(display, "_NET_WM_STATE", False), kNetWmStateToggle,
                          static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)), 0);
        break;
      case WindowCommand::ToggleMaximized:
        sent = sendToRoot(display, root, window, XInternAtom(display, "_NET_WM_STATE", False), kNetWmStateToggle,
                          static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                          static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)));
        break;
    }
    XFlush(display);
  });
  return held && sent;
}

bool X11WindowCommands::perform(WindowCommand command) {
  return performWindowCommandOnDisplay(command, displayName_.c_str());
}
