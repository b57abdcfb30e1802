#pragma once
// The byte layout of the Bluetooth management interface, as far as the host controller
// queries use it: every packet is a 6-byte header (code, controller index, parameter
// length; little-endian) and its parameters.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace bluetooth::mgmt {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kNoIndex = 0xFFFF;
inline constexpr int kChannelControl = 3;

// Header.
inline constexpr size_t kHeaderCode = 0, kHeaderIndex = 2, kHeaderLength = 4, kHeaderSize = 6;

// Commands.
inline constexpr std::uint16_t kReadIndexList = 0x0003;
inline constexpr std::uint16_t kReadControllerInfo = 0x0004;

// Events, and their parameters: the command's code, its status, the command's answer.
inline constexpr std::uint16_t kCommandComplete = 0x0001;
inline constexpr std::uint16_t kCommandStatus = 0x0002;
inline constexpr size_t kEventOpcode = 0, kEventStatus = 2, kEventReturn = 3;

// Read Controller Index List answer: a count, then that many 16-bit indexes.
inline constexpr size_t kIndexCount = 0, kIndexes = 2;

// Read Controller Information answer.
inline constexpr size_t kInfoAddress = 0, kInfoVersion = 6, kInfoManufacturer = 7, kInfoSupportedSettings = 9,
                        kInfoCurrentSettings = 13, kInfoClass = 17, kInfoName = 20, kInfoNameSize = 249,
                        kInfoShortName = 269, kInfoSize = 280;
inline constexpr std::uint32_t kSettingPowered = 1u << 0;
inline constexpr std::uint32_t kSettingLowEnergy = 1u << 9;

inline std::uint16_t le16(const Bytes& b, size_t at) { return std::uint16_t(b[at] | (b[at + 1] << 8)); }
inline std::uint32_t le32(const Bytes& b, size_t at) {
  return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
         (std::uint32_t(b[at + 3]) << 24);
}
inline void putLe16(Bytes& b, size_t at, std::uint16_t v) {
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}

// A packet with its header.
inline Bytes packet(std::uint16_t code, std::uint16_t index, const Bytes& parameters) {
  Bytes p(kHeaderSize);
  putLe16(p, kHeaderCode, code);
  putLe16(p, kHeaderIndex, index);
  putLe16(p, kHeaderLength, std::uint16_t(parameters.size()));
  p.insert(p.end(), parameters.begin(), parameters.end());
  return p;
}

}  // namespace bluetooth::mgmt
