#pragma once
// The static key set of a shared device: its secret is the device's key material, built
// big-endian from what every computer of the device holds alike (the channel is not part
// of it):
//
//   u32 id, u32 serial number,
//   random:   u32 0, u32 R, u32 0, u32 R, the R random bytes
//   password: u32 0, u32 P + 1, u32 0, u32 P + 1, the P password bytes and one zero byte
//
// 41 + R + P bytes. The public key exchanged in a tunnel's hello changes nothing: every
// key set made for one device yields the same keys.

#include <cstdint>
#include <span>
#include <string>

#include "Platform/net/KeySet.h"

namespace corvane::orsolo::DeviceKeySet {

net::SecureBytes KeyMaterial(uint32_t id, uint32_t serialNumber, std::span<const uint8_t> random,
                             const std::string& password);

// A key set over `keyMaterial`, its keys computed already.
net::KeySetRef FromKeyMaterial(net::SecureBytes keyMaterial);

// A key set whose keys are computed already.
net::KeySetRef Create(uint32_t id, uint32_t serialNumber, std::span<const uint8_t> random,
                      const std::string& password);

}  // namespace corvane::orsolo::DeviceKeySet
