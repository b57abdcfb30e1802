#pragma once
// The HID registry of the simulated mode (CORV_SIM_HID_DIR): the devices other processes
// serve in that folder, those of the maker's vendor on the Bluetooth bus, as the legacy path
// would see them in udev. It lists the devices of the simulated back end the process's
// device library uses (watching it beside the library's monitor) and connects to none of
// its own: each device has one connection per process, whose reports the library reads. A
// device's path is its entry's path and the last part of it its hid id; a driver host's
// clone is listed in place of the device it stands in for (hid/CloneRule.h).

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Driver/HidRegistry.h"
#include "Platform/hid/CloneRule.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/runloop/RunLoop.h"

namespace driverclient {

class SimulatedHidRegistry final : public HidRegistry {
 public:
  // `devices` outlives the registry.
  SimulatedHidRegistry(runloop::RunLoop& loop, uint32_t vendorId, hid::SimulatedBackend& devices);
  ~SimulatedHidRegistry() override;
  SimulatedHidRegistry(const SimulatedHidRegistry&) = delete;
  SimulatedHidRegistry& operator=(const SimulatedHidRegistry&) = delete;

  bool start(Listener listener, std::vector<HidEntry>* present) override;
  void stop() override;
  std::optional<HidEntry> lookup(const std::string& path) const override;

 private:
  bool listed(const hid::DeviceInfo& info) const;
  void arrived(const hid::DeviceInfo& info);
  void removed(const std::string& path);

  runloop::RunLoop& loop_;
  uint32_t vendorId_;
  hid::SimulatedBackend& devices_;
  std::unique_ptr<hid::SimulatedBackend::Watch> watch_;
  runloop::SourceRef watchSource_;
  Listener listener_;
  std::map<std::string, HidEntry> known_;  // hidden ones too
  hid::CloneRule cloneRule_;
};

}  // namespace driverclient
