#pragma once
// 10 ErrorPacket: triple; the error as an XML "Exception" record (XmlRecord) in a string.
// Size 16 + n, n the bytes of the text; GetSize formats the record too.

#include "CrossPlatform/travex/lib/orsolo/src/DeviceTriple.h"
#include "CrossPlatform/travex/lib/orsolo/src/Packet.h"
#include "Platform/net/Exception.h"

namespace corvane::orsolo {

class ErrorPacketBody : public Packet {
 public:
  ErrorPacketBody() : exception(net::Exception::Rebuilt(net::Exception::kLayerError, "", {})) {}
  ErrorPacketBody(DeviceTriple device, net::Exception exception) : device(device), exception(std::move(exception)) {}

  uint32_t GetSize() const override;
  void Read(net::Buffer& buffer, uint32_t version) override;
  void Write(net::Buffer& buffer) const override;

  static std::string ToXml(const net::Exception& exception);
  // Raises "Unable to parse:\n%s\n%s".
  static net::Exception FromXml(const std::string& text);

  DeviceTriple device;
  net::Exception exception;
};

class ErrorPacket final : public PacketClass<ErrorPacket, 10, ErrorPacketBody> {
 public:
  using PacketClass::PacketClass;
};

}  // namespace corvane::orsolo
