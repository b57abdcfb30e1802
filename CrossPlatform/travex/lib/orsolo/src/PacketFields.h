#pragma once
// A packet body that lists its fields once, in wire order, for its size, its reader and
// its writer:
//
//   class ExampleBody : public FieldPacket<ExampleBody> {
//    public:
//     static void VisitFields(auto& self, auto& visit) { visit(self.device); visit(self.hostId); }
//     DeviceTriple device;
//     std::string hostId;
//   };
//
// Sizes are 4 per u32, 2 per u16, 8 per u64 or i64, 1 per bool, 4 + n per string, 16 per
// GUID, 16 + m per carried buffer, 12 per device triple; summed in 64 bits and given as
// 32. A carried buffer is replaced by an empty one before it is read, so a failed read
// leaves nothing of the old one behind.

#include <cstdint>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/DeviceTriple.h"
#include "CrossPlatform/travex/lib/orsolo/src/Packet.h"
#include "Platform/net/Buffer.h"
#include "Platform/net/Guid.h"

namespace corvane::orsolo {

struct FieldSize {
  uint64_t total = 0;
  void operator()(const uint16_t&) { total += 2; }
  void operator()(const uint32_t&) { total += 4; }
  void operator()(const uint64_t&) { total += 8; }
  void operator()(const int64_t&) { total += 8; }
  void operator()(const bool&) { total += 1; }
  void operator()(const std::string& text) { total += 4 + text.size(); }
  void operator()(const net::Guid&) { total += 16; }
  void operator()(const net::Buffer& buffer) { total += buffer.GetSerializedSize(); }
  void operator()(const DeviceTriple&) { total += DeviceTriple::kSize; }
};

struct FieldWriter {
  net::Buffer& out;
  void operator()(const uint16_t& v) { out.WriteU16(v); }
  void operator()(const uint32_t& v) { out.WriteU32(v); }
  void operator()(const uint64_t& v) { out.WriteU64(v); }
  void operator()(const int64_t& v) { out.WriteI64(v); }
  void operator()(const bool& v) { out.WriteBool(v); }
  void operator()(const std::string& v) { out.WriteString(v); }
  void operator()(const net::Guid& v) { out.WriteGuid(v); }
  void operator()(const net::Buffer& v) { out.WriteBuffer(v); }
  void operator()(const DeviceTriple& v) { v.Write(out); }
};

struct FieldReader {
  net::Buffer& in;
  void operator()(uint16_t& v) { v = in.ReadU16(); }
  void operator()(uint32_t& v) { v = in.ReadU32(); }
  void operator()(uint64_t& v) { v = in.ReadU64(); }
  void operator()(int64_t& v) { v = in.ReadI64(); }
  void operator()(bool& v) { v = in.ReadBool(); }
  void operator()(std::string& v) { v = in.ReadString(); }
  void operator()(net::Guid& v) { v = in.ReadGuid(); }
  void operator()(net::Buffer& v) {
    v = net::Buffer();
    v = in.ReadBuffer();
  }
  void operator()(DeviceTriple& v) { v.Read(in); }
};

template <typename Body>
class FieldPacket : public Packet {
 public:
  uint32_t GetSize() const override {
    FieldSize size;
    Body::VisitFields(static_cast<const Body&>(*this), size);
    return static_cast<uint32_t>(size.total);
  }
  void Read(net::Buffer& buffer, uint32_t) override {
    FieldReader reader{buffer};
    Body::VisitFields(static_cast<Body&>(*this), reader);
  }
  void Write(net::Buffer& buffer) const override {
    FieldWriter writer{buffer};
    Body::VisitFields(static_cast<const Body&>(*this), writer);
  }
};

}  // namespace corvane::orsolo
