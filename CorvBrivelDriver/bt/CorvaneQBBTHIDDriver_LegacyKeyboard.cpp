#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyKeyboard.h"

#include <algorithm>
#include <cstring>

#include "CorvBrivelDriver/bt/CorvaneQBEventService.h"
#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace corvdrv {

namespace {
constexpr size_t kKeysStart = 3;
constexpr uint8_t kLeftControlBit = 0x01;
constexpr uint8_t kLaunchpadBit = 0x02;
constexpr uint16_t kCodeDashboard = 1;
constexpr uint16_t kCodeExpose = 2;
constexpr uint16_t kCodeLaunchpad = 3;
}  // namespace

IOReturn CorvaneQBBTHIDDriver_LegacyKeyboard::Start(uint16_t productId) {
  const IOReturn result = CorvaneQBBTHIDDriver__Common::Start(productId);
  if (result != kIOReturnSuccess) return result;
  launchpad_ = expose_ = 0;
  capsLock_ = 0;
  previous_.fill(0);
  lastForwarded_.fill(0);
  controlDownTime_ = upArrowDownTime_ = 0;
  disableHalvetorDriver();
  deviceReady();
  return kIOReturnSuccess;
}

void CorvaneQBBTHIDDriver_LegacyKeyboard::Stop() {
  hidProcessing_ = false;
  CorvaneQBBTHIDDriver__Common::Stop();
}

bool CorvaneQBBTHIDDriver_LegacyKeyboard::handleReports(uint64_t time, uint8_t* report, size_t length) {
  if (isInactive() || !report || length == 0) return false;
  switch (report[0]) {
    case vxr::kShortId:
    case vxr::kLongId:
      return handleVextorReport({report, length});
    case 2:
      if (!hidProcessing_) return true;
      if (length > 2) {
        sendLaunchPad(report[2] & kLaunchpadBit);
        report[2] &= ~kLaunchpadBit;
      }
      return false;
    case 1:
      if (!hidProcessing_) return true;
      return handleKeyboardReport(time, report, length);
    default:
      return handleOtherReport(time, report, length);
  }
}

bool CorvaneQBBTHIDDriver_LegacyKeyboard::handleKeyboardReport(uint64_t time, uint8_t* report, size_t length) {
  const size_t kept = std::min(length, kKeyboardReportSize);
  std::array<uint8_t, kKeyboardReportSize> copy{};
  std::memcpy(copy.data(), report, kept);
  const uint8_t* keys = copy.data() + kKeysStart;
  const size_t keyCount = kKeyboardReportSize - kKeysStart;  // zero beyond the report
  const uint8_t* previousKeys = previous_.data() + kKeysStart;

  const bool control = copy[1] & kLeftControlBit;
  const bool up = containsByte(kUpArrow, keys, keyCount);
  if (containsByte(kCapsLock, keys, keyCount) && !containsByte(kCapsLock, previousKeys, keyCount))
    updateCapsLock(true);
  if (control && !(previous_[1] & kLeftControlBit)) controlDownTime_ = time;
  if (up && !containsByte(kUpArrow, previousKeys, keyCount)) upArrowDownTime_ = time;

  bool expose;
  if (expose_) {
    expose = control && up;
    controlDownTime_ = upArrowDownTime_ = 0;
  } else if (recently(controlDownTime_, kExposeWindowMs) && control && up &&
             recently(upArrowDownTime_, kExposeWindowMs)) {
    expose = true;
  } else {
    sendExpose(false);
    previous_ = copy;
    return false;
  }
  removeByte(kUpArrow, copy.data() + kKeysStart, keyCount);
  sendExpose(expose);
  std::memcpy(previous_.data(), report, kept);
  std::fill(previous_.begin() + kept, previous_.end(), 0);
  if (copy == lastForwarded_) return true;
  lastForwarded_ = copy;
  std::memcpy(report, copy.data(), kept);
  return false;
}

void CorvaneQBBTHIDDriver_LegacyKeyboard::notifyVextor20Report(const LLVextor20FeatureStruct* feature) {
  if (isInactive() || !feature) return;
  const bool answerOrNotice = feature->status == kStatusAnswer || feature->status == kStatusNotification ||
                              feature->status == kStatusOtherSoftware;
  if (answerOrNotice && feature->featureId == kFnInversionFeature) {
    sendDashboard(false);
    sendLaunchPad(false);
    sendExpose(false);
  }
  CorvaneQBBTHIDDriver__Common::notifyVextor20Report(feature);
}

void CorvaneQBBTHIDDriver_LegacyKeyboard::requestsInternalStates(bool flag) {
  if (flag) sendCapsLock();
}

void CorvaneQBBTHIDDriver_LegacyKeyboard::sendCapsLock() {
  if (auto* service = eventService()) service->setCapsLockFeedback(capsLock_ != 0);
}

void CorvaneQBBTHIDDriver_LegacyKeyboard::updateCapsLock(bool pressed) {
  if (isInactive() || !pressed) return;
  capsLock_ = capsLock_ ? 0 : 1;
  sendCapsLock();
}

namespace {
void sendEdge(CorvaneQBBTHIDDriver_LegacyKeyboard& driver, uint8_t& state, bool on, uint16_t code) {
  if (driver.isInactive() || state == (on ? 1 : 0)) return;
  state = on ? 1 : 0;
  if (on && driver.eventService()) driver.eventService()->sendFnFunction(code);
}
}  // namespace

void CorvaneQBBTHIDDriver_LegacyKeyboard::sendLaunchPad(bool on) { sendEdge(*this, launchpad_, on, kCodeLaunchpad); }
void CorvaneQBBTHIDDriver_LegacyKeyboard::sendDashboard(bool on) { sendEdge(*this, launchpad_, on, kCodeDashboard); }
void CorvaneQBBTHIDDriver_LegacyKeyboard::sendExpose(bool on) { sendEdge(*this, expose_, on, kCodeExpose); }

int CorvaneQBBTHIDDriver_LegacyKeyboardA::batteryLevel(uint8_t raw) {
  if (raw == 0) return -1;
  const int x = raw * 299 / 256;
  const int level = raw * 299 > 35839 ? (x * 53 - 5936) / 50 : ((x * 3) / 2) / 7;
  return std::min(level, 100);
}

void CorvaneQBBTHIDDriver_LegacyKeyboardA::sendBatteryLevel(uint32_t percent) {
  if (!isInactive() && eventService()) eventService()->setBatteryLevel(percent);
}

bool CorvaneQBBTHIDDriver_LegacyKeyboardA::handleOtherReport(uint64_t, uint8_t* report, size_t length) {
  if (report[0] != 3) return false;
  const int level = length > 1 ? batteryLevel(report[1]) : -1;
  if (level >= 0) sendBatteryLevel(static_cast<uint32_t>(level));
  return true;
}

}  // namespace corvdrv
