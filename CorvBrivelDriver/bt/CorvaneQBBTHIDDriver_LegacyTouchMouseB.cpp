#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyTouchMouseB.h"

#include <cstring>

#include "CorvBrivelDriver/bt/CorvaneQBEventService.h"
#include "CorvBrivelDriver/layouts/ByteOrder.h"

namespace corvdrv {

IOReturn CorvaneQBBTHIDDriver_LegacyTouchMouseB::Start(uint16_t productId) {
  const IOReturn result = CorvaneQBBTHIDDriver__Common::Start(productId);
  if (result != kIOReturnSuccess) return result;
  disableHalvetorDriver();
  wheelDisabled_ = true;
  deviceReady();
  return kIOReturnSuccess;
}

void CorvaneQBBTHIDDriver_LegacyTouchMouseB::disableMouseButtons(uint32_t disable, uint32_t primary) {
  rightDisabled_ = disable & 0x02;
  rightPrimary_ = primary & 0x02;
  middleDisabled_ = disable & 0x04;
  middlePrimary_ = primary & 0x04;
}

bool CorvaneQBBTHIDDriver_LegacyTouchMouseB::handleReports(uint64_t time, uint8_t* report, size_t length) {
  if (isInactive() || !report || length == 0) return false;
  if (length == kMousePlusTouchSize && report[0] == 2) {
    handleMousePlusTouchReport(time, report, length);
    return true;
  }
  if (report[0] == 1) {
    std::memset(report + 1, 0, length - 1);
    return true;
  }
  return handleVextorReport({report, length});
}

void CorvaneQBBTHIDDriver_LegacyTouchMouseB::handleMousePlusTouchReport(uint64_t time, uint8_t* report,
                                                                        size_t length) {
  const uint64_t t = now();
  const uint8_t b = report[1];
  uint32_t posted = b;
  if (length >= 8) {
    uint32_t p = b;
    if (rightPrimary_ && (b & 0x02)) p |= 0x01;
    if (middlePrimary_ && (p & 0x04)) p |= 0x01;
    const uint32_t mask = ~(0x18u | (rightDisabled_ ? 0x02u : 0u) | (middleDisabled_ ? 0x04u : 0u));
    posted = p & mask;
    if (wheelDisabled_) report[5] = 0;
    report[6] = 0;
  }
  sendTouchReport(t, 0, 0, 0, b, static_cast<uint32_t>(length), report);
  const auto [x, y] = unpack12(report + 2);
  sendMouseReport(x, y, posted, time);
  std::memset(report + 1, 0, 4);
}

void CorvaneQBBTHIDDriver_LegacyTouchMouseB::sendTouchReport(uint64_t time, uint16_t mode, int16_t x, int16_t y,
                                                             uint8_t buttons, uint32_t length, const uint8_t* data) {
  if (!isInactive() && eventService()) eventService()->sendTouchReport(time, mode, x, y, buttons, length, data);
}

void CorvaneQBBTHIDDriver_LegacyTouchMouseB::sendMouseReport(int32_t dx, int32_t dy, uint32_t buttons,
                                                             uint64_t time) {
  auto* service = eventService();
  if (isInactive() || !service) return;
  service->postMouseButtons(buttons, time);
  service->postPointing(dx, dy, time);
}

}  // namespace corvdrv
