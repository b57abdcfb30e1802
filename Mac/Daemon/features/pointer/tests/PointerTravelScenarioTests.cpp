// Pointer travel against a simulated mouse on the loop's fake clock: counters summed into
// a period every 180 seconds while analytics are on, a period handed to analytics when the
// resolution, the acceleration or the screens change, when it outlasts the reporting delay,
// and when analytics are turned off; no timer while battery drain is disabled.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/features/pointer/QB2250FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/pointer/Screens.h"
#include "Simulator/ActivityTrackingFeature.h"
#include "Simulator/AdjustableDpiFeature.h"

namespace {

struct TravelServices : agent_testing::RecordingFeatureServices {
  std::vector<plist::Dictionary> sent;
  int acceleration = 13;
  // The desktop's monitors, and the layout they give in a record.
  std::shared_ptr<pointing::FakeScreens> desktop = [] {
    auto screens = std::make_shared<pointing::FakeScreens>();
    screens->list = {pointing::Monitor{true, 0, 0, 1920, 1080}};
    return screens;
  }();
  plist::Array screens{plist::Dictionary{
      {"screenwidth", 1920.0}, {"screenheight", 1080.0}, {"originx", 0.0}, {"originy", 0.0}}};
  std::weak_ptr<std::function<void()>> screenHandler;
  explicit TravelServices(runloop::RunLoop& loop) : RecordingFeatureServices(loop) { setScreens(desktop); }
  void mouseTravelFeatureForDeviceUnitDictionary(std::uint32_t, std::uint32_t, const plist::Dictionary& p) override {
    sent.push_back(p);
  }
  int systemMouseAcceleration() override { return acceleration; }
  Observer observeScreenChanges(std::function<void()> changed) override {
    auto handler = std::make_shared<std::function<void()>>(std::move(changed));
    screenHandler = handler;
    return handler;
  }
  bool changeScreens(std::vector<pointing::Monitor> monitors) {
    desktop->list = std::move(monitors);
    auto handler = screenHandler.lock();
    if (!handler) return false;
    (*handler)();
    return true;
  }
};

class PointerTravelScenario : public agent_testing::FeatureScenarioRig {
 protected:
  PointerTravelScenario() : FeatureScenarioRig("pointer-travel") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    featureServices = travel;
    travel->analytics = true;
    dpi->change([](sim::DpiState& s) { s.sensors = {sim::DpiSensor{{400, 0xE032, 4000}, 800, 1000}}; });
    tracking->change([](sim::ActivityTrackingState& s) { s.counters = {10, 0, 5, 0}; });
  }
  void TearDown() override { FeatureScenarioRig::TearDown(); }
  QB2250FeatureImplementation* connectMouse() {
    Model model = makeModel(0x4082, {sim::activityTrackingFeature(tracking), sim::adjustableDpiFeature(dpi, 1)});
    auto* impl = connectedImplementation<QB2250FeatureImplementation>(model);
    if (!impl) return nullptr;
    impl->onConnected(false);
    impl->postSetupDevicePidDictContext({}, {}, 1);
    return impl;
  }
  // Moves both clocks by 180 s: one collection step.
  void step() {
    travel->clock.secondsSinceReferenceDate += 180;
    mainLoop.advance(std::chrono::seconds(180));
  }
  plist::Dictionary record() const {
    return travel->mouseMovementDictionaryForDevice(connected->modelId()).value_or(plist::Dictionary());
  }

  std::shared_ptr<TravelServices> travel = std::make_shared<TravelServices>(mainLoop);
  std::shared_ptr<sim::Guarded<sim::ActivityTrackingState>> tracking =
      std::make_shared<sim::Guarded<sim::ActivityTrackingState>>();
  std::shared_ptr<sim::Guarded<sim::DpiState>> dpi = std::make_shared<sim::Guarded<sim::DpiState>>();
};

TEST_F(PointerTravelScenario, StepsSumIntoOnePeriod) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  EXPECT_TRUE(tracking->get().mode);
  EXPECT_TRUE(impl->timerRunning());
  const plist::Date start = travel->clock;
  for (int i = 0; i < 3; ++i) step();
  const plist::Dictionary r = record();
  EXPECT_EQ(r.getInteger("posX"), 30);
  EXPECT_EQ(r.getInteger("negX"), 0);
  EXPECT_EQ(r.getInteger("posY"), 15);
  EXPECT_EQ(r.getInteger("duration"), 540);
  EXPECT_EQ(r.getInteger("dpi_value"), 800);
  EXPECT_EQ(r.getInteger("system_speed"), 13);
  EXPECT_EQ(*r.get("timestamp"), plist::Value(start));
  EXPECT_EQ(*r.get("monitors"), plist::Value(travel->screens));
  EXPECT_TRUE(travel->sent.empty());
}

