#pragma once
// The simulated back end with the devices that other processes serve from a folder
// (CORV_SIM_HID_DIR), watched on a thread of its own. When that variable is set, a program
// runs its device library on this environment instead of hidraw (HidBackendOfEnvironment),
// so that the library, the agent and the tools talk to emulated devices. Other parts of the
// program that list the folder's devices (the agent's legacy-device registry) are handed
// this same back end, so that each device has one connection.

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
  // The folder watched.
  const std::string& folder() const;
  bool watching() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vurov
