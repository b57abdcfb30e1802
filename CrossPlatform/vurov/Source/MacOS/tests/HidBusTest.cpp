#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "BusFixture.h"
#include "CrossPlatform/vurov/Source/DeviceRequest.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "testing/Patience.h"

namespace vurov::testing {
namespace {

const Bytes kPing = {0x10, 0xFF, 0x00, 0x1A, 0x00, 0x00, 0x5A};

// The outcome of a write: Success, or the code and system code it failed with.
struct Outcome {
  ErrorCode code = ErrorCode::Success;
  uint64_t sys = 0;
  bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(future<void> f) {
  try {
    f.get();
    return {};
  } catch (const VurovException& e) {
    return {e.status().code(), e.status().sys()};
  }
}

// Runs `step` over and over on a thread of its own until it goes.
class RepeatingThread {
 public:
  explicit RepeatingThread(std::function<void()> step)
      : thread_([this, step = std::move(step)] {
          while (running_) {
            step();
            std::this_thread::yield();
          }
        }) {}
  ~RepeatingThread() {
    running_ = false;
    thread_.join();
  }
  std::thread::id id() const { return thread_.get_id(); }

 private:
  std::atomic<bool> running_{true};
  std::thread thread_;
};

class HidBusTest : public BusFixture {
 protected:
  // Starts the bus and lets go of it `rounds` times while `service` delivers to it (`started`
  // runs after each start); the count of rounds whose bus ended on the service's thread, as
  // the bus's deregistration from the power service shows it. Failures are reported; -1 then.
  int roundsEndedOn(const RepeatingThread& service, int rounds, const std::function<bool()>& started) {
    int endedThere = 0;
    for (int round = 1; round <= rounds; ++round) {
      startBus();
      if (!power->registered() || !started()) {
        ADD_FAILURE() << "round " << round << ": the bus did not start";
        return -1;
      }
      events.reset();
      std::weak_ptr<MacOSBus> ending = bus;
      bus.reset();
      if (!power->waitForDeregistrations(round)) {
        ADD_FAILURE() << "round " << round << ": the bus did not end";
        return -1;
      }
      const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
      while (!ending.expired() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      if (power->deregisteredOn() == service.id()) ++endedThere;
    }
    return endedThere;
  }
};

TEST_F(HidBusTest, DeviceArrivesIsAnnouncedOpenedAndAnswersAPingRequest) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  startBus();
  // Present before the bus started: found by enumeration.
  ASSERT_EQ(bus->devices().size(), 1u);
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->log.size() == 1; }));
  EXPECT_EQ(events->snapshot(), (std::vector<std::string>{"plug sim:usb-1"}));
  // Arriving later: seen by the monitor.
  auto& second = attach(sim::usbDevice("sim:usb-2", 0xC33B));
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->log.size() == 2; }));
  EXPECT_EQ(events->snapshot().back(), "plug sim:usb-2");

  auto device = known("sim:usb-2");
  ASSERT_TRUE(device);
  EXPECT_EQ(device->pid(), 0xC33B);
  EXPECT_EQ(device->bus_type(), BusType::USB);
  EXPECT_EQ(device->name(), "Simulated USB Device");
  EXPECT_TRUE(device->connected());
  DeviceEvents reads;
  reads.subscribeAll(device, reads.executor());  // the Read subscription opens the device
  EXPECT_TRUE(device->ready());

  DeviceRequest seed({}, Cached::No, {}, FeatureProtocol::Vxr20, RequestOptions::None);
  auto ping = seed.build_ping_request(0xA, 0x5A, FeatureProtocol::Vxr20);
  ping->start();
  reads.setReadHook([ping](const Bytes& report) {
    if (!ping->completed() && ping->matches_response(report)) {
      ping->set_response(report);
      ping->complete();
      ping->start_continuation(ping);
    }
  });
  auto answer = ping->get_future();
  EXPECT_EQ(outcomeOf(device->write(ping->command(), false)), Outcome{});
  Bytes response = answer.get();
  EXPECT_EQ(Bytes(response.begin(), response.begin() + 7), (Bytes{0x11, 0xFF, 0x00, 0x1A, 0x04, 0x02, 0x5A}));
  EXPECT_EQ(second.received().size(), 1u);
  EXPECT_EQ(second.received()[0].report, kPing);

  // Unplugged: announced and gone from the list.
  backend.detach("sim:usb-2");
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->log.size() == 3; }));
  EXPECT_EQ(events->snapshot().back(), "unplug sim:usb-2");
  EXPECT_FALSE(known("sim:usb-2"));
  reads.Subscriber<IIHardwareDevice::Read>::unsubscribe(device);
}

