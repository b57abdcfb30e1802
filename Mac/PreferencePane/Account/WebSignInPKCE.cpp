/*
 * Makes the two halves of the sign-in proof, random bytes for the verifier and a SHA-256 digest of
 * its text for the challenge, and passes both through the same encoder.
 */
#include "Mac/PreferencePane/Account/WebSignInPKCE.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <vector>

namespace prefpane::WebSignInPKCE {

std::string base64Url(const unsigned char* bytes, std::size_t size) {
  // Four characters for each started group of three bytes, plus the terminating zero
  // EVP_EncodeBlock writes: 32 bytes need 4 * 11 + 1 = 45, of which 44 are text.
  std::vector<unsigned char> out(4 * ((size + 2) / 3) + 1);
  const int written = EVP_EncodeBlock(out.data(), bytes, static_cast<int>(size));
  std::string text(reinterpret_cast<const char*>(out.data()), written > 0 ? static_cast<std::size_t>(written) : 0);
  for (char& c : text) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  const auto first = text.find_first_not_of('=');
  // Empty input encodes to no characters and ends here with an empty string.
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of('=');
  return text.substr(first, last - first + 1);
}

std::optional<std::string> newVerifier() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return std::nullopt;
  return base64Url(bytes, sizeof bytes);
}

std::string challengeForVerifier(const std::string& verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return base64Url(digest, sizeof digest);
}

}  // namespace prefpane::WebSignInPKCE
