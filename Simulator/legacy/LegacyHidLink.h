#pragma once
// A legacy device model on its report socket: each host report goes to a responder,
// whose answers are sent back in order; reports of the device's own go out with send().
// Lives on one run loop and is used from its thread only.

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "Platform/hid/DeviceInfo.h"
#include "Platform/hid/ReportChannel.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/runloop/RunLoop.h"
#include "Simulator/VextorLayout.h"

namespace sim::legacy {

class LegacyHidLink {
 public:
  using Responder = std::function<std::vector<Bytes>(std::span<const uint8_t> hostReport)>;

  // Attaches `info` and serves it; null when the path is taken.
  static std::unique_ptr<LegacyHidLink> attach(hid::SimulatedBackend& backend, hid::DeviceInfo info,
                                               runloop::RunLoop& loop, Responder responder);
  LegacyHidLink(runloop::RunLoop& loop, hid::UniqueFd deviceEnd, Responder responder);
  ~LegacyHidLink();
  LegacyHidLink(const LegacyHidLink&) = delete;
  LegacyHidLink& operator=(const LegacyHidLink&) = delete;

  void send(const Bytes& report);
  const std::vector<Bytes>& received() const { return received_; }

 private:
  void readHost();

  hid::ReportChannel channel_;
  Responder responder_;
  runloop::SourceRef source_;
  std::vector<Bytes> received_;
};

}  // namespace sim::legacy
