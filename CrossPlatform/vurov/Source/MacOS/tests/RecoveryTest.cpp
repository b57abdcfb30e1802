// Exclusive-access recovery: a device that refuses output reports with an access error
// counts as disconnected and is tried again every 3 s (reopened first when its last
// open failed, then pinged) until a report goes through. The timers run on a manual
// loop: the test moves its clock.

#include "BusFixture.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace vurov::testing {
namespace {

using namespace std::chrono_literals;

// For conditions that no event announces (the timer re-armed after an attempt):
// checked every millisecond, for at most 10 s.
template <class Pred>
bool eventually(Pred pred) {
  for (int i = 0; i < 10000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return pred();
}

const Bytes kMessage = {0x10, 0xFF, 0x00, 0x1A, 0x00, 0x00, 0x5A};
const Bytes kRecoveryPing = {0x10, 0xFF, 0x00, 0x1F, 0x00, 0x00, 0x00};

class RecoveryTest : public BusFixture {
 protected:
  void SetUp() override {
    BusFixture::SetUp();
    services.timers = timers;
  }
  void TearDown() override {
    device.reset();
    BusFixture::TearDown();
  }
  void open(const char* path) {
    startBus();
    device = known(path);
    ASSERT_TRUE(device);
    ev.subscribeAll(device, ev.executor());
  }
  size_t count(hid::SimulatedBackend::CallKind kind) {
    size_t n = 0;
    for (const auto& c : backend.calls()) n += c.kind == kind;
    return n;
  }
  std::vector<Bytes> writes() {
    std::vector<Bytes> out;
    for (const auto& c : backend.calls())
      if (c.kind == hid::SimulatedBackend::CallKind::Write) out.push_back(c.report);
    return out;
  }
  std::shared_ptr<runloop::ManualRunLoop> timers = std::make_shared<runloop::ManualRunLoop>();
  std::shared_ptr<MacOSDevice> device;
  DeviceEvents ev;
};

TEST_F(RecoveryTest, AccessErrorStartsRecoveryAndAPingEveryThreeSecondsEndsIt) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  open("sim:usb-1");
  backend.scriptWriteResults("sim:usb-1", {hid::IoResult::ExclusiveAccess});
  EXPECT_THROW(device->write(kMessage, false).get(), VurovException);
  ASSERT_TRUE(ev.waiter.waitFor([&] { return ev.log.size() >= 5; }));
  EXPECT_EQ(ev.snapshot(), (std::vector<std::string>{"write", "denied", "fast-disconnect", "disconnect", "write-failed"}));
  EXPECT_FALSE(device->connected());
  EXPECT_EQ(device->denied() & 0xFFFFFFFF, 0xE00002C5u);
  EXPECT_TRUE(device->recoveryTimerPending());

  // Nothing happens before the 3 s are up.
  backend.clearCalls();
  timers->advance(2999ms);
  EXPECT_EQ(count(hid::SimulatedBackend::CallKind::Write), 0u);

  // The first attempt's ping is refused again: still in recovery, the timer re-armed.
  ev.clear();
  backend.scriptWriteResults("sim:usb-1", {hid::IoResult::NotPermitted});
  timers->advance(1ms);
  ASSERT_TRUE(ev.waiter.waitFor([&] { return ev.log.size() >= 2; }));
  EXPECT_EQ(ev.snapshot(), (std::vector<std::string>{"write", "write-failed"}));
  ASSERT_TRUE(eventually([&] { return device->recoveryTimerPending(); }));
  EXPECT_EQ(writes(), (std::vector<Bytes>{kRecoveryPing}));
  EXPECT_EQ(device->denied() & 0xFFFFFFFF, 0xE00002E2u);  // the new result replaced the code
  EXPECT_FALSE(device->connected());

  // The next attempt gets through: access restored, connected, no timer left.
  ev.clear();
  timers->advance(3000ms);
  ASSERT_TRUE(ev.waiter.waitFor([&] { return ev.log.size() >= 3; }));
  EXPECT_EQ(ev.snapshot(), (std::vector<std::string>{"write", "restored", "connect"}));
  EXPECT_TRUE(device->connected());
  EXPECT_EQ(device->denied(), 0u);
  EXPECT_FALSE(device->recoveryTimerPending());
  EXPECT_EQ(timers->activeTimers(), 0u);
}

TEST_F(RecoveryTest, FailedOpenIsRetriedBeforeThePing) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  backend.scriptOpenResult("sim:usb-1", hid::IoResult::NotPermitted);
  open("sim:usb-1");
  EXPECT_THROW(device->write(kMessage, false).get(), VurovException);
  ASSERT_TRUE(ev.waiter.waitFor([&] { return ev.log.size() >= 5; }));
  EXPECT_EQ(device->denied(), uint64_t{0xE00002CD} | (uint64_t{0xE00002E2} << 32));

  // The open still fails: no ping, another attempt in 3 s.
  backend.clearCalls();
  timers->advance(3000ms);
  ASSERT_TRUE(eventually([&] { return count(hid::SimulatedBackend::CallKind::Open) == 1; }));
  ASSERT_TRUE(eventually([&] { return device->recoveryTimerPending(); }));
  EXPECT_EQ(count(hid::SimulatedBackend::CallKind::Write), 0u);

  // Now the open succeeds and the ping goes out.
  ev.clear();
  backend.scriptOpenResult("sim:usb-1", hid::IoResult::Success);
  timers->advance(3000ms);
  ASSERT_TRUE(ev.waiter.waitFor([&] { return ev.log.size() >= 3; }));
  EXPECT_EQ(ev.snapshot(), (std::vector<std::string>{"write", "restored", "connect"}));
  EXPECT_EQ(writes(), (std::vector<Bytes>{kRecoveryPing}));
  EXPECT_EQ(device->denied(), 0u);
}

TEST_F(RecoveryTest, TimerEventsOfOtherIdsAndStopsWithoutATimer) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  open("sim:usb-1");
  backend.clearCalls();
  device->onTimerEvent(1);
  EXPECT_TRUE(backend.calls().empty());
  // Stopping when no timer exists still clears the code and checks the connection.
  device->stopBTExclusiveAccessRecoveryMode();
  EXPECT_TRUE(device->connected());
  // Starting twice replaces the timer: one pending timer on the loop.
  device->startBTExclusiveAccessRecoveryMode(0xE00002C5);
  device->startBTExclusiveAccessRecoveryMode(0xE00002BC);
  EXPECT_EQ(timers->activeTimers(), 1u);
  EXPECT_EQ(device->denied() & 0xFFFFFFFF, 0xE00002BCu);
  EXPECT_FALSE(device->connected());
}

TEST_F(RecoveryTest, LosingTheHardwareEndsRecovery) {
  auto& sim = attach(sim::usbDevice("sim:usb-1", 0xC33A));
  (void)sim;
  open("sim:usb-1");
  backend.scriptWriteResults("sim:usb-1", {hid::IoResult::ExclusiveAccess});
  EXPECT_THROW(device->write(kMessage, false).get(), VurovException);
  ASSERT_TRUE(ev.waiter.waitFor([&] { return ev.log.size() >= 5; }));
  ev.clear();
  device->invalidateHandle();
  ASSERT_TRUE(ev.waiter.waitFor([&] { return !ev.log.empty(); }));
  EXPECT_EQ(ev.snapshot(), (std::vector<std::string>{"restored"}));
  EXPECT_EQ(device->denied() & 0xFFFFFFFF, 0u);
  EXPECT_FALSE(device->recoveryTimerPending());
  EXPECT_EQ(timers->activeTimers(), 0u);
}

}  // namespace
}  // namespace vurov::testing
