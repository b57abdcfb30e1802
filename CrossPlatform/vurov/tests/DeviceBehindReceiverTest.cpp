// The device object of a device paired to a simulated receiver: the receiver's
// software-present bit in the configuration handshake and in the shutdown, with the
// exact requests the receiver receives; the pairing records of the device's slot; and the
// connect handling run again after a wake.

#include "CrossPlatform/vurov/tests/ReceiverBusFixture.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>

#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/tests/DeviceEnding.h"
#include "CrossPlatform/vurov/tests/HandshakeText.h"
#include "Simulator/ConfigChangeFeature.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "testing/Patience.h"

namespace vurov::receiver_testing {
namespace {

using Strings = std::vector<std::string>;
using testing::DeviceTraceLines;
using testing::flagsWriteText;
using testing::registerWriteText;
using testing::requestText;

constexpr unsigned kSpecialKeys = 0x1B04;

// A manager whose configuration keeps ResetPolicy2 on, as the library's default does.
class ConfiguringManager : public TestManager {
 public:
  bool config_get(ConfigItem item, bool* value) override {
    *value = item == ConfigItem::ResetPolicy2;
    return true;
  }
};

// Holds the job queue's one worker, from when it reaches this job until released.
class QueueBlock {
 public:
  explicit QueueBlock(executor queue) {
    auto opened = open_.get_future().share();
    auto entered = std::make_shared<std::promise<void>>();
    entered_ = entered->get_future();
    queue.run_job(job(
        [opened, entered] {
          entered->set_value();
          opened.wait();
        },
        nullptr, "blocked by the test"));
  }
  ~QueueBlock() { release(); }
  // Waits until the worker holds here: every job queued before has run.
  bool reached() { return entered_.wait_for(corv::testing::patience()) == std::future_status::ready; }
  void release() {
    if (!released_) open_.set_value();
    released_ = true;
  }

 private:
  std::promise<void> open_;
  std::future<void> entered_;
  bool released_ = false;
};

// Runs `action` once, on the thread that writes it, when the library writes the trace line
// `line`: between what the writer did before the line and what it does after it.
class AtTraceLine {
 public:
  AtTraceLine(std::string line, std::function<void()> action) {
    auto ran = ran_;
    previous_ = runtime_log::set_sink(
        [ran, line = std::move(line), action = std::move(action)](const runtime_log::Record& record) {
          if (record.message != line || ran->claimed.exchange(true)) return;
          action();
          ran->done.set_value();
        });
  }
  ~AtTraceLine() { runtime_log::set_sink(previous_); }
  AtTraceLine(const AtTraceLine&) = delete;
  AtTraceLine& operator=(const AtTraceLine&) = delete;
  // Waits until the action has run.
  bool ran() { return ran_->ended.wait_for(corv::testing::patience()) == std::future_status::ready; }

 private:
  struct Ran {
    std::atomic<bool> claimed{false};
    std::promise<void> done;
    std::future<void> ended = done.get_future();
  };
  std::shared_ptr<Ran> ran_ = std::make_shared<Ran>();
  runtime_log::Sink previous_;
};

// "connect", "connect settings=<0|1>", "disconnect" of a device object.
class ConnectRecorder : public Subscriber<IIDevice::Connect>, public Recorder {
 public:
  ~ConnectRecorder() { retire(); }
  void onConnect(std::shared_ptr<IDevice>) override { add("connect"); }
  void onConnect(std::shared_ptr<IDevice>, bool retained) override {
    add(std::string("connect settings=") + (retained ? "1" : "0"));
  }
  void onDisconnect(std::shared_ptr<IDevice>) override { add("disconnect"); }
};

class DeviceBehindReceiverTest : public ReceiverBusFixture {
 protected:
  void SetUp() override { manager = std::make_shared<ConfiguringManager>(); }
  void TearDown() override {
    EXPECT_TRUE(vurov::testing::uninitAndAwaitEnd(made));
    ReceiverBusFixture::TearDown();
  }

  // A receiver with a device in slot 0 that has firmware information, the configuration
  // cookie (holding `deviceCookie`) and special keys; enumerated.
  void pairAndEnumerate(uint16_t deviceCookie = 0, int32_t receiverPid = 0xC52B, bool bleTorv = false) {
    makeBus(receiverPid, 6, bleTorv);
    auto model = std::make_shared<sim::VextorDevice>();
    firmware = std::make_shared<sim::FirmwareInfoState>(sim::typicalFirmware());
    model->addFeature(sim::firmwareInfoFeature(firmware, 1));
    cookieIndex = model->addFeature(sim::configChangeFeature(cookies));
    model->addFeature(sim::VextorFeature{kSpecialKeys, 0, 0, {}});
    cookies->set(deviceCookie);
    auto mouse = paired(0x4082, "Travel Mouse");
    mouse.device = model;
    receiver->pair(0, mouse);
    get_and_catch(bus->enumerate_devices());
    ASSERT_EQ(errcode, ErrorCode::Success);
    ASSERT_TRUE(slot(0));
  }

