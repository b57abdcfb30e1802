#include "CorvBrivelDriver/usb/CorvUSBHIDDriver_LegacyMice.h"

namespace corvdrv {

namespace {
constexpr size_t kButtons = 0;
constexpr size_t kMotion = 1;
constexpr size_t kWheel = 4;

void processButtons(const EmulatedFeatures& f, std::span<uint8_t> report) {
  if (f.controls) report[kButtons] = static_cast<uint8_t>(f.controls->process_button_report(report[kButtons]));
}
}  // namespace

IOReturn CorvUSBHIDDriver_CordedMouse::Start(uint16_t productId, uint16_t versionNumber) {
  const IOReturn started = CorvUSBVendorInterface::Start(productId, versionNumber);
  if (started != kIOReturnSuccess) return started;
  buildEmulation(product_);
  return kIOReturnSuccess;
}

bool CorvUSBHIDDriver_CordedMouse::handleReports(uint64_t, std::span<uint8_t> report) {
  // A shorter report goes on as it came.
  if (report.size() < kReportSize) return false;
  const EmulatedFeatures& f = features();
  processButtons(f, report);
  if (f.wheelDiversion)
    report[kWheel] = static_cast<uint8_t>(f.wheelDiversion->process_wheel_report(static_cast<int8_t>(report[kWheel])));
  if (f.pointerScaling) f.pointerScaling->process_mouse_12bit_report(report.data() + kMotion);
  return false;
}

IOReturn CorvUSBHIDDriver_LegacyTrackballA::Start(uint16_t productId, uint16_t versionNumber) {
  const IOReturn started = CorvUSBVendorInterface::Start(productId, versionNumber);
  if (started != kIOReturnSuccess) return started;
  buildEmulation(ports().settings.trackballA);
  return kIOReturnSuccess;
}

bool CorvUSBHIDDriver_LegacyTrackballA::handleReports(uint64_t, std::span<uint8_t> report) {
  if (report.size() < kReportSize) return false;
  const EmulatedFeatures& f = features();
  processButtons(f, report);
  if (f.pointerScaling) f.pointerScaling->process_mouse_8bit_report(report.data() + kMotion);
  return false;
}

}  // namespace corvdrv
