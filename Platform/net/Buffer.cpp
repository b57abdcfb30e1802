/*
 * Writes and reads integers, byte runs, strings, GUIDs and nested buffers in storage of fixed
 * length, moving a write offset and a read offset forward. Each operation checks its byte count
 * first and moves the offset last, so a refused one leaves the buffer as it was. Composite reads,
 * which take several steps, save the read offset and restore it when a later field is refused.
 * Integers pass through one pair of loops that apply the byte order.
 */
#include "Platform/net/Buffer.h"

#include <cstring>

#include "Platform/net/Exception.h"

namespace net {

Buffer::Buffer(size_t length, Endianness endianness) : storage_(length), endianness_(endianness) {}

Buffer::Buffer(std::vector<uint8_t> storage, Endianness endianness, size_t readOffset, size_t writeOffset)
    : storage_(std::move(storage)), endianness_(endianness), readOffset_(readOffset), writeOffset_(writeOffset) {
  // The available counts are unsigned differences of these values; offsets out of order would wrap
  // them to huge numbers and defeat the later checks.
  if (readOffset_ > writeOffset_ || writeOffset_ > storage_.size()) {
    NET_THROW("Buffer offsets (%zu, %zu) do not fit its length %zu.", readOffset, writeOffset, storage_.size());
  }
}

Buffer Buffer::FromBytes(std::span<const uint8_t> bytes, Endianness endianness) {
  return Buffer(std::vector<uint8_t>(bytes.begin(), bytes.end()), endianness, 0, bytes.size());
}

Buffer Buffer::FromText(std::string_view text) {
  return FromBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void Buffer::AdvanceReadOffset(size_t count) {
  CheckRead(count);
  readOffset_ += count;
}

void Buffer::CheckWrite(size_t count) const {
  // Comparing with the room left, instead of adding count to the offset, means a huge count cannot
  // overflow.
  if (count > GetDataAvailableForWriting()) {
    NET_THROW("Buffer: unable to write %zu bytes, %zu free.", count, GetDataAvailableForWriting());
  }
}

void Buffer::CheckRead(size_t count) const {
  if (count > GetDataAvailableForReading()) {
    NET_THROW("Buffer: unable to read %zu bytes, %zu left.", count, GetDataAvailableForReading());
  }
}

void Buffer::WriteInteger(uint64_t value, size_t width) {
  CheckWrite(width);
  uint8_t* out = storage_.data() + writeOffset_;
  for (size_t i = 0; i < width; ++i) {
    // For WriteU16(0x1234) in big endian the shifts are 8 then 0, storing 12 34; in little endian
    // they are 0 then 8, storing 34 12.
    size_t shift = endianness_ == Endianness::kBig ? (width - 1 - i) * 8 : i * 8;
    out[i] = static_cast<uint8_t>(value >> shift);
  }
  writeOffset_ += width;
}

uint64_t Buffer::ReadInteger(size_t width) {
  CheckRead(width);
  const uint8_t* in = storage_.data() + readOffset_;
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    size_t shift = endianness_ == Endianness::kBig ? (width - 1 - i) * 8 : i * 8;
    // Widened before the shift: a byte promotes only to int, which cannot be shifted by up to 56
    // bits.
    value |= static_cast<uint64_t>(in[i]) << shift;
  }
  readOffset_ += width;
  return value;
}

void Buffer::WriteU8(uint8_t value) { WriteInteger(value, 1); }
void Buffer::WriteU16(uint16_t value) { WriteInteger(value, 2); }
void Buffer::WriteU32(uint32_t value) { WriteInteger(value, 4); }
void Buffer::WriteU64(uint64_t value) { WriteInteger(value, 8); }
uint8_t Buffer::ReadU8() { return static_cast<uint8_t>(ReadInteger(1)); }
uint16_t Buffer::ReadU16() { return static_cast<uint16_t>(ReadInteger(2)); }
uint32_t Buffer::ReadU32() { return static_cast<uint32_t>(ReadInteger(4)); }
uint64_t Buffer::ReadU64() { return ReadInteger(8); }

void Buffer::WriteBytes(std::span<const uint8_t> bytes) {
  CheckWrite(bytes.size());
  // An empty span may carry a null pointer, which memcpy must not be given even for zero bytes.
  if (!bytes.empty()) std::memcpy(storage_.data() + writeOffset_, bytes.data(), bytes.size());
  writeOffset_ += bytes.size();
}

void Buffer::ReadBytes(std::span<uint8_t> out) {
  CheckRead(out.size());
  if (!out.empty()) std::memcpy(out.data(), storage_.data() + readOffset_, out.size());
  readOffset_ += out.size();
}

void Buffer::WriteString(std::string_view text) {
  if (text.size() > UINT32_MAX) NET_THROW("Buffer: a string of %zu bytes is too long.", text.size());
  // Checks count and text together, so that a lack of room cannot leave a count without its text.
  // "abc" needs 4 + 3 = 7 bytes.
  CheckWrite(4 + text.size());
  WriteU32(static_cast<uint32_t>(text.size()));
  WriteBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

std::string Buffer::ReadString() {
  size_t start = readOffset_;
  uint32_t count = ReadU32();
  if (count > GetDataAvailableForReading()) {
    // Puts the count back as well, so the caller finds the offset where it was before the call.
    readOffset_ = start;
    NET_THROW("Buffer: a string of %u bytes runs past the %zu left.", count, GetDataAvailableForReading());
  }
  std::string text(reinterpret_cast<const char*>(storage_.data() + readOffset_), count);
  readOffset_ += count;
  return text;
}

Guid Buffer::ReadGuid() {
  Guid guid;
  ReadBytes(guid.bytes);
  return guid;
}

void Buffer::WriteBuffer(const Buffer& buffer) {
  if (buffer.GetLength() > UINT32_MAX) NET_THROW("Buffer: a buffer of %zu bytes is too long.", buffer.GetLength());
  CheckWrite(buffer.GetSerializedSize());
  // The four header fields go out in this buffer's byte order. The nested buffer's own order is
  // only recorded as a value, and its storage is copied unchanged, including bytes already read or
  // not yet written.
  WriteU32(static_cast<uint32_t>(buffer.endianness_));
  WriteU32(static_cast<uint32_t>(buffer.GetLength()));
  WriteU32(static_cast<uint32_t>(buffer.readOffset_));
  WriteU32(static_cast<uint32_t>(buffer.writeOffset_));
  WriteBytes(buffer.storage_);
}

Buffer Buffer::ReadBuffer() {
  size_t start = readOffset_;
  CheckRead(kHeaderSize);
  uint32_t endianness = ReadU32();
  uint32_t length = ReadU32();
  uint32_t readOffset = ReadU32();
  uint32_t writeOffset = ReadU32();
  // Leaves by exception every time, so the code after each check can rely on it having passed.
  auto refuse = [&](const char* why) {
    readOffset_ = start;
    NET_THROW("Buffer: malformed buffer (endianness %u, length %u, offsets %u, %u): %s.", endianness, length,
              readOffset, writeOffset, why);
  };
  // Must come before the cast below, as only 0 and 1 are values of Endianness.
  if (endianness > 1) refuse("unknown byte order");
  // With length 8, offsets 2 and 5 pass; 5 and 2 are refused, and so are 2 and 9.
  if (readOffset > writeOffset || writeOffset > length) refuse("offsets outside the buffer");
  if (length > GetDataAvailableForReading()) refuse("length past the bytes left");
  const uint8_t* data = storage_.data() + readOffset_;
  std::vector<uint8_t> storage(data, data + length);
  readOffset_ += length;
  // The result owns a copy of the bytes and keeps the sender's offsets, so reading resumes where
  // the nested buffer stood.
  return Buffer(std::move(storage), static_cast<Endianness>(endianness), readOffset, writeOffset);
}

}  // namespace net
