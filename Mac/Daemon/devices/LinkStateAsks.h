#pragma once
// When the agent asks a receiver to report its devices' links again: after a delivery of a
// device's link changes that may have lost its last notice (a burst, or a disconnection),
// and only once for each change the device itself told. The receiver's answers, and the
// library's own reconnections (a check that found the settings lost), tell nothing new, so
// asking can never feed itself, whatever a receiver answers: the asks a device costs are
// bounded by the changes its own notices told.
//
// Main loop only.

#include <cstdint>
#include <map>

namespace vurov {
class IDevice;
}

class LinkStateAsks {
 public:
  // A delivery of the device's changes wants its link asked for again, the device's notices
  // having told `told` changes so far: true (and the ask is counted) when one of them came
  // since the device's last ask.
  bool askFor(const vurov::IDevice* device, std::uint64_t told);
  // The device is gone: its count is dropped.
  void forget(const vurov::IDevice* device) { askedAt_.erase(device); }

 private:
  std::map<const vurov::IDevice*, std::uint64_t> askedAt_;
};
