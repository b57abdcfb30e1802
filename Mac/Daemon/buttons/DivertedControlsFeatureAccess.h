#pragma once
// The calls the agent makes on a device's special-keys feature (0x1B04): its controls
// and their reporting. Each call waits for the device; a failed or unanswered one gives
// nullopt / false. The 0x1B04 implementation serves it from the library's feature
// object; tests hand in a fake device.

#include <cstdint>
#include <optional>
#include <string>

class DivertedControlsFeatureAccess {
 public:
  struct ControlInfo {
    std::uint32_t controlId = 0;
    std::uint32_t taskId = 0;  // the control's own function
    std::uint8_t flags = 0;
    std::uint32_t position = 0;
    std::uint32_t group = 0;
    std::uint8_t groupMask = 0;        // non-zero: the control may be remapped
    std::uint8_t additionalFlags = 0;  // capabilities: 0x01 raw XY, 0x04 analytics, 0x08 raw wheel
  };

  // Reporting of one control: value/valid bit pairs; a clear valid bit leaves the
  // device's setting unchanged.
  struct Reporting {
    std::uint8_t reporting = 0;   // bits 0/1 divert, 4/5 raw XY, 6/7 a pair the agent only clears
    std::uint32_t remap = 0;      // the control's remap target; 0 when not remapped
    std::uint8_t reporting2 = 0;  // bits 0/1 analytics key events, 2/3 raw wheel
    bool operator==(const Reporting&) const = default;
  };

  virtual ~DivertedControlsFeatureAccess() = default;
  virtual std::optional<unsigned> getCount() = 0;
  virtual std::optional<ControlInfo> getCtrlIdInfo(unsigned index) = 0;
  virtual std::optional<Reporting> getCtrlIdReporting(std::uint32_t controlId) = 0;
  virtual bool setCtrlIdReporting(std::uint32_t controlId, const Reporting& reporting) = 0;
  virtual unsigned version() const = 0;
  // Why the last call of this thread failed: the library's error code and its name.
  struct Failure {
    int code = 0;
    std::string name;
  };
  virtual Failure lastFailure() const = 0;
};
