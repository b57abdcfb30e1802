#include <gtest/gtest.h>

#include "Platform/driverhost/DriverChoice.h"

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

}  // namespace
}  // namespace driverhost
