/*
 * Turns a secret into an AES-256-CBC key and IV and runs whole buffers through that cipher. The
 * constructor checks both lengths, so Encrypt and Decrypt can hand raw pointers to OpenSSL, which
 * reads fixed sizes from them. Each call makes a cipher context of its own and leaves the key and
 * IV unchanged, so no cipher state passes from one call to the next.
 */
#include "Platform/net/SymmetricKey.h"

#include <memory>

#include <openssl/evp.h>

#include "Platform/net/OpenSslError.h"

namespace net {
namespace {

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

CipherContext NewContext() {
  CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw OpenSslError(NET_HERE, "EVP_CIPHER_CTX_new failed");
  return ctx;
}

}  // namespace

SymmetricKey SymmetricKey::FromSecret(std::span<const uint8_t> secret) {
  SecureBytes key(kKeySize);
  SecureBytes iv(kIvSize);
  int size = EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha256(), nullptr, secret.data(),
                            static_cast<int>(secret.size()), 1, key.data(), iv.data());
  // EVP_BytesToKey returns the length of the key it derived, so success is 32 here and a failure
  // is 0.
  if (size != static_cast<int>(kKeySize)) throw OpenSslError(NET_HERE, "EVP_BytesToKey failed");
  return SymmetricKey(std::move(key), std::move(iv));
}

SymmetricKey::SymmetricKey(SecureBytes key, SecureBytes iv) : key_(std::move(key)), iv_(std::move(iv)) {
  if (key_.size() != kKeySize || iv_.size() != kIvSize) {
    NET_THROW("A cipher key takes %zu key and %zu IV bytes, not %zu and %zu.", kKeySize, kIvSize, key_.size(),
              iv_.size());
  }
}

std::vector<uint8_t> SymmetricKey::Encrypt(std::span<const uint8_t> plaintext) const {
  CipherContext ctx = NewContext();
  // Padding adds 1 to 16 bytes: 20 bytes become 32, and 32 become 48, which is exactly the room
  // reserved here.
  std::vector<uint8_t> out(plaintext.size() + kIvSize);
  int written = 0;
  int last = 0;
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key_.data(), iv_.data()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out.data(), &written, plaintext.data(), static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
    throw OpenSslError(NET_HERE, "encrypt failed");
  }
  out.resize(static_cast<size_t>(written + last));
  return out;
}

std::vector<uint8_t> SymmetricKey::Decrypt(std::span<const uint8_t> ciphertext) const {
  CipherContext ctx = NewContext();
  std::vector<uint8_t> out(ciphertext.size() + kIvSize);
  int written = 0;
  int last = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key_.data(), iv_.data()) != 1 ||
      EVP_DecryptUpdate(ctx.get(), out.data(), &written, ciphertext.data(), static_cast<int>(ciphertext.size())) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
    throw OpenSslError(NET_HERE, kDecryptFailed);
  }
  // The last block is held back until the final call strips its padding: 32 bytes that carry 20
  // give written = 16 and last = 4.
  out.resize(static_cast<size_t>(written + last));
  return out;
}

}  // namespace net
