// The Bluetooth environment description: the radio from fake sources as a table, the
// version texts, the firmware identity of a fixture tree, the management socket's answer
// through a socketpair, and BlueZ's adapter and devices from python3-dbusmock's bluez5.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "Mac/Common/OtherAdditions/SystemQueries.h"
#include "Mac/Daemon/analytics/BluetoothEnvironment.h"
#include "Platform/bluetooth/BluezPairedDevices.h"
#include "Platform/bluetooth/tests/BluezMock.h"
#include "Platform/ipc/tests/PrivateBus.h"

namespace {

// The maker's id comes from the build. Flipping one bit of it gives another vendor that differs
// whatever the build's value is.
constexpr std::uint16_t kMaker = CORV_VENDOR_ID;
constexpr std::uint16_t kOtherMaker = kMaker ^ 0x0100;

// Without a vendor the device has no ids at all and `product` is ignored. The devices share one
// address, which the radio dictionary does not use.
bluetooth::PairedDevice device(const char* name, std::optional<std::uint16_t> vendor, std::uint16_t product,
                               bool lowEnergy) {
  bluetooth::PairedDevice d;
  d.address = "F0:0D:00:00:00:01";
  d.name = name;
  d.paired = true;
  d.lowEnergy = lowEnergy;
  if (vendor) d.ids = bluetooth::DeviceIds{"usb", *vendor, product, 1};
  return d;
}

// Formats the expected ids apart from the code under test; six characters and the terminator fit
// the 8 bytes.
std::string hex4(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// A baseline in which the adapter, controller, devices and firmware are all unknown. Each test
// replaces just the callbacks it is about, so whatever else shows up in a result comes from the
// fixed values here.
BluetoothEnvironment::Sources fakeSources() {
  BluetoothEnvironment::Sources sources;
  sources.pairedDevices = [] { return std::vector<bluetooth::PairedDevice>{}; };
  sources.adapter = [] { return std::nullopt; };
  sources.controller = [](std::uint16_t) { return std::nullopt; };
  sources.firmwareIdentity = [](const std::string&) { return std::nullopt; };
  sources.operatingSystemVersion = [] { return std::string("12.5.0"); };
  // A fixed clock: this is noon UTC on 19 December 2025, which the "App_Info" check expects as
  // text.
  sources.now = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1766145600)); };
  sources.bundleVersion = "10.26.0";
  sources.makerVendorId = kMaker;
  return sources;
}

