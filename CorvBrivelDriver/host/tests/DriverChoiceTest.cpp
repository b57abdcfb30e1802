#include <gtest/gtest.h>

#include "CorvBrivelDriver/host/DriverChoice.h"
#include "CorvBrivelDriver/host/UsbDriverChoice.h"

namespace driverhost {
namespace {

constexpr uint16_t kVendor = static_cast<uint16_t>(CORV_VENDOR_ID);

TEST(DriverChoiceTest, BluetoothProductsByTheMatchingTable) {
  struct Case {
    uint16_t bus, vendor, product;
    const char* phys;
    const char* driver;  // empty: not driven
  };
  const Case cases[] = {
      {5, kVendor, 0xB00C, "", "CorvaneQBBTHIDDriver_LegacyTrackpadA"},
      {5, kVendor, 0xB00D, "", "CorvaneQBBTHIDDriver_LegacyTouchMouseB"},
      {5, kVendor, 0xB010, "", "CorvaneQBBTHIDDriver_LegacyMouseB"},
      {5, kVendor, 0xB011, "", "CorvaneQBBTHIDDriver_LegacyMouseB"},
      {5, kVendor, 0xB316, "", "CorvaneQBBTHIDDriver_LegacyKeyboardA"},
      {5, kVendor, 0xB318, "", "CorvaneQBBTHIDDriver_LegacyKeyboardA"},
      {5, kVendor, 0xB317, "", "CorvaneQBBTHIDDriver_LegacyKeyboardC"},
      {5, kVendor, 0xB012, "", ""},
      {3, kVendor, 0xB00D, "", ""},                     // USB
      {5, 0x1234, 0xB00D, "", ""},                      // another vendor
      {5, kVendor, 0xB00D, "corv-clone:0005:x.1", ""},  // a clone
      {5, kVendor, 0xB00D, "corv-virtual:0005:x.1:Vextor", ""},  // a virtual device of the host
  };
  for (const auto& c : cases) {
    HidNode node;
    node.identity = {c.bus, c.vendor, c.product, "", "", c.phys};
    const auto row = chooseDriver(node, kVendor);
    SCOPED_TRACE(c.product);
    if (*c.driver) {
      ASSERT_TRUE(row);
      EXPECT_EQ(row->name, c.driver);
    } else {
      EXPECT_FALSE(row);
    }
  }
}

// The products the unit names; the host's own clones and virtual devices carry the driven
// device's bus and ids and are never driven (a corded mouse's virtual Vextor device was
// taken for a second corded mouse).
TEST(DriverChoiceTest, UsbProductsByTheUnitsRowsButNeverTheHostsOwnDevices) {
  const std::vector<UsbDriverRow> table = {{0xC0B7, UsbDriver::TavrinReceiver}, {0xC0A1, UsbDriver::LegacyMouseC}};
  struct Case {
    uint16_t bus, vendor, product;
    const char* phys;
    bool driven;
  };
  const Case cases[] = {
      {3, kVendor, 0xC0B7, "usb-0000:00:14.0-1/input2", true},
      {3, kVendor, 0xC0A1, "usb-0000:00:14.0-2/input0", true},
      {3, kVendor, 0xC0A2, "usb-0000:00:14.0-3/input0", false},   // not in the rows
      {5, kVendor, 0xC0A1, "", false},                              // Bluetooth
      {3, 0x1234, 0xC0A1, "", false},                               // another vendor
      {3, kVendor, 0xC0A1, "corv-clone:0003:x.1", false},           // a clone
      {3, kVendor, 0xC0A1, "corv-virtual:0003:x.1:Vextor", false},  // the virtual Vextor device
  };
  for (const auto& c : cases) {
    HidNode node;
    node.identity = {c.bus, c.vendor, c.product, "", "", c.phys};
    SCOPED_TRACE(c.phys);
    const auto row = chooseUsbDriver(node, kVendor, table);
    ASSERT_EQ(row.has_value(), c.driven);
    if (row) {
      EXPECT_EQ(row->productId, c.product);
    }
  }
}

}  // namespace
}  // namespace driverhost
