// An enciphered movie's bytes: they decipher or are refused, and a movie enciphered with the
// key comes back as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/PreferencePane/Video/QBAVARLDelegate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const corv::Bytes key(16, 0x3C);
  static const prefpane::QBAVARLDelegate loader(key);
  const corv::Bytes bytes(data, data + size);
  loader.decipheredMovie(bytes);
  auto cipher = VoZAdditions::_process1452Error(bytes, key);
  if (!cipher) std::abort();
  auto movie = loader.decipheredMovie(*cipher);
  if (!movie || movie->size() != qsizetype(size) || (size && std::memcmp(movie->constData(), data, size) != 0))
    std::abort();
  return 0;
}
