#include "CrossPlatform/plugin_manager/src/TextFramesAsBinary.h"

#include <algorithm>

namespace {

constexpr unsigned char kOpcodeMask = 0x0F;
constexpr unsigned char kText = 0x1;
constexpr unsigned char kBinary = 0x2;
constexpr unsigned char kMasked = 0x80;
constexpr unsigned char kLengthMask = 0x7F;

}  // namespace

void IncomingFrameScanner::Scan(unsigned char* data, std::size_t size) {
  for (std::size_t at = 0; at < size;) {
    if (payloadLeft_ > 0) {
      const std::size_t skipped = static_cast<std::size_t>(std::min<std::uint64_t>(payloadLeft_, size - at));
      payloadLeft_ -= skipped;
      at += skipped;
      continue;
    }
    if (headerHave_ == 0 && (data[at] & kOpcodeMask) == kText)
      data[at] = static_cast<unsigned char>((data[at] & ~kOpcodeMask) | kBinary);
    header_[headerHave_++] = data[at++];
    if (headerHave_ == 2) {
      const unsigned length = header_[1] & kLengthMask;
      headerNeed_ = 2 + (length == 126 ? 2 : length == 127 ? 8 : 0) + ((header_[1] & kMasked) ? 4 : 0);
    }
    if (headerHave_ < 2 || headerHave_ < headerNeed_) continue;
    std::uint64_t length = header_[1] & kLengthMask;
    if (length == 126) {
      length = (std::uint64_t{header_[2]} << 8) | header_[3];
    } else if (length == 127) {
      length = 0;
      for (std::size_t i = 2; i < 10; ++i) length = (length << 8) | header_[i];
    }
    payloadLeft_ = length;
    headerHave_ = 0;
    headerNeed_ = 2;
  }
}
