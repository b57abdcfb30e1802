// The feature tasks end to end: the device object's requests go through the event-service
// client to a fake driver hosting a simulated device, whose answers come back as records.
#include <gtest/gtest.h>

#include "Mac/Daemon/devices/legacy/LegacyFeatureTasks.h"
#include "Mac/Daemon/devices/legacy/LegacyGestureDevice.h"
#include "Mac/Daemon/devices/legacy/YMLegacyHIDDevice.h"
#include "Mac/Daemon/devices/legacy/tests/LegacyRig.h"
#include "Simulator/BatteryFeatures.h"
#include "Simulator/FnInversionFeatures.h"
#include "Simulator/IdentityFeatures.h"
#include "Simulator/LegacyButtonSwapFeature.h"
#include "Simulator/LegacyDivertedControlsFeature.h"
#include "Simulator/LegacyTouchpadFeature.h"
#include "Simulator/LightingFeatures.h"

using namespace legacytest;
using namespace std::chrono_literals;
using driverclient::FeatureReport;

namespace {

struct Tasks : ::testing::Test, LegacyRig {};

TEST_F(Tasks, DiscoveryEndsOnceInSupportedOrNot) {
  connect(0xB010);
  EXPECT_TRUE(device->isSupportedVextor200());
  EXPECT_EQ(configurations, 1);
  // A second root answer while discovery is over only logs.
  driver->deliver(driverclient::makeRecord(driverclient::kRecordFeaturePresence, 0,
                                           driverclient::encodeFeatureQuery({2, 0, 0})));
  loop.runUntilIdle();
  EXPECT_EQ(configurations, 1);
  EXPECT_TRUE(device->isSupportedVextor200());
  EXPECT_FALSE(device->vxr200AddFeatureChecked(0x0000));
  EXPECT_FALSE(device->vxr200AddFeatureChecked(0x4242)) << "no task serves it";
  EXPECT_TRUE(device->vxr200AddFeatureChecked(0x0005));
  EXPECT_FALSE(device->vxr200AddFeatureChecked(0x0005)) << "exists already";
}

TEST_F(Tasks, APresenceAnswerOfAbsentStopsTheTaskAndNothingMoreIsSent) {
  connect(0xB010);
  for (uint16_t feature : {0x0005, 0x1000, 0x1981, 0x1B00, 0x2001, 0x40A0, 0x40A2, 0x6110}) {
    auto& task = add(feature);
    EXPECT_EQ(task.State(), LegacyFeatureTask::kStopped) << std::hex << feature;
    EXPECT_FALSE(task.supported());
    EXPECT_TRUE(requests().empty()) << std::hex << feature;
  }
}

TEST_F(Tasks, ButtonSwapReadsThenWritesWhatIsAsked) {
  auto swap = std::make_shared<sim::Guarded<sim::LegacyButtonSwap>>();
  sim->addFeature(sim::legacyButtonSwapFeature(swap));
  connect(0xB00D);
  auto& task = add(0x2001);
  EXPECT_EQ(requests(), (std::vector<Request>{{0x2001, 0, {}}}));
  EXPECT_TRUE(task.ready());
  auto* swapTask = dynamic_cast<Vxr200Task2001*>(&task);
  swapTask->setButtonSwap(true);
  loop.runUntilIdle();
  EXPECT_EQ(requests(), (std::vector<Request>{{0x2001, 0, {}}, {0x2001, 1, {1}}}));
  EXPECT_TRUE(swap->get().swapped);
  EXPECT_EQ(task.PState(), 3311);
}

TEST_F(Tasks, AWriteAnsweredWithAnErrorStopsTheTask) {
  sim::VextorFeature refusing{0x2001, 0, 0, {}};
  refusing.functions[0] = [](const sim::FunctionCall&) -> sim::Answer { return sim::Bytes{0}; };
  refusing.functions[1] = [](const sim::FunctionCall&) -> sim::Answer { return sim::vextor::Error::HwError; };
  sim->addFeature(refusing);
  connect(0xB00D);
  auto& task = add(0x2001);
  dynamic_cast<Vxr200Task2001&>(task).setButtonSwap(true);
  loop.runUntilIdle();
  EXPECT_EQ(requests().back(), (Request{0x2001, 1, {1}}));
  EXPECT_EQ(task.State(), LegacyFeatureTask::kStopped);
}

TEST_F(Tasks, FnInversionOutOfTheBoxTakesTheDevicesDefault) {
  struct Case {
    bool current;
    std::vector<Request> written;
  } cases[] = {{false, {{0x40A2, 1, {1}}}}, {true, {}}};
  for (const auto& c : cases) {
    LegacyRig rig;
    auto fn = std::make_shared<sim::Guarded<sim::FnInversionState>>();
    fn->change([&](sim::FnInversionState& s) {
      s.hosts[0].state = c.current;
      s.hosts[0].defaultState = true;
    });
    rig.sim->addFeature(sim::fnInversionDefaultFeature(fn));
    rig.connect(0xB317);
    rig.add(0x40A2);
    std::vector<Request> expected{{0x40A2, 0, {}}};
    expected.insert(expected.end(), c.written.begin(), c.written.end());
    EXPECT_EQ(rig.requests(), expected) << c.current;
    auto* task = dynamic_cast<Vxr200TaskFnInversion*>(rig.device->featureTask(0x40A2));
    EXPECT_EQ(task->uiDefaultState(), 0);
    const auto stored = rig.info->getValueByKeyFromDeviceInfo(LegacyFeatureTask::persistentKey("FNIDEF", 0xB317, addressOf(1)));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->readInteger(), 0);
    ASSERT_EQ(rig.settingsUpdates.size(), 1u);
    EXPECT_EQ(rig.settingsUpdates[0].second.get("useFKeysAsStandard")->readBool(), false);
    EXPECT_TRUE(fn->get().hosts[0].state);
  }
}

