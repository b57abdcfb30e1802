#pragma once
// Declaring that the user is active, as input would: the session's screen saver service
// (org.freedesktop.ScreenSaver.SimulateUserActivity on the session bus) wakes the display
// and restarts its idle count.

#include <string>

namespace desktop {

// True when the service took the call within two seconds; `address` names a bus other than
// the session bus.
bool simulateUserActivity(const std::string& address = {});

}  // namespace desktop
