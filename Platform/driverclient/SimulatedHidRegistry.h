#pragma once
// The HID registry of the simulated mode (CORV_SIM_HID_DIR): the devices other processes
// serve in that folder (Platform/hid's ExternalDeviceFolder on a simulated back end of its
// own), those of the maker's vendor on the Bluetooth bus, as the legacy path would see them
// in udev; no other device of the folder is connected to. A device's path is its entry's path and the last part of it its hid id; a driver
// host's clone is listed in place of the device it stands in for (hid/CloneRule.h).

#include <map>
#include <optional>
#include <string>

#include "Platform/driverclient/HidRegistry.h"
#include "Platform/hid/CloneRule.h"
#include "Platform/hid/ExternalDeviceFolder.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/runloop/RunLoop.h"

namespace driverclient {

class SimulatedHidRegistry final : public HidRegistry {
 public:
  SimulatedHidRegistry(runloop::RunLoop& loop, uint32_t vendorId, std::string folder);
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
  // The folder's devices, served for as long as the process runs: no call log.
  hid::SimulatedBackend backend_{hid::SimulatedBackend::kNoCallLog};
  hid::ExternalDeviceFolder folder_;
  runloop::SourceRef folderSource_;
  runloop::SourceRef monitorSource_;
  bool watching_ = false;
  Listener listener_;
  std::map<std::string, HidEntry> known_;  // hidden ones too
  hid::CloneRule cloneRule_;
};

}  // namespace driverclient
