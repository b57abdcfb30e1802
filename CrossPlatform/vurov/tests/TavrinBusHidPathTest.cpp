// The receiver bus over the real report path: the HID bus and device of the platform back
// end on the simulated HID back end, the simulated receiver served on its report socket.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/MacOS/tests/BusFixture.h"
#include "CrossPlatform/vurov/Source/TavrinBus.h"
#include "CrossPlatform/vurov/Source/TavrinDevice.h"
#include "Simulator/SimulatedReceiverLink.h"

namespace vurov::testing {
namespace {

// The fixture's manager, active.
class ActiveManager : public FakeDeviceManager {
 public:
  bool is_active() override { return true; }
};

class TavrinBusHidPathTest : public BusFixture {
 protected:
  void TearDown() override {
    if (receiverBus) receiverBus->uninitDevice();
    receiverBus.reset();
    plugs.reset();
    link.reset();
    BusFixture::TearDown();
  }

  std::shared_ptr<sim::SimulatedReceiver> receiver = std::make_shared<sim::SimulatedReceiver>(6);
  std::unique_ptr<sim::SimulatedReceiverLink> link;
  std::shared_ptr<TavrinBus> receiverBus;
  std::unique_ptr<BusEvents> plugs;
};

TEST_F(TavrinBusHidPathTest, EnumeratesRoutesAndFollowsTheReceiver) {
  sim::SimulatedReceiver::PairedDevice mouse;
  mouse.productId = 0x4082;
  mouse.name = "Travel Mouse";
  mouse.device = std::make_shared<sim::VextorDevice>();
  receiver->pair(0, mouse);
  link = sim::SimulatedReceiverLink::attach(backend, sim::receiverInfo("sim:receiver", 0xC52B), simLoop, receiver);
  ASSERT_TRUE(link);
  startBus();
  auto hwdev = known("sim:receiver");
  ASSERT_TRUE(hwdev);

  auto active = std::make_shared<ActiveManager>();
  receiverBus = TavrinBus::CreateTavrinBus(active, hwdev, 6);
  receiverBus->initDevice(active);
  plugs = std::make_unique<BusEvents>();
  plugs->subscribe(receiverBus, plugs->token.executor());
  clear_last_error();
  get_and_catch(receiverBus->enumerate_devices());
  ASSERT_EQ(errcode, ErrorCode::Success);
  auto devices = receiverBus->devices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0]->path(), "sim:receiver:0");
  EXPECT_EQ(devices[0]->pid(), 0x4082);
  EXPECT_EQ(devices[0]->name(), "Travel Mouse");

  // A request of the device's own goes out under its index and its answer comes back.
  DeviceEvents events;
  events.subscribeAll(devices[0], events.executor());
  devices[0]->write(Bytes{0x10, 0xFF, 0x00, 0x1B, 0x00, 0x00, 0x5A}, false).get();
  ASSERT_TRUE(events.waiter.waitFor([&] { return !events.reads.empty(); }));
  EXPECT_EQ(Bytes(events.reads[0].begin(), events.reads[0].begin() + 4), (Bytes{0x11, 0xFF, 0x00, 0x1B}));

  // A device paired meanwhile arrives; its unpairing removes it.
  sim::SimulatedReceiver::PairedDevice keys;
  keys.productId = 0xB316;
  receiver->pair(3, keys);
  link->send(receiver->connectionNotification(3));
  ASSERT_TRUE(plugs->waiter.waitFor([&] { return plugs->countHeld("plug sim:receiver:3") == 1; }));
  link->send(receiver->unpairedNotification(3));
  ASSERT_TRUE(plugs->waiter.waitFor([&] { return plugs->countHeld("unplug sim:receiver:3") == 1; }));
  // The unplug event goes out before the slot is emptied.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (receiverBus->devices().size() != 1 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(receiverBus->devices().size(), 1u);

  // Another program clears register 0x00: the bus sets its notification bit again.
  link->send(receiver->foreignRegisterZeroWrite(0, 0, 0));
  end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (receiver->registerValue(0x00)[1] != 0x01 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(receiver->registerValue(0x00)[1], 0x01);
}

}  // namespace
}  // namespace vurov::testing
