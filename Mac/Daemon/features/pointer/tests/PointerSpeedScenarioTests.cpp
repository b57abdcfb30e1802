// Pointer speed against simulated mice: the sensor resolution nearest a speed within the
// device's range and step (written only when it changed, published for the handlers,
// button changes reported), the default speed from the device's default resolution, the
// reset to that default; and the motion-scaling factor of a speed from its table.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/features/pointer/QB2201FeatureImplementation.h"
#include "Mac/Daemon/features/pointer/QB2205FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Simulator/AdjustableDpiFeature.h"
#include "Simulator/PointerScalingFeature.h"

namespace {

// A step marker of a resolution list.
constexpr uint16_t step(uint8_t size) { return static_cast<uint16_t>(0xE000 | size); }

struct ResolutionAnalytics : agent_testing::RecordingFeatureServices {
  using RecordingFeatureServices::RecordingFeatureServices;
  std::vector<std::vector<unsigned>> changes;
  void DPIValueChangedForModeStartEndProductExtendedUnit(int mode, unsigned start, unsigned end, std::uint32_t,
                                                         std::uint32_t, std::uint32_t) override {
    changes.push_back({static_cast<unsigned>(mode), start, end});
  }
};

TEST(PointerResolution, NearestCandidateOfASpeed) {
  struct Case {
    double minimum, maximum;
    std::uint32_t step;
    int speed;
    std::uint16_t resolution;
  } cases[] = {
      {200, 4000, 50, 50, 2100},
      {200, 4000, 50, 0, 200},
      {200, 4000, 50, 100, 4000},
      {200, 4000, 50, 33, 1450},
      {200, 250, 50, 50, 200},    // 25 from both: the lower wins
      {200, 2740, 50, 1, 250},    // target 225.4: 25 and 24 after truncation
      {200, 4010, 50, 100, 4000}, // the candidates run on to 4050, 40 away
  };
  for (const auto& c : cases)
    EXPECT_EQ(QB2201FeatureImplementation::nearestResolution(c.minimum, c.maximum, c.step, c.speed), c.resolution)
        << c.minimum << "-" << c.maximum << " speed " << c.speed;
}

TEST(PointerResolution, DefaultSpeedOfTheDefaultResolution) {
  EXPECT_EQ(QB2201FeatureImplementation::defaultSpeedForRange(200, 4000, 1000), 21);
  EXPECT_EQ(QB2201FeatureImplementation::defaultSpeedForRange(200, 1200, 990), 79);
  EXPECT_EQ(QB2201FeatureImplementation::defaultSpeedForRange(200, 4000, 2100), 50);
  // A single resolution: nothing to divide.
  EXPECT_EQ(QB2201FeatureImplementation::defaultSpeedForRange(800, 800, 800), 50);
}

TEST(PointerScaling, TableOfSpeeds) {
  struct Case {
    int speed;
    std::uint16_t scaling;
    double multiplier;
  } cases[] = {
      {-5, 0x0020, 0.125}, {0, 0x0020, 0.125}, {1, 0x0030, 0.1875}, {10, 0x0030, 0.1875}, {20, 0x0040, 0.25},
      {50, 0x0100, 1.0},   {51, 0x0140, 1.25}, {99, 0x0300, 3.0},   {100, 0x0300, 3.0},   {101, 0x0100, 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QB2205FeatureImplementation::scalingForSpeed(c.speed), c.scaling) << c.speed;
    EXPECT_EQ(QB2205FeatureImplementation::multiplierForScaling(c.scaling), c.multiplier) << c.speed;
  }
  struct Settings {
    const char* what;
    plist::Dictionary settings;
    std::uint16_t scaling;
  } settings[] = {
      {"toggled, precision: speed 20",
       {{"DPISwitchToggle", 1}, {"DPISwitchPrecisionMode", true}, {"DPISwitchAlternateValue", 90}, {"trackingSpeed", 70}},
       0x0040},
      {"toggled: the alternate value",
       {{"DPISwitchToggle", 1}, {"DPISwitchPrecisionMode", false}, {"DPISwitchAlternateValue", 90}, {"trackingSpeed", 70}},
       0x0280},
      {"not toggled: the tracking speed, whatever the precision flag",
       {{"DPISwitchToggle", 0}, {"DPISwitchPrecisionMode", true}, {"DPISwitchAlternateValue", 90}, {"trackingSpeed", 70.0}},
       0x0180},
      {"nothing set: speed 0", {}, 0x0020},
  };
  for (const auto& s : settings)
    EXPECT_EQ(QB2205FeatureImplementation::convertedSpeedFromSettings(&s.settings), s.scaling) << s.what;
  EXPECT_EQ(QB2205FeatureImplementation::convertedSpeedFromSettings(nullptr), 0);
}

class PointerSpeedScenario : public agent_testing::FeatureScenarioRig {
 protected:
  PointerSpeedScenario() : FeatureScenarioRig("pointer-speed") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    featureServices = analytics;
  }
  QB2201FeatureImplementation* connectMouse(std::vector<uint16_t> entries, uint16_t defaultDpi, uint16_t current) {
    dpi->change([&](sim::DpiState& s) { s.sensors = {sim::DpiSensor{std::move(entries), current, defaultDpi}}; });
    Model model = makeModel(0x4082, {sim::adjustableDpiFeature(dpi, 1)});
    return connectedImplementation<QB2201FeatureImplementation>(model);
  }
  // The resolutions written to sensor 0, in order.
  std::vector<uint16_t> written() const {
    std::vector<uint16_t> values;
    for (const auto& w : dpi->get().writes)
      if (w.size() >= 3) values.push_back(static_cast<uint16_t>(w[1] << 8 | w[2]));
    return values;
  }
  static plist::Dictionary speeds(int tracking, int alternate, int toggle) {
    return plist::Dictionary{{"trackingSpeed", tracking}, {"DPISwitchAlternateValue", alternate}, {"DPISwitchToggle", toggle}};
  }

