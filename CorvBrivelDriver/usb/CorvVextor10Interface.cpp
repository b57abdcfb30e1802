#include "CorvBrivelDriver/usb/CorvVextor10Interface.h"

#include <array>

#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace corvdrv {

namespace {
uint8_t withBit(uint8_t value, uint8_t bit, bool on) {
  return static_cast<uint8_t>(on ? value | bit : value & ~bit);
}
}  // namespace

IOReturn CorvVextor10Interface::command(uint8_t subId, uint8_t reg, uint8_t p0, uint8_t p1, uint8_t p2) {
  const std::array<uint8_t, vxr::kShortSize> r = {vxr::kShortId, deviceIndex_, subId, reg, p0, p1, p2};
  return transport_.sendMessageToDevice(uptimeNs(queue_), r, vxr::kShortId);
}

IOReturn CorvVextor10Interface::setSmartScrollEnabled(bool on, uint8_t& shared) {
  shared = withBit(shared, vxr10::kSmartScrollBit, on);
  return command(vxr10::kWriteShort, vxr10::kRegFeatureFlags, shared);
}

IOReturn CorvVextor10Interface::setHiRes(bool on, uint8_t& shared) {
  shared = withBit(shared, vxr10::kHiResBit, on);
  return command(vxr10::kWriteShort, vxr10::kRegFeatureFlags, shared);
}

IOReturn CorvVextor10Interface::setMouseDpi(uint8_t value) {
  return command(vxr10::kWriteShort, vxr10::kRegSensorResolution, value);
}

IOReturn CorvVextor10Interface::queryFwVersion() {
  return command(vxr10::kReadShort, vxr10::kRegFirmware, vxr10::kFirmwareVersion);
}

IOReturn CorvVextor10Interface::queryFwBuild() {
  return command(vxr10::kReadShort, vxr10::kRegFirmware, vxr10::kFirmwareBuild);
}

IOReturn CorvVextor10Interface::queryBatteryStatus(uint8_t reg) { return command(vxr10::kReadShort, reg); }

IOReturn CorvVextor10Interface::watchBatteryStatus() {
  return command(vxr10::kWriteShort, vxr10::kRegNotifications, vxr10::kBatteryNoticeFlag);
}

}  // namespace corvdrv
