/*
 * Feeds written-out sysfs paths, uevent text and report descriptors to the sysfs layer and checks
 * the device record that comes back. The first test covers the step from a hidraw node's path to
 * its HID parent. The others hand such a parent, with a devnode, uevent text and a descriptor, to
 * deviceInfoFromSysfs and check how transport, serial number and address follow from them, or
 * which part an error names. The tests share no state.
 */
#include <gtest/gtest.h>

#include "DescriptorFixtures.h"
#include "Platform/hid/SysfsDevice.h"

namespace hid {
namespace {

TEST(SysfsDevice, HidParentOfHidrawNode) {
  // The parent is whatever precedes /hidraw/hidrawN, so a two-digit number or a trailing slash
  // gives the same answer.
  EXPECT_EQ(hidParentOfHidrawSyspath("/sys/devices/x/0003:2B89:C52B.0003/hidraw/hidraw2"),
            "/sys/devices/x/0003:2B89:C52B.0003");
  EXPECT_EQ(hidParentOfHidrawSyspath("/sys/devices/x/0003:2B89:C52B.0003/hidraw/hidraw12/"),
            "/sys/devices/x/0003:2B89:C52B.0003");
  // One part is wrong in each of these: the directory name, the node's number, the missing
  // directories, and the empty parent before /hidraw.
  EXPECT_FALSE(hidParentOfHidrawSyspath("/sys/devices/x/0003:2B89:C52B.0003/input/input7"));
  EXPECT_FALSE(hidParentOfHidrawSyspath("/sys/devices/x/hidraw/hidrawX"));
  EXPECT_FALSE(hidParentOfHidrawSyspath("hidraw2"));
  EXPECT_FALSE(hidParentOfHidrawSyspath("/hidraw/hidraw2"));
}

TEST(SysfsDevice, UsbReceiverKeepsSerialAndStablePath) {
  auto d = fixtures::receiverVendorCollections();
  const std::string parent = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.2/0003:2B89:C52B.0003";
  // The zero-padded 0000C52B must come out as 0xC52B. On the USB bus HID_UNIQ is a serial number,
  // so the address stays empty.
  auto info = deviceInfoFromSysfs(parent, "/dev/hidraw2",
                                  "HID_ID=0003:00002B89:0000C52B\nHID_NAME=Receiver\nHID_UNIQ=4A3F0012\n", d);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->path, parent);
  EXPECT_EQ(info->devnode, "/dev/hidraw2");
  EXPECT_EQ(info->transport, "USB");
  EXPECT_EQ(info->serialNumber, "4A3F0012");
  EXPECT_EQ(info->deviceAddress, "");
  EXPECT_EQ(info->productId, 0xC52B);
  EXPECT_EQ(info->maxOutputReportSize, 64u);
  EXPECT_EQ(info->usagePairs.size(), 3u);
}

TEST(SysfsDevice, BluetoothUniqIsTheNormalisedAddress) {
  auto d = fixtures::bleMaskCollection();
  // Both halves use bus 0005; the uhid path is what makes this one low energy.
  const std::string uhid = "/sys/devices/virtual/misc/uhid/0005:2B89:B023.0004";
  auto ble = deviceInfoFromSysfs(uhid, "/dev/hidraw5",
                                 "HID_ID=0005:00002B89:0000B023\nHID_NAME=Mouse\nHID_UNIQ=c4:0a:1b:2c:3d:4e\n", d);
  ASSERT_TRUE(ble);
  EXPECT_EQ(ble->transport, "BluetoothLowEnergy");
  EXPECT_EQ(ble->deviceAddress, "C4:0A:1B:2C:3D:4E");
  EXPECT_EQ(ble->serialNumber, "");

  // A HID_UNIQ that is no address leaves deviceAddress empty, but the device is still reported.
  auto classic = deviceInfoFromSysfs("/sys/devices/pci/bluetooth/hci0/hci0:256/0005:2B89:B01A.0005", "/dev/hidraw6",
                                     "HID_ID=0005:00002B89:0000B01A\nHID_UNIQ=not-an-address\n", d);
  ASSERT_TRUE(classic);
  EXPECT_EQ(classic->transport, "Bluetooth");
  EXPECT_EQ(classic->deviceAddress, "");
}

TEST(SysfsDevice, MalformedPartsAreReported) {
  std::string error;
  const std::vector<uint8_t> bad = {0xC0};
  // The uevent is good here, so the descriptor alone must cause the failure and be named.
  EXPECT_FALSE(deviceInfoFromSysfs("/p", "/dev/hidraw0", "HID_ID=0003:00002B89:0000C52B\n", bad, &error));
  EXPECT_NE(error.find("report descriptor"), std::string::npos);
  // Now the descriptor is usable and HID_ID is absent; error is not cleared between the calls.
  EXPECT_FALSE(deviceInfoFromSysfs("/p", "/dev/hidraw0", "HID_NAME=x\n", fixtures::unnumberedMouse(), &error));
  EXPECT_NE(error.find("uevent"), std::string::npos);
}

}  // namespace
}  // namespace hid
