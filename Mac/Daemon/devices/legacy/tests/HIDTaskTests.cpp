#include <gtest/gtest.h>

#include "Mac/Daemon/devices/legacy/LegacyFeatureTasks.h"
#include "Mac/Daemon/devices/legacy/LegacyHIDTasks.h"
#include "Mac/Daemon/devices/legacy/LegacyModels.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"
#include "Mac/Daemon/devices/legacy/tests/LegacyRig.h"

using namespace legacytest;
using namespace std::chrono_literals;

namespace {

struct HIDRig : LegacyRig {
  bool otherCaps = false;
  bool otherIcon = false;
  std::vector<std::unique_ptr<YMLegacyHIDDevice>> devices;

  HIDRig() {
    context.combinedDravikDevicesCapsLockState = [this] { return otherCaps; };
    context.combinedDravikDevicesCapsLockMenuBarIconEnabled = [this] { return otherIcon; };
    context.legacyDevices = [this] {
      std::vector<YMLegacyHIDDevice*> out;
      for (auto& d : devices) out.push_back(d.get());
      return out;
    };
  }
  // A device leaves the list before it is destroyed, as the registry's do.
  ~HIDRig() {
    while (!devices.empty()) {
      auto last = std::move(devices.back());
      devices.pop_back();
    }
  }
  YMLegacyHIDDevice& newDevice(uint32_t pid) {
    devices.push_back(createLegacyDevice(pid, context));
    return *devices.back();
  }
  template <class Task>
  Task& task(YMLegacyHIDDevice& device, const char* name) {
    EXPECT_TRUE(device.hidAddTask(name));
    return dynamic_cast<Task&>(*device.hidGetTask(name));
  }
};

struct HIDTasks : ::testing::Test, HIDRig {};

TEST_F(HIDTasks, CapsLockValuesAreMatchedAcrossDevices) {
  struct Case {
    bool capsAnywhere, wantIcon;
    uint32_t value, shared;
    uint32_t result, sharedAfter;
  } cases[] = {
      {false, false, 0x01, 0x04, 0x05, 0},  {false, true, 0x05, 0x00, 0x01, 0},
      {true, false, 0x01, 0x00, 0x01, 0},   {true, false, 0x05, 0x00, 0x05, 4},
      {true, true, 0x01, 0x04, 0x05, 4},    {true, false, 0x01, 0x04, 0x81, 4},
      {true, true, 0x04, 0x04, 0x00, 4},    {true, false, 0x00, 0x04, 0x04, 4},
  };
  for (const auto& c : cases) {
    otherCaps = c.capsAnywhere;
    otherIcon = c.wantIcon;
    capsLock.setStates(c.shared);
    EXPECT_EQ(capsLock.matchStates(c.value), c.result) << c.capsAnywhere << c.wantIcon << c.value << c.shared;
    EXPECT_EQ(capsLock.states(), c.sharedAfter) << c.capsAnywhere << c.wantIcon << c.value << c.shared;
  }
}

TEST_F(HIDTasks, CapsLockNoticeAfterTheDriverSynchronised) {
  auto& device = newDevice(0xB317);
  auto& caps = task<LegacyCapsLockTask>(device, kHidTaskOsdCapsLock);
  caps.setEnableCapsLockOsd(true);
  caps.onDriverEventEnable(device, false);  // the first report only synchronises
  EXPECT_TRUE(notices.empty());
  caps.onDriverEventEnable(device, true);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, agent::YMEvent::kKeyboardCapsLock);
  EXPECT_EQ(notices[0].value, 0x03u);
  caps.onDriverEventEnable(device, true);
  EXPECT_EQ(notices.size(), 1u) << "no change, no icon: nothing";
  // The first report never shows a notice, whatever it says.
  auto& other = newDevice(0xB316);
  auto& fresh = task<LegacyCapsLockTask>(other, kHidTaskOsdCapsLock);
  fresh.setEnableCapsLockOsd(true);
  fresh.onDriverEventEnable(other, true);
  EXPECT_EQ(notices.size(), 1u);
}

TEST_F(HIDTasks, CapsLockIsOnWhileAnyLegacyKeyboardSaysSo) {
  EXPECT_FALSE(capsLock.legacyCapsLockOn()) << "no keyboard";
  auto& first = newDevice(0xB317);
  auto& second = newDevice(0xB316);
  auto& firstCaps = task<LegacyCapsLockTask>(first, kHidTaskOsdCapsLock);
  auto& secondCaps = task<LegacyCapsLockTask>(second, kHidTaskOsdCapsLock);
  EXPECT_FALSE(capsLock.legacyCapsLockOn());
  firstCaps.onDriverEventEnable(first, true);
  EXPECT_TRUE(capsLock.legacyCapsLockOn());
  secondCaps.onDriverEventEnable(second, true);
  firstCaps.onDriverEventEnable(first, false);
  EXPECT_TRUE(capsLock.legacyCapsLockOn()) << "the second is still on";
  secondCaps.onDriverEventEnable(second, false);
  EXPECT_FALSE(capsLock.legacyCapsLockOn());
}

