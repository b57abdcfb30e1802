#pragma once
// Reading and writing property lists: XML ("<plist version="1.0">") and binary
// ("bplist00"), compatible with Foundation and Python's plistlib.
//
// Readers never crash on bad input: they return an Error with a message. They refuse
// nesting deeper than kMaxDepth, integers outside [INT64_MIN, UINT64_MAX] or with trailing
// characters, and (binary) references that lead outside the file or expand beyond a
// bound proportional to its size.
//
// Writers refuse Null values, strings that are not valid UTF-8 and nesting deeper than
// kMaxDepth. The XML writer also refuses strings with characters XML cannot carry
// (control characters other than tab, newline and carriage return; U+FFFE, U+FFFF) and dates outside the
// years 0000-9999; it writes dates to the whole second (as Foundation and plistlib do),
// so sub-second parts survive only the binary format.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Platform/plist/Result.h"
#include "Platform/plist/Value.h"

namespace plist {

enum class Format { Xml, Binary };

// Reads either format: "bplist" at the start selects the binary reader.
Result<Value> read(std::span<const std::uint8_t> bytes);
Result<Value> read(std::string_view bytes);
Result<Value> readXml(std::string_view text);
Result<Value> readBinary(std::span<const std::uint8_t> bytes);

Result<Data> write(const Value& value, Format format);
Result<std::string> writeXml(const Value& value);
Result<Data> writeBinary(const Value& value);

}  // namespace plist
