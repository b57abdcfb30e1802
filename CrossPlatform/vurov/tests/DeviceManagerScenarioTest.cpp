// The library as the agent configures it, over the HID bus on the simulated back end:
// the facade with the items Tavrin, Bluetooth, Ble, GenericCache and Usb, a persistent
// data directory, and an arrival subscriber; a USB device and a BLE device served by the
// simulator come and go; a manager made with a share of the standard retry delays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/SelfEndingThreads.h"
#include "CrossPlatform/vurov/Source/TavrinBus.h"
#include "CrossPlatform/vurov/tests/SimulatedManagerFixture.h"
#include "Simulator/DeviceProfiles.h"

namespace vurov::manager_testing {
namespace {

class ManagerScenario : public SimulatedManagerFixture {
 protected:
  ManagerScenario() : SimulatedManagerFixture("manager-scenario") {}
};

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
  ASSERT_TRUE(attachReceiver(receiver));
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

// A manager made with a share of the standard retry delays hands it to the request engine
// of every device it makes, the receiver's own too.
class ShortRetryScenario : public ManagerScenario {
 protected:
  void adjustServices(DeviceManagerServices& services) override { services.retry_delay_percent = 40; }
};

TEST_F(ShortRetryScenario, TheEnginesOfItsDevicesWaitTheShareOfTheirRetryDelays) {
  auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
  receiver->pair(0, pairedDevice(0x4082, "Travel Mouse"));
  ASSERT_TRUE(attachReceiver(receiver));
  attach(sim::usbDevice("/sim/usb-1", 0x4085));
  startAsTheAgentDoes();
  for (const char* arrival : {"arrival 0xc52b", "arrival 0x4082", "arrival 0x4085"})
    ASSERT_TRUE(journal->waitFor(arrival)) << arrival;
  EXPECT_EQ(facade.retry_delay_percent(), 40u);
  const auto usb = listedDevice<Device>(0x4085);
  const auto paired = listedDevice<Device>(0x4082);
  const auto bus = listedDevice<TavrinBus>(0xC52B);
  ASSERT_TRUE(usb && paired && bus);
  for (DeviceRequestEngine* engine : {&usb->engine(), &paired->engine(), &bus->engine()}) {
    engine->set_random([](uint32_t lo, uint32_t) { return lo + 90; });
    // (10 << attempt) + 90 ms in whole, capped at 5120 + 90 ms.
    EXPECT_EQ(engine->retry_delay(0), 40u);
    EXPECT_EQ(engine->retry_delay(3), 68u);
    EXPECT_EQ(engine->retry_delay(12), 2084u);
  }
}

using Strings = std::vector<std::string>;

// The system bus pointed at a socket that is not there while it lives, so that the HID bus's
// power, pairing and Bluetooth Low Energy services find none.
class NoSystemBus {
 public:
  NoSystemBus() {
    if (const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) previous_ = address;
    std::string pattern = "/tmp/no-system-bus-XXXXXX";
    if (mkdtemp(pattern.data())) folder_ = pattern;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + folder_ + "/absent").c_str(), 1);
  }
  ~NoSystemBus() {
    if (previous_)
      setenv("DBUS_SYSTEM_BUS_ADDRESS", previous_->c_str(), 1);
    else
      unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

 private:
  std::optional<std::string> previous_;
  std::string folder_;
};

// The library's own facade on a simulated back end of its own, serving one USB device.
struct FacadeOnItsOwnBackEnd {
  FacadeOnItsOwnBackEnd(runloop::AsioRunLoop& simLoop, const std::string& path, uint16_t pid)
      : device(sim::SimulatedDevice::attach(backend, sim::usbDevice(path, pid), simLoop,
                                            std::make_shared<sim::VextorDevice>())) {
    std::string pattern = "/tmp/own-back-end-XXXXXX";
    if (mkdtemp(pattern.data())) dataDir = pattern;
  }
  ~FacadeOnItsOwnBackEnd() {
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
  }
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (const auto& d : facade.devices()) out.push_back(d->path() + " " + productIdText(d->pid()));
    return out;
  }

  hid::SimulatedBackend backend;
  std::unique_ptr<sim::SimulatedDevice> device;
  std::string dataDir;
  CVurov facade{backend};
};

// Two of the library's own facades in one process, each made with a back end of its own:
// each one's manager and HID bus list only the devices of that back end.
TEST(OwnBackEnds, TwoFacadesInOneProcessEachListOnlyTheirOwnBackEndsDevices) {
  const NoSystemBus noSystemBus;
  runloop::AsioRunLoop simLoop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread simThread([&] { simLoop.run(); });
  FacadeOnItsOwnBackEnd first(simLoop, "/sim/usb-first", 0x4082);
  FacadeOnItsOwnBackEnd second(simLoop, "/sim/usb-second", 0x4083);
  // The libraries shut down, then the simulator's loop stops before its devices go.
  struct Ending {
    std::function<void()> run;
    ~Ending() { run(); }
  } ending{[&] {
    first.facade.shutdown();
    second.facade.shutdown();
    EXPECT_TRUE(self_ending_threads::wait_until_none(corv::testing::patience()));
    simLoop.stop();
    simThread.join();
  }};
  for (FacadeOnItsOwnBackEnd* side : {&first, &second}) {
    ASSERT_TRUE(side->device);
    for (ConfigItem item : {ConfigItem::Tavrin, ConfigItem::Bluetooth, ConfigItem::Ble, ConfigItem::GenericCache,
                            ConfigItem::Usb})
      ASSERT_TRUE(side->facade.config_set(item, true));
    ASSERT_TRUE(side->facade.persistent_data_directory(side->dataDir));
  }
  EXPECT_TRUE(eventually([&] { return !first.listed().empty() && !second.listed().empty(); }));
  EXPECT_EQ(first.listed(), Strings{"/sim/usb-first 0x4082"});
  EXPECT_EQ(second.listed(), Strings{"/sim/usb-second 0x4083"});
}

}  // namespace
}  // namespace vurov::manager_testing
