// A Bluetooth mouse through the whole library over the simulated back end, behind a HID bus
// whose devices' pairings a Bluetooth bus knows: the manager puts the pairing bus over it,
// the mouse arrives as its pairing device, answers through its HID device, stays while its
// HID device goes and comes back (it is still paired), is kept in paired.xml, and leaves
// when its pairing is gone.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/tests/SimulatedManagerFixture.h"
#include "Simulator/DeviceProfiles.h"
#include "testing/vurov/FakeBluetooth.h"
#include "testing/vurov/PieceBus.h"

namespace vurov::manager_testing {
namespace {

constexpr uint16_t kPid = 0xB025;
const std::vector<Byte> kPing{0x10, 0xFF, 0x00, 0x1B, 0x00, 0x00, 0x5A};

class PairingScenario : public SimulatedManagerFixture {
 protected:
  PairingScenario() : SimulatedManagerFixture("pairing-scenario") {
    mouse->setPaired("hci0", true);
    mouse->setConnected(true, "hci0");
    bluetooth->pair("/sim/bt/mouse", mouse);
  }

  void adjustServices(DeviceManagerServices& services) override {
    auto hidBus = services.createHidBus;
    services.createHidBus = [hidBus, bt = bluetooth](std::shared_ptr<IDeviceManager> manager) -> std::shared_ptr<IHardwareBus> {
      return std::make_shared<testing::PieceBus>(hidBus(std::move(manager)), std::map<std::string, testing::PieceAttributes>{},
                                                 false, std::vector<std::shared_ptr<IBluetoothBus>>{bt});
    };
  }
  std::string cache() {
    std::ifstream in(dataDir + "/paired.xml");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::shared_ptr<testing::FakeBluetoothBus> bluetooth = std::make_shared<testing::FakeBluetoothBus>();
  std::shared_ptr<testing::FakeBluetoothDevice> mouse =
      std::make_shared<testing::FakeBluetoothDevice>("bt:00:11:22:33:44:55", BusType::Bluetooth, "Travel Mouse");
  std::shared_ptr<sim::VextorDevice> model = std::make_shared<sim::VextorDevice>();
};

TEST_F(PairingScenario, APairedMouseStaysWhileItsHidDeviceComesAndGoes) {
  attach(sim::usbDevice("/sim/bt/mouse", kPid), model);
  startAsTheAgentDoes({ConfigItem::Usb, ConfigItem::Bluetooth});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(journal->waitFor("arrival " + productIdText(kPid)));
  auto device = listedDevice<Device>(kPid);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->path(), "/sim/bt/mouse");
  EXPECT_EQ(device->bus_type(), BusType::Bluetooth);  // the pairing's, not the HID device's
  mouse->fastConnect("hci0");
  const auto answer = device->send(kPing, Cached::No, {}, {}, 0, RequestOptions::None).get();
  ASSERT_GE(answer.size(), 7u);
  EXPECT_EQ(answer[6], 0x5A);
  ASSERT_TRUE(eventually([&] { return cache().find("path=\"/sim/bt/mouse\"") != std::string::npos; }));
  EXPECT_NE(cache().find("radio=\"hci0\""), std::string::npos);

  // The HID device goes: the mouse is still paired, so it stays.
  journal->clear();
  ASSERT_TRUE(backend.detach("/sim/bt/mouse"));
  attach(sim::usbDevice("/sim/bt/mouse", kPid), model);
  // Answered again once the new HID device is its channel.
  ASSERT_TRUE(eventually([&] {
    try {
      return device->send(kPing, Cached::No, {}, {}, 0, RequestOptions::None).get().size() >= 7;
    } catch (const VurovException&) {
      return false;
    }
  }));
  EXPECT_TRUE(journal->with("removal ").empty());
  EXPECT_EQ(listed(), Strings{productIdText(kPid)});

  // Its pairing is removed: it leaves and the cache forgets it.
  mouse->setPaired("hci0", false);
  mouse->unpair("hci0");
  ASSERT_TRUE(journal->waitFor("removal " + productIdText(kPid)));
  ASSERT_TRUE(eventually([&] { return cache().find("/sim/bt/mouse") == std::string::npos; }));
}

}  // namespace
}  // namespace vurov::manager_testing
