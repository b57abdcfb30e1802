#pragma once
// The log lines a device causes: a device that floods its notifications makes the agent
// handle each, and each would write its lines. While a DeviceLineScope lives, the lines
// this thread writes at the levels written by default are the device's: one a minute per
// device, tag and format, with the count of those held back at the end of the next one
// (the limiter the plug-in host's connections' lines pass too). The last line held back in
// a minute on a run loop's thread (the device objects') is written when the minute ends,
// so a device's last logged state is its latest. The minute is that of the
// run loop of the thread writing (a test's fake clock), the steady clock without one.

#include <memory>
#include <string>

#include "Platform/log/LineCause.h"

namespace vurov {
class IDevice;
}

class DeviceLineScope {
 public:
  // `device` names the device (its object's description, or the library device's address).
  explicit DeviceLineScope(std::string device);
  explicit DeviceLineScope(const std::shared_ptr<vurov::IDevice>& device);
  DeviceLineScope(const DeviceLineScope&) = delete;
  DeviceLineScope& operator=(const DeviceLineScope&) = delete;

  // The cause for lines of `device`, to be put in force later (a pass's, at each of its steps).
  static platform_log::LineCause causeOf(std::string device);
  // The name the library device's lines go by: its object's setup passes write under it too,
  // so that the device's lines of its events and of its passes come out in their order.
  static std::string sourceOf(const std::shared_ptr<vurov::IDevice>& device);

 private:
  platform_log::LineCause cause_;
  platform_log::LineCauseScope scope_{&cause_};
};
