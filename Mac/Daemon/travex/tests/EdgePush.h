#pragma once
// The user moving the mouse on a computer fast into the right edge of its display, as
// XTest motion on that display, with the receiver's activity counter showing the mouse in
// use meanwhile. Include it after every other header: it brings Xlib's macros.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "Mac/Daemon/travex/tests/TwoComputers.h"
// Xlib's macros (None, Bool) after every header that uses the names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace agent::testing {

// Pushes from the middle into the right edge (`width` wide) at y 400 until `handedOver`
// holds. The mouse is held from reaching its next host meanwhile, as a real one takes its
// time.
inline ::testing::AssertionResult pushPointerIntoTheRightEdge(Computer& computer, ControlledReceiver& receiver,
                                                              int width, const std::function<bool()>& handedOver) {
  if (!receiver.command("hold 0 1")) return ::testing::AssertionFailure() << "the receiver took no hold";
  Display* input = XOpenDisplay(computer.display.name().c_str());
  if (!input) return ::testing::AssertionFailure() << "no display " << computer.display.name();
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(input, &event, &error, &major, &minor)) {
    XCloseDisplay(input);
    return ::testing::AssertionFailure() << "Xvfb without XTest";
  }
  int push = 0;
  const bool done = eventually([&] {
    ++push;
    receiver.command("activity 0 " + std::to_string(2 + push % 200));
    XTestFakeMotionEvent(input, 0, width / 2, 400, CurrentTime);
    XFlush(input);
    // The velocity is measured between moves at least 1 ms apart.
    const auto earliest = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    while (std::chrono::steady_clock::now() < earliest) std::this_thread::yield();
    XTestFakeMotionEvent(input, 0, width - 1, 400, CurrentTime);
    XFlush(input);
    return handedOver();
  });
  XCloseDisplay(input);
  if (done) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the pointer was not handed over";
}

}  // namespace agent::testing