  // The device object over slot 0, with the feature whose setter would ask for the
  // handshake (looking it up is the device's first request, unless `lookUp` is false).
  std::shared_ptr<Device> deviceOverSlot(bool lookUp = true) {
    auto d = Device::CreateDevice(manager, slot(0), 0xB);
    d->engine().set_retry_delay([](int) { return 0u; });
    d->engine().set_random([](uint32_t lo, uint32_t) { return lo; });
    made.push_back(d);
    if (lookUp) {
      setter = std::dynamic_pointer_cast<Feature>(d->feature_by_id(kSpecialKeys));
      EXPECT_TRUE(setter);
    }
    return d;
  }

  // What the receiver was sent from `from` on, read as it would read it: its own register
  // requests as "reg <register> <read|write> [value]", requests to the device in slot 0 as
  // "dev <feature index>/<function> <parameters>".
  Strings sentFrom(size_t from) {
    Strings out;
    const auto written = hid->written();
    for (size_t i = from; i < written.size(); ++i) {
      const Bytes& r = written[i];
      if (r[1] == 0xFF && (r[2] == 0x80 || r[2] == 0x81)) {
        if (r[2] == 0x81) {
          char text[16];
          std::snprintf(text, sizeof text, "reg %02x read", r[3]);
          out.push_back(text);
        } else {
          out.push_back(registerWriteText(r[3], r[4], r[5], r[6]));
        }
      } else {
        out.push_back("dev " + requestText(r[2], r[3] >> 4, (r[4] << 8) | r[5]));
      }
    }
    return out;
  }
  // The same without the reads of register 0x00 (the bit operation's own read, and the
  // bus's check of the register after each acknowledged write, which may come between).
  Strings sentWithoutFlagReads(size_t from) {
    Strings out;
    for (auto& line : sentFrom(from))
      if (line != "reg 00 read") out.push_back(line);
    return out;
  }
  // Waits until the bus has checked register 0x00 after `write` (sent from `from` on) and
  // the check has ended. The receiver acknowledges every write of the register, the bus's
  // own as another program's, and the bus then reads the register to see its bits in
  // place: a read that passes through the job queue and the request engine, or that comes
  // after a wait when a check was already running.
  void awaitFlagsCheckAfter(size_t from, const std::string& write) {
    ASSERT_TRUE(eventually([&] {
      const auto sent = sentFrom(from);
      const auto at = std::find(sent.begin(), sent.end(), write);
      return at != sent.end() && std::find(at + 1, sent.end(), "reg 00 read") != sent.end();
    })) << ::testing::PrintToString(sentFrom(from));
    quietIncludingRequests();
  }
  std::string cookieRequest(unsigned function, uint16_t cookie = 0) const {
    return "dev " + requestText(cookieIndex, function, cookie);
  }
  // The write of register 0x00 with the software-present bit set or cleared, as it stands.
  std::string flagsWrite(bool softwarePresent) const { return flagsWriteText(*receiver, softwarePresent); }
  // Releases the receiver bus: the device objects stay, their receiver is gone.
  void dropBus() {
    quiet();
    std::weak_ptr<TavrinBus> weak = bus;
    bus->uninitDevice();
    bus.reset();
    ASSERT_TRUE(eventually([&] { return weak.expired(); }));
  }