TEST_F(HidBusTest, DeviceServerClosingItsEndRemovesTheDevice) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  startBus();
  auto device = known("sim:usb-1");
  ASSERT_TRUE(device);
  ASSERT_TRUE(device->open());
  Waiter closed;
  bool done = false;
  simLoop.perform([&] {  // the server closes its end, on its own loop
    simulated.clear();
    closed.locked([&] { done = true; });
  });
  ASSERT_TRUE(closed.waitFor([&] { return done; }));
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->countHeld("unplug sim:usb-1") == 1; }));
  EXPECT_FALSE(known("sim:usb-1"));
}

// A node's hang-up can reach the bus after a new node arrived at the same path (the device
// was unplugged and plugged back in): only the node that hung up goes, the new one stays.
TEST_F(HidBusTest, AHangUpOfAnOldNodeLeavesTheNewNodeAtItsPath) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  attach(sim::usbDevice("sim:usb-2", 0xC33B));
  startBus();
  auto old = known("sim:usb-1");
  ASSERT_TRUE(old);
  ASSERT_TRUE(events->waiter.waitFor([&] {
    return events->countHeld("plug sim:usb-1") == 1 && events->countHeld("plug sim:usb-2") == 1;
  }));
  const auto oldNode = old->hidHandle();
  backend.detach("sim:usb-1");
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  ASSERT_TRUE(events->waiter.waitFor([&] {
    return events->countHeld("unplug sim:usb-1") == 1 && events->countHeld("plug sim:usb-1") == 2;
  }));
  auto back = known("sim:usb-1");
  ASSERT_TRUE(back);
  ASSERT_NE(back, old);
  bus->deviceGone(oldNode);
  // The bus handles its events in order: once the other device's removal is seen, the
  // hang-up has been handled.
  backend.detach("sim:usb-2");
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->countHeld("unplug sim:usb-2") == 1; }));
  EXPECT_EQ(events->count("unplug sim:usb-1"), 1u);
  EXPECT_EQ(known("sim:usb-1"), back);
  // The new node's own hang-up removes it.
  bus->deviceGone(back->hidHandle());
  EXPECT_TRUE(events->waiter.waitFor([&] { return events->countHeld("unplug sim:usb-1") == 2; }));
}

// An empty packet is an empty report: it is passed on, and the device stays.
TEST_F(HidBusTest, EmptyReportIsPassedOnAndTheDeviceStays) {
  hid::UniqueFd keyboard;  // the test is the device
  auto device = startWithRawDevice("sim:keyboard", keyboard);
  ASSERT_TRUE(device);
  DeviceEvents reads;
  reads.subscribeAll(device, reads.executor());
  ASSERT_TRUE(device->ready());
  const Bytes notification = {0x11, 0xFF, 0x04, 0x00, 0x01, 0x02, 0x03};
  ASSERT_EQ(::send(keyboard.get(), nullptr, 0, 0), 0);
  ASSERT_EQ(::send(keyboard.get(), notification.data(), notification.size(), 0), 7);
  ASSERT_TRUE(reads.waiter.waitFor([&] { return reads.reads.size() == 2; }));
  EXPECT_EQ(reads.reads, (std::vector<Bytes>{{}, notification}));
  EXPECT_EQ(reads.lengths, (std::vector<uint32_t>{0, 7}));
  EXPECT_TRUE(known("sim:keyboard"));
  EXPECT_TRUE(device->connected());
  EXPECT_EQ(events->count("unplug sim:keyboard"), 0u);
  reads.Subscriber<IIHardwareDevice::Read>::unsubscribe(device);
}

