#pragma once
// A key set's cipher key: AES-256 in CBC mode with PKCS#7 padding, a 32-byte key and the
// 16-byte initialisation vector that belongs to the key.

#include <cstdint>
#include <span>
#include <vector>

#include "Platform/net/SecureBytes.h"

namespace net {

class SymmetricKey {
 public:
  static constexpr size_t kKeySize = 32;
  static constexpr size_t kIvSize = 16;
  // Start of the message of every decryption failure (a bad padding, for one), which
  // the layer's exception filter keeps out of the log.
  static constexpr const char* kDecryptFailed = "decrypt failed";

  // EVP_BytesToKey over `secret` with AES-256-CBC and SHA-256, no salt, one iteration:
  // key = SHA-256(secret), IV = the first 16 bytes of SHA-256(key || secret).
  static SymmetricKey FromSecret(std::span<const uint8_t> secret);

  SymmetricKey(SecureBytes key, SecureBytes iv);

  std::vector<uint8_t> Encrypt(std::span<const uint8_t> plaintext) const;
  // Raises the kit's exception, its message beginning with kDecryptFailed, when the
  // ciphertext does not decrypt (its length or its padding is wrong). The plaintext is a
  // packet's content, in ordinary memory: the secure heap holds keys only and is far
  // smaller than the packets a tunnel carries.
  std::vector<uint8_t> Decrypt(std::span<const uint8_t> ciphertext) const;

  const SecureBytes& GetKey() const { return key_; }
  const SecureBytes& GetIv() const { return iv_; }

 private:
  SecureBytes key_;
  SecureBytes iv_;
};

}  // namespace net
