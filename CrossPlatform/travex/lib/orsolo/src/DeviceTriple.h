#pragma once
// The three u32 words that open every device-level packet: the device's id and serial
// number, and the channel (0 to 2) on which the sending computer is paired with it.

#include <cstdint>

#include "Platform/net/Buffer.h"

namespace corvane::orsolo {

struct DeviceTriple {
  static constexpr uint32_t kSize = 12;

  uint32_t id = 0;
  uint32_t serialNumber = 0;
  uint32_t channel = 0;

  void Write(net::Buffer& buffer) const {
    buffer.WriteU32(id);
    buffer.WriteU32(serialNumber);
    buffer.WriteU32(channel);
  }
  void Read(net::Buffer& buffer) {
    id = buffer.ReadU32();
    serialNumber = buffer.ReadU32();
    channel = buffer.ReadU32();
  }

  bool operator==(const DeviceTriple&) const = default;
};

}  // namespace corvane::orsolo