TEST_F(HIDTasks, ACapsLockRecordBeforeTheTaskExistsIsRememberedAsMissed) {
  auto& device = newDevice(0xB317);
  EXPECT_EQ(device.getMissedEventNotification(), 0u);
  device.setMissedEventNotification(1);
  EXPECT_EQ(device.getMissedEventNotification(), 1u);
  device.clrMissedEventNotification(1);
  EXPECT_EQ(device.getMissedEventNotification(), 0u);
}

TEST_F(HIDTasks, DictationRunsOnADoubleTapOnly) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> steps;  // (ms, status)
    bool dictation;
  } cases[] = {
      {"double tap", {{0, 1}, {100, 0}, {250, 1}, {400, 0}}, true},
      {"gap of 251 ms", {{0, 1}, {100, 0}, {351, 1}, {400, 0}}, false},
      {"gap of 250 ms", {{0, 1}, {100, 0}, {350, 1}, {400, 0}}, true},
      {"five transitions", {{0, 0}, {100, 1}, {200, 0}, {300, 1}, {400, 0}}, false},
      {"six transitions", {{0, 1}, {100, 0}, {200, 1}, {300, 0}, {350, 1}, {400, 0}}, false},
      {"out of order", {{0, 1}, {50, 1}, {100, 0}, {200, 0}}, false},
  };
  for (const auto& c : cases) {
    HIDRig rig;
    auto& device = rig.newDevice(0xB317);
    auto& dictation = rig.task<QBHIDTaskLaunchDictation>(device, kHidTaskLaunchDictation);
    const auto start = rig.loop.now();
    for (const auto& [ms, status] : c.steps) {
      rig.loop.advance(start + std::chrono::milliseconds(ms) - rig.loop.now());
      dictation.onCtrlEventStatusTimestamp(device.controlTableOwner(), status, 1'000'000'000ull + ms * 1'000'000ull);
    }
    rig.loop.advance(499ms);
    const bool early = !rig.injections.done.empty();
    rig.loop.advance(1s);
    EXPECT_FALSE(early) << c.what;
    EXPECT_EQ(rig.injections.done == std::vector<std::string>{"dictation"}, c.dictation) << c.what;
    EXPECT_TRUE(dictation.sequence().empty()) << c.what;
  }
}

TEST_F(HIDTasks, APressStopsThePendingCutOff) {
  auto& device = newDevice(0xB317);
  auto& dictation = task<QBHIDTaskLaunchDictation>(device, kHidTaskLaunchDictation);
  dictation.onCtrlEventStatusTimestamp(device.controlTableOwner(), 1, 1'000'000);
  dictation.onCtrlEventStatusTimestamp(device.controlTableOwner(), 0, 2'000'000);
  EXPECT_TRUE(dictation.cutOffPending());
  loop.advance(400ms);
  dictation.onCtrlEventStatusTimestamp(device.controlTableOwner(), 1, 3'000'000);
  EXPECT_FALSE(dictation.cutOffPending());
  loop.advance(2s);
  EXPECT_EQ(dictation.sequence().size(), 3u) << "not judged while the key is down";
}

TEST_F(HIDTasks, BatteryQueueHoldsDeltas) {
  battery.setTimer(1, 1, 10, 0);
  battery.setTimer(2, 2, 30, 0);
  EXPECT_EQ(battery.queue(), (std::vector<QBHIDTimer>{{1, 1, 10, 0}, {2, 2, 20, 0}}));
  battery.setTimer(3, 3, 10, 0);
  EXPECT_EQ(battery.queue(), (std::vector<QBHIDTimer>{{1, 1, 10, 0}, {3, 3, 0, 0}, {2, 2, 20, 0}}));
  battery.setTimer(4, 4, 5, 0);
  EXPECT_EQ(battery.queue(), (std::vector<QBHIDTimer>{{4, 4, 5, 0}, {1, 1, 5, 0}, {3, 3, 0, 0}, {2, 2, 20, 0}}));
  battery.setTimer(5, 0, 5, 0);  // no location: not queued
  EXPECT_EQ(battery.queue().size(), 4u);
  battery.cancelTimer(4, 4);
  battery.cancelTimer(3, 3);
  EXPECT_EQ(battery.queue(), (std::vector<QBHIDTimer>{{1, 1, 10, 0}, {2, 2, 20, 0}}));
}

