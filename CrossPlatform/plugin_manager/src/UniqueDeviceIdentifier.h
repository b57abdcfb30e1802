#pragma once
// A device as the host keys its per-device state: model id and unit id, ordered by model
// id, then unit id.

#include <compare>
#include <cstdint>

struct UniqueDeviceIdentifier {
  std::uint32_t modelId = 0;
  std::uint32_t unitId = 0;
  auto operator<=>(const UniqueDeviceIdentifier&) const = default;
};
