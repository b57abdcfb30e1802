// The Bluetooth Low Energy link on a fake central: matching a HID device with its
// peripheral, the switch back, messages and reports over the report characteristic,
// peripherals in range, and the failures that send messages the HID way.

#include "BusFixture.h"
#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/MacOS/RavloUuids.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "Platform/bluetooth/FakeGattCentral.h"
#include "testing/Patience.h"

namespace vurov::testing {
namespace {

using namespace std::chrono_literals;
using bluetooth::FakeGattCentral;
using bluetooth::FakePeripheral;

constexpr const char* kAddress = "C4:0A:1B:2C:3D:4E";
constexpr const char* kPeripheral = "/org/bluez/hci0/dev_C4_0A_1B_2C_3D_4E";
const auto kUuids = ravlo_uuids::forVendor(CORV_VENDOR_ID);

template <class Pred>
bool eventually(Pred pred) {
  return corv::testing::pollUntil(pred, "a condition of the Bluetooth bus's devices", nullptr, 1ms);
}

Bytes pnp(uint16_t vendor, uint16_t product) {
  return {0x02, static_cast<Byte>(vendor & 0xFF), static_cast<Byte>(vendor >> 8), static_cast<Byte>(product & 0xFF),
          static_cast<Byte>(product >> 8), 0x01, 0x00};
}

// A maker peripheral: Device Information (serial number, PnP ID) and report characteristic 5.
FakePeripheral peripheral(std::string id, std::string address, std::optional<bool> paired, bool connected,
                          Bytes pnpId = pnp(CORV_VENDOR_ID, 0xB023), std::string serial = "SER1") {
  FakePeripheral p;
  p.id = std::move(id);
  p.name = "BLE Mouse";
  p.address = std::move(address);
  p.paired = paired;
  p.connected = connected;
  p.services = {kUuids.deviceInformation, kUuids.service5};
  p.chars = {{kUuids.serialNumber, kUuids.deviceInformation, Bytes(serial.begin(), serial.end()), false, {}},
             {kUuids.pnpId, kUuids.deviceInformation, std::move(pnpId), false, {}},
             {kUuids.report5, kUuids.service5, {}, false, {}}};
  return p;
}

std::string report(const std::string& id) { return FakeGattCentral::charId(id, 2); }

Bytes padded(Bytes b, size_t size) {
  b.resize(size, 0);
  return b;
}

class RavloTest : public BusFixture {
 protected:
  void SetUp() override {
    BusFixture::SetUp();
    services.gatt = gatt;
    manager->set(ConfigItem::Ble, true);
    manager->set(ConfigItem::BleMonitor, true);
  }
  void TearDown() override {
    device.reset();
    BusFixture::TearDown();
  }
  // Starts the bus with the HID device of the peripheral, opened, and matches them
  // (the device's first write registers it with the link).
  void startMatched(bool writeToRavlo, std::deque<hid::IoResult> scriptedWrites = {}) {
    manager->set(ConfigItem::Ravlo, writeToRavlo);
    gatt->add(peripheral(kPeripheral, kAddress, true, true));
    paired->put({kAddress, "BLE Mouse", true, true, true, std::nullopt});
    attach(sim::bleMouse("sim:ble-1", 0xB023, kAddress));
    if (!scriptedWrites.empty()) backend.scriptWriteResults("sim:ble-1", std::move(scriptedWrites));
    startBus();
    device = known("/Bluetooth/C4:0A:1B:2C:3D:4E");
    ASSERT_TRUE(device);
    ev.subscribeAll(device, ev.executor());
    ASSERT_NO_THROW(device->write(kMessage, false).get());
    ASSERT_TRUE(eventually([&] { return bus->ravlo()->view(kPeripheral).characteristic; }));
  }
  // Whether the switch back went over GATT (the first message may have gone either
  // way: the match may complete while it is being written).
  bool switchedOverGatt(size_t times = 1) { return wrote(padded({0x00, 0x1F}, 18)) == times; }
  size_t wrote(const Bytes& value) {
    size_t n = 0;
    for (const auto& w : gatt->writes()) n += w.value == value;
    return n;
  }
  std::vector<Bytes> hidWrites() {
    std::vector<Bytes> out;
    for (const auto& c : backend.calls())
      if (c.kind == hid::SimulatedBackend::CallKind::Write) out.push_back(c.report);
    return out;
  }

