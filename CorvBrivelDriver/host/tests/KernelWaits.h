#pragma once
// The waits of the host's real-kernel tests: a condition looked at up to the run's ceiling,
// and a device's report sent again each look until the events it makes show on an evdev
// node (a hand moves a mouse in a stream of reports, and the first may come before the
// host reads the device's node).

#include <linux/input.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "testing/Patience.h"

namespace driverhost::testing {

template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = corv::testing::patience()) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Sends a report (`send`, false when it could not) each look, hands every event then read
// from `evdev` (non-blocking; none while it is negative) to `seen`, until `done` holds.
template <class Send, class Seen, class Done>
bool resendUntil(int evdev, Send send, Seen seen, Done done) {
  return waitFor([&] {
    if (!send()) return false;
    input_event event{};
    while (evdev >= 0 && ::read(evdev, &event, sizeof event) == sizeof event) seen(event);
    return done();
  });
}

}  // namespace driverhost::testing
