#pragma once
// What kind of package a description names.

#include <cstdint>

namespace Corvane::KDeviceMgr::KUpdater::Package {

enum class SoftwareId : std::int32_t {
  CorvMgr = 0,  // the agent application and the first-run package
  DeviceFirmware = 1,
  DeviceVideo = 2,
  DeviceImage = 3,
  Grelt = 4,    // the receiver utility
  Pending = 5,  // rebuilt from a pending-updates record
  Unused = 6,
  UnknownDevice = 7,
  Ambrel = 8,   // device data
  NewSoftwareSettings = 9,
  CorvVelmora = 10,  // the successor product's installer
  NewNonBrivelDevices = 11,
  ConfigDrivenData = 12,
  ConfigDrivenImage = 13,
};

}  // namespace Corvane::KDeviceMgr::KUpdater::Package
