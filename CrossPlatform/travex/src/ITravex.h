#pragma once
// The feature's facade as the device peers, their jobs and the switch zones see it: a
// single instance in the container. It finds a device's adapter, knows this computer's
// host id, turns on the peer-address store discovery, publishes host events to the
// adapters, places the pointer of an arriving mouse and runs host switches.

#include <cstdint>
#include <string>

#include "CrossPlatform/travex/lib/core_cpp/Point.h"
#include "CrossPlatform/travex/src/DeviceInfo.h"

namespace corvane::travex {

class ITravexDevice;
struct TravexHostSwitchMessage;

class ITravex {
 public:
  // What the facade tells the adapters, on the main thread.
  class Events {
   public:
    virtual ~Events() = default;
    virtual void OnAutoDiscoveryStarted(const DeviceInfo&) {}
    virtual void OnAutoDiscoveryUpdate(const DeviceInfo&, int /*found*/, int /*total*/) {}
    virtual void OnAutoDiscoveryStopped(const DeviceInfo&, bool /*timedOut*/, int /*found*/, int /*total*/) {}
    virtual void OnHostConnected(const DeviceInfo&, const std::string& /*hostId*/, std::uint32_t /*hostIndex*/) {}
    virtual void OnHostDisconnected(const DeviceInfo&, const std::string& /*hostId*/, std::uint32_t /*hostIndex*/) {}
    virtual void OnHostAdded(const DeviceInfo&, const std::string& /*hostId*/, const std::string& /*hostName*/) {}
  };

  virtual ~ITravex() = default;

  // The adapter registered for the device, or nullptr.
  virtual ITravexDevice* GetDevice(const DeviceInfo& device) = 0;
  virtual std::string HostId() const = 0;
  virtual void EnableCloudDiscovery() = 0;
  virtual void ProduceHostAddedEvent(const DeviceInfo& device, const std::string& hostId,
                                     const std::string& hostName) = 0;
  virtual void ProduceHostConnectedEvent(const DeviceInfo& device, const std::string& hostId, std::uint32_t hostIndex,
                                         bool connected) = 0;
  virtual void RepositionCursor(const TravexHostSwitchMessage& message) = 0;
  virtual void ResetVelocityFilters() = 0;
  virtual void AttemptHostSwitch(ITravexDevice* device, const std::string& targetHostId, const Point& point,
                                 bool hotCorner, const std::string& edge) = 0;
};

}  // namespace corvane::travex
