#include "ulsclient/Tunables.h"

#include <algorithm>
#include <cstdlib>

namespace uls {
namespace {

// value + delta, never below `floor` (the tunables are unsigned).
std::uint64_t shifted(std::uint64_t value, std::int64_t delta, std::uint64_t floor) {
  if (delta < 0 && value < floor + static_cast<std::uint64_t>(-delta)) return floor;
  return value + delta;
}

}  // namespace

void Tunables::setDefaults() {
  for (const TunableRow& row : kTunableRows) this->*row.member = std::strtoull(row.fallback, nullptr, 10);
  clamp();
}

void Tunables::clamp() {
  maxLineBuf = std::clamp<std::uint64_t>(maxLineBuf, kMinLineBuf, kMaxLineBuf);
  maxLastUploadSeconds = std::max<std::uint64_t>(maxLastUploadSeconds, kMinLastUploadSeconds);
  phoneHomeSeconds = std::max<std::uint64_t>(phoneHomeSeconds, kMinPhoneHomeSeconds);
}

void Tunables::applyJitter(const std::function<std::uint32_t()>& random) {
  std::int64_t r1 = random() % 100;
  maxLastUploadSeconds = shifted(maxLastUploadSeconds, (600 * r1 - 30000) / 100, kMinLastUploadSeconds);
  std::int64_t r2 = random() % 100;
  minUploadSize = shifted(minUploadSize, (2000 * r2 - 100000) / 100, 0);
}

}  // namespace uls
