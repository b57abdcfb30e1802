#pragma once
// The HID back end a program runs on, chosen from its environment: the simulated back end
// with the devices of the folder CORV_SIM_HID_DIR names when that variable is set, hidraw
// otherwise. A program's composition makes it once, hands its back end to the device
// library it makes (and to any other part that lists the same devices, so that each device
// has one connection) and keeps it until that library has shut down.

#include <memory>

#include "CrossPlatform/vurov/Source/MacOS/SimulatedHidEnvironment.h"
#include "Platform/hid/Backend.h"

namespace vurov {

class EnvironmentHidBackend {
 public:
  EnvironmentHidBackend(EnvironmentHidBackend&&) = default;
  EnvironmentHidBackend& operator=(EnvironmentHidBackend&&) = default;
  ~EnvironmentHidBackend();

  hid::Backend& backend() const { return simulated_ ? simulated_->backend() : *system_; }
  // The simulated environment the back end is, when the program runs on one; null on hidraw.
  SimulatedHidEnvironment* simulated() const { return simulated_.get(); }

 private:
  friend EnvironmentHidBackend HidBackendOfEnvironment();
  explicit EnvironmentHidBackend(std::unique_ptr<SimulatedHidEnvironment> simulated);
  explicit EnvironmentHidBackend(std::unique_ptr<hid::Backend> system);

  std::unique_ptr<SimulatedHidEnvironment> simulated_;
  std::unique_ptr<hid::Backend> system_;
};

// The back end the environment asks for; a folder that cannot be watched is logged and the
// simulated back end then has no external devices.
EnvironmentHidBackend HidBackendOfEnvironment();

}  // namespace vurov
