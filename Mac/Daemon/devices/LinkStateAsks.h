#pragma once
// When the agent asks a receiver to report its devices' links again: after a delivery of a
// device's link changes that may have lost its last notice (a burst, or a disconnection),
// and only once for each change the device itself told. The receiver's answers, and the
// library's own reconnections (a check that found the settings lost), tell nothing new, so
// asking can never feed itself, whatever a receiver answers: the asks a device costs are
// bounded by the changes its own notices told.
//
// A loss the device did not tell (learned from a receiver's answer) may stick: the notice
// of its return may have been lost as well, and nothing would tell the link again. Such a
// loss has the link asked for once more after a while (the manager's bound), once for each
// change the device told, so that this ask cannot feed itself either.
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
  // A delivery of the device's changes ends in a loss that asks for nothing (no change was
  // told since the last ask): true (and counted) when the link is to be asked for once
  // more later, at most once for each count of told changes.
  bool askAgainLaterFor(const vurov::IDevice* device, std::uint64_t told);
  // The device is gone: its counts are dropped.
  void forget(const vurov::IDevice* device) {
    askedAt_.erase(device);
    askedAgainAt_.erase(device);
  }

 private:
  std::map<const vurov::IDevice*, std::uint64_t> askedAt_;
  std::map<const vurov::IDevice*, std::uint64_t> askedAgainAt_;
};
