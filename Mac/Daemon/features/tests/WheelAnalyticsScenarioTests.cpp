// Wheel analytics against a simulated mouse on the fake main-loop clock: gathering only
// with the user's agreement, one period every 180 s adding the counters to per-wheel
// batches, usage time only for periods that moved, a batch sent with the wheel settings at
// the first period after it is a day old, no thumbwheel batch without a thumbwheel, and
// the opt-in switched while gathering.

#include <gtest/gtest.h>

#include <chrono>

#include "Mac/Daemon/features/QB2251FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Simulator/WheelAnalyticsFeature.h"

namespace {

using namespace std::chrono_literals;
using Wheel = QBFeatureServices::Wheel;

class WheelAnalyticsScenario : public agent_testing::FeatureScenarioRig {
 protected:
  WheelAnalyticsScenario() : FeatureScenarioRig("wheel-analytics") {}

  QB2251FeatureImplementation* connectMouse() {
    Model model = makeModel(0x4082, {sim::wheelAnalyticsFeature(counters)});
    auto* impl = connectedImplementation<QB2251FeatureImplementation>(model);
    if (impl) impl->onConnected(false);
    return impl;
  }
  // One period of the timer, with the device's counters moved by these amounts first.
  void period(std::array<uint32_t, 4> rotation, std::array<uint32_t, 3> modes = {0, 0, 0}) {
    counters->change([&](sim::WheelAnalyticsState& s) {
      s.rotation = rotation;
      s.wheelModes = modes;
    });
    services->clock.secondsSinceReferenceDate += 180;
    mainLoop.advance(180s);
  }
  std::optional<plist::Dictionary> batch(Wheel wheel) {
    return services->wheelDictionaryForDevice(wheel, connected->modelId());
  }
  static std::int64_t at(const plist::Dictionary& d, const char* key, const char* sub) {
    const plist::Dictionary* inner = d.getDict(key);
    return inner ? inner->getInteger(sub, -1) : -1;
  }

  const plist::Dictionary mouseSettings{{"scrollDirectionNatural", true}, {"pivexWheelMode", 1},
                                        {"scrollingSpeed", 61},           {"smoothScrolling", true},
                                        {"pivex", true},                  {"pivexAutoDisengage", 16},
                                        {"thumbwheelSensitivity", 50},    {"horizontalDirectionNatural", false}};
  std::shared_ptr<sim::Guarded<sim::WheelAnalyticsState>> counters =
      std::make_shared<sim::Guarded<sim::WheelAnalyticsState>>();
};

TEST_F(WheelAnalyticsScenario, WithoutAgreementNothingIsGathered) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  impl->setupDevicePidDictContext({}, mouseSettings, 0);
  EXPECT_FALSE(impl->isGathering());
  EXPECT_EQ(counters->get().mode, 0);
  EXPECT_EQ(mainLoop.activeTimers(), 0u);
  EXPECT_EQ(impl->getScrollWheelSettings().getString("wheel_direction"), "natural");  // settings not read

  // Switched on: gathering starts; switched off: the device leaves analytics mode.
  services->analytics = true;
  services->postAnalyticsEnabledDidChange(true);
  EXPECT_TRUE(impl->isGathering());
  EXPECT_EQ(counters->get().mode, 1);
  services->postAnalyticsEnabledWillChange(false);
  EXPECT_FALSE(impl->isGathering());
  EXPECT_FALSE(impl->hasTimer());
  EXPECT_EQ(counters->get().mode, 0);
}

