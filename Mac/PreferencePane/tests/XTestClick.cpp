#include "Mac/PreferencePane/tests/XTestClick.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace prefpane::testing {

bool xtestClick(const std::string& displayName, int x, int y) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  int event = 0, error = 0, major = 0, minor = 0;
  const bool ok = XTestQueryExtension(display, &event, &error, &major, &minor);
  if (ok) {
    XTestFakeMotionEvent(display, 0, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return ok;
}

bool xtestKey(const std::string& displayName, const std::string& keysymName) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  int event = 0, error = 0, major = 0, minor = 0;
  const KeySym sym = XStringToKeysym(keysymName.c_str());
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  const bool ok = XTestQueryExtension(display, &event, &error, &major, &minor) && code != 0;
  if (ok) {
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return ok;
}

}  // namespace prefpane::testing
