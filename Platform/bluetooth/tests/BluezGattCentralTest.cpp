// The BlueZ central against python3-dbusmock's bluez5 template on a private bus, with
// GATT objects added below a device.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "Platform/bluetooth/BluezGattCentral.h"
#include "Platform/bluetooth/tests/BluezMock.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "testing/Patience.h"

namespace bluetooth {
namespace {

using namespace std::chrono_literals;
using testing::BluezMock;

// This UUID lies outside the Bluetooth base, so uuid16 cannot produce it and it is spelled out.
const std::string kService = "00050000-2b89-4000-8000-000000000000";
const std::string kReport = "00050001-2b89-4000-8000-000000000000";

// What the central told its delegate, as texts.
class Recorder {
 public:
  // Turns callbacks into lines of text that a test waits for by exact match. stateChanged and
  // discovered stay unset.
  GattCentral::Delegate delegate() {
    GattCentral::Delegate d;
    d.connected = [this](const PeripheralId& p) { add("connected " + p); };
    d.disconnected = [this](const PeripheralId& p) { add("disconnected " + p); };
    d.connectFailed = [this](const PeripheralId& p, const std::string& e) { add("failed " + p + " " + e); };
    d.characteristics = [this](const PeripheralId&, const std::vector<Characteristic>& list) {
      // One entry for each characteristic lets a test wait for one without depending on the list's
      // order; an empty list leaves no trace in the log.
      for (const auto& c : list) add("char " + c.uuid + " of " + c.serviceUuid);
    };
    d.valueRead = [this](const PeripheralId&, const CharacteristicId&, const Bytes& v) {
      add("read " + std::string(v.begin(), v.end()));
    };
    d.valueNotified = [this](const PeripheralId&, const CharacteristicId&, const Bytes& v) {
      add("notified " + std::string(v.begin(), v.end()));
    };
    d.notifyStateChanged = [this](const PeripheralId&, const CharacteristicId&, const std::string& e) {
      // Success gives the bare word "notifying". An error is appended to it, so a wait for the
      // bare word is not met by a failed subscription.
      add("notifying" + (e.empty() ? std::string() : " " + e));
    };
    return d;
  }
  bool waitFor(const std::string& entry) {
    std::unique_lock lock(mutex_);
    // The whole log is searched, so an event that arrived before this call counts as well. Entries
    // stay in the log: a second wait for the same text would be met by the first event, and the
    // order of events is not checked.
    return changed_.wait_for(lock, corv::testing::patience(), [&] { return std::find(log_.begin(), log_.end(), entry) != log_.end(); });
  }

 private:
  void add(std::string entry) {
    // Callbacks arrive on the central's thread while the test thread searches the log, so both
    // sides take the mutex.
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(entry));
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> log_;
};

TEST(BluezGattCentral, FindsConnectedPeripheralsReadsSubscribesAndWrites) {
  if (auto why = BluezMock::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  BluezMock bluez(bus.address());
  ASSERT_TRUE(bluez.ready());
  bluez.addAdapter();
  std::string device = bluez.addDevice("C4:0A:1B:2C:3D:4E", "BLE Mouse");
  bluez.pair("C4:0A:1B:2C:3D:4E");
  // These properties are set before the central is created, so it has to find them as existing
  // state and not as changes it is told about.
  bluez.update(device, "org.bluez.Device1",
               {{"UUIDs", sdbus::Variant(std::vector<std::string>{uuid16(0x180A), kService})},
                {"Connected", sdbus::Variant(true)},
                {"ServicesResolved", sdbus::Variant(true)}});
  std::string info = bluez.addService(device, 0x10, uuid16(0x180A));
  bluez.addCharacteristic(info, 0x11, uuid16(0x2A25), {'S', 'E', 'R', '1'});
  std::string maker = bluez.addService(device, 0x20, kService);
  std::string report = bluez.addCharacteristic(maker, 0x21, kReport, {});

  BluezGattCentral central(bus.address());
  Recorder rec;
  central.setDelegate(rec.delegate());
  EXPECT_TRUE(central.poweredOn());
  ASSERT_EQ(central.connectedPeripherals({kService}), std::vector<PeripheralId>{device});
  // The device is connected but does not list 0x1812, so this shows that the service filter is
  // applied and not just the connection state.
  EXPECT_TRUE(central.connectedPeripherals({uuid16(0x1812)}).empty());
  EXPECT_EQ(central.state(device), PeripheralState::Connected);
  EXPECT_EQ(central.isPaired(device), std::optional<bool>(true));
  EXPECT_EQ(central.address(device), "C4:0A:1B:2C:3D:4E");
  EXPECT_EQ(central.name(device), "BLE Mouse");

  central.connect(device);  // connected already: answered as a connection
  ASSERT_TRUE(rec.waitFor("connected " + device));
  central.discoverCharacteristics(device);
  ASSERT_TRUE(rec.waitFor("char " + uuid16(0x2A25) + " of " + uuid16(0x180A)));
  ASSERT_TRUE(rec.waitFor("char " + kReport + " of " + kService));
  // The mock names objects by index in hex, so 0x11 below the info service is "/char0011", the
  // characteristic holding SER1.
  central.readValue(device, info + "/char0011");
  ASSERT_TRUE(rec.waitFor("read SER1"));

  // The mock creates characteristics with Notifying false, so the check after startNotify proves a
  // change.
  EXPECT_FALSE(central.notifying(report));
  central.startNotify(device, report);
  ASSERT_TRUE(rec.waitFor("notifying"));
  EXPECT_TRUE(central.notifying(report));
  ASSERT_TRUE(central.writeWithoutResponse(report, {'p', 'i', 'n', 'g'}));
  // A true result from the write means no more than that it was handed over. Waiting for the
  // notification makes sure the mock has handled the call before its list of writes is read.
  ASSERT_TRUE(rec.waitFor("notified ping"));  // the mock notifies what it was written
  EXPECT_EQ(bluez.writes(report), (std::vector<std::vector<uint8_t>>{{'p', 'i', 'n', 'g'}}));
  EXPECT_FALSE(central.writeWithoutResponse(device + "/nothing", {1}));

  // The device object stays on the bus and just its Connected property changes, so the central
  // must notice the disconnection from the property.
  bluez.update(device, "org.bluez.Device1", {{"Connected", sdbus::Variant(false)}});
  ASSERT_TRUE(rec.waitFor("disconnected " + device));
  EXPECT_EQ(central.state(device), PeripheralState::Disconnected);
}

TEST(BluezGattCentral, WithoutBluezThereIsNothing) {
  // No mock is started here, so the test needs a private bus but not the dbusmock template.
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  BluezGattCentral central(bus.address());
  EXPECT_FALSE(central.poweredOn());
  EXPECT_TRUE(central.connectedPeripherals({kService}).empty());
  // The expected answer is nullopt and not false: without BlueZ the central cannot tell whether
  // the device is paired.
  EXPECT_EQ(central.isPaired("/org/bluez/hci0/dev_C4_0A_1B_2C_3D_4E"), std::nullopt);
  EXPECT_FALSE(central.writeWithoutResponse("/org/bluez/hci0/dev_C4_0A_1B_2C_3D_4E/service0020/char0021", {1}));
}

}  // namespace
}  // namespace bluetooth
