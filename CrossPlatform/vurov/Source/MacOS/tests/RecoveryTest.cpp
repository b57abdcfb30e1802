// Exclusive-access recovery: a device that refuses output reports with an access error
// counts as disconnected and is tried again every 3 s (reopened first when its last
// open failed, then pinged) until a report goes through. The recovery timer counts on
// a fake clock: the test moves it once the timer's thread waits.

#include "BusFixture.h"
#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/tests/FakeTimerClock.h"

namespace vurov::testing {
namespace {

using namespace std::chrono_literals;

const Bytes kMessage = {0x10, 0xFF, 0x00, 0x1A, 0x00, 0x00, 0x5A};
const Bytes kRecoveryPing = {0x10, 0xFF, 0x00, 0x1F, 0x00, 0x00, 0x00};

class RecoveryTest : public BusFixture {
 protected:
  void SetUp() override {
    BusFixture::SetUp();
    services.timerClock = clock;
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
  // Runs the library's queue empty of the attempt's job.
  void drain() { manager->internal_job_queue().run_impl([] {}, "drain").get(); }
  // Enters recovery mode with a refused write (scripted, unless the device is not
  // open at all) and waits until the timer counts down.
  void refuse(std::optional<hid::IoResult> result) {
    if (result) backend.scriptWriteResults("sim:usb-1", {*result});
    EXPECT_THROW(device->write(kMessage, false).get(), VurovException);
    ASSERT_TRUE(ev.waiter.waitFor([&] { return ev.log.size() >= 5; }));
    ASSERT_TRUE(clock->waitForWaits(waits + 1));
    waits = clock->waits();
  }
  // Moves the clock by `by` and waits until the timer's thread waits again (after a
  // step short of the deadline, or after a failed attempt started it again).
  void moveAndWaitForTheNextWait(std::chrono::milliseconds by) {
    clock->advance(by);
    ASSERT_TRUE(clock->waitForWaits(waits + 1));
    waits = clock->waits();
  }

  std::shared_ptr<FakeTimerClock> clock = std::make_shared<FakeTimerClock>();
  size_t waits = 0;
  std::shared_ptr<MacOSDevice> device;
  DeviceEvents ev;
};

TEST_F(RecoveryTest, AccessErrorStartsRecoveryAndAPingEveryThreeSecondsEndsIt) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  open("sim:usb-1");
  refuse(hid::IoResult::ExclusiveAccess);
  EXPECT_EQ(ev.snapshot(), (std::vector<std::string>{"write", "denied", "fast-disconnect", "disconnect", "write-failed"}));
  EXPECT_FALSE(device->connected());
  EXPECT_EQ(device->denied() & 0xFFFFFFFF, 0xE00002C5u);
  EXPECT_TRUE(device->recoveryTimerPending());

  // Nothing happens before the 3 s are up.
  backend.clearCalls();
  moveAndWaitForTheNextWait(2999ms);
  drain();
  EXPECT_EQ(count(hid::SimulatedBackend::CallKind::Write), 0u);

  // The first attempt's ping is refused again: still in recovery, the timer started again.
  ev.clear();
  backend.scriptWriteResults("sim:usb-1", {hid::IoResult::NotPermitted});
  moveAndWaitForTheNextWait(1ms);
  ASSERT_TRUE(ev.waiter.waitFor([&] { return ev.log.size() >= 2; }));
  EXPECT_EQ(ev.snapshot(), (std::vector<std::string>{"write", "write-failed"}));
  EXPECT_EQ(writes(), (std::vector<Bytes>{kRecoveryPing}));
  EXPECT_EQ(device->denied() & 0xFFFFFFFF, 0xE00002E2u);  // the new result replaced the code
  EXPECT_FALSE(device->connected());
  EXPECT_TRUE(device->recoveryTimerPending());

