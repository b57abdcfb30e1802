/*
 * Turns raw battery register bytes into feature answers. A request that needs the register parks
 * its software id in pendingStatus_ or pendingCapability_ and starts a read;
 * process_vxr10_response later hands the reply to battery(), which decodes it and answers. Notices
 * sent by the device pass through the same decoding but go out under software id 0. A pending
 * value of -1 means that nobody waits.
 */
#include "CorvBrivelDriver/usb/CorvFeature1000.h"

#include <array>

#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace corvdrv {

namespace {

struct Level {
  uint8_t level, next;
};

// Level and next level of the level-steps register by its level code; codes above 7
// report 0 and 0.
constexpr std::array<Level, 8> kStepLevels = {{{0, 0}, {10, 0}, {10, 0}, {30, 10}, {30, 10}, {80, 30}, {80, 30},
                                               {100, 80}}};

// The codes have gaps, so battery() searches the rows instead of indexing them; clearsNext makes
// it replace the next level from kStepLevels with 0.
struct StepStatus {
  uint8_t code, status;
  bool clearsNext;
};
// Status of the level-steps register by its status code; any other code is 7.
constexpr std::array<StepStatus, 8> kStepStatus = {{{0x00, 0, false},
                                                    {0x20, 0, false},
                                                    {0x21, 1, true},
                                                    {0x24, 1, true},
                                                    {0x22, 3, false},
                                                    {0x23, 7, false},
                                                    {0x25, 4, true},
                                                    {0x26, 2, true}}};

// Status of the mileage register by the top two bits of its third byte.
constexpr std::array<uint8_t, 4> kMileageStatus = {0, 1, 3, 7};

}  // namespace

void CorvFeature1000::setVextor10BatteryInterface(std::shared_ptr<CorvVextor10Interface> vxr10,
                                                  uint8_t batteryRegister, bool rechargeable) {
  vxr10_ = std::move(vxr10);
  register_ = batteryRegister;
  rechargeable_ = rechargeable;
  if (vxr10_) vxr10_->watchBatteryStatus();
}

void CorvFeature1000::linkStatusChange(bool linkLost) {
  // The watch is asked for again each time the link is reported up.
  if (!linkLost && vxr10_) vxr10_->watchBatteryStatus();
}

void CorvFeature1000::handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> p) {
  switch (function) {
    case 0:
      if (!vxr10_) break;
      pendingStatus_ = softwareId;
      vxr10_->queryBatteryStatus(register_);
      return;
    case 1:
      // The mileage capability contains register bytes, so it needs a read; the level-steps answer
      // below is fixed and goes out at once.
      if (register_ == vxr10::kRegBatteryMileage && vxr10_) {
        pendingCapability_ = softwareId;
        vxr10_->queryBatteryStatus(register_);
        return;
      }
      if (register_ == vxr10::kRegBatteryLevelSteps) {
        const std::array<uint8_t, 5> answer = {4, static_cast<uint8_t>(rechargeable_ ? 4 : 0), 0, 0, 0};
        sendFeatureResponse(function, softwareId, answer);
        return;
      }
      break;
    default: break;
  }
  CorvFeature::handleFeatureCommand(function, softwareId, p);
}

void CorvFeature1000::process_vxr10_response(std::span<const uint8_t> m) {
  if (m.size() < vxr::kShortSize) return;
  const uint8_t subId = m[vxr10::kSubId];
  // Both kinds of request read the same register, so one error fails whichever are waiting.
  if (vxr10answer::isError(m, vxr10::kReadShort, register_)) {
    const uint8_t code = vxr10answer::errorCode(m);
    if (pendingStatus_ >= 0)
      sendFeatureErrorResponse(0, static_cast<uint8_t>(pendingStatus_), vxr::kVxr10ErrorMarker, code);
    if (pendingCapability_ >= 0)
      sendFeatureErrorResponse(1, static_cast<uint8_t>(pendingCapability_), vxr::kVxr10ErrorMarker, code);
    pendingStatus_ = pendingCapability_ = -1;
    return;
  }
  if (subId == vxr10::kError) return;
  // A register reply has the top bit set in its sub id and names the register in a separate byte.
  // A notice uses the register number itself as sub id, with its data from byte 3.
  if (subId & 0x80) {
    if (m[vxr10::kRegister] == register_) battery(m.data() + vxr10::kParams, false);
  } else if (subId == register_) {
    battery(m.data() + 3, true);
  }
}

// A mileage read reply settles one request: a waiting capability first, and a waiting status only
// with a later reply.
void CorvFeature1000::battery(const uint8_t* d, bool notice) {
  if (register_ == vxr10::kRegBatteryMileage && !notice && pendingCapability_ >= 0) {
    const uint8_t d2 = d[2];
    // For d2 = 0x95 the third byte is 0x20 | 0x05, plus 0x60, which makes 0x85. The second is 6
    // when rechargeable, else 2.
    const std::array<uint8_t, 5> capability = {100, static_cast<uint8_t>(2 + (rechargeable_ ? 4 : 0)),
                                               static_cast<uint8_t>((((d2 * 2) & 0x60) | (d2 & 0x0F)) + 0x60), d[1],
                                               10};
    const auto swid = static_cast<uint8_t>(pendingCapability_);
    pendingCapability_ = -1;
    sendFeatureResponse(1, swid, capability);
    return;
  }
  std::array<uint8_t, 3> status{};
  if (register_ == vxr10::kRegBatteryMileage) {
    const uint8_t level = d[0] & 0x7F;
    // A level of 127 leaves both values at 0. Level 50 gives next 49, while level 0 keeps next 0
    // instead of wrapping to 255.
    if (level < 127) {
      status[0] = level;
      status[1] = level == 0 ? 0 : static_cast<uint8_t>(level - 1);
    }
    // The shift leaves 0 to 3, so the index stays inside the table; 0x40 gives index 1, status 1,
    // and so a next level of 0.
    status[2] = kMileageStatus[d[2] >> 6];
    if (status[2] == 1) status[1] = 0;
  } else if (register_ == vxr10::kRegBatteryLevelSteps) {
    if (d[0] < kStepLevels.size()) {
      status[0] = kStepLevels[d[0]].level;
      status[1] = kStepLevels[d[0]].next;
    }
    StepStatus s = {d[1], 7, false};
    for (const auto& row : kStepStatus)
      if (row.code == d[1]) s = row;
    status[2] = s.status;
    // Bytes 5 and 0x21 first give 80 and 30 with status 1, then end as 80, 0, 1.
    if (s.clearsNext) status[1] = 0;
  } else {
    return;
  }
  // A notice leaves pendingStatus_ alone, so a waiting request still gets its own reply.
  if (notice) {
    sendFeatureResponse(0, 0, status);
  } else if (pendingStatus_ >= 0) {
    const auto swid = static_cast<uint8_t>(pendingStatus_);
    pendingStatus_ = -1;
    sendFeatureResponse(0, swid, status);
  }
}

}  // namespace corvdrv
