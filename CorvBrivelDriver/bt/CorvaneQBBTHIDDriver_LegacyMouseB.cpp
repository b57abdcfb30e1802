#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyMouseB.h"

#include <cstring>

#include "CorvBrivelDriver/bt/CorvaneQBEventService.h"
#include "CorvBrivelDriver/layouts/ByteOrder.h"
#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace corvdrv {

IOReturn CorvaneQBBTHIDDriver_LegacyMouseB::Start(uint16_t productId) {
  const IOReturn result = CorvaneQBBTHIDDriver__Common::Start(productId);
  if (result != kIOReturnSuccess) return result;
  disableHalvetorDriver();
  deviceReady();
  return kIOReturnSuccess;
}

bool CorvaneQBBTHIDDriver_LegacyMouseB::handleReports(uint64_t time, uint8_t* report, size_t length) {
  if (isInactive() || !report || length == 0) return false;
  switch (report[0]) {
    case vxr::kShortId:
    case vxr::kLongId: return handleVextorReport({report, length});
    case 2: return handleMouseReport(time, report, length);
    case 4: return handleKeyboardReport(report, length);
    default: return false;
  }
}

bool CorvaneQBBTHIDDriver_LegacyMouseB::handleMouseReport(uint64_t time, uint8_t* report, size_t length) {
  if (length < 7) return false;
  uint8_t b = report[1];
  if (productID() == kSteppedWheelProduct) {
    if (report[6] == 0xFF) b |= 0x08;
    if (report[6] == 0x01) b |= 0x10;
    report[1] = b;
  }
  const auto [x, y] = unpack12(report + 2);
  const int32_t raw = static_cast<int8_t>(report[5]);
  sendMouseReport(x, y, b & kPostedButtons, wheelDisabled_ ? 0 : raw, time);
  if (wheelDisabled_) {
    sendMouseWheelToDaemon(raw, 0);
    report[5] = 0;
  }
  if (b != lastButtonByte_) {
    sendMouseButtonsToDaemon(static_cast<uint8_t>(b | (keyDown_ ? kKeyBit : 0)));
    lastButtonByte_ = b;
    lastPostedButtons_ = b & kPostedButtons;
  }
  return true;
}

bool CorvaneQBBTHIDDriver_LegacyMouseB::handleKeyboardReport(uint8_t* report, size_t length) {
  const uint8_t down = length > 1 && report[1] != 0 ? 1 : 0;
  if (down != keyDown_) {
    keyDown_ = down;
    sendMouseButtonsToDaemon(static_cast<uint8_t>(lastPostedButtons_ | (down ? kKeyBit : 0)));
  }
  if (length > 1) std::memset(report + 1, 0, length - 1);
  return true;
}

void CorvaneQBBTHIDDriver_LegacyMouseB::sendMouseReport(int32_t dx, int32_t dy, uint32_t buttons, int32_t wheel,
                                                        uint64_t time) {
  auto* service = eventService();
  if (isInactive() || !service) return;
  service->postMouseWheel(wheel, 0, true, 0, time);
  service->postMouseButtons(buttons, time);
  service->postPointing(dx, dy, time);
}

void CorvaneQBBTHIDDriver_LegacyMouseB::sendMouseButtonsToDaemon(uint8_t buttons) {
  if (auto* service = eventService()) service->sendMouseButtons(buttons);
}

void CorvaneQBBTHIDDriver_LegacyMouseB::sendMouseWheelToDaemon(int32_t vertical, int32_t horizontal) {
  if (!isInactive() && eventService()) eventService()->sendMouseWheel(vertical, horizontal);
}

}  // namespace corvdrv
