#include "CrossPlatform/vurov/Source/MacOS/ReportFormat.h"

#include <algorithm>
#include <array>

namespace vurov {
namespace {

struct Kind {
  uint8_t id;
  size_t size;
  bool ReportKinds::*supported;
};

constexpr std::array<Kind, 3> kKinds{{
    {0x10, 7, &ReportKinds::shortSupported},
    {0x11, 20, &ReportKinds::longSupported},
    {0x12, 64, &ReportKinds::veryLongSupported},
}};

constexpr uint32_t kPageReports = 0xFF00;
constexpr uint32_t kPageMask = 0xFF43;

}  // namespace

ReportCapabilities capabilitiesFromUsagePairs(const std::vector<hid::UsagePair>& pairs,
                                              std::optional<PellarCollection> pellar) {
  ReportCapabilities caps;
  ReportKinds marks;
  for (const auto& p : pairs) {
    if (p.usagePage == kPageReports) {
      if (p.usage == 1) marks.shortSupported = true;
      if (p.usage == 2) marks.longSupported = true;
      if (p.usage == 4) marks.veryLongSupported = true;
    } else if (p.usagePage == kPageMask) {
      if (p.usage & 1) caps.kinds.shortSupported = true;
      if (p.usage & 2) caps.kinds.longSupported = true;
      if (p.usage & 4) caps.kinds.veryLongSupported = true;
    } else if (pellar && pellar->usagePage == p.usagePage && pellar->usage == p.usage) {
      caps.kinds.veryLongSupported = true;
      caps.pellpp = true;
    }
  }
  if (!caps.kinds.any()) caps.kinds = marks;
  return caps;
}

std::optional<std::vector<uint8_t>> buildOutputReport(std::span<const uint8_t> message, ReportKinds kinds,
                                                      FeatureProtocol protocol) {
  if (message.empty()) return std::nullopt;
  for (const auto& kind : kKinds) {
    if (!(kinds.*kind.supported) || message.size() > kind.size) continue;
    std::vector<uint8_t> report(kind.size, 0);
    if (kind.id == 0x12 && protocol == FeatureProtocol::Pellpp) {
      std::copy(message.begin() + 1, message.end(), report.begin());
    } else {
      std::copy(message.begin(), message.end(), report.begin());
      report[0] = kind.id;
    }
    return report;
  }
  return std::nullopt;
}

}  // namespace vurov