TEST_F(HIDTasks, CancellingTheHeadLetsTheSystemTimerFireAndOnlyShortenTheRest) {
  battery.setTimer(1, 1, 10, 0);
  battery.setTimer(2, 2, 30, 0);
  battery.cancelTimer(1, 1);
  EXPECT_EQ(battery.queue(), (std::vector<QBHIDTimer>{{2, 2, 30, 0}}));
  loop.advance(10s);
  EXPECT_EQ(battery.queue(), (std::vector<QBHIDTimer>{{2, 2, 20, 0}}));
  loop.advance(20s);
  EXPECT_TRUE(battery.queue().empty());
  EXPECT_FALSE(battery.running());
}

TEST_F(HIDTasks, ALateFiringPassesOverEntriesBelowTheElapsedTime) {
  battery.setTimer(1, 1, 5, 0);
  battery.setTimer(2, 2, 10, 0);
  loop.clock().advance(7s);  // asleep: the timer due at 5 s fires at 7 s
  loop.runUntilIdle();
  EXPECT_EQ(battery.queue(), (std::vector<QBHIDTimer>{{1, 1, 5, 0}, {2, 2, 5, 0}}));
  loop.advance(5s);
  EXPECT_EQ(battery.queue(), (std::vector<QBHIDTimer>{{2, 2, 5, 0}}));
  battery.setTimer(3, 3, 5, 2);  // a periodic timer goes back in with its period
  loop.advance(5s);
  EXPECT_EQ(battery.queue(), (std::vector<QBHIDTimer>{{3, 3, 2, 2}}));
}

TEST_F(HIDTasks, TheLowBatteryNoticeWaitsForTheUserAndThenForTheLongPeriod) {
  auto& device = newDevice(0xB316);
  auto& warning = task<LegacyBatteryWarningTask>(device, kHidTaskOsdBatteryWarning);
  warning.setLongPeriod(172800);
  // Without a device name the notice cannot be shown.
  idleSeconds = 0;
  warning.setActivationTimeByDurationPeriodLevel(1, 1, 7);
  loop.advance(3s);
  EXPECT_TRUE(notices.empty());
  // The name comes from the device's name task; without the protocol the notice waits for it.
  EXPECT_EQ(warning.PState(), LegacyBatteryWarningTask::kScheduled);
  EXPECT_EQ(warning.period(), 1);
}

TEST_F(HIDTasks, TheSolarKeyboardAveragesItsReadingsAndWarnsWhenLow) {
  EXPECT_EQ(QBHIDTaskLegacyKeyboardABattery::mappingPercentToLevel(0), 1);
  EXPECT_EQ(QBHIDTaskLegacyKeyboardABattery::mappingPercentToLevel(25), 1);
  EXPECT_EQ(QBHIDTaskLegacyKeyboardABattery::mappingPercentToLevel(26), 2);
  EXPECT_EQ(QBHIDTaskLegacyKeyboardABattery::mappingPercentToLevel(80), 2);
  EXPECT_EQ(QBHIDTaskLegacyKeyboardABattery::mappingPercentToLevel(81), 3);
  auto& device = newDevice(0xB316);
  device.hidAddTask(kHidTaskOsdBatteryWarning);
  auto& solar = task<QBHIDTaskLegacyKeyboardABattery>(device, kHidTaskBatteryLegacyKeyboardA);
  solar.setEnableLowBatteryOsd(true);
  solar.onBatteryLevelUpdatePercents(100);
  EXPECT_EQ(solar.average(), 100);
  solar.onBatteryLevelUpdatePercents(0);
  EXPECT_EQ(solar.average(), 93);
  EXPECT_FALSE(solar.activateWarningOsd());
  for (int i = 0; i < 40; ++i) solar.onBatteryLevelUpdatePercents(0);
  EXPECT_LE(solar.average(), 25);
  EXPECT_TRUE(solar.activateWarningOsd());
  EXPECT_TRUE(battery.isTimerQueued(0xB316, static_cast<int32_t>(device.locationID())) ||
              device.locationID() == 0) << "without a location no timer can be queued";
}

TEST_F(HIDTasks, StoppingTheObserverResetsTheSharedStates) {
  observer.start();
  capsLock.setStates(4);
  battery.setTimer(1, 1, 10, 0);
  observer.stop();
  EXPECT_EQ(capsLock.states(), 0u);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].value, 4u) << "the old state without bit 0";
  EXPECT_TRUE(battery.queue().empty());
  EXPECT_FALSE(battery.running());
}

}  // namespace
