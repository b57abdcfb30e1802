/*
 * Fills a GUID from the cryptographic library's random generator, raising an exception rather than
 * returning one when the draw fails.
 */
#include "Platform/net/Guid.h"

#include <openssl/rand.h>

#include "Platform/net/Exception.h"
#include "Platform/net/FormatText.h"

namespace net {

Guid Guid::FromRandom() {
  Guid guid;
  if (RAND_bytes(guid.bytes.data(), static_cast<int>(guid.bytes.size())) != 1) {
    NET_THROW("Unable to draw random bytes for a GUID.");
  }
  return guid;
}

std::string Guid::ToHexString() const { return HexText(bytes); }

}  // namespace net
