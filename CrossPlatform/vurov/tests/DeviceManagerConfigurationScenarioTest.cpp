// The library as the agent configures it, over the HID bus on the simulated back end, with
// a receiver holding two paired devices next to a USB and a BLE device, every one of them
// with the configuration cookie: the first settings write of a paired device (the
// receiver's software-present bit, then the cookie), the wake that confirms the
// configuration of every device, and the shutdown that takes the library's marks off the
// devices and the receiver.

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/TavrinBus.h"
#include "CrossPlatform/vurov/Source/Timer.h"
#include "CrossPlatform/vurov/tests/FakeTimerClock.h"
#include "CrossPlatform/vurov/tests/HandshakeText.h"
#include "CrossPlatform/vurov/tests/SimulatedManagerFixture.h"
#include "Simulator/ConfigChangeFeature.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/FirmwareInfoFeature.h"

namespace vurov::manager_testing {
namespace {

using testing::DeviceTraceLines;
using testing::flagsWriteText;
using testing::registerWriteText;
using testing::requestText;

constexpr unsigned kSpecialKeys = 0x1B04;

// A simulated device as the scenario needs it: firmware information, the configuration
// cookie and special keys, whose setter is the first to write a setting.
struct Model {
  Model() {
    device->addFeature(sim::firmwareInfoFeature(std::make_shared<sim::FirmwareInfoState>(sim::typicalFirmware()), 1));
    cookieIndex = device->addFeature(sim::configChangeFeature(cookies));
    device->addFeature(sim::VextorFeature{kSpecialKeys, 0, 0, {}});
  }
  std::shared_ptr<sim::VextorDevice> device = std::make_shared<sim::VextorDevice>();
  std::shared_ptr<sim::CookieStore> cookies = std::make_shared<sim::CookieStore>();
  uint8_t cookieIndex = 0;
};

// A device's Connect events in the journal: "connect 0x4082", "connect 0x4082 settings=1",
// "disconnect 0x4082".
class ConnectEvents : public Subscriber<IIDevice::Connect> {
 public:
  explicit ConnectEvents(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  void follow(const std::shared_ptr<Device>& device) {
    subscribe(std::static_pointer_cast<Producer<IIDevice::Connect>>(device), immediateExecutor());
  }
  void onConnect(std::shared_ptr<IDevice> device) override { journal_->add("connect " + productIdText(device->pid())); }
  void onConnect(std::shared_ptr<IDevice> device, bool retained) override {
    journal_->add("connect " + productIdText(device->pid()) + " settings=" + (retained ? "1" : "0"));
  }
  void onDisconnect(std::shared_ptr<IDevice> device) override {
    journal_->add("disconnect " + productIdText(device->pid()));
  }

 private:
  std::shared_ptr<Journal> journal_;
};

class ConfigurationScenario : public SimulatedManagerFixture {
 protected:
  ConfigurationScenario() : SimulatedManagerFixture("configuration-scenario") {}

  void adjustServices(DeviceManagerServices& services) override {
    services.createDevice = [clock = deviceClock](std::shared_ptr<IDeviceManager> manager,
                                                  std::shared_ptr<IHardwareDevice> hwdev,
                                                  std::shared_ptr<Configuration>) -> std::shared_ptr<IDevice> {
      const uint32_t swid = manager->swid();
      auto device = Device::CreateDevice(std::move(manager), std::move(hwdev), swid);
      // The devices' timers count on the test's clock, which stands still: no firmware
      // check or deactivation falls due in the middle of the scenario.
      device->set_timer_factory([clock](int id) { return std::make_shared<Timer>(id, clock); });
      return device;
    };
  }

