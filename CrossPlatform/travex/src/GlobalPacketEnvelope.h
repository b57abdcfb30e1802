#pragma once
// The envelope of a global data packet between the agents of two computers: a JSON part
// and a binary part, each after its length (unsigned 32-bit, little-endian):
//   J (4) | JSON (J) | B (4) | binary (B)
// At least 8 bytes; the lengths must fit the packet.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvane::travex {

struct GlobalPacketEnvelope {
  std::string json;
  std::vector<std::uint8_t> binary;  // empty: none

  // The two parts of `packet`; nullopt (one error line) when it is malformed.
  static std::optional<GlobalPacketEnvelope> Parse(std::span<const std::uint8_t> packet);
  std::vector<std::uint8_t> Serialize() const;
};

}  // namespace corvane::travex
