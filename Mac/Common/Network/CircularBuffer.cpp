#include "Mac/Common/Network/CircularBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace corv {
namespace {

constexpr std::size_t kLengthField = 8;
constexpr std::size_t kHeader = 12;
// Every packet written is a line at the verbose level only: the gesture logger writes one
// a frame.
constexpr int kPacketTraceLevel = 3;

// Copies length bytes starting at ring offset `from` (wrapping) into out.
void copyOut(const CircularBuffer* b, std::size_t from, std::uint8_t* out, std::size_t length) {
  from %= b->capacity;
  std::size_t first = std::min(length, b->capacity - from);
  std::memcpy(out, b->data + from, first);
  std::memcpy(out + first, b->data, length - first);
}

}  // namespace

bool cbInit(CircularBuffer* buffer, std::size_t size) {
  *buffer = CircularBuffer{};
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t rounded = (size + page - 1) / page * page;
  auto* pool = static_cast<std::uint8_t*>(std::malloc(rounded + page));
  if (!pool) {
    trace("Application", 0, "cbInit: malloc failed, errno=%d\n", errno);
    return false;
  }
  auto address = reinterpret_cast<std::uintptr_t>(pool);
  auto* data = reinterpret_cast<std::uint8_t*>((address + page - 1) / page * page);
  // A ring the process may not lock (RLIMIT_MEMLOCK is often below it) is kept unlocked:
  // recording still works, it may only be paged out.
  std::size_t locked = rounded;
  if (rounded > 0 && mlock(data, rounded) != 0) {
    trace("Application", 0, "cbInit: mlock failed, errno=%d\n", errno);
    locked = 0;
  }
  buffer->capacity = size;
  buffer->data = data;
  buffer->pool = pool;
  buffer->lockedLength = locked;
  trace("Application", 0,
        "cbInit: With %ld requested, allocated and locked %ld bytes at %p (pool at %p size %ld) page size 0x%lx\n",
        static_cast<long>(size), static_cast<long>(rounded), static_cast<void*>(data), static_cast<void*>(pool),
        static_cast<long>(rounded), static_cast<unsigned long>(page));
  return true;
}

void cbRelease(CircularBuffer* buffer) {
  if (buffer->data && buffer->lockedLength) munlock(buffer->data, buffer->lockedLength);
  std::free(buffer->pool);
  *buffer = CircularBuffer{};
}

void cbWriteInternal(CircularBuffer* buffer, const void* bytes, std::size_t length) {
  if (length == 0 || buffer->capacity == 0) return;
  std::size_t at = (buffer->head + buffer->used) % buffer->capacity;
  std::size_t first = std::min(length, buffer->capacity - at);
  const auto* source = static_cast<const std::uint8_t*>(bytes);
  std::memcpy(buffer->data + at, source, first);
  std::memcpy(buffer->data, source + first, length - first);
  buffer->used += length;
}

bool cbWrite(CircularBuffer* buffer, std::int32_t type, const void* partOne, std::size_t lengthOne,
             const void* partTwo, std::size_t lengthTwo) {
  const std::uint64_t length = static_cast<std::uint64_t>(lengthOne) + lengthTwo + kHeader;
  while (buffer->used + length > buffer->capacity) {
    if (cbRead(buffer, nullptr, 0) == 0) {
      trace("Application", 0, "cbWrite: no room for packet of %ld bytes type %d\n", static_cast<long>(length), type);
      return false;
    }
  }
  cbWriteInternal(buffer, &length, sizeof length);
  cbWriteInternal(buffer, &type, sizeof type);
  if (lengthOne) cbWriteInternal(buffer, partOne, lengthOne);
  if (lengthTwo) cbWriteInternal(buffer, partTwo, lengthTwo);
  trace("Application", kPacketTraceLevel, "cbWrite: wrote %ld byte packet, leaving %ld bytes free\n", static_cast<long>(length),
        static_cast<long>(buffer->capacity - buffer->used));
  return true;
}

std::size_t cbRead(CircularBuffer* buffer, void* destination, std::size_t destinationSize) {
  if (buffer->used == 0) return 0;
  std::uint64_t length = 0;
  if (buffer->used < kHeader) {
    length = 0;  // cannot even hold a header: corrupt
  } else {
    copyOut(buffer, buffer->head, reinterpret_cast<std::uint8_t*>(&length), sizeof length);
  }
  // A length below the header cannot be a packet this ring wrote.
  if (length > buffer->used || length < kHeader || length > buffer->capacity) {
    trace("Application", 0, "cbRead: cbRemoveElement found corrupt packet, flushing entire buffer\n");
    buffer->used = 0;
    return 0;
  }
  const std::size_t payload = static_cast<std::size_t>(length) - kLengthField;
  if (destination && destinationSize > 0 && payload > 0) {
    copyOut(buffer, buffer->head + kLengthField, static_cast<std::uint8_t*>(destination),
            std::min(destinationSize, payload));
  }
  buffer->used -= static_cast<std::size_t>(length);
  buffer->head = (buffer->head + static_cast<std::size_t>(length)) % buffer->capacity;
  return payload;
}

bool cbIsEmpty(const CircularBuffer* buffer) { return buffer->used == 0; }

unsigned cbPercentageFull(const CircularBuffer* buffer) {
  if (buffer->capacity == 0) return 0;
  return static_cast<unsigned>(buffer->used * 100 / buffer->capacity);
}

}  // namespace corv
