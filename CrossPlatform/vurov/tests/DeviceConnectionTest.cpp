// The device object's connection lifecycle: hardware connects and disconnects, the
// library's active state, input diverted to another computer, the four timers, and the
// simple operations of the object (connected, abandon, removal).

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>
#include <utility>

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/tests/DeviceLifecycleRig.h"
#include "Simulator/ConfigChangeFeature.h"
#include "Simulator/FirmwareInfoFeature.h"

namespace vurov::testing {
namespace {

using Events = std::vector<std::string>;

class DeviceConnectionTest : public ::testing::Test {
 protected:
  // A device whose events are recorded (a Connect subscriber starts its connecting).
  void make(std::map<ConfigItem, bool> config = {}) {
    model_ = std::make_shared<sim::VextorDevice>();
    rig_ = std::make_unique<LifecycleRig>(model_, BusType::USB, std::move(config));
    rig_->log->attach(rig_->device);
    rig_->settle();
  }
  Device& device() { return *rig_->device; }
  Events events() { return rig_->log->events(); }
  void connect() {
    rig_->hardware->connect();
    rig_->settle();
  }
  void disconnect() {
    rig_->hardware->disconnect();
    rig_->settle();
  }

  std::shared_ptr<sim::VextorDevice> model_;
  std::unique_ptr<LifecycleRig> rig_;
};

TEST_F(DeviceConnectionTest, ConnectedStartsConnectingOnceAndProducesNoEvent) {
  model_ = std::make_shared<sim::VextorDevice>();
  rig_ = std::make_unique<LifecycleRig>(model_);
  rig_->hardware->connect();  // nothing follows the hardware device yet: unseen
  rig_->settle();
  EXPECT_EQ(rig_->hardware->Producer<IIHardwareDevice::Connect>::subscriptions_total(), 0u);
  EXPECT_TRUE(device().connected());
  EXPECT_TRUE(device().connected());
  EXPECT_EQ(rig_->hardware->Producer<IIHardwareDevice::Connect>::subscriptions_total(), 1u);
  EXPECT_EQ(rig_->hardware->Producer<IIHardwareDevice::Read>::subscriptions_total(), 1u);
  EXPECT_EQ(device().connection_state(), Device::kReportedConnected);
  rig_->log->attach(rig_->device);
  // The hardware connect that follows finds state 2: no onConnect either.
  connect();
  EXPECT_EQ(events(), Events{});
  EXPECT_EQ(rig_->timer(Device::kFwcheckTimer)->starts(), std::vector<int32_t>{1000});
}

TEST_F(DeviceConnectionTest, DisconnectRightAfterCreationIsReportedOnce) {
  make();
  disconnect();
  disconnect();
  EXPECT_EQ(events(), Events{"disconnect"});
  EXPECT_EQ(device().connection_state(), Device::kReportedDisconnected);
}

TEST_F(DeviceConnectionTest, TwoConnectsReportOnceAndArmTheFirmwareCheck) {
  make({{ConfigItem::ResetPolicy2, false}});
  connect();
  connect();
  EXPECT_EQ(events(), (Events{"connect", "connect(lost)"}));
  EXPECT_EQ(rig_->timer(Device::kFwcheckTimer)->starts(), std::vector<int32_t>{1000});
  connect();  // the timer runs: left alone
  EXPECT_EQ(rig_->timer(Device::kFwcheckTimer)->starts(), std::vector<int32_t>{1000});
}

TEST_F(DeviceConnectionTest, WithoutResetPolicy2AConnectReportsSettingsLostAndDueFirmwareCheck) {
  make({{ConfigItem::ResetPolicy2, false}});
  connect();
  EXPECT_EQ(events(), (Events{"connect", "connect(lost)"}));
  EXPECT_TRUE(device().need_fwcheck());
}

TEST_F(DeviceConnectionTest, WithResetPolicy2AnUnconfiguredDeviceIsReportedWithSettingsLost) {
  make();
  connect();
  ASSERT_TRUE(rig_->settleUntil([&] { return events().size() == 2; }));
  EXPECT_EQ(events(), (Events{"connect", "connect(lost)"}));
  // The check's empty request wrote nothing.
  EXPECT_TRUE(rig_->hardware->writes().empty());
}

// A link that flaps faster than the settings checks end: one check runs at a time and
// only the latest connection's settings are told. The device is configured, so its check
// asks the device; the model's answers are held while the link flaps, and the rig's
// requests wait for held answers however long the flapping takes, so no check can end
// before the flapping does, neither with a connection's settings nor by a time-out.
TEST_F(DeviceConnectionTest, AFlappingLinkTellsOnlyItsLatestConnectionsSettings) {
  make();
  rig_->markConfigured();
  rig_->hardware->holdAnswers();
  constexpr int kFlaps = 200;
  for (int i = 0; i < kFlaps; ++i) {
    rig_->hardware->disconnect();
    rig_->hardware->connect();
    rig_->settle();  // each change reaches the device object
  }
  const Events flapping = events();
  EXPECT_EQ(std::count(flapping.begin(), flapping.end(), "connect(lost)"), 0);
  rig_->hardware->releaseAnswers();
  ASSERT_TRUE(rig_->settleUntil([&] {
    const Events e = events();
    return !e.empty() && e.back() == "connect(lost)";
  }));
  rig_->settle();
  const Events e = events();
  EXPECT_GE(std::count(e.begin(), e.end(), "connect"), 1);
  EXPECT_EQ(std::count(e.begin(), e.end(), "connect(lost)"), 1);
  EXPECT_EQ(e.back(), "connect(lost)");
}

// The hardware's link changes reach the device object coalesced: those that come while
// it is busy cost one delivery, which carries out the disconnection among them and then
// the latest state.
TEST_F(DeviceConnectionTest, LinkChangesWhileTheObjectIsBusyEndInTheLatestState) {
  make({{ConfigItem::ResetPolicy2, false}});
  connect();
  ASSERT_EQ(events(), (Events{"connect", "connect(lost)"}));
  std::promise<void> release;
  device().internal_job_queue().run_job(job([held = release.get_future().share()] { held.wait(); },
                                            job::invoker::create(), "the test keeps the device busy"));
  for (int i = 0; i < 1000; ++i) {
    rig_->hardware->disconnect();
    rig_->hardware->connect();
  }
  rig_->hardware->settle();  // every change has reached the device object
  release.set_value();
  rig_->settle();
  EXPECT_EQ(events(), (Events{"connect", "connect(lost)", "disconnect", "connect", "connect(lost)"}));
  EXPECT_EQ(device().connection_state(), Device::kReportedConnected);
}

TEST_F(DeviceConnectionTest, ConnectWhileInactive) {
  struct Case {
    bool configured;
    std::vector<int32_t> deactivation;
  };
  for (const Case& c : {Case{false, {}}, Case{true, {5000}}}) {
    SCOPED_TRACE(c.configured);
    make();
    rig_->manager->setActive(false);
    rig_->settle();
    if (c.configured) rig_->markConfigured();
    connect();
    EXPECT_EQ(events(), Events{});
    EXPECT_FALSE(device().is_connected_flag());
    EXPECT_EQ(rig_->timer(Device::kDeactivateTimer)->starts(), c.deactivation);
  }
}

TEST_F(DeviceConnectionTest, GoingInactiveAndActiveWhileConnected) {
  make({{ConfigItem::ResetPolicy2, false}});
  connect();
  rig_->log->clear();
  rig_->manager->setActive(false);
  rig_->settle();
  EXPECT_EQ(events(), Events{"disconnect"});
  // Not configured (ResetPolicy2 off never counts as configured): no deactivation.
  EXPECT_TRUE(rig_->timer(Device::kDeactivateTimer)->starts().empty());
  const int stops = rig_->timer(Device::kDeactivateTimer)->stops();
  rig_->manager->setActive(true);
  rig_->settle();
  EXPECT_EQ(events(), (Events{"disconnect", "connect", "connect(lost)"}));
  EXPECT_GT(rig_->timer(Device::kDeactivateTimer)->stops(), stops);
}

TEST_F(DeviceConnectionTest, DisconnectStopsTimersAndEndsQuarantine) {
  make({{ConfigItem::ResetPolicy2, false}});
  connect();
  device().set_retries(0, 0, 60);
  rig_->hardware->setAnswering(false);
  EXPECT_EQ(get_and_catch(device().send({0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01}, Cached::No, {}, {}, 0,
                                         RequestOptions::None)),
            std::vector<Byte>{});
  EXPECT_EQ(errcode, ErrorCode::NoResponse);
  rig_->settle();
  EXPECT_TRUE(device().quarantined());
  EXPECT_EQ(rig_->timer(Device::kQuarantineTimer)->starts(), std::vector<int32_t>{60000});
  EXPECT_EQ(events(), (Events{"connect", "connect(lost)", "unresponsive"}));
  disconnect();
  EXPECT_FALSE(device().quarantined());
  EXPECT_FALSE(rig_->timer(Device::kQuarantineTimer)->running());
  // A quarantine timer that fires anyway finds nothing to end.
  device().onTimerEvent(Device::kQuarantineTimer);
  rig_->settle();
  EXPECT_EQ(events(), (Events{"connect", "connect(lost)", "unresponsive", "disconnect"}));
}

TEST_F(DeviceConnectionTest, QuarantineEndsWithItsTimer) {
  make({{ConfigItem::ResetPolicy2, false}});
  connect();
  device().set_retries(0, 0, 60);
  rig_->hardware->setAnswering(false);
  get_and_catch(device().send({0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01}, Cached::No, {}, {}, 0, RequestOptions::None));
  rig_->settle();
  ASSERT_TRUE(rig_->timer(Device::kQuarantineTimer)->fire());
  rig_->settle();
  EXPECT_FALSE(device().quarantined());
  EXPECT_EQ(events(), (Events{"connect", "connect(lost)", "unresponsive", "unresponsive-timeout"}));
  // Unknown timer ids are ignored.
  device().onTimerEvent(7);
}

TEST_F(DeviceConnectionTest, FirmwareCheckTimerWaitsForASecondWithoutReports) {
  make({{ConfigItem::ResetPolicy2, false}});
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  std::mutex clock_mutex;
  device().engine().set_clock([&] {
    std::lock_guard lock(clock_mutex);
    return now;
  });
  connect();
  connect();  // arms the firmware-check timer
  rig_->hardware->inject({0x11, 0xFF, 0x05, 0x00, 0x01});
  rig_->settle();
  {
    std::lock_guard lock(clock_mutex);
    now += std::chrono::milliseconds(400);
  }
  auto timer = rig_->timer(Device::kFwcheckTimer);
  ASSERT_TRUE(timer->fire());
  rig_->settle();
  EXPECT_EQ(timer->starts(), (std::vector<int32_t>{1000, 1000})) << "restarted";
  EXPECT_TRUE(rig_->hardware->writes().empty());
  {
    std::lock_guard lock(clock_mutex);
    now += std::chrono::milliseconds(1200);
  }
  ASSERT_TRUE(timer->fire());
  rig_->settle();
  EXPECT_EQ(timer->starts().size(), 2u);
  // The check ran: without firmware information known yet it is skipped and clears the flag.
  EXPECT_TRUE(rig_->settleUntil([&] { return !device().need_fwcheck(); }));
  EXPECT_TRUE(rig_->hardware->writes().empty());
}

TEST_F(DeviceConnectionTest, DiversionToAnotherComputer) {
  make({{ConfigItem::ResetPolicy2, false}});
  connect();
  rig_->log->clear();
  rig_->diversion->set(true, false);
  rig_->settle();
  EXPECT_EQ(events(), Events{"disconnect"});
  // The keyboard ends while the pointer stays diverted: only the flags change.
  rig_->diversion->set(true, true);
  rig_->settle();
  rig_->diversion->set(false, true);
  rig_->settle();
  EXPECT_EQ(events(), Events{"disconnect"});
  // A hardware connect while diverted reports nothing.
  connect();
  EXPECT_EQ(events(), Events{"disconnect"});
  rig_->diversion->set(false, false);
  rig_->settle();
  EXPECT_EQ(events(), (Events{"disconnect", "connect", "connect(lost)"}));
}

TEST_F(DeviceConnectionTest, AccessDeniedIsPassedOn) {
  make();
  rig_->hardware->accessDenied();
  rig_->settle();
  EXPECT_EQ(events(), Events{"access-denied"});
}

TEST_F(DeviceConnectionTest, AbandonFailsEveryLaterRequest) {
  make({{ConfigItem::ResetPolicy2, false}});
  connect();
  device().abandon();
  get_and_catch(device().send({0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01}, Cached::No, {}, {}, 0, RequestOptions::None));
  EXPECT_EQ(errcode, ErrorCode::Abandoned);
}

TEST_F(DeviceConnectionTest, UninitStopsFollowingTheHardwareDevice) {
  make({{ConfigItem::ResetPolicy2, false}});
  connect();
  device().uninitDevice();
  EXPECT_TRUE(device().isRemoved());
  EXPECT_EQ(rig_->hardware->Producer<IIHardwareDevice::Connect>::subscriptions_total(), 0u);
  EXPECT_EQ(rig_->hardware->Producer<IIHardwareDevice::Read>::subscriptions_total(), 0u);
  EXPECT_EQ(rig_->hardware->closes(), 1);
  get_and_catch(device().send({0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01}, Cached::No, {}, {}, 0, RequestOptions::None));
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
}

TEST_F(DeviceConnectionTest, TheLastReferenceDroppedDuringARequestEndsTheDeviceOnItsWriteThread) {
  make({{ConfigItem::ResetPolicy2, false}});
  connect();
  // The first request's answer is held until the device was let go.
  rig_->hardware->holdAnswers();
  std::weak_ptr<Device> weak = rig_->device;
  auto answer = device().send({0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01}, Cached::No, {}, {}, 0, RequestOptions::None);
  auto queued = device().send({0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01}, Cached::No, {}, {}, 0, RequestOptions::None);
  while (rig_->hardware->writes().empty()) std::this_thread::yield();
  // From here only the write thread, waiting for the first answer, holds the device.
  rig_->device.reset();
  EXPECT_FALSE(weak.expired());
  rig_->hardware->releaseAnswers();
  EXPECT_EQ(answer.get().size(), 20u);
  ASSERT_TRUE(rig_->settleUntil([&] { return weak.expired(); }));
  clear_last_error();
  get_and_catch(std::move(queued));
  // The device ends once the write thread lets go of it after the first request, and the
  // queued one fails unwritten. The delivery of the first answer holds the device for a
  // moment too: when the write thread lets go within that moment, it serves the queued
  // request first, and the device ends after that one.
  if (errcode == ErrorCode::DeviceRemoved) {
    EXPECT_EQ(rig_->hardware->writes().size(), 1u);
  } else {
    EXPECT_EQ(errcode, ErrorCode::Success);
    EXPECT_EQ(rig_->hardware->writes().size(), 2u);
  }
}

// Command monitors see each command written and each failed attempt, once one subscribed;
// report subscribers see each report with its classification while the library is active.
struct TrafficLog : Subscriber<IIDevice::CommandMonitor>, Subscriber<IIDevice::Report> {
  void onCommandSent(std::vector<Byte> command) override { add("sent " + std::to_string(command.size())); }
  void onCommandFailed(ErrorCode code, uint32_t) override { add(std::string("failed ") + error_code_name(code)); }
  void onReport(std::vector<Byte>, uint32_t, uint32_t, IIDevice::ReportType type) override {
    add("report " + std::to_string(static_cast<int>(type)));
  }
  void add(std::string line) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(lines, {});
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

TEST_F(DeviceConnectionTest, CommandMonitorsAndReportSubscribers) {
  make({{ConfigItem::ResetPolicy2, false}});
  connect();
  const std::vector<Byte> getFeatureSet{0x10, 0xFF, 0x00, 0x0B, 0x00, 0x01};
  TrafficLog traffic;
  // Before any monitor subscribed nothing is produced for the monitors.
  traffic.Subscriber<IIDevice::Report>::subscribe(rig_->device, safe_executor(immediate().get_executor_impl()));
  device().send(getFeatureSet, Cached::No, {}, {}, 0, RequestOptions::None).get();
  rig_->settle();
  EXPECT_EQ(traffic.take(), (std::vector<std::string>{"report 1"}));
  traffic.Subscriber<IIDevice::CommandMonitor>::subscribe(rig_->device,
                                                         safe_executor(immediate().get_executor_impl()));
  device().send(getFeatureSet, Cached::No, {}, {}, 0, RequestOptions::None).get();
  rig_->settle();
  EXPECT_EQ(traffic.take(), (std::vector<std::string>{"sent 6", "report 1"}));
  // A silent device: the one attempt fails with NoResponse and the monitors hear of it.
  device().set_retries(0, 0, 0);
  rig_->hardware->setAnswering(false);
  get_and_catch(device().send(getFeatureSet, Cached::No, {}, {}, 0, RequestOptions::None));
  rig_->settle();
  EXPECT_EQ(traffic.take(), (std::vector<std::string>{"sent 6", "failed NoResponse"}));
  // While the library is inactive no report reaches the subscribers.
  rig_->manager->setActive(false);
  rig_->settle();
  rig_->hardware->inject({0x11, 0xFF, 0x00, 0x0B, 0x00, 0x01});
  rig_->settle();
  EXPECT_EQ(traffic.take(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vurov::testing