TEST_F(PointerTravelScenario, PeriodsEndWhenTheirConditionsChange) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  step();
  step();
  // Another resolution: the period so far goes out with the old one, a new one starts.
  dpi->change([](sim::DpiState& s) { s.sensors[0].current = 1600; });
  step();
  ASSERT_EQ(travel->sent.size(), 1u);
  EXPECT_EQ(travel->sent[0].getInteger("dpi_value"), 800);
  EXPECT_EQ(travel->sent[0].getInteger("posX"), 20);
  EXPECT_EQ(travel->sent[0].getInteger("duration"), 360);
  EXPECT_EQ(travel->sent[0].getInteger("collection_duration"), 540);
  EXPECT_FALSE(travel->sent[0].contains("timestamp"));
  EXPECT_EQ(record().getInteger("posX"), 10);
  EXPECT_EQ(record().getInteger("duration"), 180);
  EXPECT_EQ(record().getInteger("dpi_value"), 1600);
  // Another acceleration: the same.
  travel->acceleration = 20;
  step();
  ASSERT_EQ(travel->sent.size(), 2u);
  EXPECT_EQ(travel->sent[1].getInteger("system_speed"), 13);
  // A screen added: handed over at once, the next period with the new layout.
  plist::Array two = travel->screens;
  two.push_back(plist::Dictionary{{"screenwidth", 1280.0}, {"screenheight", 1024.0}, {"originx", 1920.0}, {"originy", 0.0}});
  const std::vector<pointing::Monitor> twoMonitors = {travel->desktop->list[0], pointing::Monitor{false, 1920, 0, 1280, 1024}};
  ASSERT_TRUE(travel->changeScreens(twoMonitors));
  ASSERT_EQ(travel->sent.size(), 3u);
  EXPECT_EQ(*record().get("monitors"), plist::Value(two));
  // The same layout again: nothing.
  ASSERT_TRUE(travel->changeScreens(twoMonitors));
  EXPECT_EQ(travel->sent.size(), 3u);
}

TEST_F(PointerTravelScenario, PeriodsOutlastingTheDelayAreHandedOver) {
  // The delay of the user defaults the device object's services hold.
  travel->testDefaults().set(QB2250FeatureImplementation::kReportingDelayKey, 60);
  EXPECT_EQ(QB2250FeatureImplementation::timeDelay(travel->testDefaults()), 3600);
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  for (int i = 0; i < 20; ++i) step();  // 3600 s: not more than the delay
  EXPECT_TRUE(travel->sent.empty());
  step();
  ASSERT_EQ(travel->sent.size(), 1u);
  EXPECT_EQ(travel->sent[0].getInteger("collection_duration"), 3780);
  EXPECT_EQ(travel->sent[0].getInteger("posX"), 210);
  // The stored period afterwards: a fresh start without counters.
  EXPECT_FALSE(record().contains("posX"));
  EXPECT_EQ(*record().get("timestamp"), plist::Value(travel->clock));
  travel->testDefaults().remove(QB2250FeatureImplementation::kReportingDelayKey);
  EXPECT_EQ(QB2250FeatureImplementation::timeDelay(travel->testDefaults()), 86400);
}

TEST_F(PointerTravelScenario, AnalyticsOffHandsOverAndForgets) {
  travel->analytics = false;
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  EXPECT_FALSE(impl->gathering());
  EXPECT_TRUE(record().empty());
  travel->analytics = true;
  travel->postAnalyticsEnabledDidChange(true);
  EXPECT_TRUE(impl->timerRunning());
  EXPECT_TRUE(record().empty());
  step();
  EXPECT_EQ(record().getInteger("duration"), 180);
  travel->analytics = false;
  travel->postAnalyticsEnabledWillChange(false);
  EXPECT_FALSE(impl->gathering());
  ASSERT_EQ(travel->sent.size(), 1u);
  EXPECT_TRUE(record().empty());
}

TEST_F(PointerTravelScenario, NoTimerWhileBatteryDrainIsDisabled) {
  settingsStore().updateGlobalSettings(plist::Dictionary{{"batteryDrainDisabled", true}});
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  EXPECT_TRUE(impl->gathering());
  EXPECT_FALSE(impl->timerRunning());
  step();
  EXPECT_FALSE(record().contains("posX"));
  EXPECT_EQ(travel->changeScreens(travel->desktop->list), true);  // the screen observer is on
}

TEST_F(PointerTravelScenario, WithoutResolutionTheValueIsZero) {
  Model model = makeModel(0x4082, {sim::activityTrackingFeature(tracking)});
  auto* impl = connectedImplementation<QB2250FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  impl->onConnected(false);
  impl->postSetupDevicePidDictContext({}, {}, 1);
  step();
  EXPECT_EQ(record().getInteger("dpi_value", -1), 0);
  EXPECT_EQ(record().getInteger("posX"), 10);
}

}  // namespace
