#pragma once
// What the gesture-button machinery needs of the device's gesture feature (0x6501): the
// device's gesture list, their specs, and diverting and enabling by index. The
// agent serves it from the device library's feature; tests hand in a double.

#include <cstdint>
#include <optional>
#include <vector>

class GestureFeatureAccess {
 public:
  struct SpecEntry {
    std::uint32_t kind = 0;    // 3 period in microseconds, 4 thumbwheel resolution
    std::uint32_t specId = 0;
  };
  struct Gesture {
    std::uint32_t id = 0;
    std::vector<SpecEntry> specs;
  };

  virtual ~GestureFeatureAccess() = default;
  // nullopt past the last gesture.
  virtual std::optional<Gesture> getGestureInfo(unsigned index) = 0;
  virtual bool divert(unsigned index, bool divert) = 0;
  virtual bool enable(unsigned index, bool enable, unsigned group) = 0;
  // The spec's value bytes; nullopt for an unknown spec.
  virtual std::optional<std::vector<std::uint8_t>> getSpec(std::uint32_t specId) = 0;
};
