/*
 * Describes the wanted device as a HidNode made from the driven one, then lets UhidClone run it;
 * the object returned only owns that clone.
 */
#include "CorvBrivelDriver/host/UhidVirtualDevice.h"

#include <cerrno>

namespace driverhost {

std::unique_ptr<UhidVirtualDevice> UhidVirtualDevice::create(runloop::RunLoop& loop, DevicePlatform& platform,
                                                             const HidNode& of, const std::string& role,
                                                             std::span<const uint8_t> descriptor, Output output,
                                                             corvdrv::DriverLog& log, std::string* error) {
  // Opened before anything else is built, so a failure here leaves nothing to undo; on success the
  // clone takes ownership.
  auto uhid = platform.openUhid(error);
  if (!uhid) return nullptr;
  HidNode virtualNode;
  virtualNode.hidId = of.hidId;
  virtualNode.identity = of.identity;
  virtualNode.identity.name = of.identity.name + " " + role;
  virtualNode.version = of.version;
  virtualNode.descriptor.assign(descriptor.begin(), descriptor.end());
  CloneTarget target;
  target.output = std::move(output);
  // The drivers' virtual devices have no feature reports.
  target.getFeature = [](uint8_t, std::vector<uint8_t>&) { return EOPNOTSUPP; };
  target.setFeature = [](std::span<const uint8_t>) { return EOPNOTSUPP; };
  // For role "mouse 2" the phys is the prefix, the hid id, then ":mouse 2", so two virtual devices
  // of one node stay distinct as long as their roles differ.
  auto device = UhidClone::create(loop, std::move(uhid), virtualNode, std::move(target), log, error,
                                  std::string(kVirtualPhysPrefix) + of.hidId + ":" + role);
  if (!device) return nullptr;
  return std::unique_ptr<UhidVirtualDevice>(new UhidVirtualDevice(std::move(device)));
}

}  // namespace driverhost
