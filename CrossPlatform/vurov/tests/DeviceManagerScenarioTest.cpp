// The library as the agent configures it, over the HID bus on the simulated back end:
// the facade with the items Tavrin, Bluetooth, Ble, GenericCache and Usb, a persistent
// data directory, and an arrival subscriber; a USB device and a BLE device served by the
// simulator come and go.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/DeviceManager.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "CrossPlatform/vurov/tests/ManagerTestDoubles.h"
#include "Platform/bluetooth/FakePairedDevices.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/power/FakeSystemPower.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/SimulatedDevice.h"
#include "Simulator/SimulatedReceiver.h"
#include "Simulator/SimulatedReceiverLink.h"

namespace vurov::manager_testing {
namespace {

using Strings = std::vector<std::string>;

class ManagerScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    MacOSAbstractionLayer::SetAbstractionLayerImpl(&backend);
    simThread = std::thread([this] { simLoop.run(); });
    char pattern[] = "/tmp/manager-scenario-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataDir = pattern;
  }
  void TearDown() override {
    std::weak_ptr<IDeviceManager> manager = facade.get_existing_impl();
    facade.shutdown();
    // The manager (and its HID bus) must be gone before the back end is put back.
    for (int i = 0; i < 10000 && !manager.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(manager.expired());
    events.reset();
    simLoop.stop();
    simThread.join();
    simulated.clear();
    receiverLink.reset();
    MacOSAbstractionLayer::SetAbstractionLayerImpl(nullptr);
    std::filesystem::remove_all(dataDir);
  }

  void attach(hid::DeviceInfo info) {
    simulated.push_back(
        sim::SimulatedDevice::attach(backend, std::move(info), simLoop, std::make_shared<sim::VextorDevice>()));
  }
  // The agent's start: items, directory, then the arrival subscription.
  void startAsTheAgentDoes() {
    for (ConfigItem item :
         {ConfigItem::Tavrin, ConfigItem::Bluetooth, ConfigItem::Ble, ConfigItem::GenericCache, ConfigItem::Usb})
      ASSERT_TRUE(facade.config_set(item, true));
    ASSERT_TRUE(facade.persistent_data_directory(dataDir));
    events = std::make_unique<ManagerEvents>(journal, true);
    auto producer = std::shared_ptr<Producer<IIDeviceManager::ArrivalRemoval>>(facade);
    ASSERT_TRUE(producer);
    events->Subscriber<IIDeviceManager::ArrivalRemoval>::subscribe(producer, immediateExecutor());
  }
  // The listed devices' product ids, in list order (the list is ordered by path).
  Strings listed() {
    Strings out;
    for (const auto& device : facade.devices()) out.push_back(productIdText(device->pid()));
    return out;
  }

  hid::SimulatedBackend backend;
  runloop::AsioRunLoop simLoop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread simThread;
  std::vector<std::unique_ptr<sim::SimulatedDevice>> simulated;
  std::shared_ptr<power::FakeSystemPower> power = std::make_shared<power::FakeSystemPower>();
  std::shared_ptr<bluetooth::FakePairedDevices> paired = std::make_shared<bluetooth::FakePairedDevices>();
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::string dataDir;
  CVurov facade{[this]() -> std::shared_ptr<IDeviceManager> {
    DeviceManagerServices services = DeviceManagerServices::defaults();
    services.createHidBus = [this](std::shared_ptr<IDeviceManager> manager) -> std::shared_ptr<IHardwareBus> {
      MacOSBus::Services system;
      system.power = power;
      system.paired = paired;
      return MacOSBus::create(std::move(manager), system);
    };
    return std::make_shared<DeviceManager>(std::move(services));
  }};
  std::unique_ptr<ManagerEvents> events;
  std::unique_ptr<sim::SimulatedReceiverLink> receiverLink;
};

sim::SimulatedReceiver::PairedDevice pairedDevice(uint16_t pid, const std::string& name) {
  sim::SimulatedReceiver::PairedDevice device;
  device.productId = pid;
  device.name = name;
  device.device = std::make_shared<sim::VextorDevice>();
  return device;
}

TEST_F(ManagerScenario, DevicesArriveAreListedByPathAndFollowTheirBusKind) {
  attach(sim::usbDevice("/sim/usb-1", 0x4082));
  attach(sim::bleMouse("/sim/ble-1", 0xB023, "C4:0A:1B:2C:3D:4E"));
  startAsTheAgentDoes();
  ASSERT_TRUE(journal->waitFor("arrival 0xb023"));
  ASSERT_TRUE(journal->waitFor("arrival 0x4082"));
  EXPECT_EQ(listed(), (Strings{"0xb023", "0x4082"}));
  EXPECT_EQ(errcode, ErrorCode::Success);

  // Turning USB off removes the USB device; on again brings it back.
  journal->clear();
  ASSERT_TRUE(facade.config_set(ConfigItem::Usb, false));
  EXPECT_EQ(listed(), Strings{"0xb023"});
  EXPECT_EQ(journal->with("removal "), (Strings{"removal 0xb023", "removal 0x4082"}));
  ASSERT_TRUE(facade.config_set(ConfigItem::Usb, true));
  EXPECT_EQ(listed(), (Strings{"0xb023", "0x4082"}));

  // A device that goes away is announced and leaves the list.
  journal->clear();
  ASSERT_TRUE(backend.detach("/sim/usb-1"));
  ASSERT_TRUE(journal->waitFor("removal 0x4082"));
  EXPECT_EQ(listed(), Strings{"0xb023"});

  // A device plugged later arrives.
  attach(sim::usbDevice("/sim/usb-2", 0x4083));
  ASSERT_TRUE(journal->waitFor("arrival 0x4083"));
  EXPECT_EQ(listed(), (Strings{"0xb023", "0x4083"}));
}

TEST_F(ManagerScenario, SleepAndWakeKeepTheDevicesAndShutdownEndsTheFacade) {
  attach(sim::usbDevice("/sim/usb-1", 0x4082));
  startAsTheAgentDoes();
  ASSERT_TRUE(journal->waitFor("arrival 0x4082"));
  ASSERT_TRUE(power->deliver(power::Message::WillSleep, 1));
  ASSERT_TRUE(power->waitForAcknowledgements(1));
  ASSERT_TRUE(power->deliver(power::Message::HasPoweredOn, 2));
  EXPECT_EQ(listed(), Strings{"0x4082"});
  facade.shutdown();
  EXPECT_TRUE(facade.devices().empty());
  EXPECT_EQ(errcode, ErrorCode::ShuttingDown);
}

TEST_F(ManagerScenario, AReceiverArrivesBeforeItsDevicesAndLeavesAfterThem) {
  auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
  receiver->pair(0, pairedDevice(0x4082, "Travel Mouse"));
  receiver->pair(1, pairedDevice(0xB316, "Legacy Keyboard"));
  receiverLink = sim::SimulatedReceiverLink::attach(backend, sim::receiverInfo("sim:receiver", 0xC52B), simLoop, receiver);
  ASSERT_TRUE(receiverLink);
  attach(sim::usbDevice("/sim/usb-1", 0x4085));
  attach(sim::bleMouse("/sim/ble-1", 0xB023, "C4:0A:1B:2C:3D:4E"));
  startAsTheAgentDoes();
  for (const char* arrival : {"arrival 0xc52b", "arrival 0x4082", "arrival 0xb316", "arrival 0x4085", "arrival 0xb023"})
    ASSERT_TRUE(journal->waitFor(arrival)) << arrival;
  // The receiver's own device object comes before the devices paired to it.
  const auto arrivals = journal->with("arrival ");
  auto at = [&](const std::string& entry) { return std::find(arrivals.begin(), arrivals.end(), entry) - arrivals.begin(); };
  EXPECT_LT(at("arrival 0xc52b"), at("arrival 0x4082"));
  EXPECT_LT(at("arrival 0xc52b"), at("arrival 0xb316"));
  // Ordered by path: "/sim/ble-1", "/sim/usb-1", "sim:receiver", "sim:receiver:0", "sim:receiver:1".
  EXPECT_EQ(listed(), (Strings{"0xb023", "0x4085", "0xc52b", "0x4082", "0xb316"}));
  auto list = facade.devices();
  Strings onReceiver;
  for (const auto& device : facade.devices_on_bus(list[2])) onReceiver.push_back(productIdText(device->pid()));
  EXPECT_EQ(onReceiver, (Strings{"0x4082", "0xb316"}));
  EXPECT_TRUE(facade.devices_on_bus(list[0]).empty());

  // Unplugging the receiver announces its devices' removal before its own.
  journal->clear();
  ASSERT_TRUE(backend.detach("sim:receiver"));
  ASSERT_TRUE(journal->waitFor("removal 0xc52b"));
  EXPECT_EQ(journal->with("removal "), (Strings{"removal 0x4082", "removal 0xb316", "removal 0xc52b"}));
  EXPECT_EQ(listed(), (Strings{"0xb023", "0x4085"}));
}

}  // namespace
}  // namespace vurov::manager_testing
