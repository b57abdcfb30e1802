// The receiver bus over the real report path: the HID bus and device of the platform back
// end on the simulated HID back end, the simulated receiver served on its report socket.

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/MacOS/tests/BusFixture.h"
#include "CrossPlatform/vurov/Source/TavrinBus.h"
#include "CrossPlatform/vurov/Source/TavrinDevice.h"
#include "CrossPlatform/vurov/Source/Vxr10Command.h"
#include "Simulator/SimulatedReceiverLink.h"
#include "testing/Patience.h"

namespace vurov::testing {
namespace {

// The fixture's manager, active.
class ActiveManager : public FakeDeviceManager {
 public:
  bool is_active() override { return true; }
};

// The same with a lane of its own for the receiver, as the library's manager gives each
// receiver: a test may hold it while the HID back end goes on reading.
class ManagerWithLane : public ActiveManager {
 public:
  ~ManagerWithLane() override { lane_.stop(); }
  executor device_lane() override { return executor(lane_); }

 private:
  job_queue lane_{"receiver lane", job_queue_type::nonblocking, 1};
};

class TavrinBusHidPathTest : public BusFixture {
 protected:
  void TearDown() override {
    if (receiverBus) receiverBus->uninitDevice();
    receiverBus.reset();
    receiverManager.reset();
    plugs.reset();
    link.reset();
    BusFixture::TearDown();
  }

  // Serves the receiver on the HID back end and makes the bus over its HID device, for
  // `manager`; the receiver's HID device, or nullptr when it did not appear.
  std::shared_ptr<IHardwareDevice> startReceiverBus(std::shared_ptr<IDeviceManager> manager) {
    receiverManager = manager;
    link = sim::SimulatedReceiverLink::attach(backend, sim::receiverInfo("sim:receiver", 0xC52B), simLoop, receiver);
    if (!link) return nullptr;
    startBus();
    auto hwdev = known("sim:receiver");
    if (!hwdev) return nullptr;
    receiverBus = TavrinBus::CreateTavrinBus(manager, hwdev, 6);
    receiverBus->initDevice(manager);
    return hwdev;
  }

  std::shared_ptr<sim::SimulatedReceiver> receiver = std::make_shared<sim::SimulatedReceiver>(6);
  std::unique_ptr<sim::SimulatedReceiverLink> link;
  std::shared_ptr<IDeviceManager> receiverManager;  // the bus holds it weakly
  std::shared_ptr<TavrinBus> receiverBus;
  std::unique_ptr<BusEvents> plugs;
};

TEST_F(TavrinBusHidPathTest, EnumeratesRoutesAndFollowsTheReceiver) {
  sim::SimulatedReceiver::PairedDevice mouse;
  mouse.productId = 0x4082;
  mouse.name = "Travel Mouse";
  mouse.device = std::make_shared<sim::VextorDevice>();
  receiver->pair(0, mouse);
  ASSERT_TRUE(startReceiverBus(std::make_shared<ActiveManager>()));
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
  auto end = std::chrono::steady_clock::now() + corv::testing::patience();
  while (receiverBus->devices().size() != 1 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(receiverBus->devices().size(), 1u);

  // Another program clears register 0x00: the bus sets its notification bit again.
  link->send(receiver->foreignRegisterZeroWrite(0, 0, 0));
  end = std::chrono::steady_clock::now() + corv::testing::patience();
  while (receiver->registerValue(0x00)[1] != 0x01 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(receiver->registerValue(0x00)[1], 0x01);
}

// 60,000 connection notifications for three paired devices, their links going down and
// up again, arrive while the bus executor is held: each slot then gets one connection
// pass, which sets the link state of the slot's last notification, and the receiver
// answers the bus's next request.
TEST_F(TavrinBusHidPathTest, AFloodOfConnectionNotificationsCostsOnePassPerSlot) {
  const unsigned kSlots[] = {0, 2, 4};
  for (unsigned slot : kSlots) {
    sim::SimulatedReceiver::PairedDevice device;
    device.productId = 0x4082 + static_cast<int>(slot);
    receiver->pair(slot, device);
  }
  auto active = std::make_shared<ManagerWithLane>();
  auto hwdev = startReceiverBus(active);
  ASSERT_TRUE(hwdev);
  get_and_catch(receiverBus->enumerate_devices());
  const auto devices = receiverBus->devices();
  ASSERT_EQ(devices.size(), 3u);
  std::vector<std::unique_ptr<DeviceEvents>> slotEvents;
  for (const auto& device : devices) {
    slotEvents.push_back(std::make_unique<DeviceEvents>());
    slotEvents.back()->subscribeAll(device, slotEvents.back()->executor());
  }
  DeviceEvents receiverReports;
  receiverReports.Subscriber<IIHardwareDevice::Read>::subscribe(hwdev, receiverReports.executor());
  const auto passesBefore = receiverBus->connection_passes_run();

  std::vector<Bytes> flood;
  constexpr size_t kNotifications = 60000;
  for (size_t i = 0; flood.size() < kNotifications; ++i) {
    const unsigned slot = kSlots[i % 3];
    receiver->setLinkUp(slot, (i / 3) % 2 == 1);  // down, up, down, ...: up last
    flood.push_back(receiver->connectionNotification(slot));
  }
  std::promise<void> release;
  active->device_lane().run_job(job([held = release.get_future().share()] { held.wait(); }, job::invoker::create(),
                                    "the test holds the bus executor"));
  // In bursts the report socket holds, each read before the next goes out.
  constexpr size_t kBurst = 100;
  bool delivered = true;
  for (size_t sent = 0; sent < flood.size() && delivered; sent += kBurst) {
    link->send(std::vector<Bytes>(flood.begin() + static_cast<long>(sent), flood.begin() + static_cast<long>(sent + kBurst)));
    delivered = receiverReports.waiter.waitFor([&] { return receiverReports.reads.size() == sent + kBurst; });
  }
  // A last report behind them: once it is read, every subscriber has had the flood.
  link->send(receiver->lockingNotification(false, 0));
  delivered = delivered && receiverReports.waiter.waitFor([&] { return receiverReports.reads.size() == kNotifications + 1; });
  release.set_value();
  ASSERT_TRUE(delivered) << receiverReports.reads.size();

  auto state = Vxr10Command::read_receiver_connection_state(receiverBus);
  EXPECT_EQ(state.get().connectedDevices, 3);
  EXPECT_EQ(receiverBus->connection_passes_run() - passesBefore, 3u);
  for (auto& events : slotEvents) {
    std::lock_guard lock(events->waiter.mutex());
    EXPECT_EQ(events->log, std::vector<std::string>{"connect"});
  }
  for (const auto& device : devices) EXPECT_TRUE(device->connected());
}

}  // namespace
}  // namespace vurov::testing
