#pragma once
// A USB device made by the kernel's gadget framework on the dummy host controller
// (dummy_hcd, libcomposite): to the rest of the kernel it is a device plugged into a USB
// port, enumerated by usbcore, its HID interface bound by usbhid (a hidraw node and evdev
// nodes as for the maker's hardware) and its device node opened by libusb. Its HID function
// is the kernel's (usb_f_hid: what the host sends arrives at read(), what is written becomes
// an input report); the vendor requests of its control endpoint are answered here, through
// a FunctionFS function that asks for every request no other function takes.
//
// Needs root, configfs and the gadget modules of a real kernel (the virtual-machine tier,
// scripts/vm-test); `create` says what is missing otherwise.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/hid/UniqueFd.h"

namespace driverhost::testing {

class UsbGadget {
 public:
  struct Identity {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
  };
  struct HidFunction {
    std::vector<uint8_t> reportDescriptor;
    uint16_t reportLength = 0;  // the longest report, report id included
    uint8_t subclass = 1;       // boot interface
    uint8_t protocol = 2;       // mouse
    // With an OUT endpoint the host's output reports come on it, queued; without one they
    // and feature reports come as SET_REPORT requests, each read() giving the last one.
    bool outEndpoint = false;
  };
  // A control request the device received and acknowledged.
  struct ControlRequest {
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
  };

  // The gadget with one HID interface and the vendor requests' function, plugged into the
  // first dummy port. Null, with *error, when the machine cannot make it.
  static std::unique_ptr<UsbGadget> create(const Identity& identity, const HidFunction& hid, std::string* error);
  // Unplugs it and removes every configfs entry it made.
  ~UsbGadget();
  UsbGadget(const UsbGadget&) = delete;
  UsbGadget& operator=(const UsbGadget&) = delete;

  // The HID function's character device (/dev/hidgN), read and written by the test.
  int hid() const { return hid_.get(); }
  // The vendor (non-standard, non-class) requests received so far.
  std::vector<ControlRequest> vendorRequests() const;

 private:
  UsbGadget() = default;
  bool writeFunctionFsDescriptors(std::string* error);
  void serveControlEndpoint();

  std::string gadgetDir_;
  std::string workDir_;  // the FunctionFS mount and the hidg node
  std::vector<std::string> made_;  // configfs entries and links, in the order they were made
  bool mountedFunctionFs_ = false;
  bool bound_ = false;
  hid::UniqueFd ep0_;
  hid::UniqueFd stop_;
  hid::UniqueFd hid_;
  std::thread control_;
  mutable std::mutex mutex_;
  std::vector<ControlRequest> vendorRequests_;
};

// "40 2 0017 0 0": type, request, value, index and length in hex, as the driver host's
// fake platform records them.
std::string describe(const UsbGadget::ControlRequest& request);

}  // namespace driverhost::testing
