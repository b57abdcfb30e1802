#pragma once
// Numbers as hexadecimal text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CORVAdditions {

// Option bits of hexValueWithOptions.
enum HexOptions : unsigned {
  kHexPrefix = 1u << 0,     // put "0x" in front
  kHexUpperCase = 1u << 1,  // upper-case digits
  kHexUpperPrefix = 1u << 2,  // with kHexPrefix: "0X" instead of "0x"
  kHexPad4 = 1u << 3,       // pad to 4 digits
  kHexPad8 = 1u << 4,       // pad to 8 digits (when kHexPad4 is not set)
};

// An unsigned 64-bit number read from hexadecimal text (blanks and an optional "0x"
// allowed); nullopt for an empty text or when no digits can be read.
std::optional<std::uint64_t> numberWithHex(std::string_view text);

// The number's low 32 bits as hexadecimal text, shaped by the option bits above.
std::string hexValueWithOptions(std::uint64_t number, unsigned options);
std::string hexValue(std::uint64_t number);     // options 0
std::string hexValueX(std::uint64_t number);    // options 1
std::string hex16Value(std::uint64_t number);   // options 8
std::string hex32Value(std::uint64_t number);   // options 16
std::string hex16ValueX(std::uint64_t number);  // options 9
std::string hex32ValueX(std::uint64_t number);  // options 17

}  // namespace CORVAdditions
