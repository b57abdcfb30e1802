#include "DescriptorFixtures.h"

namespace hid::fixtures {
namespace {

// One vendor collection with one numbered report of `payload` bytes in and out.
void vendorCollection(std::vector<uint8_t>& d, uint8_t usage, uint8_t reportId, uint8_t payload) {
  const std::vector<uint8_t> items = {
      0x06, 0x00, 0xFF,  // Usage Page (0xFF00)
      0x09, usage,       // Usage
      0xA1, 0x01,        // Collection (Application)
      0x85, reportId,    //   Report ID
      0x75, 0x08,        //   Report Size (8)
      0x95, payload,     //   Report Count
      0x15, 0x00,        //   Logical Minimum (0)
      0x26, 0xFF, 0x00,  //   Logical Maximum (255)
      0x09, usage,       //   Usage
      0x81, 0x00,        //   Input (Data, Array)
      0x09, usage,       //   Usage
      0x91, 0x00,        //   Output (Data, Array)
      0xC0,              // End Collection
  };
  d.insert(d.end(), items.begin(), items.end());
}

}  // namespace

std::vector<uint8_t> receiverVendorCollections() {
  std::vector<uint8_t> d;
  vendorCollection(d, 0x01, 0x10, 6);
  vendorCollection(d, 0x02, 0x11, 19);
  vendorCollection(d, 0x04, 0x12, 63);
  return d;
}

std::vector<uint8_t> bleMaskCollection() {
  return {
      0x06, 0x43, 0xFF,  // Usage Page (0xFF43)
      0x0A, 0x02, 0x06,  // Usage (0x0602)
      0xA1, 0x01,        // Collection (Application)
      0x85, 0x11,        //   Report ID (0x11)
      0x75, 0x08,        //   Report Size (8)
      0x95, 0x13,        //   Report Count (19)
      0x15, 0x00, 0x26, 0xFF, 0x00,
      0x09, 0x02, 0x81, 0x00,  // Usage, Input
      0x09, 0x02, 0x91, 0x00,  // Usage, Output
      0xC0,
  };
}

std::vector<uint8_t> unnumberedMouse() {
  return {
      0x05, 0x01,  // Usage Page (Generic Desktop)
      0x09, 0x02,  // Usage (Mouse)
      0xA1, 0x01,  // Collection (Application)
      0x09, 0x01,  //   Usage (Pointer)
      0xA1, 0x00,  //   Collection (Physical)
      0x05, 0x09, 0x19, 0x01, 0x29, 0x03,  // Buttons 1-3
      0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02,
      0x95, 0x01, 0x75, 0x05, 0x81, 0x01,  // padding
      0x05, 0x01, 0x09, 0x30, 0x09, 0x31,  // X, Y
      0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06,
      0xC0,        //   End Collection
      0xC0,        // End Collection
  };
}

}  // namespace hid::fixtures