// A device that the suite's filter driver serves is left to the driver: reported as not
// connected, and said so when opened; served by none again, it is connected again.
TEST_F(HidBusTest, DeviceServedByTheFilterDriverCountsAsNotConnected) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  startBus();
  auto device = known("sim:usb-1");
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->connected_hw());
  EXPECT_FALSE(device->isDriverSupportedBTDevice());

  std::vector<std::string> lines;
  std::mutex linesMutex;
  auto previous = runtime_log::set_sink([&](const runtime_log::Record& r) {
    std::lock_guard lock(linesMutex);
    lines.push_back(r.message);
  });
  backend.scriptDriverService("sim:usb-1", "/run/corvane/driver/hidraw3.sock");
  EXPECT_TRUE(device->isDriverSupportedBTDevice());
  EXPECT_FALSE(device->connected_hw());
  EXPECT_TRUE(device->checkDriverSupportedBTDevice());
  runtime_log::set_sink(previous);
  {
    std::lock_guard lock(linesMutex);
    const auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    EXPECT_TRUE(has("Reporting device c33a as not connected since the Corvane driver is currently loaded for this device"));
    EXPECT_TRUE(has("Device with service: /run/corvane/driver/hidraw3.sock is handled by our Bluetooth HID driver. If "
                    "you want this device supported in vurov, please unload the driver."));
    EXPECT_TRUE(has("  -- device is currently handled by the Corvane Bluetooth HID driver. We cannot write to this device."));
  }
  backend.scriptDriverService("sim:usb-1", "");
  EXPECT_TRUE(device->connected_hw());
}

TEST_F(HidBusTest, EveryWriteFailureClassIsClassified) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  startBus();
  auto device = known("sim:usb-1");
  ASSERT_TRUE(device);
  DeviceEvents ev;
  ev.subscribeAll(device, ev.executor());
  struct Case {
    const char* what;
    hid::IoResult scripted;
    Outcome outcome;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"spurious", hid::IoResult::NotReady, {ErrorCode::SpuriousWriteError, 0xE00002D8}, {"write", "write-failed"}},
      {"pipe stalled", hid::IoResult::PipeStalled, {ErrorCode::SpuriousWriteError, 0xE000404F},
       {"write", "write-failed"}},
      {"unexpected", hid::IoResult::NoDevice, {ErrorCode::WriteError, 0xE00002C0}, {"write", "write-failed"}},
      {"same unexpected again", hid::IoResult::NoDevice, {ErrorCode::WriteError, 0xE00002C0},
       {"write", "write-failed"}},
      {"another unexpected", static_cast<hid::IoResult>(0xE0010012), {ErrorCode::WriteError, 0xE0010012},
       {"write", "write-failed"}},
      {"exclusive access", hid::IoResult::ExclusiveAccess, {ErrorCode::NotConnected, 0xE00002C5},
       {"write", "denied", "fast-disconnect", "disconnect", "write-failed"}},
      {"access while in recovery", hid::IoResult::NotPermitted, {ErrorCode::NotConnected, 0xE00002E2},
       {"write", "write-failed"}},
      {"success ends recovery", hid::IoResult::Success, {}, {"write", "restored", "connect"}},
  };
  for (const auto& c : cases) {
    ev.clear();
    backend.scriptWriteResults("sim:usb-1", {c.scripted});
    EXPECT_EQ(outcomeOf(device->write(kPing, false)), c.outcome) << c.what;
    size_t n = c.events.size();
    ASSERT_TRUE(ev.waiter.waitFor([&] { return ev.log.size() >= n; })) << c.what;
    EXPECT_EQ(ev.snapshot(), c.events) << c.what;
  }
  // One sentry event per distinct unexpected result.
  EXPECT_EQ(manager->sentries(), (std::vector<std::string>{"3/2 device pid 0xC33A write error 0xE00002C0 log",
                                                           "3/2 device pid 0xC33A write error 0xE0010012 log"}));
}

TEST_F(HidBusTest, NotOpenAfterAFailedOpenReportsTheOpenResult) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  backend.scriptOpenResult("sim:usb-1", hid::IoResult::NotPermitted);
  startBus();
  auto device = known("sim:usb-1");
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->open());  // the thread is ready although the system open failed
  EXPECT_EQ(device->denied() >> 32, 0xE00002E2u);
  EXPECT_EQ(outcomeOf(device->write(kPing, false)), (Outcome{ErrorCode::NotConnected, 0xE00002E2}));
}

