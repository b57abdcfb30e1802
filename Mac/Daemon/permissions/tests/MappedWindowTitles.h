#pragma once
// The agent's windows as a server shows them: the titles (_NET_WM_NAME) of its mapped
// top-level windows, for the process tests that find a prompt by its title.

#include <string>
#include <vector>

// Xlib last of all: its macros clash with names before it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace agent::testing {

// The titles (_NET_WM_NAME) of the mapped top-level windows of the server.
inline std::vector<std::string> mappedTitles(const std::string& display) {
  std::vector<std::string> titles;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return titles;
  const Atom netName = XInternAtom(x, "_NET_WM_NAME", False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      XTextProperty name{};
      if (XGetTextProperty(x, children[i], &name, netName) && name.value) {
        titles.emplace_back(reinterpret_cast<const char*>(name.value), name.nitems);
        XFree(name.value);
      }
    }
    if (children) XFree(children);
  }
  XCloseDisplay(x);
  return titles;
}

inline bool shows(const std::string& display, const std::string& title) {
  for (const std::string& shown : mappedTitles(display))
    if (shown == title) return true;
  return false;
}

}  // namespace agent::testing
