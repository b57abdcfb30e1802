#pragma once
// The signing half of package signatures: signs a version 1 package's "defaults.json" into
// "defaults.json.sig", and a version 2 package's sorted "Manifest/*.json" files, placed one
// after the other, into "manifest.sig", with OpenSSL's digest signature and SHA-256. The
// signature files hold Base64 in lines of 64 characters and are what the agent verifies.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "tools/plugin-sign/PassPhrase.h"

namespace PluginSecurity {

class SigningError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Holds a private key read from a PEM file (asking the pass phrase only of an encrypted key).
class Signer {
 public:
  Signer(const std::string& privateKeyFile, PassPhrase& passPhrase);
  ~Signer();
  Signer(const Signer&) = delete;
  Signer& operator=(const Signer&) = delete;

  std::vector<std::uint8_t> SignBuffer(std::span<const std::uint8_t> bytes) const;
  // Base64 in lines of 64 characters, each line ended; written whole (temporary file,
  // renamed), mode 0644.
  static void SaveSignature(std::span<const std::uint8_t> signature, const std::string& signatureFile);

 private:
  EVP_PKEY* key_ = nullptr;
};

void SignFile(const std::string& file, const std::string& signatureFile, const Signer& signer);
void SignFiles(const std::string& pattern, const std::string& signatureFile, const Signer& signer);

// Signs the package folder as its manifest version asks; answers the signature file written.
std::string SignPackage(const std::string& packageFolder, const Signer& signer);

}  // namespace PluginSecurity