  std::shared_ptr<sim::FirmwareInfoState> firmware;
  std::shared_ptr<sim::CookieStore> cookies = std::make_shared<sim::CookieStore>();
  uint8_t cookieIndex = 0;
  std::shared_ptr<Feature> setter;
  std::vector<std::shared_ptr<Device>> made;
};

// ---- the configuration handshake ------------------------------------------------------------

TEST_F(DeviceBehindReceiverTest, FullHandshakeSetsTheSoftwarePresentBitBeforeTheCookieLookup) {
  pairAndEnumerate(0x1234);
  auto device = deviceOverSlot();
  device->set_random([](int, int) { return 0x2000; });
  quiet();
  const size_t from = hid->written().size();
  const auto setBit = flagsWrite(true);
  ASSERT_TRUE(device->set_configured(setter)) << errstring();
  quiet();
  // The bit operation reads the register first; nothing else comes before it.
  const auto sent = sentFrom(from);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "reg 00 read");
  // Software present, the lookup of 0x0020 at the root (after a ping), GetCookie, the reset,
  // the new cookie.
  EXPECT_EQ(sentWithoutFlagReads(from), (Strings{setBit, "dev 0/1 0000", "dev 0/0 0020", cookieRequest(0),
                                                 cookieRequest(1, 0), cookieRequest(1, 0x2001)}));
  EXPECT_TRUE(receiver->softwarePresent());
  EXPECT_TRUE(bus->software_present());
  EXPECT_TRUE(device->receiver_software_present());
  EXPECT_EQ(cookies->cookie(), 0x2001);
  EXPECT_EQ(device->last_read_cookie(), 0x1234);
  EXPECT_TRUE(device->configured());
}

TEST_F(DeviceBehindReceiverTest, SecondDeviceOfTheReceiverFindsTheBitSetAndSendsOnlyItsCookies) {
  pairAndEnumerate();
  auto model = std::make_shared<sim::VextorDevice>();
  model->addFeature(sim::firmwareInfoFeature(firmware, 1));
  auto keysCookies = std::make_shared<sim::CookieStore>();
  const uint8_t keysCookieIndex = model->addFeature(sim::configChangeFeature(keysCookies));
  auto keys = paired(0x405E, "Keys");
  keys.device = model;
  receiver->pair(1, keys);
  get_and_catch(bus->enumerate_devices());
  ASSERT_TRUE(slot(1));
  auto first = deviceOverSlot();
  ASSERT_TRUE(first->set_configured(setter));
  auto second = Device::CreateDevice(manager, slot(1), 0xB);
  made.push_back(second);
  auto cookieFeature = std::dynamic_pointer_cast<Feature>(second->feature_by_id(0x0020));
  ASSERT_TRUE(cookieFeature);
  quiet();
  const size_t from = hid->written().size();
  ASSERT_TRUE(second->set_configured(cookieFeature));
  quiet();
  // Only the second device's GetCookie and SetComplete: the receiver already knows.
  const auto sent = sentFrom(from);
  ASSERT_EQ(sent.size(), 2u) << ::testing::PrintToString(sent);
  EXPECT_EQ(sent[0], "dev " + std::to_string(keysCookieIndex) + "/0 0000");
  EXPECT_EQ(sent[1].substr(0, 8), "dev " + std::to_string(keysCookieIndex) + "/1 ");
  EXPECT_TRUE(second->receiver_software_present());
  EXPECT_EQ(hid->written()[from][1], 0x02);  // under the second slot's device index
}

TEST_F(DeviceBehindReceiverTest, HandshakeWhoseReceiverIsGoneFailsButRemembersAskingIt) {
  pairAndEnumerate();
  auto device = deviceOverSlot();
  dropBus();
  EXPECT_FALSE(device->set_configured(setter));
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
  EXPECT_TRUE(device->receiver_software_present());
  EXPECT_FALSE(device->configured());
  // Not configured, nothing dirty, but the receiver was asked: the shutdown asks it again
  // and reports that it is gone.
  EXPECT_FALSE(device->shutdown());
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
}

// ---- shutdown -------------------------------------------------------------------------------

TEST_F(DeviceBehindReceiverTest, FullShutdownClearsTheBitThenTheCookieAndOnlyOnce) {
  pairAndEnumerate();
  auto device = deviceOverSlot();
  ASSERT_TRUE(device->set_configured(setter));
  const uint16_t cookie = cookies->cookie();
  ASSERT_NE(cookie, 0);
  quiet();
  const size_t from = hid->written().size();
  const auto clearBit = flagsWrite(false);
  ASSERT_TRUE(device->shutdown());
  awaitFlagsCheckAfter(from, clearBit);
  const auto sent = sentFrom(from);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "reg 00 read");
  EXPECT_EQ(sentWithoutFlagReads(from), (Strings{clearBit, cookieRequest(1, 0)}));
  EXPECT_FALSE(receiver->softwarePresent());
  EXPECT_FALSE(bus->software_present());
  EXPECT_EQ(cookies->cookie(), 0);
  EXPECT_FALSE(device->configured());
  EXPECT_TRUE(device->receiver_software_present());  // never cleared

  // Again: the receiver's part completes at once and there is no cookie to clear.
  const size_t after = hid->written().size();
  ASSERT_TRUE(device->shutdown());
  quiet();
  EXPECT_EQ(hid->written().size(), after);
}

