#pragma once
// The corded mice's USB vendor request through libusb: the device is found by its bus
// number and address (those of the USB device above its hidraw node) and opened once;
// each request is a control transfer without data. libusb's calls come through a table so
// that tests hand in a fake libusb.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CorvBrivelDriver/ports/DriverLog.h"
#include "CorvBrivelDriver/ports/UsbVendorRequest.h"

struct libusb_context;
struct libusb_device_handle;

namespace driverhost {

struct LibusbCalls {
  // Opens the device at bus and address, or null.
  std::function<libusb_device_handle*(uint8_t bus, uint8_t address)> open;
  std::function<int(libusb_device_handle*, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                    uint16_t length, unsigned timeoutMs)>
      controlTransfer;
  std::function<void(libusb_device_handle*)> close;
  std::function<std::string(int error)> errorName;

  // libusb itself, on a context of the host's; a libusb that cannot start says so in `log`.
  static LibusbCalls system(corvdrv::DriverLog& log);
};

class LibusbVendorRequest final : public corvdrv::UsbVendorRequest {
 public:
  static constexpr unsigned kTimeoutMs = 1000;

  // Null, with *error, when the device cannot be opened. The requests are written to
  // `log`, which outlives the object.
  static std::unique_ptr<LibusbVendorRequest> open(LibusbCalls calls, uint8_t bus, uint8_t address, std::string name,
                                                   corvdrv::DriverLog& log, std::string* error);
  ~LibusbVendorRequest() override;
  LibusbVendorRequest(const LibusbVendorRequest&) = delete;
  LibusbVendorRequest& operator=(const LibusbVendorRequest&) = delete;

  // Each request, its values and its result are logged.
  corvdrv::IOReturn deviceRequest(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                  uint16_t length) override;

 private:
  LibusbVendorRequest(LibusbCalls calls, libusb_device_handle* handle, std::string name, corvdrv::DriverLog& log)
      : calls_(std::move(calls)), handle_(handle), name_(std::move(name)), log_(log) {}

  LibusbCalls calls_;
  libusb_device_handle* handle_;
  std::string name_;
  corvdrv::DriverLog& log_;
};

}  // namespace driverhost
