// The library as the agent configures it, over the HID bus on the simulated back end, with
// a receiver holding two paired devices next to a USB and a BLE device, every one of them
// with the configuration cookie: the first settings write of a paired device (the
// receiver's software-present bit, then the cookie), the wake that confirms the
// configuration of every device, and the shutdown that takes the library's marks off the
// devices and the receiver.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/DeviceManager.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/TavrinBus.h"
#include "CrossPlatform/vurov/Source/Timer.h"
#include "CrossPlatform/vurov/tests/FakeTimerClock.h"
#include "CrossPlatform/vurov/tests/ManagerTestDoubles.h"
#include "Platform/bluetooth/FakePairedDevices.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/power/FakeSystemPower.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/ConfigChangeFeature.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/SimulatedDevice.h"
#include "Simulator/SimulatedReceiver.h"
#include "Simulator/SimulatedReceiverLink.h"

namespace vurov::manager_testing {
namespace {

using Strings = std::vector<std::string>;

constexpr unsigned kSpecialKeys = 0x1B04;
constexpr Byte kFlags = 0x00;
constexpr Byte kSoftwarePresentBit = 0x08;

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

// The trace lines of the device objects, as they are written. A trace under way on another
// thread may still reach the sink after it was taken out: what it writes to is shared.
class DeviceTrace {
 public:
  DeviceTrace() {
    previous_ = runtime_log::set_sink([lines = lines_](const runtime_log::Record& record) {
      if (record.tag != "Device") return;
      std::lock_guard lock(lines->mutex);
      lines->written.push_back(record.message);
      lines->changed.notify_all();
    });
  }
  ~DeviceTrace() { runtime_log::set_sink(previous_); }
  // Waits (at most ten seconds) until every line of `wanted` was written.
  bool waitForAll(const Strings& wanted) {
    std::unique_lock lock(lines_->mutex);
    return lines_->changed.wait_for(lock, std::chrono::seconds(10), [&] {
      return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& line) {
        return std::find(lines_->written.begin(), lines_->written.end(), line) != lines_->written.end();
      });
    });
  }

 private:
  struct Lines {
    std::mutex mutex;
    std::condition_variable changed;
    Strings written;
  };
  std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
  runtime_log::Sink previous_;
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

class ConfigurationScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    MacOSAbstractionLayer::SetAbstractionLayerImpl(&backend);
    simThread = std::thread([this] { simLoop.run(); });
    char pattern[] = "/tmp/configuration-scenario-XXXXXX";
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

