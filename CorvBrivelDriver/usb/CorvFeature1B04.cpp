/*
 * Requests set per-button divert and remap masks, which process_button_report applies to the
 * input. The pan flags follow the same requests, and configureFirmware switches smart scroll from
 * them, by USB if that path is set, else by register. With vxr10_ set, the answer to a request
 * that needs a write is parked in pending_ until process_vxr10_response. configured_ is cleared on
 * each link change, so that the next check cannot skip the write.
 */
#include "CorvBrivelDriver/usb/CorvFeature1B04.h"

#include <algorithm>

#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace corvdrv {

namespace {

constexpr std::array<uint16_t, CorvFeature1B04::kButtons> kButtonControls = {0x50, 0x51, 0x52, 0x53, 0x56,
                                                                             0x59, 0x5B, 0x5D, 0x5E};
constexpr uint16_t kPanLeft = 0x5B;
constexpr uint16_t kPanRight = 0x5D;

// Button 1 is bit 0 and button 9 is 0x100. Button 0 would give a negative shift, so callers
// exclude it first.
constexpr uint16_t bitOf(uint8_t button) { return static_cast<uint16_t>(1u << (button - 1)); }
// Bytes past the end read as zero: a lone 0x12 gives 0x1200.
uint16_t be16(std::span<const uint8_t> p, size_t at) {
  return static_cast<uint16_t>((at < p.size() ? p[at] : 0) << 8 | (at + 1 < p.size() ? p[at + 1] : 0));
}

}  // namespace

uint8_t CorvFeature1B04::button_number_from_cid(uint16_t controlId) {
  for (size_t i = 0; i < kButtonControls.size(); ++i)
    if (kButtonControls[i] == controlId) return static_cast<uint8_t>(i + 1);
  // 0 marks a control without a button; the range checks in the divert and remap methods reject
  // it.
  return 0;
}

bool CorvFeature1B04::anyPanFlag() const { return std::any_of(pan_.begin(), pan_.end(), [](bool b) { return b; }); }

void CorvFeature1B04::divert_button(uint8_t button, bool on, uint16_t reportingControlId) {
  if (button < 1 || button > kButtons) return;
  divertMask_ = on ? (divertMask_ | bitOf(button)) : (divertMask_ & ~bitOf(button));
  reportingId_[button - 1] = reportingControlId;
}

bool CorvFeature1B04::will_divert_button(uint8_t button) const {
  return button >= 1 && button <= kButtons && (divertMask_ & bitOf(button));
}

void CorvFeature1B04::remap_button(uint8_t button, uint16_t targetControlId) {
  if (button < 1 || button > kButtons) return;
  const uint8_t target = button_number_from_cid(targetControlId);
  // A button remapped to its own control, such as button 1 to 0x50, is no longer remapped.
  if (target == button) {
    remapMask_ &= ~bitOf(button);
    remapTarget_[button - 1] = 0;
    remapTargetBit_[button - 1] = 0;
    return;
  }
  remapMask_ |= bitOf(button);
  remapTarget_[button - 1] = targetControlId;
  // A target that is no button has no bit to set, so the press leaves the report and nothing
  // replaces it.
  remapTargetBit_[button - 1] = target ? bitOf(target) : 0;
}

uint16_t CorvFeature1B04::will_remap_button(uint8_t button) const {
  if (button < 1 || button > kButtons || !(remapMask_ & bitOf(button))) return 0;
  return remapTarget_[button - 1];
}

void CorvFeature1B04::handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> p) {
  switch (function) {
    case 0: {
      const auto count = static_cast<uint8_t>(std::min<size_t>(controls_.size(), 255));
      sendFeatureResponse(function, softwareId, std::span<const uint8_t>(&count, 1));
      return;
    }
    case 1: {
      const size_t index = p.empty() ? 0 : p[0];
      if (index >= controls_.size()) {
        sendFeatureErrorResponse(function, softwareId, vxr::kErrorMarker, vxr::kErrorInvalidArgument);
        return;
      }
      const Corv1B04Control& c = controls_[index];
      const std::array<uint8_t, 8> answer = {static_cast<uint8_t>(c.controlId >> 8), static_cast<uint8_t>(c.controlId),
                                             static_cast<uint8_t>(c.taskId >> 8),    static_cast<uint8_t>(c.taskId),
                                             c.flags, c.position, c.group, c.groupMask};
      sendFeatureResponse(function, softwareId, answer);
      return;
    }
    case 2: {
      const uint16_t cid = be16(p, 0);
      const uint8_t button = button_number_from_cid(cid);
      const uint16_t remap = will_remap_button(button);
      const std::array<uint8_t, 5> answer = {static_cast<uint8_t>(cid >> 8), static_cast<uint8_t>(cid),
                                             static_cast<uint8_t>(will_divert_button(button) ? 1 : 0),
                                             static_cast<uint8_t>(remap >> 8), static_cast<uint8_t>(remap)};
      sendFeatureResponse(function, softwareId, answer);
      return;
    }
    case 3: setReporting(be16(p, 0), p.size() > 2 ? p[2] : 0, be16(p, 3), softwareId, p); return;
    default: CorvFeature::handleFeatureCommand(function, softwareId, p);
  }
}