TEST_F(Tasks, FnInversionOfTheSolarKeyboardSendsTheValueOthersItsInverse) {
  for (auto [pid, expected] : {std::pair{0xB316u, uint8_t{1}}, std::pair{0xB317u, uint8_t{0}}}) {
    LegacyRig rig;
    rig.sim->addFeature(sim::fnInversionFeature(std::make_shared<sim::Guarded<sim::FnInversionState>>()));
    rig.connect(pid);
    auto& task = rig.add(0x40A0);
    dynamic_cast<Vxr200TaskFnInversion&>(task).setFnKeyInversion(true);
    rig.loop.runUntilIdle();
    const auto sent = rig.requests();
    ASSERT_EQ(sent.size(), 2u) << std::hex << pid;
    EXPECT_EQ(sent[1], (Request{0x40A0, 1, {expected}})) << std::hex << pid;
  }
}

TEST_F(Tasks, NameAndTypeAreReadInPartsStoredAndFiltered) {
  sim->addFeature(sim::deviceNameTypeFeature("Corvane Test Mouse XL", 3));
  std::vector<std::string> updates;
  context.updateNameAndType = [&](uint32_t, const std::string&, int type, const std::string& name) {
    updates.push_back(std::to_string(type) + " " + name);
  };
  connect(0xB010);
  auto& task = dynamic_cast<Vxr200Task0005&>(add(0x0005));
  EXPECT_EQ(requests(), (std::vector<Request>{{0x0005, 0, {}}, {0x0005, 1, {0}}, {0x0005, 1, {16}}, {0x0005, 2, {}}}));
  EXPECT_EQ(task.name(), "Corvane Test Mouse XL");
  EXPECT_EQ(task.filteredName(), "Test Mouse XL");
  EXPECT_EQ(task.deviceType(), 3);
  EXPECT_EQ(updates, std::vector<std::string>{"3 Test Mouse XL"});
  EXPECT_EQ(info->getValueByKeyFromDeviceInfo(LegacyFeatureTask::persistentKey("DEVNAME", 0xB010, addressOf(1))),
            plist::Value(std::string("Corvane Test Mouse XL")));
}

TEST_F(Tasks, ANameAnswerThatAddsNothingIsAskedForThreeTimesAtMost) {
  sim->addFeature(sim::deviceNameTypeFeature(std::string("Corva\0ne Mouse", 14), 3));
  connect(0xB010);
  auto& task = add(0x0005);
  const auto sent = requests();
  EXPECT_EQ(sent, (std::vector<Request>{{0x0005, 0, {}}, {0x0005, 1, {0}}, {0x0005, 1, {5}}, {0x0005, 1, {5}},
                                       {0x0005, 1, {5}}}));
  EXPECT_EQ(task.State(), LegacyFeatureTask::kStopped);
  EXPECT_FALSE(dynamic_cast<Vxr200Task0005&>(task).name());
}

