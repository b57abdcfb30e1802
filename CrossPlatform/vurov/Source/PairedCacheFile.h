#pragma once
// The pairing cache file "paired.xml": the paired Bluetooth devices a pairing bus knows,
// one record per device path, so that after a restart they can be presented before their
// links come up.
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <devices>
//   	<device path="..." pid="B023" name="..." radio="..." interface="bluetooth"/>
//   </devices>
//
// The product id is upper-case hexadecimal without prefix; "interface" is "bluetooth"
// (classic), "ravlo" or "blevextor" (Low Energy, by the link the bus drives it over).
// Reading is bounded: a file over 1 MiB or nested deeper than 8 elements is refused
// before it is parsed, and one whose complete records would print over 1 MiB after it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov::paired_cache {

constexpr const char* kFileName = "paired.xml";
constexpr const char* kCorruptSuffix = ".corrupt";
constexpr size_t kMaxFileSize = 1024 * 1024;
constexpr int kMaxDepth = 8;

struct Record {
  std::string path;
  std::string pid;  // as written: vurov::to_hex of the product id
  std::string name;
  std::string radio;
  std::string interface;
};

// One record as read: each attribute, when present.
struct ReadRecord {
  std::optional<std::string> path, pid, name, radio, interface;
  bool complete() const { return path && pid && name && radio && interface; }
};

// "bluetooth", "ravlo" or "blevextor".
const char* interface_name(BusType bus_type, bool ravlo);
// The product id as written: upper-case hexadecimal, no prefix, no leading zeros.
std::string pid_text(int32_t pid);
// The product id of a "pid" value: hexadecimal as strtoul reads it with base 16 (leading
// blanks and a 0x prefix accepted, stopping at the first other character), low 32 bits
// kept; nullopt when it starts with no hexadecimal digit or exceeds 64 bits.
std::optional<int32_t> parse_pid(const std::string& text);

// The document of these records, as printed (a line per node, records indented by a tab).
std::string print(const std::vector<Record>& records);

// Why a text is no cache file; empty when it is one.
struct Parsed {
  std::vector<ReadRecord> records;
  std::string failure;  // "" when the text was read
};
Parsed parse(std::string text);

}  // namespace vurov::paired_cache
