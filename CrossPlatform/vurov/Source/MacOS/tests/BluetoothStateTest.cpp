// Classic Bluetooth state: the system's connect and disconnect notifications make the
// bound devices re-check their connection; opening a Bluetooth HID device binds the
// system's record of it and keeps its product id in the cache.

#include <filesystem>

#include "BusFixture.h"
#include "CrossPlatform/vurov/Source/Future.h"

namespace vurov::testing {
namespace {

constexpr const char* kAddress = "C4:0A:1B:2C:3D:4E";

hid::DeviceInfo classicMouse(std::string path, std::string address) {
  auto info = sim::bleMouse(std::move(path), 0xB023, std::move(address));
  info.transport = std::string(hid::kTransportBluetooth);
  return info;
}

bluetooth::PairedDevice record(std::string address, bool connected) {
  return {std::move(address), "Mouse", true, connected, false, std::nullopt};
}

class BluetoothStateTest : public BusFixture {
 protected:
  // Runs the library's queue empty of the jobs a notification makes (the bus's job,
  // then the devices' connection checks it queues).
  void drain() {
    for (int i = 0; i < 3; ++i) manager->internal_job_queue().run_impl([] {}, "drain").get();
  }
  void SetUp() override {
    BusFixture::SetUp();
    manager->set(ConfigItem::Bluetooth, true);
  }
};

TEST_F(BluetoothStateTest, ConnectAndDisconnectNotificationsRecheckTheConnection) {
  paired->put(record(kAddress, true));
  paired->put(record("11:22:33:44:55:66", false));
  attach(classicMouse("sim:bt-1", kAddress));
  startBus();
  auto device = known("/Bluetooth/C4:0A:1B:2C:3D:4E");
  ASSERT_TRUE(device);
  EXPECT_FALSE(device->hasBluetoothDeviceObject());
  DeviceEvents ev;
  ev.subscribeAll(device, ev.executor());  // opens: binds the system's record
  EXPECT_TRUE(device->hasBluetoothDeviceObject());
  EXPECT_TRUE(device->connected());
  EXPECT_EQ(bus->cachedPids(), (std::map<std::string, int32_t>{{kAddress, 0xB023}}));

  struct Step {
    const char* what;
    bluetooth::PairedDevice change;
    std::vector<std::string> events;
  };
  const Step steps[] = {
      {"another device connects: re-checked, unchanged", record("11:22:33:44:55:66", true), {}},
      {"the device disconnects", record(kAddress, false), {"fast-disconnect", "disconnect"}},
      {"another device disconnects", record("11:22:33:44:55:66", false), {}},
      {"the device connects again", record(kAddress, true), {"connect"}},
  };
  for (const auto& step : steps) {
    ev.clear();
    paired->put(step.change);
    drain();
    ASSERT_TRUE(ev.waiter.waitFor([&] { return ev.log.size() >= step.events.size(); })) << step.what;
    EXPECT_EQ(ev.snapshot(), step.events) << step.what;
  }
}

TEST_F(BluetoothStateTest, PairedDeviceWithoutHidDeviceOpensAsNothingUntilItsNodeArrives) {
  paired->put(record(kAddress, false));
  startBus();
  char tmpl[] = "/tmp/corv-bt-XXXXXX";
  ASSERT_TRUE(::mkdtemp(tmpl));
  bus->cachePid(kAddress, 0xB023);
  bus->persistent_data_directory(tmpl);
  auto device = known("/Bluetooth/C4:0A:1B:2C:3D:4E");
  ASSERT_TRUE(device);
  DeviceEvents ev;
  ev.subscribeAll(device, ev.executor());
  EXPECT_FALSE(device->ready());
  EXPECT_FALSE(device->connected());
  // The system connects it and its HID node arrives: the same object takes the node.
  paired->put(record(kAddress, true));
  attach(classicMouse("sim:bt-1", kAddress));
  ASSERT_TRUE(ev.waiter.waitFor([&] { return !ev.log.empty(); }));
  EXPECT_EQ(ev.snapshot(), (std::vector<std::string>{"connect"}));
  EXPECT_TRUE(device->connected());
  EXPECT_EQ(bus->devices().size(), 1u);
  std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace vurov::testing
