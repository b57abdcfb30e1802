#include "CrossPlatform/vurov/Source/BleTorvDiscoveryTables.h"

#include <span>

namespace vurov {
namespace {

struct NamePiece {
  size_t firstByte;      // first character in the report
  size_t firstPosition;  // first name position it fills
  size_t count;          // characters it carries at most
};
// Parts 1 to 3.
constexpr NamePiece kNamePieces[] = {{7, 0, 13}, {6, 13, 14}, {6, 27, 14}};

BleTorvDeviceDiscovery record_from_part0(const receiver::DiscoveryPart& part) {
  const auto& r = part.report;
  BleTorvDeviceDiscovery d;
  d.recovery = part.recovery;
  d.protocolType = r[6];
  if (!part.recovery) {
    d.deviceType = r[7] & receiver::kDeviceTypeMask;
    d.productId = r[8] | r[9] << 8;
    d.address = receiver::to_formatted_byte_string(std::span(r).subspan(10, 6));
    d.valueA = r[16];
    d.valueB = r[17];
    d.authenticationMethod = r[18];
  } else {
    d.productId = r[7] | r[8] << 8;
    d.address = receiver::to_formatted_byte_string(std::span(r).subspan(9, 6));
    d.valueA = r[15];
    d.recoveryWord = static_cast<uint32_t>(r[16]) << 24 | static_cast<uint32_t>(r[17]) << 16 |
                     static_cast<uint32_t>(r[18]) << 8 | r[19];
  }
  return d;
}

void trim_spaces(std::string& name) {
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return;  // empty or all spaces: unchanged
  const size_t last = name.find_last_not_of(' ');
  name = name.substr(first, last - first + 1);
}

}  // namespace

std::optional<BleTorvDiscoveryTables::Completed> BleTorvDiscoveryTables::take(const receiver::DiscoveryPart& part) {
  if (part.report.size() < receiver::kLongNotification || part.part > 3) return std::nullopt;
  if (part.part == 0) {
    byCounter_[part.counter] = record_from_part0(part);
    return std::nullopt;
  }
  const auto found = byCounter_.find(part.counter);
  if (found == byCounter_.end()) return std::nullopt;
  BleTorvDeviceDiscovery& record = found->second;
  const auto& r = part.report;
  const NamePiece& piece = kNamePieces[part.part - 1];

  if (part.part == 1) record.name.assign(r[6], '\0');
  const size_t length = record.name.size();  // L, as part 1 announced it
  bool zeroStopped = false;
  for (size_t i = 0; i < piece.count; ++i) {
    const size_t position = piece.firstPosition + i;
    if (position >= length) break;
    const Byte c = r[piece.firstByte + i];
    if (c == 0) {
      zeroStopped = true;
      break;
    }
    record.name[position] = static_cast<char>(c);
  }
  const size_t rangeEnd = piece.firstPosition + piece.count;
  const bool complete = zeroStopped || (length >= piece.firstPosition && length <= rangeEnd);
  if (!complete) return std::nullopt;

  BleTorvDeviceDiscovery done = std::move(record);
  byCounter_.erase(found);
  trim_spaces(done.name);
  byAddress_[done.address] = done;
  return Completed{std::move(done), !part.recovery};
}

std::optional<BleTorvDeviceDiscovery> BleTorvDiscoveryTables::takePaired(const std::string& address) {
  const auto found = byAddress_.find(address);
  if (found == byAddress_.end()) return std::nullopt;
  BleTorvDeviceDiscovery record = std::move(found->second);
  byAddress_.erase(found);
  return record;
}

void BleTorvDiscoveryTables::clear() {
  byCounter_.clear();
  byAddress_.clear();
}

}  // namespace vurov
