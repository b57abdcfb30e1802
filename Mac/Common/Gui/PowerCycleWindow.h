#pragma once
// The device power-cycle notice as its callers see it: the agent shows it for each request of
// the driver extension's activation, the uninstaller in its uninstall mode. The agent's Qt
// window (QBDevicePowerCycleRequiredWindowController) and the uninstaller's own implement it.

#include <functional>

namespace corv {

class PowerCycleWindow {
 public:
  virtual ~PowerCycleWindow() = default;
  // Loads the notice and hides it again at once.
  virtual void showDevicePowerCycleRequiredNotification() = 0;
  // Shows the notice; its OK button closes it and calls `done` with 0. While one is
  // pending, a new request gets 2 at once and nothing is shown.
  virtual void showDevicePowerCycleRequiredNotificationOnDone(std::function<void(int)> done) = 0;
};

}  // namespace corv