  // The receiver with `mouse` in slot 0 and `keyboard` in slot 1, the USB and the BLE device.
  void attachAll() {
    receiver = std::make_shared<sim::SimulatedReceiver>(6);
    receiver->pair(0, paired(0x4082, "Travel Mouse", mouse));
    receiver->pair(1, paired(0xB316, "Legacy Keyboard", keyboard));
    receiverLink =
        sim::SimulatedReceiverLink::attach(backend, sim::receiverInfo("sim:receiver", 0xC52B), simLoop, receiver);
    ASSERT_TRUE(receiverLink);
    simulated.push_back(sim::SimulatedDevice::attach(backend, sim::usbDevice("/sim/usb-1", 0x4085), simLoop, usb.device));
    simulated.push_back(
        sim::SimulatedDevice::attach(backend, sim::bleMouse("/sim/ble-1", 0xB023, "C4:0A:1B:2C:3D:4E"), simLoop,
                                     ble.device));
  }
  static sim::SimulatedReceiver::PairedDevice paired(uint16_t pid, const std::string& name, const Model& model) {
    sim::SimulatedReceiver::PairedDevice device;
    device.productId = pid;
    device.name = name;
    device.device = model.device;
    return device;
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
  // The listed device object with that product id.
  std::shared_ptr<IDevice> listed(uint32_t pid) {
    for (const auto& device : facade.devices())
      if (device->pid() == pid) return device;
    return nullptr;
  }
  // What the agent does with an arrived device: follows its connection and takes its
  // feature list.
  std::shared_ptr<Device> takeIn(uint32_t pid) {
    auto device = std::dynamic_pointer_cast<Device>(listed(pid));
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
      char text[48];
      if (r[1] == 0xFF && (r[2] == 0x80 || r[2] == 0x81)) {
        if (r[2] == 0x81 || r[3] == 0x02) continue;
        std::snprintf(text, sizeof text, "reg %02x write %02x%02x%02x", r[3], r[4], r[5], r[6]);
      } else {
        std::snprintf(text, sizeof text, "dev%u %u/%u %02x%02x", r[1], r[2], r[3] >> 4, r[4], r[5]);
      }
      out.push_back(text);
    }
    return out;
  }
  // A device's requests from `from` on as "<feature index>/<function> <parameters>".
  static Strings deviceSent(sim::SimulatedDevice& device, size_t from) {
    Strings out;
    const auto received = device.received();
    for (size_t i = from; i < received.size(); ++i) {
      const auto& r = received[i].report;
      char text[32];
      std::snprintf(text, sizeof text, "%u/%u %02x%02x", r[2], r[3] >> 4, r[4], r[5]);
      out.push_back(text);
    }
    return out;
  }
  static std::string cookieRequest(const Model& model, unsigned function, uint16_t cookie = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%u/%u %02x%02x", model.cookieIndex, function, cookie >> 8, cookie & 0xFF);
    return text;
  }
  std::string flagsWrite(bool softwarePresent) const {
    auto value = receiver->registerValue(kFlags);
    value[1] = softwarePresent ? (value[1] | kSoftwarePresentBit) : (value[1] & ~kSoftwarePresentBit);
    char text[32];
    std::snprintf(text, sizeof text, "reg 00 write %02x%02x%02x", value[0], value[1], value[2]);
    return text;
  }
  static Strings sorted(Strings lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  hid::SimulatedBackend backend;
  runloop::AsioRunLoop simLoop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread simThread;
  Model mouse, keyboard, usb, ble;
  std::shared_ptr<sim::SimulatedReceiver> receiver;
  std::unique_ptr<sim::SimulatedReceiverLink> receiverLink;
  std::vector<std::unique_ptr<sim::SimulatedDevice>> simulated;  // USB, BLE
  std::shared_ptr<power::FakeSystemPower> power = std::make_shared<power::FakeSystemPower>();
  std::shared_ptr<bluetooth::FakePairedDevices> pairedBluetooth = std::make_shared<bluetooth::FakePairedDevices>();
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::shared_ptr<testing::FakeTimerClock> deviceClock = std::make_shared<testing::FakeTimerClock>();
  std::string dataDir;
  CVurov facade{[this]() -> std::shared_ptr<IDeviceManager> {
    DeviceManagerServices services = DeviceManagerServices::defaults();
    services.createHidBus = [this](std::shared_ptr<IDeviceManager> manager) -> std::shared_ptr<IHardwareBus> {
      MacOSBus::Services system;
      system.power = power;
      system.paired = pairedBluetooth;
      return MacOSBus::create(std::move(manager), system);
    };
    services.createDevice = [this](std::shared_ptr<IDeviceManager> manager, std::shared_ptr<IHardwareDevice> hwdev,
                                   std::shared_ptr<Configuration>) -> std::shared_ptr<IDevice> {
      const uint32_t swid = manager->swid();
      auto device = Device::CreateDevice(std::move(manager), std::move(hwdev), swid);
      // The devices' timers count on the test's clock, which stands still: no firmware
      // check or deactivation falls due in the middle of the scenario.
      device->set_timer_factory([clock = deviceClock](int id) { return std::make_shared<Timer>(id, clock); });
      return device;
    };
    return std::make_shared<DeviceManager>(std::move(services));
  }};
  std::unique_ptr<ManagerEvents> events;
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
  auto receiverBus = std::dynamic_pointer_cast<TavrinBus>(listed(0xC52B));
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
    DeviceTrace trace;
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
