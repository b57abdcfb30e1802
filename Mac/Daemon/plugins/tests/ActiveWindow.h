#pragma once
// A window of a process made the active one on an X server, as a window manager would: its
// _NET_WM_PID, optionally its class (WM_CLASS) and title (WM_NAME), and the root window's
// _NET_ACTIVE_WINDOW naming it. The server keeps it while the object lives. Include it after
// every other header: Xlib's macros clash with their names.

#include <sys/types.h>

#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace agent::testing {

class ActiveWindow {
 public:
  // `instance` and `windowClass`: the two names of WM_CLASS (none when both are empty).
  ActiveWindow(const std::string& display, pid_t pid, const std::string& instance = {},
               const std::string& windowClass = {}, const std::string& title = {})
      : display_(XOpenDisplay(display.c_str())) {
    if (!display_) return;
    const Window root = DefaultRootWindow(display_);
    window_ = XCreateSimpleWindow(display_, root, 0, 0, 10, 10, 0, 0, 0);
    unsigned long value = static_cast<unsigned long>(pid);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
    if (!instance.empty() || !windowClass.empty()) {
      XClassHint hint{const_cast<char*>(instance.c_str()), const_cast<char*>(windowClass.c_str())};
      XSetClassHint(display_, window_, &hint);
    }
    if (!title.empty()) XStoreName(display_, window_, title.c_str());
    activate();
  }
  // Names the window the active one (again: a reader that began to watch the root window
  // after the first time is told too).
  void activate() {
    if (!display_ || !window_) return;
    unsigned long value = window_;
    XChangeProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, "_NET_ACTIVE_WINDOW", False),
                    XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    XSync(display_, False);
  }
  ~ActiveWindow() {
    if (display_) XCloseDisplay(display_);
  }
  ActiveWindow(const ActiveWindow&) = delete;
  ActiveWindow& operator=(const ActiveWindow&) = delete;
  bool made() const { return display_ && window_; }

 private:
  Display* display_;
  Window window_ = 0;
};

}  // namespace agent::testing
