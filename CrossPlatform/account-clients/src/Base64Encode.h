#pragma once
// Base64url coding of the identity client: URL-safe alphabet without padding when encoding;
// both the URL-safe and the standard alphabet accepted when decoding.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace corv::sso {

class Base64Encode {
 public:
  // 0 on success, 1 when the output is too small or the input holds a byte outside both
  // alphabets. `outLength` holds the output capacity on entry and the bytes written on return
  // (for encoding, the characters plus the terminating NUL).
  static int EncodeUrl(const unsigned char* input, std::size_t length, char* output, std::size_t* outLength);
  static int DecodeUrl(const char* input, std::size_t length, unsigned char* output, std::size_t* outLength);

  static std::string EncodeUrl(const std::string& input);
  // The decoded bytes; empty when the input holds an invalid byte.
  static std::string DecodeUrl(const std::string& input);

  // Output sizes the raw coders need for an input of `length` bytes.
  static std::size_t encodedCapacity(std::size_t length);
  static std::size_t decodedCapacity(std::size_t length) { return length / 4 * 3 + 3; }

  // Value 0-63 of a byte in either alphabet, or kInvalid.
  static constexpr std::uint8_t kInvalid = 0xFF;
  static std::uint8_t valueOf(unsigned char byte) { return kDecodeTable[byte]; }

 private:
  static const std::array<std::uint8_t, 256> kDecodeTable;
};

}  // namespace corv::sso
