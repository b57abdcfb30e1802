#pragma once
// One driven USB device of the maker: a Tavrin receiver (its Vextor 1.0 mice answered as
// Vextor 2.0 devices through its shim, each supported mouse re-published by a virtual
// mouse) or a corded mouse (its reports run through the emulated features, a virtual Vextor
// device answering Vextor 2.0, smart scroll switched by the USB vendor request). Its hidraw
// node is read on the host's loop into the driver, the kernel's evdev nodes of it are
// grabbed, and its clone stands in for it: the reports the driver passes on are the clone's,
// the clone's output goes through the driver (a receiver's shim claims what is its own) to
// the real node. No socket: the agent reaches these devices through ordinary HID reports.
// Destroying it ends all of that in reverse.

#include <memory>
#include <string>
#include <vector>

#include "CorvBrivelDriver/ports/UsbVendorRequest.h"
#include "CorvBrivelDriver/usb/CorvTavrinUSBDevice.h"
#include "CorvBrivelDriver/usb/CorvUSBHIDDriver_Base.h"
#include "CorvBrivelDriver/host/DrivenNode.h"
#include "CorvBrivelDriver/host/HostedDevice.h"
#include "CorvBrivelDriver/host/UhidVirtualDevice.h"
#include "CorvBrivelDriver/host/UsbDriverChoice.h"

namespace driverhost {

class UsbHostedDevice final : public DrivenDevice {
 public:
  // Null, with *error, when any part cannot be had; what was made is undone then.
  static std::unique_ptr<UsbHostedDevice> start(const HostContext& context, const HidNode& node,
                                                const UsbDriverRow& row, std::string* error);
  ~UsbHostedDevice() override;
  UsbHostedDevice(const UsbHostedDevice&) = delete;
  UsbHostedDevice& operator=(const UsbHostedDevice&) = delete;

  const HidNode& node() const { return hidNode_; }
  corvdrv::CorvTavrinUSBDevice* receiver() { return receiver_.get(); }
  corvdrv::CorvUSBHIDDriver_Base* mouse() { return mouse_.get(); }

 private:
  class VirtualMice;

  explicit UsbHostedDevice(HidNode node);
  void fromClone(std::span<const uint8_t> report);

  HidNode hidNode_;
  std::unique_ptr<DrivenNode> node_;
  std::unique_ptr<VirtualMice> virtualMice_;
  std::unique_ptr<corvdrv::UsbVendorRequest> usb_;
  std::unique_ptr<UhidVirtualDevice> virtualVextor_;
  std::unique_ptr<corvdrv::CorvTavrinUSBDevice> receiver_;
  std::unique_ptr<corvdrv::CorvUSBHIDDriver_Base> mouse_;
};

}  // namespace driverhost
