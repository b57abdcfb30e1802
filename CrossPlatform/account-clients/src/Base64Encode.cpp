/*
 * Codes bytes as base64url text and back, using one alphabet string and its inverse table. The raw
 * coders check the caller's capacity first, then work through whole groups of three bytes or four
 * characters, and handle a shorter tail last. The string overloads size a buffer with the capacity
 * functions, run the raw coder on it and trim the result to the length it reports.
 */
#include "CrossPlatform/account-clients/src/Base64Encode.h"

namespace corv::sso {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

}  // namespace

// Inverse of kAlphabet, preset to kInvalid. '+' and '/' share the values 62 and 63 with '-' and
// '_'. '=' stays invalid, so padded input is refused.
const std::array<std::uint8_t, 256> Base64Encode::kDecodeTable = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  for (std::uint8_t value = 0; value < 64; ++value) table[static_cast<unsigned char>(kAlphabet[value])] = value;
  table['+'] = 62;
  table['/'] = 63;
  return table;
}();

std::size_t Base64Encode::encodedCapacity(std::size_t length) {
  const std::size_t groups = length / 3 + (length % 3 != 0 ? 1 : 0);
  // Starts from full groups plus the NUL, then takes off the characters a short tail does not
  // need. Four bytes make 2 groups: 9 - 2 = 7, that is six characters and the NUL.
  std::size_t size = 4 * groups + 1;
  if (length % 3 == 1) size -= 2;
  if (length % 3 == 2) size -= 1;
  return size;
}

int Base64Encode::EncodeUrl(const unsigned char* input, std::size_t length, char* output, std::size_t* outLength) {
  if (outLength == nullptr || *outLength < encodedCapacity(length)) return 1;
  std::size_t out = 0;
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const std::uint32_t bits = (std::uint32_t{input[i]} << 16) | (std::uint32_t{input[i + 1]} << 8) | input[i + 2];
    output[out++] = kAlphabet[(bits >> 18) & 63];
    output[out++] = kAlphabet[(bits >> 12) & 63];
    output[out++] = kAlphabet[(bits >> 6) & 63];
    output[out++] = kAlphabet[bits & 63];
  }
  if (length - i == 1) {
    const std::uint32_t bits = std::uint32_t{input[i]} << 16;
    output[out++] = kAlphabet[(bits >> 18) & 63];
    output[out++] = kAlphabet[(bits >> 12) & 63];
  } else if (length - i == 2) {
    const std::uint32_t bits = (std::uint32_t{input[i]} << 16) | (std::uint32_t{input[i + 1]} << 8);
    output[out++] = kAlphabet[(bits >> 18) & 63];
    output[out++] = kAlphabet[(bits >> 12) & 63];
    output[out++] = kAlphabet[(bits >> 6) & 63];
  }
  output[out++] = '\0';
  *outLength = out;
  return 0;
}

int Base64Encode::DecodeUrl(const char* input, std::size_t length, unsigned char* output, std::size_t* outLength) {
  if (outLength == nullptr || *outLength < decodedCapacity(length)) return 1;
  std::size_t out = 0;
  std::uint32_t bits = 0;
  unsigned pending = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t value = kDecodeTable[static_cast<unsigned char>(input[i])];
    // Earlier groups may already be in the output by now, but outLength is changed only on
    // success.
    if (value == kInvalid) return 1;
    bits = (bits << 6) | value;
    if (++pending == 4) {
      output[out++] = static_cast<unsigned char>(bits >> 16);
      output[out++] = static_cast<unsigned char>(bits >> 8);
      output[out++] = static_cast<unsigned char>(bits);
      bits = 0;
      pending = 0;
    }
  }
  // Two characters carry 12 bits for one byte and three carry 18 for two, so the lowest 4 or 2
  // bits are dropped. "QQ" gives 16 * 64 + 16 = 1040, and 1040 >> 4 is 65, the letter A.
  if (pending == 2) {
    output[out++] = static_cast<unsigned char>(bits >> 4);
  } else if (pending == 3) {
    output[out++] = static_cast<unsigned char>(bits >> 10);
    output[out++] = static_cast<unsigned char>(bits >> 2);
  }
  *outLength = out;
  return 0;
}

std::string Base64Encode::EncodeUrl(const std::string& input) {
  std::size_t length = encodedCapacity(input.size());
  std::string output(length, '\0');
  // encodedCapacity is exact, so the size check passes and length comes back unchanged.
  EncodeUrl(reinterpret_cast<const unsigned char*>(input.data()), input.size(), output.data(), &length);
  output.resize(length - 1);  // without the NUL
  return output;
}

std::string Base64Encode::DecodeUrl(const std::string& input) {
  std::size_t length = decodedCapacity(input.size());
  std::string output(length, '\0');
  if (DecodeUrl(input.data(), input.size(), reinterpret_cast<unsigned char*>(output.data()), &length) != 0) return {};
  // decodedCapacity is an upper bound: two characters reserve 3 bytes and decode to 1.
  output.resize(length);
  return output;
}

}  // namespace corv::sso
