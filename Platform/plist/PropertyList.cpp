/*
 * Picks the reader or writer for a format: input is told apart by its first six bytes, output by
 * the caller's choice.
 */
#include "Platform/plist/PropertyList.h"

#include <cstring>

namespace plist {

Result<Value> read(std::span<const std::uint8_t> bytes) {
  // The size is tested first, so memcmp() stays inside short input, which goes to the XML reader.
  if (bytes.size() >= 6 && std::memcmp(bytes.data(), "bplist", 6) == 0) return readBinary(bytes);
  return readXml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<Value> read(std::string_view bytes) {
  return read(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size()));
}

Result<Data> write(const Value& value, Format format) {
  if (format == Format::Binary) return writeBinary(value);
  auto xml = writeXml(value);
  if (!xml) return Error{xml.error()};
  return Data(xml->begin(), xml->end());
}

}  // namespace plist
