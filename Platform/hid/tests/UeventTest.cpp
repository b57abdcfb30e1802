/*
 * Checks the parsing of a HID uevent, the text of KEY=value lines the kernel gives for a device,
 * and two helpers that derive the transport from the bus number and from whether the device's path
 * lies under uhid. Good text must yield ids and strings, and bad text must yield nothing plus a
 * message.
 */
#include <gtest/gtest.h>

#include "Platform/hid/Uevent.h"

namespace hid {
namespace {

TEST(Uevent, ReadsIdsNameUniqAndPhys) {
  const char* text =
      "DRIVER=hid-generic\n"
      "HID_ID=0003:00002B89:0000C52B\n"
      "HID_NAME=Corvane USB Receiver\n"
      "HID_PHYS=usb-0000:00:14.0-1/input2\n"
      "HID_UNIQ=4A3F0012\n"
      "MODALIAS=hid:b0003g0000v00002B89p0000C52B\n";
  auto ev = parseHidUevent(text);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->bus, kBusUsb);
  EXPECT_EQ(ev->vendorId, 0x2B89);
  EXPECT_EQ(ev->productId, 0xC52B);
  EXPECT_EQ(ev->name, "Corvane USB Receiver");
  EXPECT_EQ(ev->uniq, "4A3F0012");
  // HID_ID is split at its colons, but the colons in this value must survive.
  EXPECT_EQ(ev->phys, "usb-0000:00:14.0-1/input2");
}

TEST(Uevent, ValuesMayHoldEqualSignsAndLinesMayEndInCarriageReturn) {
  // A line splits at its first equals sign, so HID_NAME=a=b gives a=b. The carriage return must go
  // too, or the empty HID_UNIQ would read as one character.
  auto ev = parseHidUevent("HID_ID=0005:00002B89:0000B01A\r\nHID_NAME=a=b\r\nHID_UNIQ=\r\n");
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->name, "a=b");
  EXPECT_EQ(ev->uniq, "");
  EXPECT_EQ(ev->bus, kBusBluetooth);
}

TEST(Uevent, MalformedIdsAreRejected) {
  // Fields may be missing, empty, extra, too large or not hexadecimal. The nine-digit bus is
  // refused although its value is only 3.
  const char* cases[] = {
      "HID_NAME=no id\n",
      "HID_ID=0003:00002B89\n",
      "HID_ID=0003:00012B89:0000C52B\n",  // vendor beyond 16 bits
      "HID_ID=0003:0000ZZZZ:0000C52B\n",
      "HID_ID=0003::0000C52B\n",
      "HID_ID=0003:00002B89:0000C52B:1\n",
      "HID_ID=000000003:00002B89:0000C52B\n",
      "",
  };
  for (const char* text : cases) {
    // Declared inside the loop, so each case has to produce its own message.
    std::string error;
    EXPECT_FALSE(parseHidUevent(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(Uevent, BusMapsToTransport) {
  struct Case {
    uint16_t bus;
    bool uhid;
    const char* transport;
  };
  // The uhid flag matters for Bluetooth alone; a bus that is neither gives an empty transport.
  const Case cases[] = {
      {kBusUsb, false, "USB"},
      {kBusUsb, true, "USB"},
      {kBusBluetooth, false, "Bluetooth"},
      {kBusBluetooth, true, "BluetoothLowEnergy"},
      {0x0018, false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(transportForBus(c.bus, c.uhid), c.transport) << c.bus << " " << c.uhid;
}

TEST(Uevent, UhidPathsAreRecognised) {
  EXPECT_TRUE(isUhidPath("/sys/devices/virtual/misc/uhid/0005:2B89:B023.0004"));
  EXPECT_FALSE(isUhidPath("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.2/0003:2B89:C52B.0003"));
  // A Bluetooth device on a real adapter is not a uhid one.
  EXPECT_FALSE(isUhidPath("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-5/1-5:1.0/bluetooth/hci0/hci0:256/0005:2B89:B01A.0005"));
}

}  // namespace
}  // namespace hid
