#pragma once
// A 16-byte GUID, sent on the wire exactly as stored, ordered byte by byte.

#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace net {

struct Guid {
  std::array<uint8_t, 16> bytes{};

  // 16 bytes from the system's random source.
  static Guid FromRandom();

  // 32 lower-case hexadecimal digits.
  std::string ToHexString() const;

  auto operator<=>(const Guid&) const = default;
};

}  // namespace net
