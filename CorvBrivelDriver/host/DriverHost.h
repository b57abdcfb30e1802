#pragma once
// The driver host: every hidraw node of the maker's legacy Bluetooth devices is driven by
// its filter driver (DriverChoice), and every one of its receivers and corded mice named in
// the settings by its USB driver (UsbDriverChoice), from its arrival to its removal; the
// host's own clones and every other node are left alone. Everything runs on one loop. When the seat passes
// to another user, connections of users no longer admitted close.

#include <sys/types.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "CorvBrivelDriver/host/DevicePlatform.h"
#include "CorvBrivelDriver/host/HidNodeSource.h"
#include "CorvBrivelDriver/host/HostedDevice.h"
#include "CorvBrivelDriver/host/PeerPolicy.h"
#include "CorvBrivelDriver/host/UsbDriverChoice.h"
#include "CorvBrivelDriver/host/UsbHostedDevice.h"
#include "Platform/runloop/RunLoop.h"

namespace driverhost {

class DriverHost {
 public:
  struct Options {
    std::string socketFolder;
    uint16_t vendorId = 0;
    std::set<uid_t> configuredUids;  // served beside the seat's user
    std::vector<UsbDriverRow> usbDrivers;  // the USB products driven, by product id
  };

  // The host and its drivers write their lines to `driverLog`; everything handed outlives
  // the host.
  DriverHost(runloop::RunLoop& loop, HidNodeSource& nodes, DevicePlatform& platform, SeatOwner& seat,
             corvdrv::DriverLog& driverLog, Options options);
  ~DriverHost();  // stops: every device let go
  DriverHost(const DriverHost&) = delete;
  DriverHost& operator=(const DriverHost&) = delete;

  // False when no node can be seen at all.
  bool start();
  void stop();

  HostedDevice* device(const std::string& hidId) const;
  UsbHostedDevice* usbDevice(const std::string& hidId) const;
  size_t deviceCount() const { return devices_.size(); }

 private:
  void arrived(const HidNode& node);
  void removed(const std::string& hidId);

  HidNodeSource& nodes_;
  SeatOwner& seat_;
  Options options_;
  PeerPolicy peers_;
  HostContext context_;
  std::map<std::string, std::unique_ptr<DrivenDevice>> devices_;
};

}  // namespace driverhost
