#include "CorvBrivelDriver/usb/CorvUSBVendorInterface.h"

namespace corvdrv {

namespace {
constexpr uint8_t kVendorToDevice = 0x40;
constexpr uint8_t kSmartScrollRequest = 2;
constexpr uint16_t kSmartScrollValue = 0x17;
constexpr uint8_t kUsbTransport = 3;
constexpr int kUsbBuild = 1;
}  // namespace

void CorvUSBVendorInterface::setSmartScrollEnabled(bool on) {
  if (ports().usb) ports().usb->deviceRequest(kVendorToDevice, kSmartScrollRequest, kSmartScrollValue, on ? 1 : 0, 0);
}

void CorvUSBVendorInterface::buildEmulation(const CordedProduct& product) {
  features_ = EmulatedFeatures::build(product.features,
                                      virtualVextor() ? virtualVextor()->vxrInterface() : nullptr);
  if (features_.firmware)
    features_.firmware->setInfo(productID(), kUsbTransport, ports().settings.usbFirmwarePrefix,
                                versionNumber() >> 8, versionNumber() & 0xFF, kUsbBuild);
  if (features_.nameAndType) features_.nameAndType->setInfo(product.displayName, product.deviceType);
  if (features_.controls) {
    features_.controls->setControls(product.controls);
    features_.controls->setUSBVendorSmartScrollInterface(this);
  }
}

}  // namespace corvdrv
