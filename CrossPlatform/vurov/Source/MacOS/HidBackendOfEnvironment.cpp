/*
 * Builds the holder of the back end with exactly one of its two pointers set: `simulated_` when
 * the environment names a folder, `system_` otherwise, which is what lets backend() dereference
 * `system_` whenever `simulated_` is null.
 */
#include "CrossPlatform/vurov/Source/MacOS/HidBackendOfEnvironment.h"

#include "Platform/hid/ExternalDeviceFolder.h"
#include "Platform/hid/HidrawBackend.h"

namespace vurov {

EnvironmentHidBackend::EnvironmentHidBackend(std::unique_ptr<SimulatedHidEnvironment> simulated)
    : simulated_(std::move(simulated)) {}

EnvironmentHidBackend::EnvironmentHidBackend(std::unique_ptr<hid::Backend> system)
    : system_(std::move(system)) {}

EnvironmentHidBackend::~EnvironmentHidBackend() = default;

EnvironmentHidBackend HidBackendOfEnvironment() {
  if (const auto folder = hid::ExternalDeviceFolder::folderFromEnvironment())
    return EnvironmentHidBackend(std::make_unique<SimulatedHidEnvironment>(*folder));
  return EnvironmentHidBackend(std::make_unique<hid::HidrawBackend>());
}

}  // namespace vurov
