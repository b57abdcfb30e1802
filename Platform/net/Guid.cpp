#include "Platform/net/Guid.h"

#include <openssl/rand.h>

#include "Platform/net/Exception.h"

namespace net {

Guid Guid::FromRandom() {
  Guid guid;
  if (RAND_bytes(guid.bytes.data(), static_cast<int>(guid.bytes.size())) != 1) {
    NET_THROW("Unable to draw random bytes for a GUID.");
  }
  return guid;
}

std::string Guid::ToHexString() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

}  // namespace net
