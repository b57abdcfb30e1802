#pragma once
// Packets of a Pellar++ message, in both directions:
//
//   [0, H)   the first H bytes of the message (report id, device index), in every packet
//   H        control byte: bits 7-1 sequence number 0-127, bit 0 "more packets follow"
//   H + 1…   the next 0 to C payload bytes, C = M - H - 1
//
// Every packet but the last carries exactly C payload bytes (M bytes in all); the last
// is not padded. A message fits into at most 128 packets.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov::pellar {

inline constexpr unsigned kSequenceMask = 0x7F;
inline constexpr Byte kMoreFlag = 0x01;
inline constexpr size_t kMaxPacketsPerMessage = 128;

inline Byte control_byte(unsigned sequence, bool more) {
  return static_cast<Byte>(((sequence & kSequenceMask) << 1) | (more ? kMoreFlag : 0));
}
inline unsigned sequence_of(Byte control) { return control >> 1; }
inline bool more_of(Byte control) { return (control & kMoreFlag) != 0; }

enum class SplitError {
  None,
  BadSizes,         // maximum packet size below header size + 2
  ShortMessage,     // message shorter than the header
  TooManyPackets,   // message needs more than 128 packets
};

// Splits a message into its packets. On failure `packets` is left empty.
SplitError split_message(std::span<const Byte> message, unsigned maxPacketSize, unsigned headerSize,
                         std::vector<std::vector<Byte>>& packets);

}  // namespace vurov::pellar