TEST_F(Tasks, ErrorsStopTheTasks) {
  struct Case {
    uint16_t feature;
    FeatureReport bad;
  } cases[] = {
      {0x0005, {0, driverclient::kVxrResponse, 0x0005, 0, {}}},         // a count without payload
      {0x1B00, {0, driverclient::kVxrError, 0x1B00, 0, {5}}},           // the count answered with an error
      {0x6110, {0, driverclient::kVxrTimeout, 0x6110, 0, {}}},          // the information timed out
      {0x1000, {0, driverclient::kVxrTimeout, 0x1000, 0, {}}},          // battery: error or time-out
  };
  for (const auto& c : cases) {
    LegacyRig rig;
    rig.connect(0xB010);
    // Absent from the simulated device: the presence answer comes by hand, then the bad answer.
    rig.driver->script().version = 2;
    rig.device->vxr200AddFeatureChecked(c.feature);
    rig.loop.runUntilIdle();
    auto* task = rig.device->featureTask(c.feature);
    ASSERT_EQ(task->State(), LegacyFeatureTask::kStopped) << "absent";
  }
  // With the feature present the bad answers stop them.
  for (const auto& c : cases) {
    LegacyRig rig;
    rig.sim->addFeature(sim::VextorFeature{c.feature, 0, 0, {}});
    rig.connect(0xB010);
    rig.add(c.feature);
    rig.answer(c.bad);
    EXPECT_EQ(rig.device->featureTask(c.feature)->State(), LegacyFeatureTask::kStopped) << std::hex << c.feature;
  }
}

TEST_F(Tasks, BacklightPeriodsAndNotices) {
  auto backlight = std::make_shared<sim::Guarded<sim::Backlight>>();
  sim->addFeature(sim::keyboardBacklightFeature(backlight));
  connect(0xB317);
  auto& task = dynamic_cast<Vxr200Task1981&>(add(0x1981));
  task.setPeriod(15);
  loop.runUntilIdle();
  EXPECT_TRUE(requests().empty());
  task.setPeriod(180);
  loop.runUntilIdle();
  EXPECT_EQ(requests(), (std::vector<Request>{{0x1981, 0, {0xB4}}}));
  task.enableOsd(false);
  driver->deviceNotification(sim::keyboardBacklightEvent(*sim, 0, 3, 0, 2));
  loop.runUntilIdle();
  EXPECT_TRUE(notices.empty());
  task.enableOsd(true);
  driver->deviceNotification(sim::keyboardBacklightEvent(*sim, 0, 3, 0, 2));
  driver->deviceNotification(sim::keyboardBacklightEvent(*sim, 0, 3, 0, 0));
  loop.runUntilIdle();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].kind, agent::YMEvent::kBacklight);
  EXPECT_EQ(notices[0].value, 102u);
  EXPECT_EQ(notices[1].value, 3u);
}

TEST_F(Tasks, BatteryLevelsAndTheLowBatteryNotice) {
  EXPECT_EQ(Vxr200TaskBattery::mappingPercentToLevel(0x1000, 4, 10), 0u);
  EXPECT_EQ(Vxr200TaskBattery::mappingPercentToLevel(0x1000, 4, 11), 1u);
  EXPECT_EQ(Vxr200TaskBattery::mappingPercentToLevel(0x1000, 4, 31), 2u);
  EXPECT_EQ(Vxr200TaskBattery::mappingPercentToLevel(0x1000, 4, 81), 3u);
  EXPECT_EQ(Vxr200TaskBattery::mappingPercentToLevel(0x1000, 5, 50), 3u);
  EXPECT_EQ(Vxr200TaskBattery::mappingPercentToLevel(0x1000, 5, 0), Vxr200TaskBattery::kInvalidLevel);
  EXPECT_EQ(Vxr200TaskBattery::mappingPercentToLevel(0x1000, 0, 50), 2u);
  EXPECT_EQ(Vxr200TaskBattery::mappingPercentToLevel(0x1004, 0, 50), Vxr200TaskBattery::kInvalidLevel);
  EXPECT_EQ(Vxr200TaskBattery::mappingPercentToLevel(0x1000, 101, 50), Vxr200TaskBattery::kInvalidLevel);

  auto battery = std::make_shared<sim::Guarded<sim::Battery>>();
  battery->change([](sim::Battery& b) {
    b.numberOfLevels = 2;
    b.level = 50;
  });
  sim->addFeature(sim::batteryLevelStatusFeature(battery));
  connect(0xB010);
  ASSERT_TRUE(device->hidAddTask(kHidTaskOsdBatteryWarning));
  auto& task = dynamic_cast<Vxr200TaskBattery&>(add(0x1000));
  EXPECT_EQ(requests(), (std::vector<Request>{{0x1000, 1, {}}, {0x1000, 0, {}}}));
  task.setEnableLowBatteryOsd(true);
  const auto pid = static_cast<int32_t>(device->productId());
  const auto lid = static_cast<int32_t>(device->locationID());
  EXPECT_FALSE(this->battery.isTimerQueued(pid, lid));
  for (auto [percent, queued] : {std::pair{10, true}, std::pair{11, false}}) {
    battery->change([p = percent](sim::Battery& b) { b.level = static_cast<uint8_t>(p); });
    driver->deviceNotification(sim::batteryLevelStatusEvent(*sim, battery->get()));
    loop.runUntilIdle();
    EXPECT_EQ(this->battery.isTimerQueued(pid, lid), queued) << percent;
  }
  EXPECT_EQ(info->getValueByKeyFromDeviceInfo(LegacyFeatureTask::persistentKey("PRCBAT", 0xB010, addressOf(1))),
            plist::Value(int64_t{11}));
}

