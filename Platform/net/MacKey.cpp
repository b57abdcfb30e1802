/*
 * Computes HMAC-SHA-256 over a list of byte spans and compares MACs. Sign makes a new library
 * context for each call, so calls share only the algorithm object, and raises an exception if a
 * library step fails.
 */
#include "Platform/net/MacKey.h"

#include <memory>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "Platform/net/OpenSslError.h"

namespace net {
namespace {

struct MacDeleter {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct MacContextDeleter {
  void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

EVP_MAC* HmacAlgorithm() {
  // Fetched once; the library keeps it for the life of the process.
  static std::unique_ptr<EVP_MAC, MacDeleter> hmac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
  if (!hmac) throw OpenSslError(NET_HERE, "HMAC unavailable");
  return hmac.get();
}

}  // namespace

MacKey::Mac MacKey::Sign(std::initializer_list<std::span<const uint8_t>> parts) const {
  std::unique_ptr<EVP_MAC_CTX, MacContextDeleter> ctx(EVP_MAC_CTX_new(HmacAlgorithm()));
  // A mutable array, since the parameter takes a non-const pointer; the length 0 makes the library
  // measure the string itself.
  char digest[] = "SHA256";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_END};
  // An empty key is a valid HMAC key; the library wants a non-null pointer for it.
  static const uint8_t kNoKey = 0;
  const uint8_t* key = key_.empty() ? &kNoKey : key_.data();
  if (!ctx || EVP_MAC_init(ctx.get(), key, key_.size(), params) != 1) throw OpenSslError(NET_HERE, "HMAC init failed");
  // The parts run together with no separators: {1, 2}, {3} gives the same MAC as {1}, {2, 3}.
  for (std::span<const uint8_t> part : parts) {
    if (!part.empty() && EVP_MAC_update(ctx.get(), part.data(), part.size()) != 1) {
      throw OpenSslError(NET_HERE, "HMAC update failed");
    }
  }
  Mac mac{};
  size_t size = 0;
  if (EVP_MAC_final(ctx.get(), mac.data(), &size, mac.size()) != 1 || size != kMacSize) {
    throw OpenSslError(NET_HERE, "HMAC final failed");
  }
  return mac;
}

bool MacKey::Equal(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  // The sizes must match first, as CRYPTO_memcmp reads the same number of bytes from both.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace net