  std::shared_ptr<ResolutionAnalytics> analytics = std::make_shared<ResolutionAnalytics>(mainLoop);
  std::shared_ptr<sim::Guarded<sim::DpiState>> dpi = std::make_shared<sim::Guarded<sim::DpiState>>();
};

TEST_F(PointerSpeedScenario, ResolutionWrittenWhenItChanges) {
  auto* impl = connectMouse({200, step(50), 4000}, 1000, 800);
  ASSERT_TRUE(impl);
  ASSERT_TRUE(impl->gotCapabilities());
  EXPECT_EQ(impl->defaultFeatureSettings(nullptr),
            (plist::Dictionary{{"trackingSpeed", 21.0}, {"DPISwitchAlternateValue", 21.0}, {"DPISwitchToggle", 0},
                               {"DPILastSwitchControlID", 0}, {"DPILastSwitchDirection", "none"},
                               {"highResolutionDPICapability", true}}));
  EXPECT_EQ(impl->convertedSpeed(50), 2100);

  struct Step {
    const char* what;
    plist::Dictionary settings;
    int context;
    std::vector<uint16_t> writes;
    std::vector<std::vector<unsigned>> reported;
  } steps[] = {
      {"a button change from the sensor's 800", speeds(37, 84, 0), 3, {1600}, {{0, 800, 1600}}},
      {"unchanged settings: nothing", speeds(37, 84, 0), 3, {}, {}},
      {"the alternate speed while toggled", speeds(37, 84, 1), 3, {3400}, {{1, 1600, 3400}}},
      {"a settings-window change: not reported", speeds(50, 84, 0), 1, {2100}, {}},
      {"another key changing to the same resolution: not written", speeds(50, 85, 0), 1, {}, {}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    const std::size_t before = written().size();
    analytics->changes.clear();
    impl->setupDevicePidDictContext({}, s.settings, s.context);
    const auto all = written();
    EXPECT_EQ(std::vector<uint16_t>(all.begin() + static_cast<long>(before), all.end()), s.writes);
    EXPECT_EQ(analytics->changes, s.reported);
  }
  EXPECT_EQ(connected->deviceProperties().getInteger("k2201FeatureCurrentDPI"), 2100);

  // A connection that did not keep the settings writes again, and a change right after it
  // is not reported (no known previous resolution).
  impl->onConnected(false);
  impl->setupDevicePidDictContext({}, speeds(50, 85, 0), 3);
  EXPECT_EQ(written().back(), 2100);
  EXPECT_TRUE(analytics->changes.empty());

  // Reset: the device's default resolution.
  impl->resetDPISettings();
  EXPECT_EQ(written().back(), 1000);
  EXPECT_EQ(impl->previousDPI(), 1000);
  EXPECT_EQ(connected->deviceProperties().getInteger("k2201FeatureCurrentDPI"), 1000);
}

TEST_F(PointerSpeedScenario, DiscreteResolutionsConvertToNothing) {
  auto* impl = connectMouse({400, 800, 1600}, 0, 800);
  ASSERT_TRUE(impl);
  EXPECT_EQ(impl->convertedSpeed(50), 0);
  // No default resolution: 990 stands in.
  EXPECT_EQ(impl->defaultFeatureSettings(nullptr)->getReal("trackingSpeed"), 49.0);
}

TEST_F(PointerSpeedScenario, MotionScalingWrittenWhenItsKeysChange) {
  auto scaling = std::make_shared<sim::Guarded<uint16_t>>(0x0100);
  Model model = makeModel(0x4082, {sim::pointerScalingFeature(scaling)});
  auto* impl = connectedImplementation<QB2205FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  EXPECT_EQ(impl->defaultFeatureSettings(nullptr)->getBool("DPISwitchPrecisionMode", true), false);
  const plist::Dictionary fast{{"DPISwitchToggle", 0}, {"trackingSpeed", 100}, {"DPISwitchAlternateValue", 50},
                               {"DPISwitchPrecisionMode", false}};
  impl->setupDevicePidDictContext({}, fast, 1);
  EXPECT_EQ(scaling->get(), 0x0300);
  EXPECT_EQ(connected->deviceProperties().getReal("kPointerSpeedMultiplier"), 3.0);
  EXPECT_EQ(impl->convertedSpeed(51), 0x0140);
  // Unchanged keys: nothing written over the device's own value.
  scaling->set(0x0100);
  impl->setupDevicePidDictContext({}, fast, 1);
  EXPECT_EQ(scaling->get(), 0x0100);
  // A connection that did not keep the settings writes again.
  impl->onConnected(false);
  impl->setupDevicePidDictContext({}, fast, 1);
  EXPECT_EQ(scaling->get(), 0x0300);
}

TEST_F(PointerSpeedScenario, ARefusedMotionScalingWriteIsLoggedAndWrittenAgainByTheNextSetup) {
  auto scaling = std::make_shared<sim::Guarded<uint16_t>>(0x0100);
  auto refuse = std::make_shared<sim::Guarded<bool>>(true);
  sim::VextorFeature feature = sim::pointerScalingFeature(scaling);
  feature.functions[1] = [scaling, refuse, set = feature.functions[1]](const sim::FunctionCall& call) -> sim::Answer {
    if (refuse->get()) return sim::vextor::Error::NotAllowed;
    return set(call);
  };
  Model model = makeModel(0x4082, {feature});
  auto* impl = connectedImplementation<QB2205FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  const plist::Dictionary fast{{"DPISwitchToggle", 0}, {"trackingSpeed", 100}, {"DPISwitchAlternateValue", 50},
                               {"DPISwitchPrecisionMode", false}};
  std::vector<std::string> errors;
  corv::setTraceSink([&](std::string_view tag, int level, std::string_view line) {
    if (level == 0 && tag == "QB2205FeatureImplementation") errors.emplace_back(line);
  });
  impl->setupDevicePidDictContext({}, fast, 1);
  corv::setTraceSink(nullptr);
  EXPECT_EQ(scaling->get(), 0x0100);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "-- SetPointerScalingValue failed: error 49 (Vxr20NotAllowed)");
  // The same settings again: not taken as written, so they go out once the device takes them.
  refuse->set(false);
  impl->setupDevicePidDictContext({}, fast, 1);
  EXPECT_EQ(scaling->get(), 0x0300);
}

TEST_F(PointerSpeedScenario, PrecisionModeByDefaultOnOneModelOnly) {
  auto object = QBDravikDevice::initWithPidUnitId(QB2205FeatureImplementation::kPrecisionModeModel, 1, wiring());
  QB2205FeatureImplementation impl(*object);
  EXPECT_TRUE(impl.defaultFeatureSettings(nullptr)->getBool("DPISwitchPrecisionMode"));
  auto other = QBDravikDevice::initWithPidUnitId(0x6B01E, 1, wiring());
  QB2205FeatureImplementation otherImpl(*other);
  EXPECT_FALSE(otherImpl.defaultFeatureSettings(nullptr)->getBool("DPISwitchPrecisionMode", true));
}

}  // namespace