TEST_F(Tasks, TheSecondBatteryVariantTakesItsLevelFromTheChargingStatusAndKeepsIt) {
  // A device of the second variant answers as the first does, under its own feature id.
  auto battery = std::make_shared<sim::Guarded<sim::Battery>>();
  battery->change([](sim::Battery& b) { b.flags = 0x04; });  // reports charging
  auto feature = sim::batteryLevelStatusFeature(battery);
  feature.id = 0x1004;
  sim->addFeature(feature);
  connect(0xB010);
  auto& task = dynamic_cast<Vxr200TaskBattery&>(add(0x1004));
  const auto key = [](const char* prefix) { return LegacyFeatureTask::persistentKey(prefix, 0xB010, addressOf(1)); };
  struct Case {
    uint8_t percent, status;
    int64_t level;
  } cases[] = {{50, 2, 2}, {60, 0, 0}, {100, 3, 3}, {40, 7, 0}};
  for (const auto& c : cases) {
    battery->change([&c](sim::Battery& b) {
      b.level = c.percent;
      b.status = c.status;
    });
    task.updateStatus();
    loop.runUntilIdle();
    EXPECT_EQ(info->getValueByKeyFromDeviceInfo(key("CURBAT")), plist::Value(c.level)) << int(c.status);
    EXPECT_EQ(info->getValueByKeyFromDeviceInfo(key("PRCBAT")), plist::Value(int64_t{c.percent})) << int(c.status);
  }
}

class RecordingGesture final : public LegacyGestureDevice {
 public:
  void setupDeviceGblSettings(const plist::Dictionary&, const plist::Dictionary&) override {}
  bool engineConfigured() const override { return true; }
  void setNub(YMHIDNub*) override {}
  void setDeviceMaxXMaxYResXResYOrgQuadrant(int maxX, int maxY, int resX, int resY, int quadrant) override {
    geometry = {maxX, maxY, resX, resY, quadrant};
  }
  void start() override {}
  void stop() override {}
  void processReport(std::span<const uint8_t>, uint16_t, uint64_t, uint16_t, uint16_t, uint8_t) override {}
  void enableFingerProcessing() override {}
  void enableNativeMode() override {}
  uint16_t featureId() const override { return 0x6150; }
  std::vector<int> geometry;
};

TEST_F(Tasks, TouchSurfaceGeometryReachesTheGestureDeviceWithTheQuadrantsExchanged) {
  for (auto [quadrant, passed] : {std::pair{3, 4}, std::pair{4, 3}, std::pair{2, 2}}) {
    LegacyRig rig;
    RecordingGesture* gesture = nullptr;
    rig.context.makeGestureDevice = [&gesture](uint16_t) {
      auto g = std::make_unique<RecordingGesture>();
      gesture = g.get();
      return std::unique_ptr<LegacyGestureDevice>(std::move(g));
    };
    auto touch = std::make_shared<sim::Guarded<sim::LegacyTouchpad>>();
    touch->change([q = quadrant](sim::LegacyTouchpad& t) {
      t.quadrant = static_cast<uint8_t>(q);
      t.mode = 7;  // not a mode: set back to 0
    });
    rig.sim->addFeature(sim::legacyTouchpadFeature(touch));
    rig.connect(0xB00C);
    auto& task = dynamic_cast<Vxr200Task6110&>(rig.add(0x6110));
    ASSERT_TRUE(gesture);
    EXPECT_EQ(gesture->geometry, (std::vector<int>{2835, 2356, 600, 600, passed}));
    EXPECT_EQ(rig.requests().back(), (Request{0x6110, 2, {0}}));
    task.setMode(3);
    rig.loop.runUntilIdle();
    EXPECT_EQ(touch->get().mode, 3);
  }
}

}  // namespace