// Runs the radio dictionary over a table of sources and compares the whole result, so a key too
// many fails as well as one missing.
TEST(BluetoothEnvironment, RadioFromItsSources) {
  struct Case {
    const char* what;
    std::vector<bluetooth::PairedDevice> devices;
    std::optional<bluetooth::AdapterState> adapter;
    std::optional<bluetooth::ControllerInformation> controller;
    plist::Dictionary expected;
  };
  // The path, then Powered, then Discoverable; the two flags differ so that swapping them would
  // show.
  const bluetooth::AdapterState powered{"/org/bluez/hci0", true, false};
  // The rows add one source at a time: nothing, then an adapter alone, then adapter, controller
  // and devices. In the last, two of four devices remain: one has another vendor and one has no
  // ids, and the two kept go to different lists by bearer.
  const Case cases[] = {
      {"nothing known", {}, std::nullopt, std::nullopt,
       {{"Name", "Radio"}, {"Vendor_ID", "0x0"}, {"Product_ID", "0x0"}, {"Apple_Bluetooth_Software_Version", "Unknown"}}},
      {"an adapter without the management interface", {}, powered, std::nullopt,
       {{"Name", "Radio"}, {"Vendor_ID", "0x0"}, {"Product_ID", "0x0"}, {"Bluetooth_Powered_ON", true},
        {"Bluetooth_Discoverable", false}, {"Apple_Bluetooth_Software_Version", "Unknown"}}},
      {"the maker's devices only, by bearer",
       {device("Made-up Mouse", kMaker, 0xB023, true), device("Made-up Keyboard", kMaker, 0xB35B, false),
        device("Other Mouse", kOtherMaker, 0xB023, true), device("No Ids", std::nullopt, 0, false)},
       bluetooth::AdapterState{"/org/bluez/hci0", true, true}, bluetooth::ControllerInformation{9, 2},
       {{"Name", "Radio"},
        {"Classic_Devices", plist::Value::array({plist::Dictionary{
                                {"Device_Name", "Made-up Keyboard"}, {"Vendor_ID", hex4(kMaker)}, {"Product_ID", "0xB35B"}}})},
        {"LE_Devices", plist::Value::array({plist::Dictionary{
                           {"Device_Name", "Made-up Mouse"}, {"Vendor_ID", hex4(kMaker)}, {"Product_ID", "0xB023"}}})},
        {"Bluetooth_Manufacturer", "Intel Corp. "},
        {"Vendor_ID", "0x0"},
        {"Product_ID", "0x0"},
        {"Bluetooth_HCI_Version", "9 (Bluetooth v5.0)"},
        {"Bluetooth_Powered_ON", true},
        {"Bluetooth_Discoverable", true},
        {"Apple_Bluetooth_Software_Version", "Unknown"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BluetoothEnvironment::Sources sources = fakeSources();
    sources.pairedDevices = [&c] { return c.devices; };
    sources.adapter = [&c] { return c.adapter; };
    // Records the indexes asked for, to show how the path is turned into a controller number.
    std::vector<std::uint16_t> asked;
    sources.controller = [&c, &asked](std::uint16_t index) {
      asked.push_back(index);
      return c.controller;
    };
    const plist::Dictionary radio = BluetoothEnvironment(sources).bluetoothRadioDictionary();
    EXPECT_EQ(radio, c.expected) << plist::Value(radio).describe();
    // "/org/bluez/hci0" must lead to exactly one query, for controller 0; without an adapter the
    // controller must not be asked at all.
    EXPECT_EQ(asked, c.adapter ? std::vector<std::uint16_t>{0} : std::vector<std::uint16_t>{});
  }
}

// Covers both ends of the version table and the numbers just outside it, then the sections around
// the radio.
TEST(BluetoothEnvironment, VersionTextsAndTheOtherSections) {
  EXPECT_EQ(BluetoothEnvironment::bluetoothVersionStringRevision(9, 4660), "9.4660 (Bluetooth v5.0)");
  EXPECT_EQ(BluetoothEnvironment::bluetoothVersionStringRevision(0, 1), "0.1 (Bluetooth v1.0b)");
  EXPECT_EQ(BluetoothEnvironment::bluetoothVersionStringRevision(12, std::nullopt), "12 (Bluetooth v5.3)");
  // A revision of 0 is still a known revision and prints ".0", unlike the absent one above.
  EXPECT_EQ(BluetoothEnvironment::bluetoothVersionStringRevision(13, 0), "13.0 (Bluetooth vUnknown)");
  EXPECT_EQ(BluetoothEnvironment::bluetoothVersionStringRevision(-1, 0), "-1.0 (Bluetooth vUnknown)");

  BluetoothEnvironment::Sources sources = fakeSources();
  // Only the vendor is known here, so the "Hardware" section must hold one key and no model.
  sources.firmwareIdentity = [](const std::string& field) -> std::optional<std::string> {
    if (field == "sys_vendor") return "Made-up Computers";
    return std::nullopt;
  };
  const plist::Dictionary report = BluetoothEnvironment(sources).reportDictionary();
  EXPECT_EQ(*report.get("App_Info"),
            plist::Value(plist::Dictionary{{"DateTime", "2025-12-19T12:00:00Z"}, {"Version", "10.26.0"}}));
  EXPECT_EQ(*report.get("Operating_System"), plist::Value(plist::Dictionary{{"Type", "Linux"}, {"Version", "12.5.0"}}));
  EXPECT_EQ(*report.get("Hardware"), plist::Value(plist::Dictionary{{"System_Manufacturer", "Made-up Computers"}}));
  const plist::Dictionary* bluetooth = report.getDict("Bluetooth");
  ASSERT_NE(bluetooth, nullptr);
  // The radio's content is tested above; here only the wrapping matters.
  EXPECT_EQ(bluetooth->keys(), std::vector<std::string>{"Radio"});
}

TEST(BluetoothEnvironment, FirmwareIdentityOfAFixtureTree) {
  char pattern[] = "/tmp/corv-dmi-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and not a
  // string literal.
  const std::filesystem::path root = ::mkdtemp(pattern);
  std::filesystem::create_directories(root / "sys/class/dmi/id");
  // Trailing blanks and the line end must be trimmed, and a file that holds nothing but a line end
  // must count as no answer.
  std::ofstream(root / "sys/class/dmi/id/sys_vendor") << "Made-up Computers  \n";
  std::ofstream(root / "sys/class/dmi/id/product_name") << "\n";
  EXPECT_EQ(corv::firmwareIdentity("sys_vendor", root), std::optional<std::string>("Made-up Computers"));
  EXPECT_EQ(corv::firmwareIdentity("product_name", root), std::nullopt);
  EXPECT_EQ(corv::firmwareIdentity("board_name", root), std::nullopt);
  // This path leads back to the sys_vendor file that exists, so the missing answer shows that the
  // field name itself is refused, not that the file was not found.
  EXPECT_EQ(corv::firmwareIdentity("../id/sys_vendor", root), std::nullopt);
  std::filesystem::remove_all(root);
}

// Plays the kernel's side of the management socket from a thread and checks both the command sent
// and the answer read, then the parser alone on bad answers.
TEST(ManagementSocket, ReadControllerInformationOverASocketpair) {
  int pair[2];
  // SOCK_SEQPACKET keeps message boundaries, so the two writes below arrive as two messages and
  // not as one run of bytes.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
  std::vector<std::uint8_t> command;
  std::thread kernel([&] {
    std::uint8_t buffer[64];
    const ssize_t length = ::read(pair[1], buffer, sizeof buffer);
    if (length > 0) command.assign(buffer, buffer + length);
    // An unrelated event first (New Settings), then the answer for controller 1.
    const std::uint8_t other[] = {0x06, 0x00, 0x01, 0x00, 0x04, 0x00, 0xC1, 0x0A, 0x00, 0x00};
    const std::uint8_t answer[] = {0x01, 0x00, 0x01, 0x00, 0x10, 0x00,              // Command Complete, 16 bytes
                                   0x04, 0x00, 0x00,                                // Read Info, success
                                   0x01, 0x00, 0x00, 0xAD, 0xDE, 0xF0,              // address
                                   0x0C,                                            // version 12
                                   0x02, 0x00,                                      // Intel
                                   0xFF, 0x00, 0x00, 0x00};
    (void)!::write(pair[1], other, sizeof other);
    (void)!::write(pair[1], answer, sizeof answer);
  });
  const auto info = bluetooth::queryControllerInformation(pair[0], 1, 5000);
  // The thread fills `command`, so it may be read only after the join.
  kernel.join();
  ::close(pair[0]);
  ::close(pair[1]);
  EXPECT_EQ(command, (std::vector<std::uint8_t>{0x04, 0x00, 0x01, 0x00, 0x00, 0x00}));
  // Version 12 and manufacturer 2 stand in the second message, so the unrelated event was passed
  // over and not taken for the answer.
  EXPECT_EQ(info, (bluetooth::ControllerInformation{12, 2}));

  const std::vector<std::uint8_t> failed{0x01, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x04, 0x00, 0x11,
                                         0, 0, 0, 0, 0, 0, 9, 2, 0};
  EXPECT_EQ(bluetooth::parseControllerInformation(failed), std::nullopt);  // status "invalid index"
  // Keeps 17 of the 18 bytes and sets the status to success, so that the length is the only reason
  // left to refuse it.
  std::vector<std::uint8_t> shortAnswer(failed.begin(), failed.begin() + 17);
  shortAnswer[8] = 0;
  EXPECT_EQ(bluetooth::parseControllerInformation(shortAnswer), std::nullopt);
}

// Takes the adapter and the devices from a mocked BlueZ on a private bus, where the other tests
// use fakes. The bus is declared before the mock and the device list, so it is destroyed after
// them.
TEST(BluetoothEnvironment, BluezAdapterAndTheMakersDevicesFromBluez5) {
  if (auto why = bluetooth::testing::BluezMock::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  bluetooth::testing::BluezMock bluez(bus.address());
  ASSERT_TRUE(bluez.ready());
  // The service is up but has no adapter object yet, which must read as no adapter.
  EXPECT_EQ(bluetooth::readBluezAdapter(bus.address()), std::nullopt);  // no adapter yet
  const std::string adapter = bluez.addAdapter();
  bluez.update(adapter, "org.bluez.Adapter1",
               {{"Powered", sdbus::Variant(true)}, {"Discoverable", sdbus::Variant(true)}});
  const std::string mouse = bluez.addDevice("F0:0D:00:00:00:01", "Made-up Mouse");
  // The ids reach the device list through this text. substr(2) drops the "0x", leaving "usb:v",
  // four hex digits of the vendor, then product B023 and version 0001.
  bluez.update(mouse, "org.bluez.Device1", {{"Modalias", sdbus::Variant(std::string("usb:v") + hex4(kMaker).substr(2) +
                                                                         "pB023d0001")}});
  const std::string other = bluez.addDevice("F0:0D:00:00:00:02", "Other Keyboard");
  // Paired like the mouse but with another vendor in its Modalias; the expected list leaves it
  // out.
  bluez.update(other, "org.bluez.Device1", {{"Modalias", sdbus::Variant(std::string("usb:v046DpB35Bd0001"))}});
  bluez.pair("F0:0D:00:00:00:01");
  bluez.pair("F0:0D:00:00:00:02");

  bluetooth::BluezPairedDevices paired(bus.address());
  BluetoothEnvironment::Sources sources = fakeSources();
  sources.pairedDevices = [&paired] { return paired.pairedDevices(); };
  // The controller source stays the fake that knows nothing, so this radio has no manufacturer or
  // HCI version and the checks below look at single keys.
  sources.adapter = [&bus] { return bluetooth::readBluezAdapter(bus.address()); };
  const plist::Dictionary radio = BluetoothEnvironment(sources).bluetoothRadioDictionary();
  const plist::Value mouseEntry =
      plist::Dictionary{{"Device_Name", "Made-up Mouse"}, {"Vendor_ID", hex4(kMaker)}, {"Product_ID", "0xB023"}};
  // The test does not fix which bearer the mocked mouse is counted under: it takes whichever list
  // is there, and the check further down makes sure that only one of them is.
  const plist::Array* devices = radio.getArray(radio.contains("LE_Devices") ? "LE_Devices" : "Classic_Devices");
  ASSERT_NE(devices, nullptr) << plist::Value(radio).describe();
  // Equality with a one-entry list proves both that the mouse is reported and that the keyboard is
  // not.
  EXPECT_EQ(*devices, plist::Array{mouseEntry});
  EXPECT_FALSE(radio.contains("LE_Devices") && radio.contains("Classic_Devices"));
  // These are the values set on the mocked adapter above, read back through the bus.
  EXPECT_TRUE(radio.getBool("Bluetooth_Powered_ON"));
  EXPECT_TRUE(radio.getBool("Bluetooth_Discoverable"));
}

}  // namespace
