#include "CrossPlatform/travex/lib/core_cpp/GuidGeneratorApple.h"

#include <openssl/rand.h>

#include <cstdint>
#include <stdexcept>

namespace corvane {

Guid GuidGeneratorApple::NewGuid() const {
  std::uint8_t bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("No random bytes for a new GUID");
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 10xx
  return Guid(bytes);
}

}  // namespace corvane
