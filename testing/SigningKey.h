#pragma once
// A key pair of the test's own, standing in for the maker's signing key: its public half
// goes where a program looks for the updater's key, and sign() makes the Base64 text of a
// ".sigx" companion.

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/plist/Base64.h"

namespace corv::testing {

struct SigningKey {
  SigningKey() {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_EC, nullptr);
    EVP_PKEY_keygen_init(context);
    EVP_PKEY_CTX_set_ec_paramgen_curve_nid(context, NID_X9_62_prime256v1);
    EVP_PKEY_keygen(context, &key);
    EVP_PKEY_CTX_free(context);
  }
  ~SigningKey() { EVP_PKEY_free(key); }
  void writePublicKey(const std::filesystem::path& path) const {
    FILE* file = std::fopen(path.c_str(), "w");
    PEM_write_PUBKEY(file, key);
    std::fclose(file);
  }
  // The public half as PEM text.
  std::string publicKeyPem() const {
    BIO* text = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(text, key);
    char* data = nullptr;
    const long size = BIO_get_mem_data(text, &data);
    std::string pem(data, static_cast<std::size_t>(size > 0 ? size : 0));
    BIO_free(text);
    return pem;
  }
  // A key pair read from a PEM private key (a build's own test key); none when the file
  // cannot be read as one.
  static std::unique_ptr<SigningKey> fromPrivateKeyFile(const std::filesystem::path& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return nullptr;
    EVP_PKEY* read = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (!read) return nullptr;
    auto signer = std::make_unique<SigningKey>();
    EVP_PKEY_free(signer->key);
    signer->key = read;
    return signer;
  }
  // Base64 of the signature, broken over lines of 64 characters.
  std::string sign(const std::string& data) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key);
    size_t length = 0;
    EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    std::vector<std::uint8_t> signature(length);
    EVP_DigestSign(context, signature.data(), &length, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EVP_MD_CTX_free(context);
    signature.resize(length);
    std::string text = plist::base64::encode(signature), wrapped;
    for (size_t at = 0; at < text.size(); at += 64) wrapped += text.substr(at, 64) + "\n";
    return wrapped;
  }
  EVP_PKEY* key = nullptr;
};

}  // namespace corv::testing
