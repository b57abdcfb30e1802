#pragma once
// The window manager's desktop state as EWMH publishes it on the root window: whether the
// desktop is shown (_NET_SHOWING_DESKTOP) and which virtual desktop is current
// (_NET_CURRENT_DESKTOP of _NET_NUMBER_OF_DESKTOPS). Changes are requests to the window
// manager (client messages to the root window).
//
// Implementations: X11Workspace and FakeWorkspace (tests: a desktop that obeys at once).

#include <string>

namespace desktop {

class Workspace {
 public:
  virtual ~Workspace() = default;
  // Asks for the opposite of the current show-desktop state. False when there is no
  // display or the window manager does not publish the state.
  virtual bool toggleShowingDesktop() = 0;
  // Asks for the desktop `delta` places from the current one. At the first or last
  // desktop the request goes nowhere and nothing is sent; that still counts as done.
  // False when there is no display or the window manager publishes no desktops.
  virtual bool switchDesktopBy(int delta) = 0;
};

class FakeWorkspace : public Workspace {
 public:
  bool toggleShowingDesktop() override {
    if (!present) return false;
    showingDesktop = !showingDesktop;
    return true;
  }
  bool switchDesktopBy(int delta) override {
    if (!present || desktops <= 0) return false;
    const int target = currentDesktop + delta;
    if (target >= 0 && target < desktops) currentDesktop = target;
    return true;
  }
  bool present = true;
  bool showingDesktop = false;
  int currentDesktop = 0;
  int desktops = 4;
};

}  // namespace desktop
