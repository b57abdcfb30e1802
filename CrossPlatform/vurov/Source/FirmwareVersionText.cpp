/*
 * Makes readable versions, a model id and a serial number out of decoded firmware fields.
 * formatted_version does the most: it brings version and build to packed BCD, spells them as four
 * digits each, and reads slices of those back as decimal numbers, which drops leading zeros.
 */
#include "CrossPlatform/vurov/Source/FirmwareVersionText.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "CrossPlatform/vurov/Source/FirmwareInfoWire.h"

namespace vurov::fwversion {
namespace {

struct TypePrefixes {
  firmwareType type;
  std::array<std::string_view, 10> prefixes;  // unused slots empty
};

constexpr TypePrefixes kTypePrefixes[] = {
    {firmwareType::Main, {"MPO", "MPK", "MPM"}},
    {firmwareType::Boot, {"BOT", "BL1", "BL2", "BL3", "BL4", "BL5", "BL6", "BL7", "BL8", "BL9"}},
};

bool is_packed_bcd(uint16_t value) {
  for (int shift = 0; shift < 16; shift += 4) {
    if (((value >> shift) & 0x0F) > 9) return false;
  }
  return true;
}

unsigned decimal(std::string_view digits) {
  // Expects characters 0-9; formatted_version sees to that by converting its values to BCD first.
  unsigned value = 0;
  for (char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
  return value;
}

}  // namespace

bool prefix_matches(firmwareType type, const std::string& prefix) {
  for (const TypePrefixes& row : kTypePrefixes) {
    if (row.type != type) continue;
    return prefix.size() == 3 &&
           std::ranges::any_of(row.prefixes, [&](std::string_view p) { return !p.empty() && p == prefix; });
  }
  return false;
}

uint16_t convertToBCDIfNeeded(uint16_t value) {
  // A value whose four nibbles are all 0-9 is taken as BCD already: 0x0033 means 33 and is not
  // read as 51.
  if (is_packed_bcd(value)) return value;
  // Four BCD digits hold at most 9999. 0x004B is read as 75 and becomes 0x0075; 0x3A98 is 15000
  // and becomes 0x9999.
  unsigned number = std::min<unsigned>(value, 9999);
  return static_cast<uint16_t>((number / 1000) << 12 | (number / 100 % 10) << 8 | (number / 10 % 10) << 4 |
                               (number % 10));
}

std::string toBCDString(uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 12 & 0x0F], kDigits[value >> 8 & 0x0F], kDigits[value >> 4 & 0x0F], kDigits[value & 0x0F]};
}

bool isUSBPrefix(const std::string& prefix) {
  return prefix.size() == 3 && prefix[0] == 'U' && prefix[2] == ' ' &&
         (prefix[1] == ' ' || (prefix[1] >= '0' && prefix[1] <= '9'));
}

std::string formatted_version(const std::string& prefix, uint16_t bcdVersion, uint16_t bcdBuild) {
  const std::string version = toBCDString(convertToBCDIfNeeded(bcdVersion));
  const std::string build = toBCDString(convertToBCDIfNeeded(bcdBuild));
  std::string major = version.substr(0, 2);
  // With prefix "U1 ", version 0x2401 and build 0x0021, the major "24" becomes "124" and the
  // result is "124.1.21".
  if (isUSBPrefix(prefix) && prefix[1] != ' ') major.insert(major.begin(), prefix[1]);
  return std::to_string(decimal(major)) + "." + std::to_string(decimal(version.substr(2, 2))) + "." +
         std::to_string(decimal(build));
}

std::optional<uint32_t> model_id(uint32_t transport, uint32_t pid1) {
  if (transport == 0) return std::nullopt;
  return transport << 16 | pid1;
}

std::string decodeSerialNumber(std::span<const Byte> payload) {
  std::string serial;
  bool any_printable = false;
  for (size_t at = 0; at < fwinfo_wire::kSerialNumberSize; ++at) {
    const Byte byte = vextor::byte_at(payload, at);
    // A real space counts as printable, so twelve 0x20 bytes give twelve spaces, while twelve zero
    // bytes give "".
    any_printable = any_printable || (byte >= 0x20 && byte <= 0x7E);
    serial += fwinfo_wire::printable_or_space(byte);
  }
  return any_printable ? serial : std::string{};
}

}  // namespace vurov::fwversion
