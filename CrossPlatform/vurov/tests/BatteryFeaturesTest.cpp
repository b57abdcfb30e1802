// Battery level status (0x1000), unified battery (0x1004) and wireless status (0x1D4B)
// against the simulated device over the HID layer.

#include <gtest/gtest.h>

#include <sstream>

#include "CrossPlatform/vurov/Source/Feature1000BatteryUnifiedLeveStatus.h"
#include "CrossPlatform/vurov/Source/Feature1004UnifiedBattery.h"
#include "CrossPlatform/vurov/Source/Feature1D4BWirelessStatus.h"
#include "CrossPlatform/vurov/tests/FeatureRig.h"
#include "Simulator/BatteryFeatures.h"
#include "Simulator/WirelessStatusFeature.h"

namespace vurov::testing {
namespace {

using Unified = IIFeature1004UnifiedBattery;

// One Battery stands behind both battery features, so a change made through the guarded pointer
// shows in whichever of them is read next. gtest builds a new fixture for each test, so no level
// carries over.
class BatteryFeaturesTest : public FeatureRig {
 protected:
  std::shared_ptr<sim::Guarded<sim::Battery>> battery = std::make_shared<sim::Guarded<sim::Battery>>();
  // The report id sets how much an answer can carry: the default 0x11 has room for the longer
  // answers, while 0x10 stops at three payload bytes.
  void serveBattery(uint8_t reportId = 0x11) {
    deviceWith({sim::batteryLevelStatusFeature(battery), sim::unifiedBatteryFeature(battery),
                sim::wirelessStatusFeature()},
               reportId);
  }
};

class LevelEvents : public Recorder<IIFeature1000BatteryUnifiedLevelStatus::Report> {
 public:
  void onBatteryLevelStatus(short a, short b, short c) override {
    log.add(std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  }
};

TEST_F(BatteryFeaturesTest, LevelStatusAndCapability) {
  battery->change([](sim::Battery& b) {
    b.level = 0x32;
    b.nextLevel = 0x14;
    b.status = 0xFF;
    // 300 needs two bytes, 0x01 and 0x2C, so a swapped order would show up as 11265 in the check
    // of life.
    b.nominalLife = 0x012C;
  });
  serveBattery();
  auto levels = featureOf<IFeature1000BatteryUnifiedLevelStatus>(0x1000);
  ASSERT_TRUE(levels);
  // The outputs start at -1, which the device is not set to give, so the checks show that they
  // were written. The bytes are widened without a sign: 0xFF arrives as 255 and not as -1.
  short level = -1, next = -1, status = -1;
  ASSERT_TRUE(levels->GetBatteryLevelStatus(&level, &next, &status)) << errstring();
  EXPECT_EQ(level, 50);
  EXPECT_EQ(next, 20);
  EXPECT_EQ(status, 255);
  ASSERT_TRUE(levels->GetBatteryLevelStatus(nullptr, &next, nullptr));
  short count = 0, flags = -1;
  unsigned life = 0, critical = 0;
  // The mark is taken after the level reads, so requests(from) counts the two capability calls
  // alone.
  const size_t from = mark();
  ASSERT_TRUE(levels->GetBatteryCapability(&count, &flags, &life, &critical));
  ASSERT_TRUE(levels->GetBatteryCapability(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(life, 300u);
  EXPECT_EQ(critical, 5u);
  EXPECT_EQ(requests(from).size(), 1u);  // the capability comes from the feature cache the second time
}

// The same three-byte answers are enough for one request and too short for the two others. A
// failed call must leave the caller's variables at their presets: count stays -1 and soc stays 7.
TEST_F(BatteryFeaturesTest, ShortAnswersFailAndLeaveTheOutputs) {
  serveBattery(0x10);  // three payload bytes
  auto levels = featureOf<IFeature1000BatteryUnifiedLevelStatus>(0x1000);
  auto unified = featureOf<IFeature1004UnifiedBattery>(0x1004);
  ASSERT_TRUE(levels && unified);
  short level = -1;
  EXPECT_TRUE(levels->GetBatteryLevelStatus(&level, nullptr, nullptr));  // three bytes suffice
  short count = -1;
  EXPECT_FALSE(levels->GetBatteryCapability(&count, nullptr, nullptr, nullptr));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
  EXPECT_EQ(count, -1);
  unsigned soc = 7;
  EXPECT_FALSE(unified->GetStatus(&soc, nullptr, nullptr, nullptr));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
  EXPECT_EQ(soc, 7u);
}

TEST_F(BatteryFeaturesTest, UnifiedStatusDecodesTheLowestLevelBit) {
  serveBattery();
  auto unified = featureOf<IFeature1004UnifiedBattery>(0x1004);
  ASSERT_TRUE(unified);
  // Bits 0 to 3 stand for Critical, Low, Good and Full, and the lowest one set wins: 0x06 has bits
  // 1 and 2 and gives Low. 0xF0 has none of the four, so level keeps what the caller put in.
  // Charging is passed on whole, 0x0D as 13.
  struct Case {
    uint8_t bits, charging, power;
    Unified::BatteryLevel level;  // the caller's Good when no bit is set
    unsigned chargingOut;
  } cases[] = {
      {0x01, 0, 0, Unified::Critical, 0}, {0x06, 1, 1, Unified::Low, 1}, {0x04, 2, 2, Unified::Good, 2},
      {0x08, 3, 0, Unified::Full, 3},     {0x00, 0x0D, 0, Unified::Good, 13}, {0xF0, 4, 0, Unified::Good, 4},
  };
  for (const auto& c : cases) {
    // The device is changed in place between passes, so a status answered from a cache would fail
    // from the second case on.
    battery->change([&](sim::Battery& b) {
      b.stateOfCharge = 77;
      b.levelBits = c.bits;
      b.charging = c.charging;
      b.externalPower = c.power;
    });
    unsigned soc = 0;
    Unified::BatteryLevel level = Unified::Good;
    // 99 is in none of the cases, so charging and power must be written by the call.
    Unified::ChargingStatus charging = 99;
    Unified::ExternalPowerStatus power = 99;
    ASSERT_TRUE(unified->GetStatus(&soc, &level, &charging, &power)) << errstring();
    EXPECT_EQ(soc, 77u);
    EXPECT_EQ(level, c.level) << int(c.bits);
    EXPECT_EQ(charging, c.chargingOut);
    EXPECT_EQ(power, c.power);
  }
  Unified::SupportedLevels supported = 0;
  Unified::Capabilities capabilities = 0;
  ASSERT_TRUE(unified->GetCapabilities(&supported, &capabilities));
  EXPECT_EQ(supported, 0x0F);
  EXPECT_EQ(capabilities, 0x02);
  EXPECT_TRUE(unified->ShowBatteryStatus());
  EXPECT_EQ(battery->get().showRequests, 1);
  std::ostringstream names;
  for (uint32_t v : {0u, 1u, 2u, 3u, 7u}) names << static_cast<Unified::BatteryLevel>(v) << " ";
  EXPECT_EQ(names.str(), "Critical Low Good Full Unknown ");
}

class StatusEvents : public Recorder<IIFeature1004UnifiedBattery::BatteryStatus> {
 public:
  // The level prints as a name through its own stream operator, while charging and power print as
  // plain numbers, giving lines such as 60 Full 1 1.
  void onBatteryStatus(unsigned soc, Unified::BatteryLevel level, Unified::ChargingStatus charging,
                       Unified::ExternalPowerStatus power) override {
    std::ostringstream line;
    line << soc << " " << level << " " << charging << " " << power;
    log.add(line.str());
  }
};

class WirelessEvents : public Recorder<IIFeature1D4BWirelessStatus::Report> {
 public:
  void onWirelessStatusEvent(bool r, bool c, bool p) override {
    log.add(std::to_string(r) + std::to_string(c) + std::to_string(p));
  }
};

TEST_F(BatteryFeaturesTest, NotificationsBecomeEvents) {
  serveBattery();
  auto levels = featureOf<IFeature1000BatteryUnifiedLevelStatus>(0x1000);
  auto unified = featureOf<IFeature1004UnifiedBattery>(0x1004);
  auto wireless = featureOf<IFeature1D4BWirelessStatus>(0x1D4B);
  ASSERT_TRUE(levels && unified && wireless);
  LevelEvents levelEvents;
  StatusEvents statusEvents;
  WirelessEvents wirelessEvents;
  levelEvents.listenTo(levels);
  statusEvents.listenTo(unified);
  wirelessEvents.listenTo(wireless);

  // Events decode differently from GetStatus. In the first unified case no level bit is set and
  // the event says Full, and bit 3 is dropped from the last two bytes: 0x0D becomes 5 and 0x09
  // becomes 1. For wireless status, 0xFF is not 1 and so reads as false.
  struct Case {
    unsigned id, function;
    std::vector<Byte> payload;
  } cases[] = {
      {0x1000, 0, {0x32, 0x14, 0x00}},
      {0x1000, 1, {0xFF, 0x01, 0x02}},  // any function id
      {0x1004, 0, {50, 0x00, 0x0D, 0x09}},
      {0x1004, 0, {60, 0x08, 0x01, 0x01}},
      {0x1004, 0, {70, 0x02, 0x00, 0x02}},
      {0x1004, 1, {80, 0x01, 0x00, 0x00}},  // function 1: nothing
      {0x1D4B, 0, {0x01, 0x01, 0x00}},
      {0x1D4B, 1, {0x02, 0x01, 0xFF}},
      {0x1D4B, 0, {0x00, 0x00, 0x00, 0x01}},
  };
  for (const auto& c : cases) notify(c.id, c.function, c.payload);
  // Nine notifications leave eight entries: two, three and three. The one for function 1 of the
  // unified battery leaves none.
  EXPECT_EQ(levelEvents.log.waitFor(2), (std::vector<std::string>{"50 20 0", "255 1 2"}));
  EXPECT_EQ(statusEvents.log.waitFor(3), (std::vector<std::string>{"50 Full 5 1", "60 Full 1 1", "70 Low 0 2"}));
  EXPECT_EQ(wirelessEvents.log.waitFor(3), (std::vector<std::string>{"110", "010", "000"}));
}

TEST(BatteryNotifications, ShortPayloadsPublishNothingAndSayWhy) {
  auto level = detachedFeature<Feature1000BatteryUnifiedLeveStatus>(0x1000);
  auto unified = detachedFeature<Feature1004UnifiedBattery>(0x1004);
  ASSERT_TRUE(level && unified);
  // A level report needs three bytes and gets two; a unified report needs four and gets three.
  expectStatusAfterNotifications({
      {level, 0, 2, ErrorCode::CommandResponseTooShort},
      {unified, 0, 3, ErrorCode::CommandResponseTooShort},
      {unified, 1, 3, ErrorCode::Success},  // another function: ignored, status untouched
  });
}

}  // namespace
}  // namespace vurov::testing
