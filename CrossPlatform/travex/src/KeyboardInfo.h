#pragma once
// A keyboard that follows the mouse: its model id, unit id and its own host channel on
// which it is paired with the host. Equal when all three are.

#include <cstdint>

#include "CrossPlatform/travex/lib/core_cpp/Equatable.h"
#include "CrossPlatform/travex/src/JsonValues.h"

namespace corvane::travex {

class KeyboardInfo : public Equatable<KeyboardInfo> {
 public:
  KeyboardInfo() = default;
  KeyboardInfo(std::uint32_t deviceId, std::uint32_t unitId, std::int32_t hostIndex)
      : device_id(deviceId), unit_id(unitId), host_index(hostIndex) {}

  bool Equals(const KeyboardInfo& other) const override {
    return device_id == other.device_id && unit_id == other.unit_id && host_index == other.host_index;
  }

  void Serialize(JSONWriter& writer) const;
  void Parse(const rapidjson::Value& object);

  std::uint32_t device_id = 0;
  std::uint32_t unit_id = 0;
  std::int32_t host_index = 0;
};

}  // namespace corvane::travex
