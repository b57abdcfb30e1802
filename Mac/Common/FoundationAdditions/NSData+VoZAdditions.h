#pragma once
// Byte blocks: hexadecimal text to bytes, byte reversal, the AES-128 helpers and the
// MD5 checksum.

#include <optional>
#include <string>
#include <string_view>

#include "Mac/Common/FoundationAdditions/Bytes.h"

namespace VoZAdditions {

// Bytes from hexadecimal text: characters that are no hexadecimal digit are trimmed
// from both ends, an odd count gets a "0" in front, a non-digit inside counts as 0.
corv::Bytes dataWithHexadecimal(std::string_view text);

corv::Bytes reverseBytes(const corv::Bytes& data);

// What went wrong in a cipher step.
struct CipherError {
  std::string step;     // "key", "context", "init", "update", "final"
  std::string message;  // OpenSSL's error text
};

// AES-128 in CBC mode with an all-zero IV and PKCS#7 padding. nullopt when the key is
// not exactly 16 bytes (error is left untouched then) or when a step fails (the step's
// error is stored through error when given).
std::optional<corv::Bytes> _process3398WithFlagError(const corv::Bytes& data, const corv::Bytes& key, bool encrypt,
                                                     CipherError* error = nullptr);
// Encipher.
std::optional<corv::Bytes> _process1452Error(const corv::Bytes& data, const corv::Bytes& key,
                                             CipherError* error = nullptr);
// Decipher.
std::optional<corv::Bytes> _process2927Error(const corv::Bytes& data, const corv::Bytes& key,
                                             CipherError* error = nullptr);

}  // namespace VoZAdditions

namespace checksum {

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits; nullopt when the
// digest cannot be computed.
std::optional<std::string> checksum(const corv::Bytes& data);

}  // namespace checksum
