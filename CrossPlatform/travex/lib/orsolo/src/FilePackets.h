#pragma once
// Packets of the file copy, each one plain frame inside a transaction request or response:
//
//   1025 GetFileInfoPacket  path                                         4 + n
//   1026 GetFileDataPacket  path; offset u64; length u32                 16 + n
//   1030 FileInfoPacket     path; the entry as an XML "Entry" record     8 + n + e
//   1031 FileDataPacket     path; offset u64; length u32; data (buffer)  16 + n + 16 + m

#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/PacketFields.h"
#include "Platform/net/DirectoryEntry.h"

namespace corvane::orsolo {

class GetFileInfoPacketBody : public FieldPacket<GetFileInfoPacketBody> {
 public:
  GetFileInfoPacketBody() = default;
  explicit GetFileInfoPacketBody(std::string path) : path(std::move(path)) {}

  static void VisitFields(auto& self, auto& visit) { visit(self.path); }

  std::string path;
};

class GetFileInfoPacket final : public PacketClass<GetFileInfoPacket, 1025, GetFileInfoPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class GetFileDataPacketBody : public FieldPacket<GetFileDataPacketBody> {
 public:
  GetFileDataPacketBody() = default;
  GetFileDataPacketBody(std::string path, uint64_t offset, uint32_t length)
      : path(std::move(path)), offset(offset), length(length) {}

  static void VisitFields(auto& self, auto& visit) {
    visit(self.path);
    visit(self.offset);
    visit(self.length);
  }

  std::string path;
  uint64_t offset = 0;
  uint32_t length = 0;
};

class GetFileDataPacket final : public PacketClass<GetFileDataPacket, 1026, GetFileDataPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class FileDataPacketBody : public FieldPacket<FileDataPacketBody> {
 public:
  FileDataPacketBody() = default;
  FileDataPacketBody(std::string path, uint64_t offset, uint32_t length, net::Buffer data)
      : path(std::move(path)), offset(offset), length(length), data(std::move(data)) {}

  static void VisitFields(auto& self, auto& visit) {
    visit(self.path);
    visit(self.offset);
    visit(self.length);
    visit(self.data);
  }

  std::string path;
  uint64_t offset = 0;
  uint32_t length = 0;
  net::Buffer data;
};

class FileDataPacket final : public PacketClass<FileDataPacket, 1031, FileDataPacketBody> {
 public:
  using PacketClass::PacketClass;
};

class FileInfoPacketBody : public Packet {
 public:
  FileInfoPacketBody() = default;
  FileInfoPacketBody(std::string path, net::DirectoryEntry entry) : path(std::move(path)), entry(std::move(entry)) {}

  uint32_t GetSize() const override;
  void Read(net::Buffer& buffer, uint32_t version) override;
  void Write(net::Buffer& buffer) const override;

  static std::string ToXml(const net::DirectoryEntry& entry);
  // Raises "Unable to parse:\n%s\n%s".
  static net::DirectoryEntry FromXml(const std::string& text);

  std::string path;
  net::DirectoryEntry entry;
};

class FileInfoPacket final : public PacketClass<FileInfoPacket, 1030, FileInfoPacketBody> {
 public:
  using PacketClass::PacketClass;
};

}  // namespace corvane::orsolo
