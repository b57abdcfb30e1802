#include "Platform/driverclient/HidRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Platform/driverclient/UdevHidRegistry.h"
#include "Mac/Common/tests/TempDir.h"

namespace driverclient {
namespace {

constexpr uint8_t kMouseDescriptor[] = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x02, 0x05, 0x09, 0x19, 0x01,
                                        0x29, 0x03, 0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02,
                                        0x95, 0x01, 0x75, 0x05, 0x81, 0x03, 0xC0};

struct SysfsFolder {
  std::filesystem::path path;
  SysfsFolder(const std::string& name, const std::string& uevent) {
    path = ::corv::testing::makeTestFolder("corv-sysfs") / name;
    std::filesystem::create_directories(path);
    std::ofstream(path / "uevent") << uevent;
    std::ofstream(path / "report_descriptor", std::ios::binary)
        .write(reinterpret_cast<const char*>(kMouseDescriptor), sizeof kMouseDescriptor);
  }
  ~SysfsFolder() { std::filesystem::remove_all(path.parent_path()); }
};

TEST(UdevHidRegistry, EntriesComeFromTheHidNodeOfTheMakersBluetoothDevices) {
  SysfsFolder folder("0005:2B89:B010.0001",
                     "DRIVER=hid-generic\nHID_ID=0005:00002B89:0000B010\nHID_NAME=Corvane Test Mouse\n"
                     "HID_PHYS=00:11:22:33:44:55\nHID_UNIQ=c4:0a:1b:2c:3d:4e\n");
  const auto entry = hidEntryFromSysfsFolder(folder.path.string(), 0x2B89);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->hidId, "0005:2B89:B010.0001");
  EXPECT_EQ(entry->vendorId, 0x2B89u);
  EXPECT_EQ(entry->productId, 0xB010u);
  EXPECT_EQ(entry->transport, "Bluetooth");
  EXPECT_EQ(entry->deviceName, "Corvane Test Mouse");
  EXPECT_EQ(entry->deviceAddress, "C4-0A-1B-2C-3D-4E");
  EXPECT_EQ(entry->locationId, 0x1B2C3D4Eu);
  EXPECT_EQ(entry->usagePairs, (std::vector<hid::UsagePair>{{1, 2}}));
  EXPECT_EQ(entry->maxInputReportSize, 2u);
  EXPECT_FALSE(hidEntryFromSysfsFolder(folder.path.string(), 0x1234)) << "another vendor";
}

// A driver host's clone (a uhid node) is the classic Bluetooth device under the real node's
// hid id, where the host serves it.
TEST(UdevHidRegistry, ACloneIsTheDeviceUnderTheRealNodesHidId) {
  SysfsFolder folder("0005:2B89:B00D.0004",
                     "HID_ID=0005:00002B89:0000B00D\nHID_NAME=Corvane Touch\n"
                     "HID_PHYS=corv-clone:0005:2B89:B00D.0001\nHID_UNIQ=c4:0a:1b:2c:3d:4e\n");
  const auto entry = hidEntryFromSysfsFolder(folder.path.string(), 0x2B89);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->hidId, "0005:2B89:B00D.0001");
  EXPECT_EQ(entry->transport, "Bluetooth");
  EXPECT_EQ(entry->deviceAddress, "C4-0A-1B-2C-3D-4E");
}

TEST(UdevHidRegistry, UsbDevicesAndUnreadableFoldersAreNoEntries) {
  SysfsFolder usb("0003:2B89:B010.0002", "HID_ID=0003:00002B89:0000B010\nHID_NAME=Corded\n");
  EXPECT_FALSE(hidEntryFromSysfsFolder(usb.path.string(), 0x2B89));
  EXPECT_FALSE(hidEntryFromSysfsFolder("/nonexistent/0005:2B89:B010.0003", 0x2B89));
}

// An entry with only its path (g++ 12 warns of every member a designated initializer leaves out).
HidEntry entryAt(const std::string& path) {
  HidEntry entry;
  entry.path = path;
  return entry;
}

TEST(FakeHidRegistry, ReportsOnlyWhileWatchingAndStartsOnce) {
  FakeHidRegistry registry;
  HidEntry first = entryAt("/sys/a");
  first.hidId = "a";
  first.vendorId = 0x2B89;
  first.productId = 0xB010;
  registry.add(first);
  std::vector<std::string> events;
  HidRegistry::Listener listener{[&](const HidEntry& e) { events.push_back("+" + e.path); },
                                 [&](const std::string& p) { events.push_back("~" + p); },
                                 [&](const std::string& p) { events.push_back("-" + p); }};
  std::vector<HidEntry> present;
  ASSERT_TRUE(registry.start(listener, &present));
  EXPECT_FALSE(registry.start(listener, nullptr));
  EXPECT_EQ(present, std::vector<HidEntry>{first});
  registry.add(entryAt("/sys/b"));
  registry.change(first);
  registry.remove("/sys/a");
  registry.removeSilently("/sys/b");
  registry.stop();
  registry.add(entryAt("/sys/c"));
  EXPECT_EQ(events, (std::vector<std::string>{"+/sys/b", "~/sys/a", "-/sys/a"}));
  EXPECT_FALSE(registry.lookup("/sys/b"));
  EXPECT_TRUE(registry.lookup("/sys/c"));
}

}  // namespace
}  // namespace driverclient