  const Bytes kMessage = {0x10, 0xFF, 0x00, 0x1A, 0x00, 0x00, 0x5A};
  std::shared_ptr<FakeGattCentral> gatt = std::make_shared<FakeGattCentral>();
  std::shared_ptr<MacOSDevice> device;
  DeviceEvents ev;
};

TEST_F(RavloTest, MatchedDeviceIsSwitchedBackAndTalksOverTheReportCharacteristic) {
  startMatched(true);
  // The switch back goes over GATT as a long report without its first two bytes.
  ASSERT_TRUE(eventually([&] { return switchedOverGatt(); }));
  EXPECT_EQ(gatt->writes().back(), (FakeGattCentral::Write{report(kPeripheral), padded({0x00, 0x1F}, 18)}));
  auto v = bus->ravlo()->view(kPeripheral);
  EXPECT_TRUE(v.matched);
  EXPECT_FALSE(v.switchPending);
  EXPECT_EQ(v.probeReferences, 0);
  EXPECT_EQ(bus->ravlo()->pendingDevices(), 0u);

  // Messages go over GATT now, not as HID output reports.
  backend.clearCalls();
  ASSERT_NO_THROW(device->write({0x11, 0xFF, 0x05, 0x2A, 0x01}, false).get());
  EXPECT_EQ(gatt->writes().back(), (FakeGattCentral::Write{report(kPeripheral), padded({0x05, 0x2A, 0x01}, 18)}));
  EXPECT_TRUE(hidWrites().empty());

  // A notified value reaches the subscribers as a long report of its length plus 2
  // (the simulated HID device may still answer the first message: its reads are 20 long).
  auto linkReads = [&] {
    std::vector<std::pair<Bytes, uint32_t>> out;
    for (size_t i = 0; i < ev.reads.size(); ++i)
      if (ev.lengths[i] != 20) out.push_back({ev.reads[i], ev.lengths[i]});
    return out;
  };
  gatt->notify(report(kPeripheral), {0x05, 0x2A, 0x07});
  gatt->notify(report(kPeripheral), Bytes(19, 0x01));  // too long: dropped
  gatt->notify(report(kPeripheral), {0x06, 0x00});
  ASSERT_TRUE(ev.waiter.waitFor([&] { return linkReads().size() == 2; }));
  std::lock_guard lock(ev.waiter.mutex());
  EXPECT_EQ(linkReads(), (std::vector<std::pair<Bytes, uint32_t>>{{padded({0x11, 0xFF, 0x05, 0x2A, 0x07}, 20), 5},
                                                                  {padded({0x11, 0xFF, 0x06, 0x00}, 20), 4}}));
  // Reported once per device.
  EXPECT_EQ(manager->sentries(), (std::vector<std::string>{"3/0 device pid 0xB023 received ravlo event on feature index 0x05"}));
}

TEST_F(RavloTest, WithoutWritingToTheLinkTheSwitchBackGoesTheHidWay) {
  startMatched(false);
  // The first message, then the switch back (again, should the peripheral be matched again),
  // all the HID way.
  ASSERT_TRUE(eventually([&] { return hidWrites().size() >= 2; }));
  const auto written = hidWrites();
  for (std::size_t i = 1; i < written.size(); ++i) EXPECT_EQ(written[i], padded({0x11, 0xFF, 0x00, 0x1F}, 20)) << i;
  EXPECT_TRUE(gatt->writes().empty());
  Bytes message = padded({0x11, 0xFF, 0x00, 0x1A}, 20);
  EXPECT_FALSE(bus->ravlo()->dowrite(device, message));
}

TEST_F(RavloTest, SpuriousErrorOfTheSwitchBackIsRetriedAtTheNextReport) {
  startMatched(false, {hid::IoResult::Success, hid::IoResult::NotReady});
  // The switch back failed spuriously: the peripheral is pending again.
  ASSERT_TRUE(eventually([&] { return hidWrites().size() == 2; }));
  ASSERT_TRUE(eventually([&] { return bus->ravlo()->view(kPeripheral).switchPending; }));
  // The next report switches back again, and this time it goes through.
  gatt->notify(report(kPeripheral), {0x00, 0x1F, 0x04});
  ASSERT_TRUE(eventually([&] { return hidWrites().size() == 3; }));
  EXPECT_EQ(hidWrites()[2], padded({0x11, 0xFF, 0x00, 0x1F}, 20));
  ASSERT_TRUE(eventually([&] { return !bus->ravlo()->view(kPeripheral).switchPending; }));
  // After a reconnection the switch back comes again; any other failure is not retried.
  backend.scriptWriteResults("sim:ble-1", {hid::IoResult::NoDevice});
  gatt->disconnect(kPeripheral);
  gatt->connect(kPeripheral);
  ASSERT_TRUE(eventually([&] { return hidWrites().size() == 4; }));
  ASSERT_TRUE(eventually([&] { return !bus->ravlo()->view(kPeripheral).switchPending; }));
  gatt->notify(report(kPeripheral), {0x00, 0x1F, 0x04});
  bus->ravlo()->view(kPeripheral);  // the report has been handled on the link's queue
  manager->internal_job_queue().run_impl([] {}, "drain").get();
  EXPECT_EQ(hidWrites().size(), 4u);
}

TEST_F(RavloTest, FailuresSendMessagesTheHidWay) {
  startMatched(true);
  ASSERT_TRUE(eventually([&] { return switchedOverGatt(); }));
  auto link = bus->ravlo();
  Bytes two = {0x11, 0xFF};
  Bytes three = {0x11, 0xFF, 0x05};
  EXPECT_FALSE(link->dowrite(device, two));
  EXPECT_TRUE(link->dowrite(device, three));
  EXPECT_EQ(gatt->writes().back().value, Bytes{0x05});
  // Disconnected: "not connected", and a connection is asked for.
  gatt->disconnect(kPeripheral);
  ASSERT_TRUE(eventually([&] { return !link->view(kPeripheral).characteristic; }));
  EXPECT_TRUE(link->view(kPeripheral).matched);  // kept across the disconnection
  int connects = gatt->connectCalls(kPeripheral);
  EXPECT_FALSE(link->dowrite(device, three));
  EXPECT_EQ(gatt->connectCalls(kPeripheral), connects + 1);
  // The reconnection probes and matches the same device again, without registering it.
  ASSERT_TRUE(eventually([&] { return link->view(kPeripheral).characteristic; }));
  ASSERT_TRUE(eventually([&] { return switchedOverGatt(2); }));  // the second switch back
  EXPECT_TRUE(link->dowrite(device, three));
  // The HID device is paired: the disconnection did not remove it.
  EXPECT_EQ(events->count("unplug /Bluetooth/C4:0A:1B:2C:3D:4E"), 0u);
}

TEST_F(RavloTest, PairedPeripheralInRangeBecomesADeviceAndAnUnpairedOneDoesNot) {
  manager->set(ConfigItem::Ravlo, true);
  manager->set(ConfigItem::Unknown, true);  // scan
  gatt->add(peripheral(kPeripheral, kAddress, true, false));
  gatt->add(peripheral("/org/bluez/hci0/dev_11_22_33_44_55_66", "11:22:33:44:55:66", false, false,
                       pnp(CORV_VENDOR_ID, 0xB023), "SER2"));
  gatt->add(peripheral("/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF", "AA:BB:CC:DD:EE:FF", true, false, pnp(0x1234, 0xB023),
                       "SER3"));
  startBus();
  ASSERT_EQ(gatt->scanning(), kUuids.service5);
  gatt->advertise(kPeripheral);
  gatt->advertise("/org/bluez/hci0/dev_11_22_33_44_55_66");
  gatt->advertise("/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF");
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->log.size() == 1; }));
  EXPECT_EQ(events->snapshot(), (std::vector<std::string>{std::string("plug ") + kPeripheral}));
  auto link = bus->ravlo();
  ASSERT_TRUE(eventually([&] { return link->view(kPeripheral).characteristic; }));
  device = known(kPeripheral);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->bus_type(), BusType::BLE);
  EXPECT_EQ(device->pid(), 0xB023);
  EXPECT_EQ(device->serial(), "SER1");
  EXPECT_EQ(device->name(), "BLE Mouse");
  EXPECT_TRUE(device->connected());
  // Its switch back and its messages go over GATT: it has no HID device. (Registering
  // the new device enumerates the connected peripherals again, so the peripheral may be
  // probed and matched, and switched back, a second time.)
  ASSERT_TRUE(eventually([&] { return wrote(padded({0x00, 0x1F}, 18)) >= 1; }));
  ASSERT_NO_THROW(device->write(kMessage, false).get());
  EXPECT_EQ(wrote(padded({0x00, 0x1A, 0x00, 0x00, 0x5A}, 18)), 1u);
  // The others hold no probe reference and became nothing.
  for (const char* other : {"/org/bluez/hci0/dev_11_22_33_44_55_66", "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF"}) {
    auto v = link->view(other);
    EXPECT_EQ(v.probeReferences, 0) << other;
    EXPECT_FALSE(v.matched) << other;
  }
  // The unpaired one is no longer waiting for a device; the other vendor's stays seen.
  EXPECT_FALSE(link->view("/org/bluez/hci0/dev_11_22_33_44_55_66").inRange);
  EXPECT_EQ(bus->devices().size(), 1u);
  // Turning the scan switch off stops the scan.
  manager->set(ConfigItem::Unknown, false);
  bus->onConfigChanged(ConfigItem::Unknown, false);
  EXPECT_FALSE(gatt->scanning());
}