TEST_F(HidBusTest, WritesThatAreRefused) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  startBus();
  auto device = known("sim:usb-1");
  ASSERT_TRUE(device);
  // Not opened yet, and empty messages.
  EXPECT_EQ(outcomeOf(device->write(kPing, false)).code, ErrorCode::Failure);
  ASSERT_TRUE(device->open());
  EXPECT_EQ(outcomeOf(device->write({}, false)).code, ErrorCode::Failure);
  // Longer than the largest report the device takes (short and long only).
  EXPECT_EQ(outcomeOf(device->write(Bytes(21, 0x11), false)).code, ErrorCode::Failure);
  // A blocking write on the device thread itself.
  DeviceEvents ev;
  std::atomic<int> onThread{-1};
  ev.setReadHook([&](const Bytes&) {
    int code = static_cast<int>(outcomeOf(device->write(kPing, true)).code);
    ev.waiter.locked([&] { onThread = code; });
  });
  ev.Subscriber<IIHardwareDevice::Read>::subscribe(device, ev.executor());
  EXPECT_EQ(outcomeOf(device->write(kPing, true)), Outcome{});
  ASSERT_TRUE(ev.waiter.waitFor([&] { return !ev.reads.empty(); }));
  ASSERT_TRUE(ev.waiter.waitFor([&] { return onThread.load() != -1; }));
  EXPECT_EQ(onThread.load(), static_cast<int>(ErrorCode::CannotPerformBlockingWriteOnReadThread));
  ev.setReadHook(nullptr);
  // Closed: a blocking write has no device thread.
  device->close();
  EXPECT_EQ(outcomeOf(device->write(kPing, true)).code, ErrorCode::Failure);
}

TEST_F(HidBusTest, OnlyTheLastReadSubscriberLeavingClosesTheDevice) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  startBus();
  auto device = known("sim:usb-1");
  ASSERT_TRUE(device);
  DeviceEvents a, b;
  a.Subscriber<IIHardwareDevice::Read>::subscribe(device, a.executor());
  b.Subscriber<IIHardwareDevice::Read>::subscribe(device, b.executor());
  EXPECT_TRUE(device->ready());
  a.Subscriber<IIHardwareDevice::Read>::unsubscribe(device);
  EXPECT_TRUE(device->ready());
  b.Subscriber<IIHardwareDevice::Read>::unsubscribe(device);
  EXPECT_FALSE(device->ready());
}

// A power service that cannot register (no logind here) says why itself, once; a bus
// started again and again only notes it, never as an error.
TEST_F(HidBusTest, APowerServiceThatCannotRegisterIsNoErrorAtEachStart) {
  power->failRegistration(true);
  std::mutex linesMutex;
  std::condition_variable logged;
  std::vector<runtime_log::Record> lines;
  auto previous = runtime_log::set_sink([&](const runtime_log::Record& r) {
    if (r.message.rfind("-power-", 0) != 0) return;
    std::lock_guard lock(linesMutex);
    lines.push_back(r);
    logged.notify_all();
  });
  for (std::size_t start = 1; start <= 3; ++start) {
    startBus();
    std::unique_lock lock(linesMutex);
    ASSERT_TRUE(logged.wait_for(lock, corv::testing::patience(), [&] { return lines.size() >= start; }));
    lock.unlock();
    events.reset();
    bus.reset();
  }
  runtime_log::set_sink(previous);
  std::lock_guard lock(linesMutex);
  EXPECT_EQ(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_GE(line.level, runtime_log::kDebug) << line.message;
}

TEST_F(HidBusTest, SleepAndWakeTellDevicesSubscribersAndAcknowledge) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  startBus();
  ASSERT_EQ(bus->devices().size(), 1u);
  ASSERT_TRUE(power->registered());
  ASSERT_TRUE(power->deliver(power::Message::CanSleep, 5));
  ASSERT_TRUE(power->waitForAcknowledgements(1));
  ASSERT_TRUE(power->deliver(power::Message::WillSleep, 7));
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->countHeld("power 1") == 1; }));
  ASSERT_TRUE(power->waitForAcknowledgements(2));
  ASSERT_TRUE(power->deliver(power::Message::HasPoweredOn, 9));
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->countHeld("power 0") == 1; }));
  EXPECT_EQ(power->acknowledged(), (std::vector<uint64_t>{5, 7}));  // no acknowledgement of the wake
  EXPECT_EQ(events->snapshot(), (std::vector<std::string>{"plug sim:usb-1", "power 1", "power 0"}));
  bus.reset();  // the last holder may be a job still running: the bus goes with it
  EXPECT_TRUE(power->waitForDeregistrations(1));
}

