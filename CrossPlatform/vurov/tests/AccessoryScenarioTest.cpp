// A hub and its accessories through the whole library, over the HID bus on the simulated
// back end: the hub's device object makes its accessory bus, the manager adds it, the
// accessories reported to the bus arrive as device objects of their own whose requests
// travel through the hub's link under their index, and they leave before the hub.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "CrossPlatform/vurov/Source/AccessoryBus.h"
#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/tests/SimulatedManagerFixture.h"
#include "Simulator/AccessoryHub.h"
#include "Simulator/DeviceProfiles.h"

namespace vurov::manager_testing {
namespace {

constexpr uint16_t kHubPid = 0x4080;

// Counts the announcements of a device object's accessory bus.
class BusAnnouncements : public Subscriber<IIDevice::AttributeChange> {
 public:
  void onBecomeAccessoryBus(std::shared_ptr<IDevice>) override { ++count; }
  std::atomic<int> count{0};
};

class AccessoryScenario : public SimulatedManagerFixture {
 protected:
  AccessoryScenario() : SimulatedManagerFixture("accessory-scenario") {}

  void SetUp() override {
    SimulatedManagerFixture::SetUp();
    if (HasFatalFailure()) return;
    sim::AccessoryHub::Accessory keypad;
    keypad.productId = 0x4090;
    keypad.name = "Keypad";
    keypad.device = std::make_shared<sim::VextorDevice>();
    ASSERT_TRUE(hub.attach(1, keypad));
    sim::AccessoryHub::Accessory dial = keypad;
    dial.productId = 0x4091;
    dial.name = "Dial";
    dial.maxPacketSize = 64;
    dial.device = std::make_shared<sim::VextorDevice>();
    ASSERT_TRUE(hub.attach(4, dial));
  }

  // Plugs the hub and starts the library as the agent does; the hub's device object.
  std::shared_ptr<Device> startWithTheHub() {
    attach(sim::usbDevice("/sim/hub", kHubPid), hub.model());
    startAsTheAgentDoes({ConfigItem::Tavrin, ConfigItem::GenericCache, ConfigItem::Usb});
    if (HasFatalFailure()) return nullptr;
    EXPECT_TRUE(journal->waitFor("arrival 0x4080"));
    auto list = facade.devices();
    return list.empty() ? nullptr : std::dynamic_pointer_cast<Device>(list[0]);
  }
  // Tells the bus the hub's present state of one index, as the simulated hub has it.
  static void report(IAccessoryBus& bus, const sim::AccessoryHub& from, uint8_t index) {
    auto a = from.accessory(index);
    if (!a) {
      bus.set_index_state(index, false, false, 0, "", 0);
      return;
    }
    bus.set_index_state(index, true, a->linkUp, a->productId, a->name, a->maxPacketSize);
  }