  // The receiver with `mouse` in slot 0 and `keyboard` in slot 1, the USB and the BLE device.
  void attachAll() {
    receiver = std::make_shared<sim::SimulatedReceiver>(6);
    receiver->pair(0, pairedDevice(0x4082, "Travel Mouse", mouse.device));
    receiver->pair(1, pairedDevice(0xB316, "Legacy Keyboard", keyboard.device));
    ASSERT_TRUE(attachReceiver(receiver));
    attach(sim::usbDevice("/sim/usb-1", 0x4085), usb.device);
    attach(sim::bleMouse("/sim/ble-1", 0xB023, "C4:0A:1B:2C:3D:4E"), ble.device);
  }
  // What the agent does with an arrived device: follows its connection and takes its
  // feature list.
  std::shared_ptr<Device> takeIn(uint32_t pid) {
    auto device = listedDevice<Device>(pid);
    EXPECT_TRUE(device) << productIdText(pid);
    if (!device) return nullptr;
    connects.follow(device);
    EXPECT_FALSE(device->features().empty()) << productIdText(pid);
    return device;
  }
  // What a setter does before it writes its first setting.
  static bool firstSettingsWrite(const std::shared_ptr<Device>& device) {
    auto setter = std::dynamic_pointer_cast<Feature>(device->feature_by_id(kSpecialKeys));
    return setter && setter->set_configured();
  }

  // The receiver's received reports from `from` on: its own registers as "reg <register>
  // <read|write> [value]", requests to a paired device as "dev<index> <feature index>/
  // <function> <parameters>". The reads of register 0x00 (each bit operation's own, and
  // the bus's check after each acknowledged write) and the enumeration's register 0x02 are
  // left out: the handshake and the shutdown send neither of the latter.
  Strings receiverSent(size_t from) {
    Strings out;
    const auto received = receiver->received();
    for (size_t i = from; i < received.size(); ++i) {
      const auto& r = received[i];
      if (r[1] == 0xFF && (r[2] == 0x80 || r[2] == 0x81)) {
        if (r[2] == 0x81 || r[3] == 0x02) continue;
        out.push_back(registerWriteText(r[3], r[4], r[5], r[6]));
      } else {
        out.push_back("dev" + std::to_string(r[1]) + " " + requestText(r[2], r[3] >> 4, (r[4] << 8) | r[5]));
      }
    }
    return out;
  }
  // A device's requests from `from` on as "<feature index>/<function> <parameters>".
  static Strings deviceSent(sim::SimulatedDevice& device, size_t from) {
    Strings out;
    const auto received = device.received();
    for (size_t i = from; i < received.size(); ++i) {
      const auto& r = received[i].report;
      out.push_back(requestText(r[2], r[3] >> 4, (r[4] << 8) | r[5]));
    }
    return out;
  }
  static std::string cookieRequest(const Model& model, unsigned function, uint16_t cookie = 0) {
    return requestText(model.cookieIndex, function, cookie);
  }
  std::string flagsWrite(bool softwarePresent) const { return flagsWriteText(*receiver, softwarePresent); }
  static Strings sorted(Strings lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  Model mouse, keyboard, usb, ble;
  std::shared_ptr<sim::SimulatedReceiver> receiver;
  std::shared_ptr<testing::FakeTimerClock> deviceClock = std::make_shared<testing::FakeTimerClock>();
  ConnectEvents connects{journal};
};

TEST_F(ConfigurationScenario, SettingsWriteWakeAndShutdownOfAReceiverWithTwoDevicesNextToUsbAndBle) {
  attachAll();
  startAsTheAgentDoes();
  for (const char* arrival : {"arrival 0xc52b", "arrival 0x4082", "arrival 0xb316", "arrival 0x4085", "arrival 0xb023"})
    ASSERT_TRUE(journal->waitFor(arrival)) << arrival;
  auto travelMouse = takeIn(0x4082);
  auto legacyKeyboard = takeIn(0xB316);
  auto usbDevice = takeIn(0x4085);
  auto bleDevice = takeIn(0xB023);
  ASSERT_TRUE(travelMouse && legacyKeyboard && usbDevice && bleDevice);
  auto receiverBus = listedDevice<TavrinBus>(0xC52B);
  ASSERT_TRUE(receiverBus);

  // The first settings write of a paired device: software present, GetCookie, SetComplete.
  travelMouse->set_random([](int, int) { return 0x3000; });
  size_t from = receiver->received().size();
  const auto setBit = flagsWrite(true);
  ASSERT_TRUE(firstSettingsWrite(travelMouse)) << errstring();
  EXPECT_EQ(receiverSent(from), (Strings{setBit, "dev1 " + cookieRequest(mouse, 0), "dev1 " + cookieRequest(mouse, 1, 0x3001)}));
  EXPECT_TRUE(receiver->softwarePresent());
  EXPECT_EQ(mouse.cookies->cookie(), 0x3001);
  EXPECT_TRUE(travelMouse->configured());

  // The other paired device finds the bit set; the USB and BLE devices have no receiver.
  from = receiver->received().size();
  ASSERT_TRUE(firstSettingsWrite(legacyKeyboard));
  const auto keyboardSent = receiverSent(from);
  ASSERT_EQ(keyboardSent.size(), 2u) << ::testing::PrintToString(keyboardSent);
  EXPECT_EQ(keyboardSent[0], "dev2 " + cookieRequest(keyboard, 0));
  EXPECT_EQ(keyboardSent[1].substr(0, 9), "dev2 " + cookieRequest(keyboard, 1).substr(0, 4));
  for (auto [device, sim, model] : {std::tuple{usbDevice, simulated[0].get(), &usb},
                                    std::tuple{bleDevice, simulated[1].get(), &ble}}) {
    const size_t sent = sim->received().size();
    ASSERT_TRUE(firstSettingsWrite(device));
    const auto lines = deviceSent(*sim, sent);
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], cookieRequest(*model, 0));
    EXPECT_NE(model->cookies->cookie(), 0);
  }