// The power service delivers on a thread of its own, which cannot end the service (it
// would join itself): a message arriving while the bus's last holder lets go must not
// leave the bus to end on that thread.
TEST_F(HidBusTest, ABusLetGoWhileAPowerMessageArrivesNeverEndsOnTheDeliveringThread) {
  // Messages keep arriving, at most a few dozen ahead of the bus's answers (those a bus
  // had not answered when it ended stay unanswered).
  int64_t delivered = 0;
  int ended = 0;
  RepeatingThread deliverer([&] {
    if (power->deregistrations() != ended) {
      ended = power->deregistrations();
      delivered = int64_t(power->acknowledgementCount());
    }
    if (delivered - int64_t(power->acknowledgementCount()) < 32 &&
        power->deliver(power::Message::CanSleep, uint64_t(delivered) + 1))
      ++delivered;
  });
  EXPECT_EQ(roundsEndedOn(deliverer, 150,
                          [&] { return power->waitForAcknowledgements(power->acknowledgementCount() + 1); }),
            0);
}

// The same for the pairing service, whose changes (a device paired, connected, gone) come
// on its own thread too.
TEST_F(HidBusTest, ABusLetGoWhileAPairingChangeArrivesNeverEndsOnTheReportingThread) {
  bool connected = false;
  RepeatingThread reporter([&] {
    connected = !connected;
    paired->put({"c4:0a:1b:2c:3d:4e", "Mouse", true, connected, false, std::nullopt});
  });
  EXPECT_EQ(roundsEndedOn(reporter, 150, [] { return true; }), 0);
}

TEST_F(HidBusTest, DisconnectedPairedBluetoothDevicesAreListedOnce) {
  manager->set(ConfigItem::Bluetooth, true);
  const std::string vendor = [] {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", CORV_VENDOR_ID);
    return std::string(buf);
  }();
  paired->put({"c4:0a:1b:2c:3d:4e", "Mouse", true, false, false, bluetooth::parseModalias("usb:v" + vendor + "pB023d0001")});
  paired->put({"11:22:33:44:55:66", "Other", true, false, false, bluetooth::parseModalias("usb:v1234pB023d0001")});
  paired->put({"AA:BB:CC:DD:EE:01", "Connected", true, true, false, bluetooth::parseModalias("usb:v" + vendor + "pB024d0001")});
  paired->put({"AA:BB:CC:DD:EE:02", "No record", true, false, true, std::nullopt});
  paired->put({"AA:BB:CC:DD:EE:03", "Unknown", true, false, false, std::nullopt});
  startBus();
  char tmpl[] = "/tmp/corv-bus-XXXXXX";
  ASSERT_TRUE(::mkdtemp(tmpl));
  // The product-id cache identifies the device without a record.
  bus->cachePid("AA:BB:CC:DD:EE:02", 0xB025);
  bus->persistent_data_directory(tmpl);
  auto first = bus->devices();
  auto second = bus->devices();
  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(second.size(), 2u);
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->log.size() == 2; }));
  EXPECT_EQ(events->snapshot(),
            (std::vector<std::string>{"plug /Bluetooth/C4:0A:1B:2C:3D:4E", "plug /Bluetooth/AA:BB:CC:DD:EE:02"}));
  auto mouse = known("/Bluetooth/C4:0A:1B:2C:3D:4E");
  ASSERT_TRUE(mouse);
  EXPECT_EQ(mouse->pid(), 0xB023);
  EXPECT_EQ(mouse->bus_type(), BusType::Bluetooth);
  EXPECT_FALSE(mouse->connected());
  EXPECT_TRUE(mouse->open());  // a paired device that is not connected opens as nothing
  EXPECT_EQ(known("/Bluetooth/AA:BB:CC:DD:EE:02")->bus_type(), BusType::BLE);
  // Unpaired: the refresh removes it.
  paired->remove("c4:0a:1b:2c:3d:4e");
  bus->refresh();
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->countHeld("unplug /Bluetooth/C4:0A:1B:2C:3D:4E") == 1; }));
  std::filesystem::remove_all(tmpl);
}

