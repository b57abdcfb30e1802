#pragma once
// A passage from one screen edge ("left", "right", "top" or "bottom") of the host that
// owns the bridge to another host. Equal when all seven fields are; hashed by the target,
// so a host's set keeps two bridges to one target that differ in any field.

#include <cstdint>
#include <string>
#include <unordered_set>

#include "CrossPlatform/travex/lib/core_cpp/Equatable.h"
#include "CrossPlatform/travex/lib/core_cpp/Hashable.h"
#include "CrossPlatform/travex/src/JsonValues.h"

namespace corvane::travex {

inline constexpr std::uint32_t NO_CURRENT_HOST = 0xFFFFFFFF;

class Bridge : public Equatable<Bridge>, public Hashable {
 public:
  bool Equals(const Bridge& other) const override;
  std::size_t HashCode() const override { return target_host_index; }

  void Serialize(JSONWriter& writer) const;
  // Every field from its member; an absent number reads 0.
  void Parse(const rapidjson::Value& object);

  std::uint32_t target_host_index = NO_CURRENT_HOST;
  std::string edge;
  std::uint32_t offset_start = 0;
  std::uint32_t offset_end = 0;
  std::uint32_t offset_start_percent = 0;
  std::uint32_t offset_end_percent = 0;
  std::uint32_t interpolated = 1;
};

using BridgeSet = std::unordered_set<Bridge, Hash, EqualsTo>;

// A new set, at most one bridge per bucket on average.
BridgeSet MakeBridgeSet();

}  // namespace corvane::travex
