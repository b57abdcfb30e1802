#pragma once
// Layout of binary property lists ("bplist00"), shared by the reader and the writer.
//
//   header   "bplist00"
//   objects  one marker byte each (high nibble: type, low nibble: size or count; 0xF means
//            an integer object with the count follows), then the payload
//   offsets  one offset per object, offsetIntSize bytes each, big-endian
//   trailer  32 bytes, below

#include <cstddef>
#include <cstdint>

namespace plist::bplist {

inline constexpr char kMagic[] = "bplist00";
inline constexpr std::size_t kMagicSize = 8;
inline constexpr std::size_t kTrailerSize = 32;

// Offsets within the trailer.
struct Trailer {
  static constexpr std::size_t kOffsetIntSize = 6;
  static constexpr std::size_t kObjectRefSize = 7;
  static constexpr std::size_t kNumObjects = 8;
  static constexpr std::size_t kTopObject = 16;
  static constexpr std::size_t kOffsetTableOffset = 24;
};

// Marker bytes and high nibbles.
enum Marker : std::uint8_t {
  kNull = 0x00,
  kFalse = 0x08,
  kTrue = 0x09,
  kFill = 0x0F,
  kInteger = 0x10,  // low nibble n: 2^n bytes (1, 2, 4 unsigned; 8 signed; 16 signed)
  kReal = 0x20,     // low nibble n: 2^n bytes (4 or 8)
  kDate = 0x33,     // 8-byte double, seconds since 2001-01-01
  kData = 0x40,
  kAsciiString = 0x50,
  kUtf16String = 0x60,
  kUid = 0x80,
  kArray = 0xA0,
  kSet = 0xC0,
  kDict = 0xD0,
};

inline constexpr std::uint8_t kCountFollows = 0x0F;

}  // namespace plist::bplist
