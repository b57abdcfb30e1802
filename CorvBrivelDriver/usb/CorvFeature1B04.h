#pragma once
// Special keys and mouse buttons (0x1B04) of an emulated device: reports the control
// table, diverts buttons (their presses leave the input report and go to the host as
// events), remaps buttons to other controls and keeps the device's smart scroll off
// while a pan control (0x5B, 0x5D) is diverted or remapped elsewhere.
//
// Buttons 1 to 9 are the controls 0x50, 0x51, 0x52, 0x53, 0x56, 0x59, 0x5B, 0x5D, 0x5E.

#include <array>
#include <memory>
#include <vector>

#include "CorvBrivelDriver/usb/CorvFeature.h"
#include "CorvBrivelDriver/usb/CorvVextor10Interface.h"

namespace corvdrv {

// The USB path that switches a corded mouse's smart scroll.
class UsbSmartScroll {
 public:
  virtual ~UsbSmartScroll() = default;
  virtual void setSmartScrollEnabled(bool on) = 0;
};

class CorvFeature1B04 final : public CorvFeature {
 public:
  static constexpr size_t kButtons = 9;

  void setControls(const Corv1B04Control* controls, size_t count) { controls_.assign(controls, controls + count); }
  void setControls(const std::vector<Corv1B04Control>& controls) { controls_ = controls; }
  void setUSBVendorSmartScrollInterface(UsbSmartScroll* usb) { usb_ = usb; }
  // `shared` is the device's register 0x01 value, shared with the high-resolution wheel.
  void setVextor10SmartScrollInterface(std::shared_ptr<CorvVextor10Interface> vxr10, std::shared_ptr<uint8_t> shared) {
    vxr10_ = std::move(vxr10);
    shared_ = std::move(shared);
  }

  void handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> parameters) override;
  void process_vxr10_response(std::span<const uint8_t> message) override;
  void resetToDefaults() override;
  void linkStatusChange(bool linkLost) override;

  // Input path: the raw button bits of a report, without the held diverted and remapped
  // buttons and with the remap targets' bits; the pan byte, 0 while a pan flag is set.
  uint16_t process_button_report(uint16_t raw);
  int8_t process_acpan_report(int8_t pan) const { return anyPanFlag() ? 0 : pan; }

  static uint8_t button_number_from_cid(uint16_t controlId);
  void divert_button(uint8_t button, bool on, uint16_t reportingControlId);
  bool will_divert_button(uint8_t button) const;
  void remap_button(uint8_t button, uint16_t targetControlId);
  uint16_t will_remap_button(uint8_t button) const;

 private:
  enum PanFlag { Diverted5B, Diverted5D, Remapped5B, Remapped5D, kPanFlags };
  bool anyPanFlag() const;
  void configureFirmware();
  void setReporting(uint16_t controlId, uint8_t flags, uint16_t remap, uint8_t softwareId,
                    std::span<const uint8_t> request);

  std::vector<Corv1B04Control> controls_;
  UsbSmartScroll* usb_ = nullptr;
  std::shared_ptr<CorvVextor10Interface> vxr10_;
  std::shared_ptr<uint8_t> shared_;
  PendingRequest pending_;
  bool configured_ = false;
  uint16_t previousRaw_ = 0;
  uint16_t divertMask_ = 0;
  std::array<uint16_t, kButtons> reportingId_{};
  uint16_t remapMask_ = 0;
  std::array<uint16_t, kButtons> remapTarget_{};
  std::array<uint16_t, kButtons> remapTargetBit_{};
  std::array<bool, kPanFlags> pan_{};
  uint16_t heldDiverted_ = 0;
  uint16_t heldRemapped_ = 0;
  std::array<uint16_t, kButtons> capturedTargetBit_{};
};

}  // namespace corvdrv