  sim::AccessoryHub hub{std::make_shared<sim::VextorDevice>()};
};

TEST_F(AccessoryScenario, AccessoriesArriveOnTheHubsBusAndTalkThroughItsLink) {
  auto hubDevice = startWithTheHub();
  ASSERT_TRUE(hubDevice);
  EXPECT_EQ(hubDevice->is_accessory_bus(), nullptr);
  auto bus = hubDevice->enable_accessory_bus();
  ASSERT_TRUE(bus);
  EXPECT_EQ(hubDevice->is_accessory_bus(), bus);
  for (uint8_t index : hub.indexes()) report(*bus, hub, index);
  ASSERT_TRUE(journal->waitFor("arrival 0x4090"));
  ASSERT_TRUE(journal->waitFor("arrival 0x4091"));
  // Ordered by path: "/sim/hub", "/sim/hub:1", "/sim/hub:4".
  EXPECT_EQ(listed(), (Strings{"0x4080", "0x4090", "0x4091"}));
  Strings onHub;
  for (const auto& device : facade.devices_on_bus(hubDevice)) onHub.push_back(productIdText(device->pid()));
  EXPECT_EQ(onHub, (Strings{"0x4090", "0x4091"}));

  // The hub answers as a receiver whose operations are the stub's.
  auto receiver = hubDevice->as_receiver();
  ASSERT_TRUE(receiver);
  EXPECT_EQ(receiver->pairing_method(), IIReceiver::kPairingNotAReceiver);
  EXPECT_EQ(receiver->device(), hubDevice);
  EXPECT_EQ(receiver->paired_devices().size(), 2u);

  // An accessory's requests leave through the hub's link under its index and are answered
  // by the simulated accessory.
  auto keypad = listedDevice<Device>(0x4090);
  ASSERT_TRUE(keypad);
  EXPECT_EQ(keypad->bus_type(), BusType::Accessory);
  EXPECT_EQ(keypad->path(), "/sim/hub:1");
  EXPECT_EQ(keypad->feature_count(), 2u);
  EXPECT_EQ(errcode, ErrorCode::Success);
  const auto toKeypad = hub.received(1);
  ASSERT_FALSE(toKeypad.empty());
  for (const auto& request : toKeypad) EXPECT_EQ(request[1], 1);
  EXPECT_TRUE(hub.received(4).empty());
  // Its handle is the hub's link's, asked on its job queue without waiting for it again.
  EXPECT_EQ(keypad->handle(), hubDevice->handle());
  EXPECT_EQ(errcode, ErrorCode::Success);
  // Its receiver is the stub: it has one, of no family.
  EXPECT_TRUE(keypad->has_receiver());
  EXPECT_FALSE(keypad->is_tavrin_device());
  EXPECT_FALSE(keypad->is_ble_torv_device());
  EXPECT_FALSE(keypad->is_receiver());
  EXPECT_EQ(keypad->as_receiver(), nullptr);

  // An accessory that leaves the hub leaves the library.
  journal->clear();
  hub.detach(4);
  report(*bus, hub, 4);
  ASSERT_TRUE(journal->waitFor("removal 0x4091"));
  EXPECT_EQ(listed(), (Strings{"0x4080", "0x4090"}));

  // Unplugging the hub announces its accessory's removal before its own.
  journal->clear();
  ASSERT_TRUE(backend.detach("/sim/hub"));
  ASSERT_TRUE(journal->waitFor("removal 0x4080"));
  EXPECT_EQ(journal->with("removal "), (Strings{"removal 0x4090", "removal 0x4080"}));
  EXPECT_TRUE(listed().empty());
}

TEST_F(AccessoryScenario, AnAccessoryWhoseLinkWentDownIsRefusedUntilItSpeaksAgain) {
  auto hubDevice = startWithTheHub();
  ASSERT_TRUE(hubDevice);
  // Root function 1: protocol 4, target software 2, and the ping byte back.
  auto ping = [](Device& device) {
    std::vector<Byte> response;
    const bool answered = device.sendSynchronousCommand({0x10, 0xFF, 0x00, 0x1B, 0x00, 0x00, 0x5A}, response,
                                                        Cached::No, {});
    return answered && response.size() > 6 && response[1] == 0xFF && response[4] == 4 && response[6] == 0x5A;
  };
  ASSERT_TRUE(ping(*hubDevice));  // the hub reads its link from now on
  auto bus = hubDevice->enable_accessory_bus();
  ASSERT_TRUE(bus);
  for (uint8_t index : hub.indexes()) report(*bus, hub, index);
  // The keypad's link goes down before anything was sent to it.
  hub.setLinkUp(1, false);
  report(*bus, hub, 1);
  ASSERT_TRUE(journal->waitFor("arrival 0x4090"));
  auto keypad = listedDevice<Device>(0x4090);
  ASSERT_TRUE(keypad);
  EXPECT_FALSE(ping(*keypad));
  EXPECT_EQ(errcode, ErrorCode::NotConnected);
  EXPECT_TRUE(hub.received(1).empty());  // refused before it reached the hub's link

  // The keypad is back and sends a report of its own: that is its connection.
  hub.setLinkUp(1, true);
  std::vector<Byte> notification(20, 0);
  notification[0] = 0x11;
  notification[2] = 0x04;
  simulated[0]->send(sim::AccessoryHub::fromAccessory(1, notification));
  EXPECT_TRUE(eventually([&] { return keypad->connected(); }));
  EXPECT_TRUE(ping(*keypad));
  EXPECT_EQ(hub.received(1).size(), 1u);
}

TEST_F(AccessoryScenario, TheBusIsMadeAndAnnouncedOnce) {
  auto hubDevice = startWithTheHub();
  ASSERT_TRUE(hubDevice);
  BusAnnouncements announcements;
  announcements.subscribe(hubDevice, immediateExecutor());
  std::vector<std::string> lines;
  std::mutex linesMutex;
  runtime_log::set_sink([&](const runtime_log::Record& r) {
    if (r.message.find("creating accessory bus") == std::string::npos) return;
    std::lock_guard lock(linesMutex);
    lines.push_back(r.message);
  });
  auto first = hubDevice->enable_accessory_bus();
  auto second = hubDevice->enable_accessory_bus();
  runtime_log::set_sink({});
  EXPECT_EQ(first, second);
  EXPECT_EQ(announcements.count.load(), 1);
  EXPECT_EQ(lines.size(), 1u);
  // The stub answers for the hub from now on.
  EXPECT_EQ(hubDevice->as_receiver(), std::dynamic_pointer_cast<IReceiver>(first));
}

TEST_F(AccessoryScenario, WithoutAManagerNoBusIsMadeButEveryCallIsAnnounced) {
  auto hubDevice = startWithTheHub();
  ASSERT_TRUE(hubDevice);
  BusAnnouncements announcements;
  announcements.subscribe(hubDevice, immediateExecutor());
  shutDown();
  for (int call = 1; call <= 2; ++call) {
    clear_last_error();
    EXPECT_EQ(hubDevice->enable_accessory_bus(), nullptr);
    EXPECT_EQ(errcode, ErrorCode::ShuttingDown);
    EXPECT_EQ(hubDevice->is_accessory_bus(), nullptr);
    EXPECT_EQ(announcements.count.load(), call);
  }
  // Not a receiver, and hosting no bus: no receiver interface.
  EXPECT_EQ(hubDevice->as_receiver(), nullptr);
}

}  // namespace
}  // namespace vurov::manager_testing
