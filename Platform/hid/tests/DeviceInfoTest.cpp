/*
 * Checks how a DeviceInfo is read through property keys, how Bluetooth addresses are brought to
 * one spelling, and how a device is matched by vendor and usages. The tests that need a device
 * start from receiver() and change their own copy, so they do not affect each other.
 */
#include <gtest/gtest.h>

#include "Platform/hid/DeviceInfo.h"
#include "Platform/hid/DeviceMatching.h"

namespace hid {
namespace {

// Serial number and output report size are left unset on purpose: the property test reads them as
// absent.
DeviceInfo receiver() {
  DeviceInfo d;
  d.path = "/sys/x";
  d.vendorId = 0x2B89;
  d.productId = 0xC52B;
  d.transport = "USB";
  d.product = "Receiver";
  d.usagePairs = {{0xFF00, 1}, {0xFF00, 2}};
  d.maxInputReportSize = 20;
  return d;
}

TEST(DeviceInfo, PropertiesReadUnderTheirKeys) {
  auto d = receiver();
  EXPECT_EQ(std::get<int64_t>(deviceProperty(d, kKeyProductId)), 0xC52B);
  EXPECT_EQ(std::get<std::string>(deviceProperty(d, kKeyTransport)), "USB");
  EXPECT_EQ(std::get<int64_t>(deviceProperty(d, kKeyMaxInputReportSize)), 20);
  EXPECT_EQ(std::get<int64_t>(deviceProperty(d, kKeyPrimaryUsagePage)), 0xFF00);
  EXPECT_EQ(std::get<std::vector<UsagePair>>(deviceProperty(d, kKeyUsagePairs)).size(), 2u);
  // Absent: empty texts, zero sizes, unknown keys.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(deviceProperty(d, kKeySerialNumber)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(deviceProperty(d, kKeyMaxOutputReportSize)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(deviceProperty(d, "NoSuchKey")));
  // An empty list counts as absent as well, not as a vector of size zero.
  d.usagePairs.clear();
  EXPECT_TRUE(std::holds_alternative<std::monostate>(deviceProperty(d, kKeyUsagePairs)));
}

TEST(DeviceInfo, BluetoothAddressesAreNormalised) {
  EXPECT_EQ(normalizeBluetoothAddress("c4:0a:1b:2c:3d:4e"), "C4:0A:1B:2C:3D:4E");
  EXPECT_EQ(normalizeBluetoothAddress("c4-0a-1b-2c-3d-4e"), "C4:0A:1B:2C:3D:4E");
  EXPECT_EQ(normalizeBluetoothAddress("c40a1b2c3d4e"), "C4:0A:1B:2C:3D:4E");
  // Five bytes, seven bytes and a non-hex digit are each refused; nothing is padded or cut to fit.
  EXPECT_FALSE(normalizeBluetoothAddress("c4:0a:1b:2c:3d"));
  EXPECT_FALSE(normalizeBluetoothAddress("c4:0a:1b:2c:3d:4e:5f"));
  EXPECT_FALSE(normalizeBluetoothAddress("g4:0a:1b:2c:3d:4e"));
  EXPECT_FALSE(normalizeBluetoothAddress(""));
}

TEST(DeviceMatching, VendorAndOneUsagePairMustMatch) {
  // The pairs are alternatives: the receiver has {0xFF00, 2} and matches, though it has nothing on
  // page 0xFF43.
  DeviceMatching m{0x2B89, {{0xFF00, 2}, {0xFF43, 0}}};
  auto d = receiver();
  EXPECT_TRUE(matches(d, m));
  d.usagePairs = {{0xFF00, 1}};
  EXPECT_FALSE(matches(d, m));
  d.usagePairs = {{0xFF43, 0x0602}};  // usage 0 in the matching takes any usage
  EXPECT_TRUE(matches(d, m));
  // The usages still match here, so the false result comes from the vendor alone.
  d.vendorId = 0x1234;
  EXPECT_FALSE(matches(d, m));
}

}  // namespace
}  // namespace hid
