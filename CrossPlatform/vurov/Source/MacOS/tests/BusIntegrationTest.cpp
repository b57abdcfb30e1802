// The whole bus on a private D-Bus: BlueZ (python3-dbusmock's bluez5 template, with
// GATT objects below a Bluetooth Low Energy mouse) serves the paired devices and the
// Bluetooth Low Energy central, the simulated back end serves the mouse's HID device.

#include "BusFixture.h"
#include "CrossPlatform/vurov/Source/MacOS/RavloUuids.h"
#include "Platform/bluetooth/BluezGattCentral.h"
#include "Platform/bluetooth/BluezPairedDevices.h"
#include "Platform/bluetooth/tests/BluezMock.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "testing/Patience.h"

namespace vurov::testing {
namespace {

using bluetooth::testing::BluezMock;

constexpr const char* kMouse = "C4:0A:1B:2C:3D:4E";
constexpr const char* kKeyboard = "11:22:33:44:55:66";
const auto kUuids = ravlo_uuids::forVendor(CORV_VENDOR_ID);

std::string vendorModalias(uint16_t product) {
  char text[40];
  std::snprintf(text, sizeof text, "usb:v%04Xp%04Xd0001", CORV_VENDOR_ID, product);
  return text;
}

class BusIntegrationTest : public BusFixture {
 protected:
  void SetUp() override {
    if (auto why = BluezMock::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    BusFixture::SetUp();
    dbus = std::make_unique<ipc::testing::PrivateBus>();
    bluez = std::make_unique<BluezMock>(dbus->address());
    ASSERT_TRUE(bluez->ready());
    bluez->addAdapter();
    // The mouse: paired, connected, its maker service resolved.
    mouse = bluez->addDevice(kMouse, "BLE Mouse");
    bluez->pair(kMouse);
    bluez->update(mouse, "org.bluez.Device1",
                  {{"UUIDs", sdbus::Variant(std::vector<std::string>{kUuids.deviceInformation, kUuids.service5})},
                   {"Modalias", sdbus::Variant(vendorModalias(0xB023))},
                   {"Connected", sdbus::Variant(true)},
                   {"ServicesResolved", sdbus::Variant(true)}});
    std::string info = bluez->addService(mouse, 0x10, kUuids.deviceInformation);
    bluez->addCharacteristic(info, 0x11, kUuids.serialNumber, {'S', 'E', 'R', '1'});
    const uint16_t vendor = CORV_VENDOR_ID;
    bluez->addCharacteristic(info, 0x13, kUuids.pnpId,
                             {0x02, static_cast<uint8_t>(vendor), static_cast<uint8_t>(vendor >> 8), 0x23, 0xB0, 0x01, 0x00});
    std::string maker = bluez->addService(mouse, 0x20, kUuids.service5);
    report = bluez->addCharacteristic(maker, 0x21, kUuids.report5, {});
    // The keyboard: paired, not connected.
    keyboard = bluez->addDevice(kKeyboard, "Keyboard");
    bluez->pair(kKeyboard);
    bluez->update(keyboard, "org.bluez.Device1", {{"Modalias", sdbus::Variant(vendorModalias(0xB024))}});

    services.paired = std::make_shared<bluetooth::BluezPairedDevices>(dbus->address());
    services.gatt = std::make_shared<bluetooth::BluezGattCentral>(dbus->address());
    for (auto item : {ConfigItem::Bluetooth, ConfigItem::Ble, ConfigItem::Ravlo, ConfigItem::BleMonitor})
      manager->set(item, true);
  }
  void TearDown() override {
    if (!dbus) return;
    BusFixture::TearDown();
    // The BlueZ clients end, their threads with them, before the mock bus goes: the bus
    // holds them until the end of its destructor, which may still run on its own thread.
    std::weak_ptr<bluetooth::PairedDevices> paired = services.paired;
    std::weak_ptr<bluetooth::GattCentral> gatt = services.gatt;
    services = {};
    const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
    while (!(paired.expired() && gatt.expired()) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(paired.expired() && gatt.expired()) << "a BlueZ client outlived the bus";
    bluez.reset();
    dbus.reset();
  }

  std::unique_ptr<ipc::testing::PrivateBus> dbus;
  std::unique_ptr<BluezMock> bluez;
  std::string mouse, keyboard, report;
};

TEST_F(BusIntegrationTest, MouseTalksOverGattAndBluezChangesReachTheDevices) {
  attach(sim::bleMouse("sim:ble-1", 0xB023, kMouse));
  startBus();
  // The mouse's HID device, and the keyboard the system has paired but not connected.
  ASSERT_EQ(bus->devices().size(), 2u);
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->log.size() == 2; }));
  auto mouseDevice = known("/Bluetooth/C4:0A:1B:2C:3D:4E");
  auto keyboardDevice = known("/Bluetooth/11:22:33:44:55:66");
  ASSERT_TRUE(mouseDevice && keyboardDevice);
  EXPECT_EQ(keyboardDevice->pid(), 0xB024);
  EXPECT_FALSE(keyboardDevice->connected());

  DeviceEvents ev;
  ev.subscribeAll(mouseDevice, ev.executor());
  EXPECT_TRUE(mouseDevice->connected());
  // The first message registers the mouse with the link: the peripheral is probed over
  // D-Bus, matched, subscribed and switched back to Vextor over GATT.
  ASSERT_NO_THROW(mouseDevice->write({0x10, 0xFF, 0x00, 0x1A, 0x00, 0x00, 0x5A}, false).get());
  std::vector<uint8_t> switchBack(18, 0);
  switchBack[1] = 0x1F;
  ASSERT_TRUE(ev.waiter.waitFor([&] {
    for (size_t i = 0; i < ev.reads.size(); ++i)
      if (ev.lengths[i] == 20 && ev.reads[i][2] == 0x00 && ev.reads[i][3] == 0x1F) return true;
    return false;
  }));  // the mock notifies back what it was written: the switch back came over GATT
  auto writes = bluez->writes(report);
  ASSERT_FALSE(writes.empty());
  EXPECT_NE(std::find(writes.begin(), writes.end(), switchBack), writes.end());

  // BlueZ reports the mouse disconnected: the device re-checks its connection. (The write
  // events of the messages above may still come in between.)
  ev.clear();
  bluez->update(mouse, "org.bluez.Device1", {{"Connected", sdbus::Variant(false)}});
  auto linkEvents = [](std::vector<std::string> log) {
    std::erase(log, "write");
    return log;
  };
  ASSERT_TRUE(ev.waiter.waitFor([&] { return linkEvents(ev.log).size() >= 2; }));
  EXPECT_EQ(linkEvents(ev.snapshot()), (std::vector<std::string>{"fast-disconnect", "disconnect"}));
  EXPECT_FALSE(mouseDevice->connected());

  // The keyboard's pairing is removed: the bus removes it.
  bluez->removeDevice(keyboard);
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->countHeld("unplug /Bluetooth/11:22:33:44:55:66") == 1; }));
  EXPECT_EQ(bus->devices().size(), 1u);
}

}  // namespace
}  // namespace vurov::testing
