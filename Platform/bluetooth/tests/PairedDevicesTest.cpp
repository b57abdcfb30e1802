/*
 * Checks the modalias parser with well-formed and malformed strings, and the fake list of paired
 * devices through its queries and the changes its listener hears.
 */
#include <gtest/gtest.h>

#include "Platform/bluetooth/FakePairedDevices.h"

namespace bluetooth {
namespace {

TEST(Modalias, ReadsSourceVendorProductAndVersion) {
  EXPECT_EQ(parseModalias("usb:v2B89pB023d0001"), (DeviceIds{"usb", 0x2B89, 0xB023, 0x0001}));
  EXPECT_EQ(parseModalias("bluetooth:v000Fp1200d1436"), (DeviceIds{"bluetooth", 0x000F, 0x1200, 0x1436}));
  // Each string breaks the form in its own way, such as a missing field, an unknown source, a
  // trailing character, digits that are not hexadecimal or swapped fields.
  for (const char* bad : {"", "usb", "usb:", "pci:v2B89pB023d0001", "usb:v2B89pB023", "usb:v2B89pB023d0001x",
                          "usb:vZZ89pB023d0001", "usb:p2B89vB023d0001"})
    EXPECT_FALSE(parseModalias(bad)) << bad;
}

TEST(FakePairedDevices, ListsPairedDevicesAndTellsChanges) {
  FakePairedDevices fake;
  std::vector<std::string> seen;
  fake.setListener({[&](const PairedDevice& d) { seen.push_back("~" + d.address); },
                    [&](const std::string& a) { seen.push_back("-" + a); }});
  fake.put({"c4:0a:1b:2c:3d:4e", "Mouse", true, false, false, parseModalias("usb:v2B89pB023d0001")});
  // An unpaired device is left out of the list, yet the listener still hears of it.
  fake.put({"AA:BB:CC:DD:EE:FF", "Other", false, false, false, std::nullopt});
  EXPECT_EQ(fake.pairedDevices().size(), 1u);
  // Lookup ignores letter case and accepts dashes for colons; the listener gets upper case with
  // colons.
  EXPECT_TRUE(fake.isPaired("C4-0A-1B-2C-3D-4E"));
  EXPECT_FALSE(fake.isPaired("AA:BB:CC:DD:EE:FF"));
  fake.remove("c4:0a:1b:2c:3d:4e");
  EXPECT_FALSE(fake.isPaired("C4:0A:1B:2C:3D:4E"));
  EXPECT_EQ(seen, (std::vector<std::string>{"~C4:0A:1B:2C:3D:4E", "~AA:BB:CC:DD:EE:FF", "-C4:0A:1B:2C:3D:4E"}));
}

}  // namespace
}  // namespace bluetooth
