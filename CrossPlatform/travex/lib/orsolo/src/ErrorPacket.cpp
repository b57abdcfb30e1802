#include "CrossPlatform/travex/lib/orsolo/src/ErrorPacket.h"

#include <limits>

#include "CrossPlatform/travex/lib/orsolo/src/PacketFields.h"
#include "CrossPlatform/travex/lib/orsolo/src/XmlRecord.h"

namespace corvane::orsolo {

std::string ErrorPacketBody::ToXml(const net::Exception& exception) {
  XmlRecord::Element root{"Exception",
                          {{"ErrorCode", std::to_string(exception.GetErrorCode())},
                           {"Message", XmlRecord::PercentEncode(exception.GetMessage())}},
                          {}};
  for (const net::Location& at : exception.GetLocations()) {
    root.children.push_back({"Location",
                             {{"File", XmlRecord::PercentEncode(at.file)},
                              {"Function", XmlRecord::PercentEncode(at.function)},
                              {"Line", std::to_string(at.line)},
                              {"BuildTime", XmlRecord::PercentEncode(at.buildTime)}},
                             {}});
  }
  return XmlRecord::Format(root);
}

net::Exception ErrorPacketBody::FromXml(const std::string& text) {
  XmlRecord::Element root = XmlRecord::Parse(text, "Exception");
  int64_t code = XmlRecord::SignedAttribute(root, text, "ErrorCode");
  if (code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max()) {
    XmlRecord::FailParse(text, "ErrorCode out of range");
  }
  std::string message = XmlRecord::TextAttribute(root, text, "Message");
  std::vector<net::Location> locations;
  for (const XmlRecord::Element& child : root.children) {
    if (child.name != "Location") continue;
    uint64_t line = XmlRecord::UnsignedAttribute(child, text, "Line");
    if (line > std::numeric_limits<uint32_t>::max()) XmlRecord::FailParse(text, "Line out of range");
    locations.push_back({XmlRecord::TextAttribute(child, text, "File"), XmlRecord::TextAttribute(child, text, "Function"),
                         static_cast<uint32_t>(line), XmlRecord::TextAttribute(child, text, "BuildTime")});
  }
  return net::Exception::Rebuilt(static_cast<int>(code), std::move(message), std::move(locations));
}

uint32_t ErrorPacketBody::GetSize() const {
  FieldSize size;
  size(device);
  size(ToXml(exception));
  return static_cast<uint32_t>(size.total);
}

void ErrorPacketBody::Read(net::Buffer& buffer, uint32_t) {
  device.Read(buffer);
  exception = FromXml(buffer.ReadString());
}

void ErrorPacketBody::Write(net::Buffer& buffer) const {
  device.Write(buffer);
  buffer.WriteString(ToXml(exception));
}

}  // namespace corvane::orsolo
