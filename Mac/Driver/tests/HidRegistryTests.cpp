#include "Mac/Driver/HidRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Mac/Driver/SimulatedHidRegistry.h"
#include "Mac/Driver/UdevHidRegistry.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/runloop/ManualRunLoop.h"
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

hid::DeviceInfo simulatedDevice(const std::string& path, uint16_t vendorId, std::string_view transport) {
  hid::DeviceInfo info;
  info.path = path;
  info.vendorId = vendorId;
  info.productId = 0xB00C;
  info.transport = std::string(transport);
  info.product = "Made-up Pad";
  info.deviceAddress = "C4:0A:1B:2C:3D:01";
  info.usagePairs = {{0x0001, 0x0002}, {0xFF00, 0x0002}};
  info.maxInputReportSize = 20;
  info.maxOutputReportSize = 20;
  return info;
}

// The simulated mode's registry lists the maker's Bluetooth devices of the back end the
// device library uses, beside the library's own monitor, and connects to nothing itself:
// the device's one connection stays the library's, and the back end sees no call of the
// registry's.
TEST(SimulatedHidRegistry, ListsTheLibrarysBluetoothDevicesBesideItsMonitorAndOpensNone) {
  hid::SimulatedBackend devices;
  runloop::ManualRunLoop loop;
  std::vector<std::string> library, events;
  devices.startMonitor({[&](const hid::DeviceInfo& d) { library.push_back("+" + d.path); },
                        [&](const std::string& p) { library.push_back("-" + p); }});
  hid::UniqueFd pad = devices.attach(simulatedDevice("sim/0005:2B89:B00C.0001", CORV_VENDOR_ID, hid::kTransportBluetooth));
  hid::UniqueFd corded = devices.attach(simulatedDevice("sim:corded", CORV_VENDOR_ID, hid::kTransportUsb));
  hid::UniqueFd other = devices.attach(simulatedDevice("sim:other", static_cast<uint16_t>(CORV_VENDOR_ID + 1), hid::kTransportBluetooth));

  SimulatedHidRegistry registry(loop, CORV_VENDOR_ID, devices);
  std::vector<HidEntry> present;
  ASSERT_TRUE(registry.start({[&](const HidEntry& e) { events.push_back("+" + e.path); }, {},
                              [&](const std::string& p) { events.push_back("-" + p); }},
                             &present));
  EXPECT_FALSE(registry.start({}, nullptr));
  ASSERT_EQ(present.size(), 1u);
  EXPECT_EQ(present[0].hidId, "0005:2B89:B00C.0001");
  EXPECT_EQ(present[0].deviceAddress, "C4-0A-1B-2C-3D-01");
  EXPECT_TRUE(registry.lookup("sim/0005:2B89:B00C.0001"));
  EXPECT_FALSE(registry.lookup("sim:corded"));

  hid::UniqueFd second =
      devices.attach(simulatedDevice("sim/0005:2B89:B00C.0002", CORV_VENDOR_ID, hid::kTransportBluetooth));
  EXPECT_TRUE(devices.detach("sim/0005:2B89:B00C.0001"));
  EXPECT_TRUE(devices.detach("sim:corded"));
  loop.runUntilIdle();
  devices.dispatchMonitorEvents();
  // Arrivals it listed at its start come once.
  EXPECT_EQ(events, (std::vector<std::string>{"+sim/0005:2B89:B00C.0002", "-sim/0005:2B89:B00C.0001"}));
  EXPECT_EQ(library, (std::vector<std::string>{"+sim/0005:2B89:B00C.0001", "+sim:corded", "+sim:other",
                                               "+sim/0005:2B89:B00C.0002", "-sim/0005:2B89:B00C.0001",
                                               "-sim:corded"}));
  EXPECT_FALSE(registry.lookup("sim/0005:2B89:B00C.0001"));
  EXPECT_TRUE(registry.lookup("sim/0005:2B89:B00C.0002"));
  EXPECT_TRUE(devices.calls().empty()) << "the registry opened a device";

  // Stopped, it hears nothing more, and a start lists what is there then.
  registry.stop();
  EXPECT_EQ(loop.activeFdSources(), 0u);
  EXPECT_TRUE(devices.detach("sim/0005:2B89:B00C.0002"));
  loop.runUntilIdle();
  EXPECT_EQ(events.size(), 2u);
  present.clear();
  ASSERT_TRUE(registry.start({}, &present));
  EXPECT_TRUE(present.empty());
}

}  // namespace
}  // namespace driverclient
