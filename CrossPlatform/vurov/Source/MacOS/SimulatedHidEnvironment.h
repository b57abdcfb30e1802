#pragma once
// The simulated back end with the devices that other processes serve from a folder
// (CORV_SIM_HID_DIR), watched on a thread of its own. When that variable is set, the
// abstraction layer uses this environment instead of hidraw, so that the library, the
// agent and the tools talk to emulated devices.

#include <memory>
#include <string>

#include "Platform/hid/SimulatedBackend.h"

namespace vurov {

class SimulatedHidEnvironment {
 public:
  // Starts watching `folder`; a folder that cannot be watched is logged and the
  // back end simply has no external devices.
  explicit SimulatedHidEnvironment(std::string folder);
  ~SimulatedHidEnvironment();
  SimulatedHidEnvironment(const SimulatedHidEnvironment&) = delete;
  SimulatedHidEnvironment& operator=(const SimulatedHidEnvironment&) = delete;

  hid::SimulatedBackend& backend();
  bool watching() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vurov
