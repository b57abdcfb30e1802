/*
 * Sends synthetic pointer and keyboard input to an X server through the XTest extension. Each
 * public function hands a lambda to one helper, which opens a connection, runs the lambda on it,
 * waits for the server and closes the connection again. Nothing is kept here between calls, so the
 * pointer position and any button still held live in the server alone. A true result means the
 * requests were sent, not that a window reacted to them.
 */
#include "Mac/PreferencePane/tests/XTestClick.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace prefpane::testing {

namespace {
// Runs `fake` on a connection to the server with XTest; false when there is none.
template <class Fake>
bool withXTest(const std::string& displayName, Fake fake) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  int event = 0, error = 0, major = 0, minor = 0;
  bool ok = XTestQueryExtension(display, &event, &error, &major, &minor);
  if (ok) {
    // The callback's own false, such as for a key that cannot be found, becomes the result too.
    ok = fake(display);
    // Waits until the server has processed the requests; the window that receives the events may
    // still be handling them after this returns.
    XSync(display, False);
  }
  XCloseDisplay(display);
  return ok;
}

// A press and release of `button` at (x, y).
bool clickOf(const std::string& displayName, int x, int y, unsigned button) {
  return withXTest(displayName, [&](Display* display) {
    XTestFakeMotionEvent(display, 0, x, y, CurrentTime);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    return true;
  });
}
}  // namespace

bool xtestClick(const std::string& displayName, int x, int y) { return clickOf(displayName, x, y, 1); }

bool xtestRightClick(const std::string& displayName, int x, int y) { return clickOf(displayName, x, y, 3); }

bool xtestDrag(const std::string& displayName, int x, int y, int toX, int toY) {
  return withXTest(displayName, [&](Display* display) {
    XTestFakeMotionEvent(display, 0, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    constexpr int kSteps = 8;
    // Multiplying before dividing makes the last step land exactly on the target: from x 10 to 30
    // the steps go 12, 15, 17 and on to 30.
    for (int i = 1; i <= kSteps; ++i)
      XTestFakeMotionEvent(display, 0, x + (toX - x) * i / kSteps, y + (toY - y) * i / kSteps, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    return true;
  });
}

// The press must outlast its connection, so a caller that presses needs a second call with false
// to let go.
bool xtestLeftButton(const std::string& displayName, bool pressed) {
  return withXTest(displayName, [&](Display* display) {
    XTestFakeButtonEvent(display, 1, pressed ? True : False, CurrentTime);
    return true;
  });
}

bool xtestWheel(const std::string& displayName, int x, int y, int steps) {
  return withXTest(displayName, [&](Display* display) {
    XTestFakeMotionEvent(display, 0, x, y, CurrentTime);
    // Buttons 4 and 5 are the wheel's notches up and down.
    const unsigned button = steps < 0 ? 4 : 5;
    // With steps at -3, button 4 is clicked three times; with 0 the pointer only moves.
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
      XTestFakeButtonEvent(display, button, True, CurrentTime);
      XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    return true;
  });
}

bool xtestMove(const std::string& displayName, int x, int y) {
  return withXTest(displayName, [&](Display* display) {
    XTestFakeMotionEvent(display, 0, x, y, CurrentTime);
    return true;
  });
}

bool xtestKey(const std::string& displayName, const std::string& keysymName) {
  return withXTest(displayName, [&](Display* display) {
    const KeySym symbol = XStringToKeysym(keysymName.c_str());
    // A keycode names a key without its modifiers, so "A" presses the same key as "a" and Shift is
    // not added.
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0) return false;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    return true;
  });
}

bool xtestChord(const std::string& displayName, const std::vector<std::string>& keysymNames) {
  return withXTest(displayName, [&](Display* display) {
    // Every name is resolved before the first press, so an unknown one returns false with no key
    // left held down.
    std::vector<KeyCode> codes;
    for (const std::string& name : keysymNames) {
      const KeySym symbol = XStringToKeysym(name.c_str());
      const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
      if (code == 0) return false;
      codes.push_back(code);
    }
    for (KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) XTestFakeKeyEvent(display, *code, False, CurrentTime);
    return true;
  });
}

}  // namespace prefpane::testing
