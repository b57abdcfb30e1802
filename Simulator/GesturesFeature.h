#pragma once
// The gesture feature of a simulated touch surface or gesture-button mouse (0x6501).
//
//   function 0  p0-p1 first field index -> the next fields of the descriptor, two bytes
//               each, `pageFields` a page; after the last field the end-of-list marker;
//               a page cut short ends with the continuation marker (zero bytes)
//   function 1  p0 byte offset, p1 count, p2.. masks -> the enable bytes
//   function 2  p0 byte offset, p1 count, then (mask, value bits) pairs -> the bits change
//   function 3, 4  the same for the divert bits
//   function 5  p0 spec index -> its value
//   function 6  p0 parameter index -> its default; function 7 -> its value
//   function 8  (index, value of its length) entries ended by 0xFF -> the values change
// An index beyond the lists: InvalidArgument. Write answers echo the request.
//
// Event packets for notifications are built with GesturePacket: values packed at bit level,
// most significant bit first, fixed-width or in the variable-length form.

#include <cstdint>
#include <memory>
#include <vector>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureGestures = 0x6501;

struct GesturesState {
  std::vector<uint16_t> descriptor{};  // the fields, without markers
  bool endMarker = true;             // the list ends with the end-of-list marker
  size_t pageFields = 8;             // fields a page (1-8)
  std::vector<uint8_t> enableBits = std::vector<uint8_t>(16, 0);
  std::vector<uint8_t> divertBits = std::vector<uint8_t>(16, 0);
  std::vector<Bytes> specs{};          // by spec index
  std::vector<Bytes> paramDefaults{};  // by parameter index
  std::vector<Bytes> params{};         // by parameter index; a write keeps each value's length
  int descriptorRequests = 0;
};

VextorFeature gesturesFeature(std::shared_ptr<Guarded<GesturesState>> state);

// One event packet: header (event type << 4 | data length) and bit-packed data.
class GesturePacket {
 public:
  explicit GesturePacket(uint8_t eventType) : type_(eventType) {}
  // `width` bits of `value`, most significant first (two's complement for a negative value).
  GesturePacket& bits(int64_t value, unsigned width);
  // The variable-length form: three value bits a group under a continuation bit, lowest
  // first; a signed value zigzag-coded first.
  GesturePacket& variable(int64_t value, bool isSigned);
  // Header and data (at most 15 bytes).
  Bytes bytes() const;

 private:
  void bit(unsigned b);
  uint8_t type_;
  std::vector<uint8_t> data_;
  unsigned length_ = 0;
};

// A notification of several packets.
Bytes gestureNotification(const std::vector<GesturePacket>& packets);

}  // namespace sim
