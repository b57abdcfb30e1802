#pragma once
// Diffie-Hellman over the 8192-bit MODP group of RFC 3526 (group 18, generator 2).
//
// Public values travel as big-endian unsigned integers in the fewest bytes that hold
// them; the shared secret is big-endian with its leading zero bytes dropped. A peer value
// that fails the group's public-key check is refused.

#include <memory>

#include "Platform/net/SharedSecret.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace net {

class DHSharedSecret final : public SharedSecret {
 public:
  // A fresh key pair.
  DHSharedSecret();
  // The pair of a chosen private value (big-endian); for known-answer checks.
  static std::unique_ptr<DHSharedSecret> FromPrivateKey(std::span<const uint8_t> privateKey);
  ~DHSharedSecret() override;

  // Makes a new key pair.
  void Reset() override;
  std::vector<uint8_t> GetPublicKey() const override;
  SecureBytes ComputeSharedSecret(std::span<const uint8_t> peerPublicKey) const override;

 private:
  explicit DHSharedSecret(EVP_PKEY* key);

  struct KeyDeleter {
    void operator()(EVP_PKEY* key) const;
  };
  std::unique_ptr<EVP_PKEY, KeyDeleter> key_;
};

}  // namespace net