TEST_F(DeviceBehindReceiverTest, ConfiguredDeviceWhoseReceiverIsGoneStillShutsDown) {
  pairAndEnumerate();
  auto device = deviceOverSlot();
  ASSERT_TRUE(device->set_configured(setter));
  dropBus();
  EXPECT_TRUE(device->shutdown());
  EXPECT_EQ(errcode, ErrorCode::Success);
  EXPECT_FALSE(device->configured());
  EXPECT_FALSE(device->unowned_but_dirty());
}

TEST_F(DeviceBehindReceiverTest, NeverConfiguredDeviceLeavesTheReceiverAlone) {
  pairAndEnumerate();
  auto device = deviceOverSlot();
  quiet();
  const size_t from = hid->written().size();
  ASSERT_TRUE(device->shutdown());
  quiet();
  EXPECT_EQ(hid->written().size(), from);
  EXPECT_FALSE(device->receiver_software_present());
}

TEST_F(DeviceBehindReceiverTest, HandshakeOvertakenByTheShutdownLeavesTheReceiverUnmarked) {
  pairAndEnumerate();
  auto device = deviceOverSlot();
  quiet();
  const size_t from = hid->written().size();
  future<void> handshake;
  {
    // The handshake's job runs, and its receiver step comes due only after the shutdown's head.
    QueueBlock first(manager->internal_job_queue());
    handshake = device->set_configured_async(setter);
    auto second = std::make_unique<QueueBlock>(manager->internal_job_queue());
    first.release();
    ASSERT_TRUE(second->reached());
    ASSERT_TRUE(device->receiver_software_present());
    auto shutdown = device->shutdown_async();
    second.reset();
    get_and_catch(std::move(shutdown));
    EXPECT_EQ(errcode, ErrorCode::Success);
  }
  get_and_catch(std::move(handshake));
  EXPECT_EQ(errcode, ErrorCode::Success);
  quiet();
  EXPECT_FALSE(receiver->softwarePresent());
  EXPECT_FALSE(bus->software_present());
  EXPECT_FALSE(device->configured());
  for (const auto& line : sentFrom(from)) EXPECT_NE(line.substr(0, 12), "reg 00 write");
}

