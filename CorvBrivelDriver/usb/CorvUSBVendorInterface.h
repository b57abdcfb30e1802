#pragma once
// A corded mouse's driver with the USB vendor request that switches its smart scroll,
// and the emulated Vextor 2.0 device its per-device drivers build from their product.

#include "CorvBrivelDriver/usb/CorvFeature1B04.h"
#include "CorvBrivelDriver/usb/CorvUSBHIDDriver_Base.h"
#include "CorvBrivelDriver/usb/EmulatedFeatures.h"

namespace corvdrv {

class CorvUSBVendorInterface : public CorvUSBHIDDriver_Base, public UsbSmartScroll {
 public:
  using CorvUSBHIDDriver_Base::CorvUSBHIDDriver_Base;

  // Vendor request 2 (host to device, device recipient), value 0x17, index 1 for on.
  void setSmartScrollEnabled(bool on) override;

  const EmulatedFeatures& features() const { return features_; }

 protected:
  // Creates the product's features in index order on the virtual device and configures
  // them. Call after the base's start.
  void buildEmulation(const CordedProduct& product);

  EmulatedFeatures features_;
};

}  // namespace corvdrv
