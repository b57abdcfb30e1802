#pragma once
// The progress of one discovery: produced by the discovery job, relayed by the device
// peer (ITravexDevicePeerEvents, the same callbacks) to the facade.

#include <string>

#include "CrossPlatform/travex/src/DeviceInfo.h"

namespace corvane::travex {

class IAutoDiscoveryEvents {
 public:
  virtual ~IAutoDiscoveryEvents() = default;
  virtual void OnAutoDiscoveryStarted(const DeviceInfo&) {}
  virtual void OnAutoDiscoveryStopped(const DeviceInfo&, int /*completed*/, int /*total*/) {}
  virtual void OnAutoDiscoveryUpdate(const DeviceInfo&, const std::string& /*hostId*/, int /*completed*/,
                                     int /*total*/) {}
};

class ITravexDevicePeerEvents : public IAutoDiscoveryEvents {};

}  // namespace corvane::travex