  // The next attempt gets through: access restored, connected, no timer left.
  ev.clear();
  clock->advance(3000ms);
  ASSERT_TRUE(ev.waiter.waitFor([&] { return ev.log.size() >= 3; }));
  EXPECT_EQ(ev.snapshot(), (std::vector<std::string>{"write", "restored", "connect"}));
  EXPECT_TRUE(device->connected());
  EXPECT_EQ(device->denied(), 0u);
  EXPECT_FALSE(device->recoveryTimerPending());
}

TEST_F(RecoveryTest, FailedOpenIsRetriedBeforeThePing) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  backend.scriptOpenResult("sim:usb-1", hid::IoResult::NotPermitted);
  open("sim:usb-1");
  refuse(std::nullopt);  // not open: the write never reaches the device
  EXPECT_EQ(device->denied(), uint64_t{0xE00002CD} | (uint64_t{0xE00002E2} << 32));

  // The open still fails: no ping, another attempt in 3 s.
  backend.clearCalls();
  moveAndWaitForTheNextWait(3000ms);
  EXPECT_EQ(count(hid::SimulatedBackend::CallKind::Open), 1u);
  EXPECT_EQ(count(hid::SimulatedBackend::CallKind::Write), 0u);

  // Now the open succeeds and the ping goes out.
  ev.clear();
  backend.scriptOpenResult("sim:usb-1", hid::IoResult::Success);
  clock->advance(3000ms);
  ASSERT_TRUE(ev.waiter.waitFor([&] { return ev.log.size() >= 3; }));
  EXPECT_EQ(ev.snapshot(), (std::vector<std::string>{"write", "restored", "connect"}));
  EXPECT_EQ(writes(), (std::vector<Bytes>{kRecoveryPing}));
  EXPECT_EQ(device->denied(), 0u);
}

TEST_F(RecoveryTest, TimerEventsOfOtherIdsAndStartsAndStopsWithoutAFailedWrite) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  open("sim:usb-1");
  backend.clearCalls();
  device->onTimerEvent(1);
  EXPECT_TRUE(backend.calls().empty());
  // Stopping when no timer exists still clears the code and checks the connection.
  device->stopBTExclusiveAccessRecoveryMode();
  EXPECT_TRUE(device->connected());
  // Starting twice replaces the timer: one attempt when the time is up.
  device->startBTExclusiveAccessRecoveryMode(0xE00002C5);
  ASSERT_TRUE(clock->waitForWaits(1));
  device->startBTExclusiveAccessRecoveryMode(0xE00002BC);
  ASSERT_TRUE(clock->waitForWaits(2));  // the first wait was cancelled
  EXPECT_EQ(device->denied() & 0xFFFFFFFF, 0xE00002BCu);
  EXPECT_FALSE(device->connected());
  ev.clear();
  clock->advance(3000ms);
  ASSERT_TRUE(ev.waiter.waitFor([&] { return ev.log.size() >= 3; }));
  drain();
  EXPECT_EQ(writes(), (std::vector<Bytes>{kRecoveryPing}));
  EXPECT_EQ(ev.snapshot(), (std::vector<std::string>{"write", "restored", "connect"}));
}

TEST_F(RecoveryTest, LosingTheHardwareEndsRecovery) {
  attach(sim::usbDevice("sim:usb-1", 0xC33A));
  open("sim:usb-1");
  refuse(hid::IoResult::ExclusiveAccess);
  ev.clear();
  device->invalidateHandle();
  ASSERT_TRUE(ev.waiter.waitFor([&] { return !ev.log.empty(); }));
  EXPECT_EQ(ev.snapshot(), (std::vector<std::string>{"restored"}));
  EXPECT_EQ(device->denied() & 0xFFFFFFFF, 0u);
  EXPECT_FALSE(device->recoveryTimerPending());
  // No attempt follows.
  backend.clearCalls();
  clock->advance(3000ms);
  drain();
  EXPECT_TRUE(writes().empty());
}

}  // namespace
}  // namespace vurov::testing
