#pragma once
// The proof key of a browser sign-in: a verifier of 32 bytes from the system's secure random
// generator and its S256 challenge, both in base64url without padding (43 characters).

#include <optional>
#include <string>

namespace prefpane::WebSignInPKCE {

// Base64 (standard alphabet) with "+" -> "-", "/" -> "_" and "=" stripped from both ends.
std::string base64Url(const unsigned char* bytes, std::size_t size);
// A fresh verifier; none when the random generator fails.
std::optional<std::string> newVerifier();
// base64url(SHA-256(the verifier's UTF-8 bytes)).
std::string challengeForVerifier(const std::string& verifier);

}  // namespace prefpane::WebSignInPKCE
