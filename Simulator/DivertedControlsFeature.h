#pragma once
// Special keys and controls (0x1B04) of a simulated device: a table of controls, each
// with its reporting state, and the notifications the device sends while a host diverts
// controls to itself.
//
//   function 0  -> count
//   function 1  p0 = index -> ctrl id (2), task id (2), flags, detail1, detail2,
//                             remap mask, capabilities; an index beyond the table: OutOfRange
//   function 2  p0 p1 = ctrl id -> ctrl id (2), reporting, remap (2), reporting2
//   function 3  p0 p1 = ctrl id, p2 reporting, p3 p4 remap, p5 reporting2 -> the same bytes
//               a control not in the table: InvalidArgument
//
// A set request changes only what its "apply" bits name: 0x02 the divert bit 0x01, 0x20
// the raw XY bit 0x10 (0x80 with 0x40, the virtual gesture button's bits, applied
// together); reporting2 0x02 the analytics bit 0x01, 0x08 the raw wheel bit 0x04. A bit a
// control's capabilities do not offer stays off (raw XY 0x01, analytics 0x04, raw wheel
// 0x08). A remap is kept when the control's remap mask is not 0. Version 4 of the feature
// has no raw wheel and no reporting2: it ignores byte p5 and answers reporting2 as 0.
//
// Presses of the controls (press, release, raw motion, raw wheel) make the device send:
//   function 0  the diverted controls held down, four 16-bit ids in press order, zeros after
//   function 1  dx, dy (signed 16-bit) while a held control reports raw XY, or at any time
//               while a control's raw XY is forced on (0x10 with 0x40: the virtual gesture
//               button of a mouse linked with an Fn keyboard)
//   function 2  (ctrl id (2), event) for a control with analytics on: 1 press, 0 release
//   function 4  resolution << 4 | period, dy (signed 16-bit) for a control with raw wheel on
// A control that is not diverted makes no key notification (the device handles it itself).

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Simulator/VextorFeature.h"

namespace sim {

class VextorDevice;

inline constexpr uint16_t kFeatureSpecialKeys = 0x1B04;

struct SpecialKeyControl {
  uint16_t ctrlId = 0;
  uint16_t taskId = 0;
  uint8_t flags = 0;
  uint8_t detail1 = 0;
  uint8_t detail2 = 0;
  uint8_t remapMask = 0;
  uint8_t capabilities = 0;
};

// Reporting and capability bits.
namespace special_keys {
inline constexpr uint8_t kDiverted = 0x01;
inline constexpr uint8_t kDivertChange = 0x02;
inline constexpr uint8_t kRawXY = 0x10;
inline constexpr uint8_t kRawXYChange = 0x20;
inline constexpr uint8_t kGestureBits = 0x40;
inline constexpr uint8_t kGestureChange = 0x80;
inline constexpr uint8_t kAnalytics = 0x01;
inline constexpr uint8_t kAnalyticsChange = 0x02;
inline constexpr uint8_t kRawWheel = 0x04;
inline constexpr uint8_t kRawWheelChange = 0x08;
inline constexpr uint8_t kCanRawXY = 0x01;
inline constexpr uint8_t kCanAnalytics = 0x04;
inline constexpr uint8_t kCanRawWheel = 0x08;
}  // namespace special_keys

// The controls of a mouse with back, forward, gesture and wheel-mode buttons.
std::vector<SpecialKeyControl> typicalMouseControls();

// The controls of a keyboard whose Fn key (0x34) links it with mice, and one more key.
std::vector<SpecialKeyControl> fnKeyboardControls();

// The device's controls and their reporting; thread-safe.
class SpecialKeysState {
 public:
  struct Reporting {
    uint8_t reporting = 0;
    uint16_t remap = 0;
    uint8_t reporting2 = 0;
  };
  struct SetRequest {
    uint8_t swid;
    uint16_t ctrlId;
    uint8_t reporting;
    uint16_t remap;
    uint8_t reporting2;
  };

  explicit SpecialKeysState(std::vector<SpecialKeyControl> controls, uint8_t version = 5);

  uint8_t version() const { return version_; }
  const std::vector<SpecialKeyControl>& controls() const { return controls_; }
  Reporting reporting(uint16_t ctrlId) const;
  // Every set request received, in order.
  std::vector<SetRequest> setRequests() const;
  // The device forgets every host's reporting (power cycle).
  void reset();

  // What the device sends when a control is pressed or released, raw motion happens or
  // the wheel turns while a control is held: zero or more payloads, each with its
  // notification function (see above).
  struct Notification {
    uint8_t function;
    Bytes payload;
  };
  std::vector<Notification> press(uint16_t ctrlId);
  std::vector<Notification> release(uint16_t ctrlId);
  std::vector<Notification> rawXY(int16_t dx, int16_t dy);
  std::vector<Notification> rawWheel(bool resolution, uint8_t period, int16_t dy);

 private:
  friend VextorFeature specialKeysFeature(std::shared_ptr<SpecialKeysState> state);
  const SpecialKeyControl* find(uint16_t ctrlId) const;
  // Applies a set request; false for a control not in the table.
  bool apply(const SetRequest& request);
  // Held diverted controls, four places.
  Bytes heldPayload() const;
  bool anyHeldWith(uint8_t SpecialKeysState::Reporting::*field, uint8_t bit) const;
  bool anyRawXYForced() const;

  const std::vector<SpecialKeyControl> controls_;
  const uint8_t version_;
  mutable std::mutex mutex_;
  std::vector<Reporting> reporting_;  // parallel to controls_
  std::vector<uint16_t> held_;        // press order
  std::vector<SetRequest> sets_;
};

VextorFeature specialKeysFeature(std::shared_ptr<SpecialKeysState> state);

// Reports of the device's 0x1B04 feature (the device must have one), one per notification.
std::vector<Bytes> specialKeysReports(const VextorDevice& device,
                                      const std::vector<SpecialKeysState::Notification>& notifications);

}  // namespace sim
