#pragma once
// The peer layer's events of one mouse's record, brought to its discovery job on the main
// thread; the job receives them only while it lives.

#include <cstdint>

#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/src/JobTarget.h"

namespace corvane::travex {

class AutoDiscoveryJob;

class DeviceEventProxy : public orsolo::Device::EventHandler {
 public:
  explicit DeviceEventProxy(AutoDiscoveryJob* job);
  ~DeviceEventProxy() override;

  void HandleDeviceError(orsolo::Device& device, std::uint32_t channel, const net::Exception& error) override;
  void HandleDeviceBeginDiscovery(orsolo::Device& device, bool force, const std::string& jobId) override;
  void HandleDeviceEndDiscovery(orsolo::Device& device, bool force, const std::string& jobId) override;
  void HandleDevicePeerDiscovered(orsolo::Device& device, std::uint32_t channel, const std::string& hostId) override;
  void HandleDevicePeerConnected(orsolo::Device& device, std::uint32_t channel, const std::string& hostId) override;
  void HandleDevicePeerDisconnected(orsolo::Device& device, std::uint32_t channel, const std::string& hostId) override;

 private:
  JobTargetHandle<AutoDiscoveryJob> m_job;
};

}  // namespace corvane::travex
