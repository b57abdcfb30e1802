// The library as the agent configures it, over the HID bus on the simulated back end:
// the facade with the items Tavrin, Bluetooth, Ble, GenericCache and Usb, a persistent
// data directory, and an arrival subscriber; a USB device and a BLE device served by the
// simulator come and go; a manager made with a share of the standard retry delays.

#include <gtest/gtest.h>

#include <algorithm>

#include "CrossPlatform/vurov/Source/Device.h"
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

}  // namespace
}  // namespace vurov::manager_testing
