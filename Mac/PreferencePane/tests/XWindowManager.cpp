#include "Mac/PreferencePane/tests/XWindowManager.h"
#include "testing/Patience.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace prefpane::testing {
namespace {

// Whether a window manager has set its check window on the root window.
bool announced(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool set = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                      &count, &after, &data) == Success &&
                   type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return set;
}

// Whether the manager takes windows in: a probe window mapped on the display is reparented
// into a frame. The manager announces itself before its event loop runs, and a window
// mapped while it still starts can be passed over for good: a probe not framed within a
// second is replaced by a new one, until the run's ceiling.
bool framesAProbe(Display* display, std::chrono::steady_clock::time_point until) {
  const Window root = DefaultRootWindow(display);
  bool framed = false;
  while (!framed && std::chrono::steady_clock::now() < until) {
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 16, 16, 0, 0, 0);
    XSelectInput(display, probe, StructureNotifyMask);
    XMapWindow(display, probe);
    XFlush(display);
    const auto retry = std::min(until, std::chrono::steady_clock::now() + std::chrono::seconds(1));
    while (!framed && std::chrono::steady_clock::now() < retry) {
      XEvent event;
      if (XCheckTypedWindowEvent(display, probe, ReparentNotify, &event)) {
        framed = event.xreparent.parent != root;
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
  }
  return framed;
}

}  // namespace

XWindowManager::XWindowManager(const std::string& displayName) {
  if (displayName.empty() || !std::filesystem::exists(kProgram)) return;
  // The manager takes its display from the environment it starts in.
  const char* before = ::getenv("DISPLAY");
  const std::string previous = before ? before : "";
  ::setenv("DISPLAY", displayName.c_str(), 1);
  process_ = std::make_unique<corv::testing::Child>(kProgram, std::vector<std::string>{"--sm-disable"});
  if (before)
    ::setenv("DISPLAY", previous.c_str(), 1);
  else
    ::unsetenv("DISPLAY");
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return;
  const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
  bool up = false;
  while (!up && std::chrono::steady_clock::now() < until) {
    up = announced(display);
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ready_ = up && framesAProbe(display, until);
  XCloseDisplay(display);
}

}  // namespace prefpane::testing
