#include "CorvBrivelDriver/host/LibusbVendorRequest.h"

#include <libusb.h>

#include <cstdio>


namespace driverhost {

namespace {

// The host's libusb context, made on first use (a failure said in `log`) and kept for the
// process.
libusb_context* hostContext(corvdrv::DriverLog& log) {
  static libusb_context* context = [&log] {
    libusb_context* made = nullptr;
    if (const int result = libusb_init(&made); result != 0) {
      log.write(std::string("libusb cannot start: ") + libusb_error_name(result));
      return static_cast<libusb_context*>(nullptr);
    }
    return made;
  }();
  return context;
}

libusb_device_handle* openAt(uint8_t bus, uint8_t address, corvdrv::DriverLog& log) {
  libusb_context* context = hostContext(log);
  if (!context) return nullptr;
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(context, &list);
  libusb_device_handle* handle = nullptr;
  for (ssize_t i = 0; i < count && !handle; ++i)
    if (libusb_get_bus_number(list[i]) == bus && libusb_get_device_address(list[i]) == address)
      if (libusb_open(list[i], &handle) != 0) handle = nullptr;
  if (count >= 0) libusb_free_device_list(list, 1);
  return handle;
}

}  // namespace

LibusbCalls LibusbCalls::system(corvdrv::DriverLog& log) {
  LibusbCalls calls;
  calls.open = [&log](uint8_t bus, uint8_t address) { return openAt(bus, address, log); };
  calls.controlTransfer = [](libusb_device_handle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                             uint16_t index, uint16_t length, unsigned timeoutMs) {
    return libusb_control_transfer(handle, requestType, request, value, index, nullptr, length, timeoutMs);
  };
  calls.close = libusb_close;
  calls.errorName = [](int error) { return std::string(libusb_error_name(error)); };
  return calls;
}

std::unique_ptr<LibusbVendorRequest> LibusbVendorRequest::open(LibusbCalls calls, uint8_t bus, uint8_t address,
                                                               std::string name, corvdrv::DriverLog& log,
                                                               std::string* error) {
  libusb_device_handle* handle = calls.open ? calls.open(bus, address) : nullptr;
  if (!handle) {
    if (error) *error = "cannot open the USB device at bus " + std::to_string(bus) + " address " + std::to_string(address);
    return nullptr;
  }
  return std::unique_ptr<LibusbVendorRequest>(new LibusbVendorRequest(std::move(calls), handle, std::move(name), log));
}

LibusbVendorRequest::~LibusbVendorRequest() {
  if (handle_ && calls_.close) calls_.close(handle_);
}

corvdrv::IOReturn LibusbVendorRequest::deviceRequest(uint8_t requestType, uint8_t request, uint16_t value,
                                                     uint16_t index, uint16_t length) {
  const int result = calls_.controlTransfer(handle_, requestType, request, value, index, length, kTimeoutMs);
  char line[160];
  std::snprintf(line, sizeof line, "%s: vendor request type 0x%02x request %u value 0x%04x index %u length %u: %s",
                name_.c_str(), requestType, request, value, index, length,
                result >= 0 ? "done" : (calls_.errorName ? calls_.errorName(result).c_str() : "failed"));
  log_.write(line);
  return result >= 0 ? corvdrv::kIOReturnSuccess : corvdrv::kIOReturnError;
}

}  // namespace driverhost
