#include "Mac/PreferencePane/tests/XWindowManager.h"
#include "testing/Patience.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdlib.h>
#include <unistd.h>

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
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       !ready_ && std::chrono::steady_clock::now() < until;) {
    ready_ = announced(display);
    if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XCloseDisplay(display);
}

}  // namespace prefpane::testing
