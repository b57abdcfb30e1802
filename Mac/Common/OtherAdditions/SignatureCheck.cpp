/*
 * Verifies a detached signature in one pass: the text is reduced to Base64 and decoded, the PEM
 * key is loaded, and OpenSSL checks the data. Each step that fails returns false, so a missing key
 * file and a wrong signature look the same to the caller.
 */
#include "Mac/Common/OtherAdditions/SignatureCheck.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cctype>
#include <cstdio>
#include <memory>

#include "Platform/plist/Base64.h"

namespace signature_check {

bool verify(std::span<const std::uint8_t> data, const std::string& signatureText,
            const std::filesystem::path& publicKeyPem) {
  std::string alphabet;
  // Dropping other characters lets line breaks pass; the cast is needed because isalnum is
  // undefined for negative char values.
  for (char c : signatureText)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=') alphabet += c;
  auto signature = plist::base64::decode(alphabet);
  if (!signature || signature->empty()) return false;

  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(publicKeyPem.c_str(), "r"), &std::fclose);
  if (!file) return false;
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr),
                                                     &EVP_PKEY_free);
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return false;
  // OpenSSL returns 1 only for a match; 0 and negative errors both become false.
  return EVP_DigestVerify(context.get(), signature->data(), signature->size(), data.data(), data.size()) == 1;
}

}  // namespace signature_check
