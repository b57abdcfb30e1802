#pragma once
// The settings every host of a device shares, with their own change counter.

#include <cstdint>

#include "CrossPlatform/travex/src/JsonValues.h"

namespace corvane::travex {

struct TravexGlobalSettings {
  void Serialize(JSONWriter& writer) const;
  // Absent members read as 0.
  void Parse(const rapidjson::Value& object);

  std::uint32_t enabled = 0;
  std::uint32_t linked_keyboard_device_id = 0;
  std::uint32_t linked_keyboard_unit_id = 0;
  std::uint32_t global_revision = 0;
  bool clipboard_sync = false;
  std::uint32_t hot_corner_enabled = 0;
  std::uint32_t ctrl_key_enabled = 0;
};

}  // namespace corvane::travex
