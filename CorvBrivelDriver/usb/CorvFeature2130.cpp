/*
 * One flag, read by function 0 and set by function 1, decides whether process_wheel_report passes
 * movement on or sends it as an event.
 */
#include "CorvBrivelDriver/usb/CorvFeature2130.h"

namespace corvdrv {

void CorvFeature2130::handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> p) {
  switch (function) {
    case 0: {
      const uint8_t flag = divert_ ? 1 : 0;
      sendFeatureResponse(function, softwareId, std::span<const uint8_t>(&flag, 1));
      return;
    }
    case 1: {
      const uint8_t byte = p.empty() ? 0 : p[0];
      // Only bit 0 is kept, but the whole byte is echoed: 0x03 answers 0x03, and function 0 then
      // reports 1.
      divert_ = byte & 1;
      sendFeatureResponse(function, softwareId, std::span<const uint8_t>(&byte, 1));
      return;
    }
    default: CorvFeature::handleFeatureCommand(function, softwareId, p);
  }
}

int8_t CorvFeature2130::process_wheel_report(int8_t wheel) {
  if (wheel == 0 || !divert_) return wheel;
  const uint8_t event = static_cast<uint8_t>(wheel);
  sendFeatureResponse(0, 0, std::span<const uint8_t>(&event, 1));
  return 0;
}

}  // namespace corvdrv
