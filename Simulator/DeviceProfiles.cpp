/*
 * Fills in the descriptions under which simulated devices appear to the HID layer, differing in
 * transport, usage pairs and the field that identifies the device.
 */
#include "Simulator/DeviceProfiles.h"

#include "Platform/hid/ReportDescriptor.h"

namespace sim {

namespace {
uint16_t vendorId() { return CORV_VENDOR_ID; }
}  // namespace

hid::DeviceInfo usbDevice(std::string path, uint16_t productId) {
  hid::DeviceInfo d;
  d.path = std::move(path);
  d.vendorId = vendorId();
  d.productId = productId;
  d.transport = std::string(hid::kTransportUsb);
  d.product = "Simulated USB Device";
  // The same for each device made here, so two of them differ only by path and product id.
  d.serialNumber = "SIM0001";
  d.usagePairs = {{hid::kUsagePageVendorReports, 1}, {hid::kUsagePageVendorReports, 2}};
  d.maxInputReportSize = 20;
  d.maxOutputReportSize = 20;
  return d;
}

hid::DeviceInfo bleMouse(std::string path, uint16_t productId, std::string address) {
  hid::DeviceInfo d;
  d.path = std::move(path);
  d.vendorId = vendorId();
  d.productId = productId;
  d.transport = std::string(hid::kTransportBle);
  d.product = "Simulated Mouse";
  // The address stands where the USB description has a serial number, which stays unset here.
  d.deviceAddress = std::move(address);
  d.usagePairs = {{hid::kUsagePageVendorMask, 0x0002}};
  d.maxInputReportSize = 20;
  d.maxOutputReportSize = 20;
  return d;
}

}  // namespace sim
