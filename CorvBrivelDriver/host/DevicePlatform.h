#pragma once
// What the host asks of the system for one driven device: its hidraw node (reports in and
// out, feature reports), /dev/uhid for its clone, an exclusive grab of each evdev node the
// kernel's HID driver made of it (held while the descriptor stays open) and the virtual
// keyboard and pointer its posted input goes to, with the keyboard's LED changes. LinuxDevicePlatform is the system's; the
// tests hand in socketpairs and recorders. A USB device's vendor requests go through libusb.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "CorvBrivelDriver/ports/DriverLog.h"
#include "CorvBrivelDriver/ports/UsbVendorRequest.h"
#include "CorvBrivelDriver/host/HidNode.h"
#include "Platform/hid/UniqueFd.h"
#include "Platform/input/EventSink.h"

namespace driverhost {

class DevicePlatform {
 public:
  virtual ~DevicePlatform() = default;
  // Each returns an invalid descriptor, with the reason in *error, when it cannot.
  virtual hid::UniqueFd openHidraw(const std::string& devnode, std::string* error) = 0;
  virtual hid::UniqueFd openUhid(std::string* error) = 0;
  virtual hid::UniqueFd grabEvdev(const std::string& devnode, std::string* error) = 0;
  // Null, with *error, when the devices cannot be made.
  virtual std::unique_ptr<input::EventSink> createEventSink(const HidNode& node, std::string* error) = 0;
  // The descriptor on which the system's LED changes of the sink's virtual keyboard arrive
  // (struct input_event, EV_LED), or -1.
  virtual int ledEvents(input::EventSink& sink) = 0;
  // Feature reports on the hidraw node (report number first); the report read, or an errno
  // value.
  virtual int getFeatureReport(int hidraw, uint8_t reportNumber, std::vector<uint8_t>& report) = 0;
  virtual int setFeatureReport(int hidraw, std::span<const uint8_t> report) = 0;
  // The vendor requests of the USB device above the node (its bus number and address), or
  // null with *error; they write their lines to `log`, which outlives them.
  virtual std::unique_ptr<corvdrv::UsbVendorRequest> openUsbVendorRequest(const HidNode& node, corvdrv::DriverLog& log,
                                                                          std::string* error) = 0;
};

class LinuxDevicePlatform final : public DevicePlatform {
 public:
  hid::UniqueFd openHidraw(const std::string& devnode, std::string* error) override;
  hid::UniqueFd openUhid(std::string* error) override;
  hid::UniqueFd grabEvdev(const std::string& devnode, std::string* error) override;
  std::unique_ptr<input::EventSink> createEventSink(const HidNode& node, std::string* error) override;
  int ledEvents(input::EventSink& sink) override;
  int getFeatureReport(int hidraw, uint8_t reportNumber, std::vector<uint8_t>& report) override;
  int setFeatureReport(int hidraw, std::span<const uint8_t> report) override;
  std::unique_ptr<corvdrv::UsbVendorRequest> openUsbVendorRequest(const HidNode& node, corvdrv::DriverLog& log,
                                                                  std::string* error) override;
};

}  // namespace driverhost
