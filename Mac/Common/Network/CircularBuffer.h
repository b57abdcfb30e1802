#pragma once
// A fixed-size ring of variable-length typed packets in memory locked against paging.
// When a new packet does not fit, whole packets are dropped from the oldest end until
// it does. Packet layout: 8-byte total length (12 + parts), 4-byte signed type, part
// one, part two, all in host byte order; any field may wrap at the end of the ring.
// One thread uses a buffer at a time.

#include <cstddef>
#include <cstdint>

namespace corv {

struct CircularBuffer {
  std::size_t capacity = 0;
  std::size_t head = 0;
  std::size_t used = 0;
  std::uint8_t* data = nullptr;
  std::uint8_t* pool = nullptr;
  std::size_t lockedLength = 0;
};

bool cbInit(CircularBuffer* buffer, std::size_t size);
void cbRelease(CircularBuffer* buffer);
bool cbWrite(CircularBuffer* buffer, std::int32_t type, const void* partOne, std::size_t lengthOne,
             const void* partTwo, std::size_t lengthTwo);
// Removes the oldest packet, copying up to destinationSize bytes of it (type and parts)
// when a destination is given; its length minus 8, 0 when nothing was removed.
std::size_t cbRead(CircularBuffer* buffer, void* destination, std::size_t destinationSize);
void cbWriteInternal(CircularBuffer* buffer, const void* bytes, std::size_t length);
bool cbIsEmpty(const CircularBuffer* buffer);
unsigned cbPercentageFull(const CircularBuffer* buffer);

}  // namespace corv
