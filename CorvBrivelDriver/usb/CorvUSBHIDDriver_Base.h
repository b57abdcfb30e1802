#pragma once
// The common base of the corded legacy mice's drivers: every input report is copied
// and run through the per-device parser (`handleReports`), which may change the copy;
// the copy then goes on to the platform unless the parser consumed it. The base
// publishes the virtual Vextor device that carries the emulated Vextor 2.0 device.

#include <cstdint>
#include <memory>
#include <span>

#include "CorvBrivelDriver/ports/DriverLog.h"
#include "CorvBrivelDriver/ports/DriverQueue.h"
#include "CorvBrivelDriver/ports/IOReturn.h"
#include "CorvBrivelDriver/ports/PassOn.h"
#include "CorvBrivelDriver/ports/UsbVendorRequest.h"
#include "CorvBrivelDriver/ports/VirtualHidDevice.h"
#include "CorvBrivelDriver/usb/CorvFeature.h"
#include "CorvBrivelDriver/usb/CorvVirtualVextor.h"
#include "CorvBrivelDriver/usb/LegacyProductSettings.h"

namespace corvdrv {

// What the platform gives a corded mouse's driver. `usb` and `virtualVextor` may be
// null: without the USB interface no vendor request goes out; without the virtual
// device the emulated features belong to no device.
struct UsbMousePorts {
  DriverQueue& queue;
  PassOn& passOn;
  UsbVendorRequest* usb;
  VirtualHidDevice* virtualVextor;
  DriverLog& log;
  const LegacyProductSettings& settings = defaultLegacyProductSettings();
};

class CorvUSBHIDDriver_Base {
 public:
  explicit CorvUSBHIDDriver_Base(UsbMousePorts ports) : ports_(ports) {}
  virtual ~CorvUSBHIDDriver_Base() = default;
  CorvUSBHIDDriver_Base(const CorvUSBHIDDriver_Base&) = delete;
  CorvUSBHIDDriver_Base& operator=(const CorvUSBHIDDriver_Base&) = delete;

  // The platform start with the device's "ProductID" and "VersionNumber".
  virtual IOReturn Start(uint16_t productId, uint16_t versionNumber);
  virtual void Stop() {}

  IOReturn handleReport(uint64_t time, std::span<const uint8_t> report);
  virtual bool handleReports(uint64_t /*time*/, std::span<uint8_t> /*report*/) { return false; }

  uint16_t productID() const { return productId_; }
  uint16_t versionNumber() const { return versionNumber_; }
  CorvVirtualVextor* virtualVextor() { return virtualVextor_.get(); }
  void addFeatureAtIndex(std::shared_ptr<CorvFeature> feature, uint8_t index);

 protected:
  void startVirtualVextor();
  UsbMousePorts& ports() { return ports_; }

 private:
  UsbMousePorts ports_;
  uint16_t productId_ = 0;
  uint16_t versionNumber_ = 0;
  std::unique_ptr<CorvVirtualVextor> virtualVextor_;
};

}  // namespace corvdrv
