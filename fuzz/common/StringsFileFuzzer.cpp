// The strings-file parser and the byte-order detection in front of it, on any bytes.
#include <cstddef>
#include <cstdint>

#include "Mac/Common/Resources/NSBundle+CorvaneAdditions.h"
#include "Mac/Common/Resources/StringsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corv::Bytes bytes(data, data + size);
  auto text = CorvaneAdditions::UnicodeStringForUnicodeFileData(bytes);
  auto parsed = corv::parseStringsFile(text);
  if (!parsed.error.empty() && !parsed.table.empty()) __builtin_trap();  // an error leaves no table
  corv::parseStringsFile(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