TEST_F(RavloTest, UnpairedDeviceWhosePeripheralDisconnectsIsRemoved) {
  manager->set(ConfigItem::Ravlo, true);
  manager->set(ConfigItem::Unknown, true);
  gatt->add(peripheral(kPeripheral, kAddress, true, false));
  startBus();
  gatt->advertise(kPeripheral);
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->log.size() == 1; }));
  ASSERT_TRUE(eventually([&] { return bus->ravlo()->view(kPeripheral).characteristic; }));
  // Still paired: a disconnection keeps the device.
  gatt->disconnect(kPeripheral);
  gatt->connect(kPeripheral);
  ASSERT_TRUE(eventually([&] { return bus->ravlo()->view(kPeripheral).characteristic; }));
  EXPECT_EQ(events->count(std::string("unplug ") + kPeripheral), 0u);
  // The system forgets the pairing, then the peripheral disconnects: removed.
  gatt->setPaired(kPeripheral, false);
  gatt->disconnect(kPeripheral);
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->countHeld(std::string("unplug ") + kPeripheral) == 1; }));
}

TEST_F(RavloTest, PeripheralInRangeOfAKnownDeviceIsMatchedWithIt) {
  manager->set(ConfigItem::Bluetooth, true);
  manager->set(ConfigItem::Ravlo, true);
  manager->set(ConfigItem::Unknown, true);
  char modalias[32];
  std::snprintf(modalias, sizeof modalias, "usb:v%04Xp%04Xd0001", CORV_VENDOR_ID, 0xB023);
  paired->put({kAddress, "BLE Mouse", true, false, true, bluetooth::parseModalias(modalias)});
  gatt->add(peripheral(kPeripheral, kAddress, true, false));
  startBus();
  ASSERT_EQ(bus->devices().size(), 1u);  // the pairing record
  gatt->advertise(kPeripheral);
  ASSERT_TRUE(eventually([&] { return bus->ravlo()->view(kPeripheral).matched; }));
  EXPECT_EQ(bus->devices().size(), 1u);
  EXPECT_EQ(events->snapshot(), (std::vector<std::string>{"plug /Bluetooth/C4:0A:1B:2C:3D:4E"}));
}

}  // namespace
}  // namespace vurov::testing
