#pragma once
// The hidraw nodes of the simulated mode (CORV_SIM_HID_DIR): the devices other processes
// serve in that folder (Platform/hid's ExternalDeviceFolder on its simulated back end), as
// the host would see their nodes. A device's hid id is the last part of its path; the bus
// comes from its transport, the name and unique id from its product and address. The
// folder's devices carry no report descriptor: a node gets a vendor-defined one as large
// as the device's reports, enough for its clone.

#include <map>
#include <memory>
#include <string>

#include "CorvBrivelDriver/host/HidNodeSource.h"
#include "CorvBrivelDriver/ports/DriverLog.h"
#include "Platform/hid/DeviceInfo.h"
#include "Platform/hid/ExternalDeviceFolder.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/hid/UniqueFd.h"
#include "Platform/runloop/RunLoop.h"

namespace driverhost {

class SimulatedHidNodeSource final : public HidNodeSource {
 public:
  // Only the devices `wanted` accepts are connected to (the others stay with the processes
  // that use them); none given: every device. A folder it cannot watch is said in `log`,
  // which outlives the source.
  SimulatedHidNodeSource(runloop::RunLoop& loop, std::string folder, corvdrv::DriverLog& log,
                         hid::ExternalDeviceFolder::Filter wanted = {});
  ~SimulatedHidNodeSource() override;
  SimulatedHidNodeSource(const SimulatedHidNodeSource&) = delete;
  SimulatedHidNodeSource& operator=(const SimulatedHidNodeSource&) = delete;

  bool start(Listener listener, std::vector<HidNode>* present) override;
  void stop() override;

  // The report socket of the device a node of this source names, as its hidraw node
  // would be opened; invalid, with *error, once the device is gone.
  hid::UniqueFd open(const std::string& devnode, std::string* error);

  // The node a device of the folder shows.
  static HidNode nodeOf(const hid::DeviceInfo& info);

  hid::SimulatedBackend& backend() { return backend_; }

 private:
  void arrived(const hid::DeviceInfo& info);
  void removed(const std::string& path);

  runloop::RunLoop& loop_;
  corvdrv::DriverLog& log_;
  // The folder's devices, served for as long as the process runs: no call log.
  hid::SimulatedBackend backend_{hid::SimulatedBackend::kNoCallLog};
  hid::ExternalDeviceFolder folder_;
  runloop::SourceRef folderSource_;
  runloop::SourceRef monitorSource_;
  Listener listener_;
  std::map<std::string, hid::DeviceInfo> devices_;  // by path
  std::map<std::string, std::unique_ptr<hid::ReportChannel>> opened_;  // by path: the socket's owner
};

}  // namespace driverhost