TEST_F(HidBusTest, BluetoothDevicesAreRefusedWhileBluetoothSupportIsOff) {
  attach(sim::bleMouse("sim:ble-1", 0xB023, "C4:0A:1B:2C:3D:4E"));
  auto usb = sim::usbDevice("sim:usb-b", 0xB123);
  usb.transport.clear();  // no transport and a 0xBxxx product id
  attach(usb);
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  startBus();
  auto all = bus->devices();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->path(), "sim:usb-1");
  manager->set(ConfigItem::Ble, true);
  all = bus->devices();
  EXPECT_EQ(all.size(), 3u);
  EXPECT_TRUE(known("/Bluetooth/C4:0A:1B:2C:3D:4E"));
}

// A second bus in the same process, on a back end of its own with its own devices.
class TwoBackEndsTest : public HidBusTest {
 protected:
  void TearDown() override {
    otherEvents.reset();
    std::weak_ptr<MacOSBus> ending = otherBus;
    otherBus.reset();
    const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
    while (!ending.expired() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(ending.expired()) << "the other bus did not end";
    HidBusTest::TearDown();  // stops the simulator's loop before its devices go
    otherSimulated.clear();
  }

  sim::SimulatedDevice& attachToOther(hid::DeviceInfo info) {
    otherSimulated.push_back(
        sim::SimulatedDevice::attach(otherBackend, std::move(info), simLoop, std::make_shared<sim::VextorDevice>()));
    return *otherSimulated.back();
  }

  void startOtherBus() {
    MacOSBus::Services otherServices;
    otherServices.power = std::make_shared<power::FakeSystemPower>();
    otherServices.paired = std::make_shared<bluetooth::FakePairedDevices>();
    otherBus = MacOSBus::create(manager, otherBackend, otherServices);
    otherEvents = std::make_unique<BusEvents>();
    otherEvents->subscribe(otherBus, otherEvents->token.executor());
  }

  static std::vector<std::string> paths(const std::shared_ptr<MacOSBus>& on) {
    std::vector<std::string> out;
    for (const auto& d : on->devices()) out.push_back(d->path());
    std::sort(out.begin(), out.end());
    return out;
  }

  hid::SimulatedBackend otherBackend;
  std::vector<std::unique_ptr<sim::SimulatedDevice>> otherSimulated;
  std::shared_ptr<MacOSBus> otherBus;
  std::unique_ptr<BusEvents> otherEvents;
};

TEST_F(TwoBackEndsTest, EachBusSeesOpensAndWritesToOnlyItsOwnBackEndsDevices) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  auto& otherDevice = attachToOther(sim::usbDevice("sim:usb-9", 0xC33B));
  startBus();
  startOtherBus();
  // Present before the start: each bus enumerates its own back end.
  EXPECT_EQ(paths(bus), std::vector<std::string>{"sim:usb-1"});
  EXPECT_EQ(paths(otherBus), std::vector<std::string>{"sim:usb-9"});

  // Arriving later: each bus's monitor watches its own back end.
  attach(sim::usbDevice("sim:usb-2", 0xC33C));
  attachToOther(sim::usbDevice("sim:usb-8", 0xC33D));
  ASSERT_TRUE(events->waiter.waitFor([&] { return events->countHeld("plug sim:usb-2") == 1; }));
  ASSERT_TRUE(otherEvents->waiter.waitFor([&] { return otherEvents->countHeld("plug sim:usb-8") == 1; }));
  EXPECT_EQ(paths(bus), (std::vector<std::string>{"sim:usb-1", "sim:usb-2"}));
  EXPECT_EQ(paths(otherBus), (std::vector<std::string>{"sim:usb-8", "sim:usb-9"}));
  EXPECT_EQ(events->count("plug sim:usb-8") + events->count("plug sim:usb-9"), 0u);
  EXPECT_EQ(otherEvents->count("plug sim:usb-1") + otherEvents->count("plug sim:usb-2"), 0u);

  // A device of the other bus opens on the other back end and its writes reach its server.
  std::shared_ptr<MacOSDevice> device;
  for (const auto& d : otherBus->devices())
    if (d->path() == "sim:usb-9") device = std::dynamic_pointer_cast<MacOSDevice>(d);
  ASSERT_TRUE(device);
  ASSERT_TRUE(device->open());
  EXPECT_EQ(outcomeOf(device->write(kPing, false)), Outcome{});
  const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
  while (otherDevice.received().empty() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(otherDevice.received().size(), 1u);
  EXPECT_EQ(otherDevice.received()[0].report, kPing);
  device->close();
}

}  // namespace
}  // namespace vurov::testing
