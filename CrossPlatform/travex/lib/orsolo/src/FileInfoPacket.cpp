#include <limits>

#include "CrossPlatform/travex/lib/orsolo/src/FilePackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/XmlRecord.h"

namespace corvane::orsolo {

std::string FileInfoPacketBody::ToXml(const net::DirectoryEntry& entry) {
  return XmlRecord::Format({"Entry",
                            {{"Type", net::DirectoryEntry::TypeName(entry.type)},
                             {"Name", XmlRecord::PercentEncode(entry.name)},
                             {"LastStatusDate", std::to_string(entry.lastStatusDate)},
                             {"LastAccessedDate", std::to_string(entry.lastAccessedDate)},
                             {"LastModifiedDate", std::to_string(entry.lastModifiedDate)},
                             {"Size", std::to_string(entry.size)},
                             {"Mode", std::to_string(entry.mode)}},
                            {}});
}

net::DirectoryEntry FileInfoPacketBody::FromXml(const std::string& text) {
  XmlRecord::Element root = XmlRecord::Parse(text, "Entry");
  net::DirectoryEntry entry;
  std::optional<net::DirectoryEntry::Type> type =
      net::DirectoryEntry::TypeFromName(XmlRecord::Attribute(root, text, "Type"));
  if (!type) XmlRecord::FailParse(text, "unknown Type");
  entry.type = *type;
  entry.name = XmlRecord::TextAttribute(root, text, "Name");
  entry.lastStatusDate = XmlRecord::SignedAttribute(root, text, "LastStatusDate");
  entry.lastAccessedDate = XmlRecord::SignedAttribute(root, text, "LastAccessedDate");
  entry.lastModifiedDate = XmlRecord::SignedAttribute(root, text, "LastModifiedDate");
  entry.size = XmlRecord::UnsignedAttribute(root, text, "Size");
  uint64_t mode = XmlRecord::UnsignedAttribute(root, text, "Mode");
  if (mode > 0777) XmlRecord::FailParse(text, "Mode out of range");
  entry.mode = static_cast<uint32_t>(mode);
  return entry;
}

uint32_t FileInfoPacketBody::GetSize() const {
  FieldSize size;
  size(path);
  size(ToXml(entry));
  return static_cast<uint32_t>(size.total);
}

void FileInfoPacketBody::Read(net::Buffer& buffer, uint32_t) {
  path = buffer.ReadString();
  entry = FromXml(buffer.ReadString());
}

void FileInfoPacketBody::Write(net::Buffer& buffer) const {
  buffer.WriteString(path);
  buffer.WriteString(ToXml(entry));
}

}  // namespace corvane::orsolo
