#pragma once
// Signing packages at test time: an RSA key pair of the test's own (the private half
// encrypted with the test pass phrase) and the signing tool's code over a package folder.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/plugin-sign/PluginSigner.h"

namespace plugin_test {

inline constexpr const char* kPassPhrase = "testphrase";

struct TestKeyPair {
  explicit TestKeyPair(const std::string& folder) : privateKey(folder + "/private.pem"), publicKey(folder + "/public.pem") {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    FILE* file = std::fopen(privateKey.c_str(), "w");
    PEM_write_PrivateKey(file, key, EVP_aes_256_cbc(), reinterpret_cast<const unsigned char*>(kPassPhrase),
                         static_cast<int>(std::strlen(kPassPhrase)), nullptr, nullptr);
    std::fclose(file);
    file = std::fopen(publicKey.c_str(), "w");
    PEM_write_PUBKEY(file, key);
    std::fclose(file);
    EVP_PKEY_free(key);
  }
  std::string privateKey, publicKey;
};

// Signs the package folder with the pair's private key, the pass phrase given on a pipe;
// the signature file written.
inline std::string SignPackageFolder(const TestKeyPair& keys, const std::string& packageFolder) {
  int pipeEnds[2];
  EXPECT_EQ(::pipe(pipeEnds), 0);
  EXPECT_EQ(::write(pipeEnds[1], kPassPhrase, std::strlen(kPassPhrase)), static_cast<ssize_t>(std::strlen(kPassPhrase)));
  ::close(pipeEnds[1]);
  PassPhrase passPhrase(pipeEnds[0]);
  const PluginSecurity::Signer signer(keys.privateKey, passPhrase);
  const std::string signature = PluginSecurity::SignPackage(packageFolder, signer);
  ::close(pipeEnds[0]);
  return signature;
}

}  // namespace plugin_test