  // Wake: every device object confirms its configuration.
  {
    DeviceTraceLines trace;
    ASSERT_TRUE(power->deliver(power::Message::WillSleep, 1));
    ASSERT_TRUE(power->waitForAcknowledgements(1));
    ASSERT_TRUE(power->deliver(power::Message::HasPoweredOn, 2));
    Strings confirmed;
    for (const char* pid : {"0xc52b", "0x4082", "0xb316", "0x4085", "0xb023"}) {
      confirmed.push_back(std::string("Device::confirm_configuration(pid = ") + pid + ") begin...");
      confirmed.push_back(std::string("Device::confirm_configuration(pid = ") + pid + ") ...end");
    }
    EXPECT_TRUE(trace.waitForAll(confirmed));
  }
  // The devices' connect handling ran again: each finds this host's settings in place.
  for (const char* pid : {"0x4082", "0xb316", "0x4085", "0xb023"})
    EXPECT_TRUE(journal->waitFor(std::string("connect ") + pid + " settings=1")) << pid;
  for (const auto& device : {travelMouse, legacyKeyboard, usbDevice, bleDevice}) EXPECT_TRUE(device->configured());
  EXPECT_TRUE(journal->with("disconnect ").empty());

  // Shutdown: the receiver's bit cleared and cookie 0 written to every configured device.
  from = receiver->received().size();
  const size_t usbFrom = simulated[0]->received().size();
  const size_t bleFrom = simulated[1]->received().size();
  const auto clearBit = flagsWrite(false);
  travelMouse.reset();
  legacyKeyboard.reset();
  usbDevice.reset();
  bleDevice.reset();
  receiverBus.reset();
  facade.shutdown();
  EXPECT_EQ(sorted(receiverSent(from)),
            sorted({clearBit, "dev1 " + cookieRequest(mouse, 1, 0), "dev2 " + cookieRequest(keyboard, 1, 0)}));
  EXPECT_FALSE(receiver->softwarePresent());
  EXPECT_EQ(deviceSent(*simulated[0], usbFrom), Strings{cookieRequest(usb, 1, 0)});
  EXPECT_EQ(deviceSent(*simulated[1], bleFrom), Strings{cookieRequest(ble, 1, 0)});
  for (const Model* model : {&mouse, &keyboard, &usb, &ble}) EXPECT_EQ(model->cookies->cookie(), 0);

  // Later calls find the library shut down.
  EXPECT_TRUE(facade.devices().empty());
  EXPECT_EQ(errcode, ErrorCode::ShuttingDown);
  EXPECT_FALSE(facade.config_set(ConfigItem::Usb, false));
  EXPECT_EQ(errcode, ErrorCode::ShuttingDown);
}

}  // namespace
}  // namespace vurov::manager_testing
