#pragma once
// A byte buffer with a read and a write offset, and the checked serializer that writes
// and reads the kit's field encodings in the buffer's byte order:
//
//   u16, u32, u64, i64   2, 4, 8, 8 bytes
//   bool                 1 byte: 1 reads as true, anything else as false
//   string               u32 byte count, the bytes
//   GUID                 16 bytes as stored
//   buffer               u32 byte order (0 little, 1 big), u32 length, u32 read offset,
//                        u32 write offset, then the whole storage (length bytes)
//
// A write past the storage and a read past the write offset raise the kit's exception.
// A string or buffer taken off the wire is checked against the bytes left before
// anything is allocated for it, and a buffer's offsets must satisfy
// read offset <= write offset <= length.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/net/Guid.h"

namespace net {

enum class Endianness : uint32_t { kLittle = 0, kBig = 1 };

class Buffer {
 public:
  static constexpr size_t kHeaderSize = 16;

  Buffer() = default;
  // `length` bytes of storage, nothing written yet.
  explicit Buffer(size_t length, Endianness endianness = Endianness::kBig);
  // Storage and offsets as given; the offsets must fit the storage.
  Buffer(std::vector<uint8_t> storage, Endianness endianness, size_t readOffset, size_t writeOffset);
  // A buffer holding `bytes`, all of them readable.
  static Buffer FromBytes(std::span<const uint8_t> bytes, Endianness endianness = Endianness::kBig);
  static Buffer FromText(std::string_view text);

  Endianness GetEndianness() const { return endianness_; }
  size_t GetLength() const { return storage_.size(); }
  size_t GetReadOffset() const { return readOffset_; }
  size_t GetWriteOffset() const { return writeOffset_; }
  size_t GetDataAvailableForReading() const { return writeOffset_ - readOffset_; }
  size_t GetDataAvailableForWriting() const { return storage_.size() - writeOffset_; }
  std::span<const uint8_t> Readable() const {
    return {storage_.data() + readOffset_, GetDataAvailableForReading()};
  }
  const std::vector<uint8_t>& Storage() const { return storage_; }
  void AdvanceReadOffset(size_t count);

  // The size of this buffer in the serialized form: 16 + length.
  size_t GetSerializedSize() const { return kHeaderSize + storage_.size(); }

  void WriteU8(uint8_t value);
  void WriteU16(uint16_t value);
  void WriteU32(uint32_t value);
  void WriteU64(uint64_t value);
  void WriteI64(int64_t value) { WriteU64(static_cast<uint64_t>(value)); }
  void WriteBool(bool value) { WriteU8(value ? 1 : 0); }
  void WriteBytes(std::span<const uint8_t> bytes);
  void WriteString(std::string_view text);
  void WriteGuid(const Guid& guid) { WriteBytes(guid.bytes); }
  void WriteBuffer(const Buffer& buffer);

  uint8_t ReadU8();
  uint16_t ReadU16();
  uint32_t ReadU32();
  uint64_t ReadU64();
  int64_t ReadI64() { return static_cast<int64_t>(ReadU64()); }
  bool ReadBool() { return ReadU8() == 1; }
  void ReadBytes(std::span<uint8_t> out);
  std::string ReadString();
  Guid ReadGuid();
  Buffer ReadBuffer();

 private:
  void CheckWrite(size_t count) const;
  void CheckRead(size_t count) const;
  uint64_t ReadInteger(size_t width);
  void WriteInteger(uint64_t value, size_t width);

  std::vector<uint8_t> storage_;
  Endianness endianness_ = Endianness::kBig;
  size_t readOffset_ = 0;
  size_t writeOffset_ = 0;
};

}  // namespace net
