#pragma once
// Fn inversion of a simulated keyboard, per host slot: the inversion state, its default
// and a capabilities mask. Three features read it:
//
// 0x40A0:  0 -> state of the current host in the low four bits (1: inverted);  1 p0 state
// 0x40A2:  0 -> state, default;  1 p0 state -> state, default
// 0x40A3:  0 p0 host -> host, state, default, mask;  1 p0 host, p1 state -> host, state, default, mask
// Host 0xFF is the current host; a host beyond the slots: InvalidArgument.
// Pressing the keyboard's Fn-lock key flips the current host's state; a device with 0x40A3
// then sends that feature's event 0 with the host's record (host, state, default, mask).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Simulator/Guarded.h"
#include "Simulator/VextorDevice.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureFnInversion = 0x40A0;
inline constexpr uint16_t kFeatureFnInversionDefault = 0x40A2;
inline constexpr uint16_t kFeatureFnInversionHosts = 0x40A3;

struct FnInversionHost {
  bool state = false;
  bool defaultState = false;
  uint8_t mask = 0;
};
struct FnInversionState {
  std::vector<FnInversionHost> hosts = std::vector<FnInversionHost>(1);
  uint8_t current = 0;
  uint8_t highNibble = 0;  // what the device puts above the 0x40A0 state
};

VextorFeature fnInversionFeature(std::shared_ptr<Guarded<FnInversionState>> state);
VextorFeature fnInversionDefaultFeature(std::shared_ptr<Guarded<FnInversionState>> state);
VextorFeature fnInversionHostsFeature(std::shared_ptr<Guarded<FnInversionState>> state);

// The Fn-lock key pressed: the current host's state flipped, and the event the device sends
// for it (none when the device has no 0x40A3 feature).
std::optional<Bytes> pressFnLock(const VextorDevice& device, Guarded<FnInversionState>& state);

}  // namespace sim
