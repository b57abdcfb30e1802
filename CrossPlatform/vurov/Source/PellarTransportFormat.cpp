#include "CrossPlatform/vurov/Source/PellarTransportFormat.h"

namespace vurov::pellar {

std::optional<std::vector<Byte>> to_transport(std::span<const Byte> report, std::span<const Byte> headerBytes,
                                              bool lengthByte) {
  if (report.size() < 2) return std::nullopt;
  std::vector<Byte> out;
  out.reserve(report.size() + headerBytes.size() + 1);
  out.push_back(report[0]);
  out.insert(out.end(), headerBytes.begin(), headerBytes.end());
  if (lengthByte) out.push_back(static_cast<Byte>((report.size() - 2) & 0xFF));
  out.insert(out.end(), report.begin() + 2, report.end());
  return out;
}

std::optional<std::vector<Byte>> from_transport(std::span<const Byte> report, size_t headerSize, bool lengthByte) {
  const size_t needed = headerSize + 1 + (lengthByte ? 1 : 0);
  if (report.size() < needed) return std::nullopt;
  std::vector<Byte> out{kConvertedReportId, kConvertedDeviceIndex};
  size_t from = 1 + headerSize;
  if (lengthByte) {
    const size_t n = report[from];
    ++from;
    const size_t available = report.size() - from;
    out.insert(out.end(), report.begin() + static_cast<ptrdiff_t>(from),
               report.begin() + static_cast<ptrdiff_t>(from + std::min(n, available)));
    out.resize(2 + n, 0);
  } else {
    out.insert(out.end(), report.begin() + static_cast<ptrdiff_t>(from), report.end());
  }
  return out;
}

}  // namespace vurov::pellar