TEST_F(DeviceBehindReceiverTest, ReceiverShutdownRightAfterSettingTheBitClearsItOnceItIsWritten) {
  // Neither waits for the other's answers. The receiver acknowledges the setting's write,
  // and the bus starts a restore of the register for it; the shutdown may come before that
  // restore has chosen its bits or between its choice and its turn at the register.
  struct Case {
    const char* name;
    // The trace line of the bus during which the shutdown starts; empty: at once after the setting.
    const char* shutdownDuring;
  };
  const Case cases[] = {
      {"shutdown called right after the setting", ""},
      {"shutdown while the restore has chosen to set the bit again",
       "TavrinBus::onRegisterZeroOverwritten() restoring software present and wireless notifications bits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pairAndEnumerate();
    quietIncludingRequests();
    const size_t from = hid->written().size();
    const auto setBit = flagsWrite(true);
    const auto clearBit = flagsWrite(false);
    future<void> cleared;
    future<void> set;
    if (*c.shutdownDuring == 0) {
      set = bus->set_software_present();
      cleared = bus->shutdown_async();
    } else {
      AtTraceLine shutdownThere(c.shutdownDuring, [&] { cleared = bus->shutdown_async(); });
      set = bus->set_software_present();
      ASSERT_TRUE(shutdownThere.ran());
    }
    cleared.get();
    set.get();
    quietIncludingRequests();
    EXPECT_FALSE(receiver->softwarePresent());
    // The clearing found the bit set (it read after the setting's write), so it wrote; no
    // restore due after it set the bit again.
    EXPECT_EQ(sentWithoutFlagReads(from), (Strings{setBit, clearBit}));
    const auto sent = sentFrom(from);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ((Strings{sent[0], sent[1]}), (Strings{"reg 00 read", setBit}));
    // The next case on a receiver of its own.
    bus->uninitDevice();
    bus.reset();
    hid.reset();
  }
}

// ---- pairing records ------------------------------------------------------------------------

TEST_F(DeviceBehindReceiverTest, PairingRecordsComeFromTheReceiver) {
  pairAndEnumerate();
  auto device = deviceOverSlot();
  const auto info = device->pairing_info().get();
  EXPECT_EQ(info.value3_4, 0x4082u);
  // Kept by the slot's hardware device: asking again sends nothing.
  quiet();
  const size_t from = hid->written().size();
  EXPECT_EQ(device->pairing_info().get().value3_4, 0x4082u);
  EXPECT_EQ(hid->written().size(), from);
}

TEST_F(DeviceBehindReceiverTest, BleTorvPairingRecordOfANewerReceiver) {
  pairAndEnumerate(0, 0xC548, true);
  auto device = deviceOverSlot();
  const auto expected = bus->get_ble_torv_pairing_info(0).get();
  const auto info = device->ble_torv_pairing_info().get();
  EXPECT_EQ(info.value2_3, expected.value2_3);
  EXPECT_EQ(info.value4_7, expected.value4_7);
  EXPECT_EQ(info.value1, expected.value1);
  EXPECT_EQ(hid->written().back(), (Bytes{0x10, 0xFF, 0x83, 0xB5, 0x51, 0x00, 0x00}));
}

TEST_F(DeviceBehindReceiverTest, PairingQueriesOfADirectlyAttachedDeviceFailAtOnceWithWrongType) {
  makeBus();
  // The receiver's HID device itself stands for a device on its own link.
  auto direct = Device::CreateDevice(manager, hid, 0xB);
  made.push_back(direct);
  QueueBlock block(manager->internal_job_queue());
  // Answered without the job queue, which is held.
  auto outcome = std::async(std::launch::async, [&] {
    std::vector<ErrorCode> codes;
    clear_last_error();
    get_and_catch(direct->pairing_info());
    codes.push_back(errcode);
    clear_last_error();
    get_and_catch(direct->ble_torv_pairing_info());
    codes.push_back(errcode);
    return codes;
  });
  ASSERT_EQ(outcome.wait_for(corv::testing::patience()), std::future_status::ready);
  EXPECT_EQ(outcome.get(), (std::vector<ErrorCode>{ErrorCode::WrongType, ErrorCode::WrongType}));
}

TEST_F(DeviceBehindReceiverTest, PairingQueryOfADeviceGoneBeforeItsJobFailsWithCaptureExpired) {
  pairAndEnumerate();
  auto device = deviceOverSlot();
  future<PairingInfo> asked;
  {
    QueueBlock block(manager->internal_job_queue());
    asked = device->pairing_info();
    made.clear();
    device->uninitDevice();
    std::weak_ptr<Device> gone = device;
    device.reset();
    // A write thread finishing a request may hold the device a moment longer: the job runs
    // only once the device has ended.
    ASSERT_TRUE(eventually([&] { return gone.expired(); }));
  }
  clear_last_error();
  get_and_catch(std::move(asked));
  EXPECT_EQ(errcode, ErrorCode::CaptureExpired);
}

// ---- after a wake ---------------------------------------------------------------------------

TEST_F(DeviceBehindReceiverTest, ConfirmationRunsTheConnectHandlingOnlyOnceStartedAndConnected) {
  pairAndEnumerate();
  auto device = deviceOverSlot(false);
  auto confirm = [&] {
    // As the manager does it: on the job queue, in its power-change handling.
    manager->internal_job_queue().run_job(job([device] { device->confirm_configuration(); }, nullptr, "wake"));
    quiet();
  };

  // Its connection handling not started yet (no request, no Connect subscriber): nothing
  // but its two lines.
  {
    DeviceTraceLines trace;
    confirm();
    EXPECT_EQ(trace.written(), (Strings{"Device::confirm_configuration(pid = 0x4082) begin...",
                                        "Device::confirm_configuration(pid = 0x4082) ...end"}));
  }
  EXPECT_EQ(device->connection_state(), Device::kNotReported);
  EXPECT_FALSE(device->is_connected_flag());

  // A Connect subscriber starts it while the link is up, nothing reported yet: confirming
  // runs the connect handling, and the settings check that follows finds this host's
  // settings not there.
  ConnectRecorder events;
  events.subscribe(std::static_pointer_cast<Producer<IIDevice::Connect>>(device), events.executor());
  quiet();
  ASSERT_TRUE(events.log().empty());
  EXPECT_EQ(device->connection_state(), Device::kNotReported);
  confirm();
  ASSERT_TRUE(eventually([&] { return events.log().size() >= 2; }));
  quiet();
  EXPECT_EQ(events.log(), (Strings{"connect", "connect settings=0"}));

  // Already reported: confirming again tells the subscribers nothing new.
  events.clear();
  confirm();
  EXPECT_TRUE(events.log().empty());

  // The link went down: nothing to confirm.
  slot(0)->processDisconnect();
  quiet();
  ASSERT_EQ(events.log(), Strings{"disconnect"});
  events.clear();
  confirm();
  EXPECT_TRUE(events.log().empty());
}

}  // namespace
}  // namespace vurov::receiver_testing