TEST_F(WheelAnalyticsScenario, PeriodsAddUpAndADayOldBatchIsSent) {
  services->analytics = true;
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  impl->setupDevicePidDictContext({}, mouseSettings, 0);
  ASSERT_TRUE(impl->isGathering());
  EXPECT_EQ(counters->get().mode, 1);

  // (main +, main -, thumb +, thumb -), (ratchet->free, free->ratchet, pivex cycles)
  period({10, 2, 0, 0}, {1, 1, 3});
  period({0, 0, 0, 0});  // nothing moved
  period({5, 0, 0, 4});
  auto scroll = batch(Wheel::Scroll);
  ASSERT_TRUE(scroll);
  EXPECT_EQ(at(*scroll, "mileage", "positive_rotation"), 15);
  EXPECT_EQ(at(*scroll, "mileage", "negative_rotation"), 2);
  EXPECT_EQ(at(*scroll, "mileage", "count_per_turn"), 24);
  EXPECT_EQ(at(*scroll, "counters", "pivex_cycles"), 3);
  EXPECT_EQ(at(*scroll, "counters", "ratchet_to_freespin"), 1);
  EXPECT_EQ(scroll->getInteger("usage_duration"), 360);
  EXPECT_EQ(scroll->getInteger("collection_duration"), 540);
  auto thumb = batch(Wheel::Thumb);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(at(*thumb, "mileage", "negative_rotation"), 4);
  EXPECT_EQ(at(*thumb, "mileage", "count_per_turn"), 120);
  EXPECT_EQ(thumb->getInteger("usage_duration"), 180);
  EXPECT_TRUE(services->wheelEvents.empty());

  // A batch exactly a day old is kept; the next period sends it with the settings.
  const plist::Value first = *scroll->get("timestamp");
  services->clock.secondsSinceReferenceDate = first.asDate()->secondsSinceReferenceDate + 86400 - 180;
  period({0, 0, 0, 0});
  EXPECT_TRUE(services->wheelEvents.empty());
  period({1, 0, 0, 0});
  ASSERT_EQ(services->wheelEvents.size(), 2u);
  const auto& sent = services->wheelEvents[0];
  EXPECT_EQ(sent.wheel, Wheel::Scroll);
  EXPECT_EQ(sent.appName, "default");
  EXPECT_FALSE(sent.usage.contains("timestamp"));
  EXPECT_EQ(at(sent.usage, "mileage", "positive_rotation"), 16);
  const plist::Dictionary* settings = sent.usage.getDict("settings");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->getString("wheel_direction"), "standard");
  EXPECT_EQ(settings->getInteger("scrolling_speed"), 61);
  ASSERT_TRUE(settings->getDict("pivex"));
  EXPECT_EQ(settings->getDict("pivex")->getString("fixed_wheel_mode"), "freespin");
  EXPECT_EQ(services->wheelEvents[1].wheel, Wheel::Thumb);
  EXPECT_EQ(services->wheelEvents[1].usage.getDict("settings")->getString("thumbwheel_direction"), "inverted");
  EXPECT_FALSE(batch(Wheel::Scroll));
  EXPECT_FALSE(batch(Wheel::Thumb));

  // The next period starts a new batch.
  period({2, 0, 0, 0});
  ASSERT_TRUE(batch(Wheel::Scroll));
  EXPECT_EQ(at(*batch(Wheel::Scroll), "mileage", "positive_rotation"), 2);

  // Disconnected: gathering stops with the timer.
  impl->onDisconnected();
  EXPECT_FALSE(impl->isGathering());
  EXPECT_FALSE(impl->hasTimer());
}

TEST_F(WheelAnalyticsScenario, MouseWithoutAThumbwheelKeepsNoThumbwheelBatch) {
  counters->change([](sim::WheelAnalyticsState& s) { s.capabilities = 0x01; });
  services->analytics = true;
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  impl->setupDevicePidDictContext({}, mouseSettings, 0);
  period({3, 0, 7, 7}, {4, 4, 4});
  ASSERT_TRUE(batch(Wheel::Scroll));
  EXPECT_FALSE(batch(Wheel::Scroll)->contains("counters"));  // the device counts no switches
  EXPECT_FALSE(batch(Wheel::Thumb));
}

TEST(WheelAnalyticsDictionaries, TotalsAccumulateWithoutWrapping) {
  plist::Dictionary written;
  QB2251FeatureImplementation::accumulateValueForKeys(std::nullopt, written, "mileage", "positive_rotation", 5);
  const plist::Dictionary old{{"mileage", plist::Dictionary{{"positive_rotation", 4'294'967'295LL}}}};
  plist::Dictionary grown;
  QB2251FeatureImplementation::accumulateValueForKeys(old, grown, "mileage", "positive_rotation", 5);
  EXPECT_EQ(written.getDict("mileage")->getInteger("positive_rotation"), 5);
  EXPECT_EQ(grown.getDict("mileage")->getInteger("positive_rotation"), 4'294'967'300LL);  // totals do not wrap
}

}  // namespace