void CorvFeature1B04::setReporting(uint16_t cid, uint8_t flags, uint16_t remap, uint8_t softwareId,
                                   std::span<const uint8_t> request) {
  // The answer repeats up to six request bytes, padded with zeros if the request is shorter.
  std::array<uint8_t, 6> echo{};
  std::copy_n(request.begin(), std::min<size_t>(request.size(), echo.size()), echo.begin());
  // Taken before the flags change, to tell later whether smart scroll must switch.
  const bool panBefore = anyPanFlag();
  const uint8_t button = button_number_from_cid(cid);
  // Bit 1 says whether bit 0 counts: 0x03 diverts, 0x02 ends the diversion, and 0x01 changes
  // nothing.
  if (flags & 0x02) {
    const bool on = flags & 0x01;
    divert_button(button, on, cid);
    if (cid == kPanLeft) pan_[Diverted5B] = on;
    if (cid == kPanRight) pan_[Diverted5D] = on;
  }
  // A target of 0 leaves the remap as it is; sending 0x5B for 0x5B clears both the remap and its
  // pan flag.
  if (remap != 0) {
    if (button) remap_button(button, remap);
    if (cid == kPanLeft) pan_[Remapped5B] = remap != kPanLeft;
    if (cid == kPanRight) pan_[Remapped5D] = remap != kPanRight;
  }
  // Diverting 0x5D while 0x5B is already diverted keeps smart scroll off, so no write is needed
  // and the answer goes out now.
  if (anyPanFlag() == panBefore && configured_) {
    sendFeatureResponse(3, softwareId, echo);
    return;
  }
  if (vxr10_) {
    // The request is stored before the write starts, so that the reply finds it.
    pending_.softwareId = softwareId;
    std::copy(echo.begin(), echo.end(), pending_.bytes);
    configureFirmware();
    return;
  }
  configureFirmware();
  sendFeatureResponse(3, softwareId, echo);
}

void CorvFeature1B04::configureFirmware() {
  const bool smartScroll = !anyPanFlag();
  if (usb_)
    usb_->setSmartScrollEnabled(smartScroll);
  else if (vxr10_ && shared_)
    vxr10_->setSmartScrollEnabled(smartScroll, *shared_);
}

void CorvFeature1B04::process_vxr10_response(std::span<const uint8_t> m) {
  // 3 and 6 are the function number and echo length used by setReporting.
  settlePendingWrite(m, vxr10::kRegFeatureFlags, pending_, 3, 6, configured_);
}

// The held masks stay, so a button that is down during the reset remains diverted or remapped
// until it is released.
void CorvFeature1B04::resetToDefaults() {
  const bool panBefore = anyPanFlag();
  divertMask_ = 0;
  remapMask_ = 0;
  pan_.fill(false);
  if (!(anyPanFlag() == panBefore && configured_)) configureFirmware();
}

void CorvFeature1B04::linkStatusChange(bool linkLost) {
  configured_ = false;
  if (!linkLost) configureFirmware();
}

uint16_t CorvFeature1B04::process_button_report(uint16_t raw) {
  // Masks are applied only to new presses; a setting changed while a button is down therefore
  // cannot separate its press from its release.
  const uint16_t newly = raw & ~previousRaw_;
  const uint16_t oldDiverted = heldDiverted_;
  const uint16_t oldRemapped = heldRemapped_;
  heldDiverted_ = ((newly & divertMask_) | heldDiverted_) & raw;
  // Diversion wins when a button is both diverted and remapped.
  heldRemapped_ = (heldRemapped_ | (newly & remapMask_ & ~heldDiverted_)) & raw;
  previousRaw_ = raw;
  uint16_t passed = raw & ~heldDiverted_ & ~heldRemapped_;
  // Each change sends the whole held set, at most four ids in button order; releasing the last
  // button sends all zeros.
  if (heldDiverted_ != oldDiverted) {
    std::array<uint8_t, 8> event{};
    size_t n = 0;
    for (uint8_t b = 1; b <= kButtons && n < 4; ++b)
      if (heldDiverted_ & bitOf(b)) {
        event[2 * n] = static_cast<uint8_t>(reportingId_[b - 1] >> 8);
        event[2 * n + 1] = static_cast<uint8_t>(reportingId_[b - 1]);
        ++n;
      }
    sendFeatureResponse(0, 0, event);
  }
  for (uint8_t b = 1; b <= kButtons; ++b) {
    if (!(heldRemapped_ & bitOf(b))) continue;
    // The target bit is fixed at the press, so a remap changed during the hold still releases the
    // bit it set. With button 2 remapped to 0x50, raw 0x0002 becomes 0x0001.
    if (!(oldRemapped & bitOf(b))) capturedTargetBit_[b - 1] = remapTargetBit_[b - 1];
    passed |= capturedTargetBit_[b - 1];
  }
  return passed;
}

}  // namespace corvdrv
