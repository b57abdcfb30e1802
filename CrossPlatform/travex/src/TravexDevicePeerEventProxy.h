#pragma once
// The peer layer's events of one mouse's record, brought to its device peer on the main
// thread. The proxy only copies what an event carries and posts it; the job runs only if
// the very peer it was made for still lives. Device data of three bytes or less (no body)
// is dropped here.

#include <cstdint>

#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/src/JobTarget.h"

namespace corvane::travex {

class TravexDevicePeer;

class TravexDevicePeerEventProxy : public orsolo::Device::EventHandler {
 public:
  static constexpr std::uint32_t kMinimumPayload = 3;

  explicit TravexDevicePeerEventProxy(TravexDevicePeer* peer);
  ~TravexDevicePeerEventProxy() override;

  void HandleDeviceDisabled(orsolo::Device& device) override;
  void HandleDevicePeerConnected(orsolo::Device& device, std::uint32_t channel, const std::string& hostId) override;
  void HandleDevicePeerDisconnected(orsolo::Device& device, std::uint32_t channel, const std::string& hostId) override;
  void HandleDeviceData(orsolo::Device& device, std::uint32_t channel, const std::uint8_t* data,
                        std::uint32_t length) override;

 private:
  JobTargetHandle<TravexDevicePeer> m_peer;
};

}  // namespace corvane::travex
