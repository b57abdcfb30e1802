// LED control (0x1300), keyboard backlight (0x1981) and backlight (0x1982) against the
// simulated device over the HID layer.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Feature1300LEDControl.h"
#include "CrossPlatform/vurov/Source/Feature1981KeyboardBacklight.h"
#include "CrossPlatform/vurov/Source/Feature1982Backlight.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/tests/FeatureRig.h"
#include "Simulator/LightingFeatures.h"
#include "testing/Patience.h"

namespace vurov::testing {
namespace {

using Config = IIFeature1982Backlight::Configuration;

// Holds the simulated device's answer to the state request for LED 0 until opened.
class Gate {
 public:
  void close() { set(true); }
  void open() { set(false); }
  void passWhenOpen() {
    std::unique_lock lock(mutex_);
    opened_.wait_for(lock, corv::testing::patience(), [&] { return !closed_; });
  }

 private:
  void set(bool closed) {
    std::lock_guard lock(mutex_);
    closed_ = closed;
    opened_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable opened_;
  bool closed_ = false;
};

class LightingFeaturesTest : public FeatureRig {
 protected:
  std::shared_ptr<sim::Guarded<sim::Leds>> leds = std::make_shared<sim::Guarded<sim::Leds>>();
  std::shared_ptr<sim::Guarded<sim::Backlight>> backlight = std::make_shared<sim::Guarded<sim::Backlight>>();
  std::shared_ptr<IFeature1300LEDControl> ledsOn(unsigned count = 5) {
    leds->change([&](sim::Leds& l) { l.leds.resize(count); });
    deviceWith({sim::ledControlFeature(leds)});
    return featureOf<IFeature1300LEDControl>(0x1300);
  }
};

TEST_F(LightingFeaturesTest, LedQueriesDecodeTheirAnswers) {
  leds->change([](sim::Leds& l) {
    l.leds.resize(2);
    l.leds[0] = {1, 2, 0x0006, 0x02, 4, {}, 0x0A, 1, 5, 4};
    l.leds[1].hasInfo2 = 2;
    l.leds[1].info2 = 9;
  });
  deviceWith({sim::ledControlFeature(leds)});
  auto led = featureOf<IFeature1300LEDControl>(0x1300);
  ASSERT_TRUE(led);
  int count = 0;
  ASSERT_TRUE(led->GetLEDCount(count));
  EXPECT_EQ(count, 2);
  LEDInfo info;
  ASSERT_TRUE(led->GetLEDInfo(0, info));
  EXPECT_EQ(info.index, 0u);
  EXPECT_EQ(info.type, LEDType::Battery);
  EXPECT_EQ(info.physicalLEDs, 2u);
  EXPECT_EQ(info.capabilities, 6u);
  EXPECT_EQ(info.nvCapabilities, 2u);
  EXPECT_EQ(IFeature1300LEDControl::LEDCapabilityToString(static_cast<int>(info.capabilities)), "On Blink ");
  LEDState state{};
  int info1 = -1, info2 = -1;
  bool hasInfo2 = false;
  ASSERT_TRUE(led->GetLEDStateAdditionalInfo(0, state, info1, hasInfo2, info2));
  EXPECT_EQ(state, LEDCapability::Blink);
  EXPECT_EQ(info1, 10);
  EXPECT_TRUE(hasInfo2);
  EXPECT_EQ(info2, 5);
  ASSERT_TRUE(led->GetLEDStateAdditionalInfo(1, state, info1, hasInfo2, info2));
  EXPECT_FALSE(hasInfo2);  // byte 4 is 2
  EXPECT_EQ(info2, 0);
  LEDNvConfig nv{};
  ASSERT_TRUE(led->GetNvConfig(0, nv));
  EXPECT_EQ(nv, LEDNvConfig::OnThenOff);
  ASSERT_TRUE(led->SetNvConfig(1, LEDNvConfig::AlwaysOff));
  EXPECT_EQ(leds->get().leds[1].nvConfig, 1);
  bool on = true;
  ASSERT_TRUE(led->SetSWControl(true));
  ASSERT_TRUE(led->HasSWControl(on));
  EXPECT_TRUE(on);
}

TEST_F(LightingFeaturesTest, LedRequestsCarryTheExactBytes) {
  auto led = ledsOn();
  ASSERT_TRUE(led);
  const size_t from = mark();
  ASSERT_TRUE(led->SetLEDState(0, LEDState::On, 0x1234, 0, 0, false));
  ASSERT_TRUE(led->SetLEDState(1, static_cast<LEDState>(0x10002), 0, 0, 0, false));
  LEDState state{};
  EXPECT_FALSE(led->GetLEDState(256 + 7, state));  // LED index 7: the device has five
  EXPECT_EQ(errcode, ErrorCode::Vxr20OutOfRange);
  ASSERT_TRUE(led->SetSWControl(false));
  EXPECT_EQ(requests(from, true),
            (std::vector<std::string>{"11 5 0000021234", "11 5 010002", "10 4 07", "10 3 "}));
  EXPECT_EQ(leds->get().leds[0].params[0], 0x1234);
}

TEST_F(LightingFeaturesTest, NegativeIndexIsRefusedBeforeAnythingIsSent) {
  auto led = ledsOn();
  ASSERT_TRUE(led);
  const size_t from = mark();
  LEDInfo info;
  LEDState state{};
  LEDNvConfig nv{};
  int i1 = 0, i2 = 0;
  bool h = false;
  const std::vector<std::function<bool()>> calls{
      [&] { return led->GetLEDInfo(-1, info); },
      [&] { return led->GetLEDState(-1, state); },
      [&] { return led->GetLEDStateAdditionalInfo(-1, state, i1, h, i2); },
      [&] { return led->SetLEDState(-1, LEDState::On, 0, 0, 0, true); },
      [&] { return led->GetNvConfig(-1, nv); },
      [&] { return led->SetNvConfig(-1, nv); },
  };
  for (const auto& call : calls) {
    clear_last_error();
    EXPECT_FALSE(call());
    EXPECT_EQ(errcode, ErrorCode::Vxr20InvalidArgument);
  }
  EXPECT_THROW(led->SetLEDState_Async(-1, LEDState::On, 0, 0, 0).get(), VurovExceptionVxr20InvalidArgument);
  EXPECT_TRUE(requests(from).empty());
}

TEST_F(LightingFeaturesTest, NewerStateRequestForAnLedCancelsTheQueuedOne) {
  auto gate = std::make_shared<Gate>();
  // The simulated device holds its answer to LED 0's state while the gate is closed.
  leds->change([](sim::Leds& l) { l.leds.resize(5); });
  auto feature = sim::ledControlFeature(leds);
  auto setState = feature.functions[5];
  feature.functions[5] = [setState, gate](const sim::FunctionCall& c) {
    if (c.param(0) == 0) gate->passWhenOpen();
    return setState(c);
  };
  deviceWith({feature});
  auto led = featureOf<IFeature1300LEDControl>(0x1300);
  ASSERT_TRUE(led);
  gate->close();
  auto occupier = led->SetLEDState_Async(0, LEDState::On, 0, 0, 0);
  // Queued behind it: the oldest request for LED 3 stays in its place and takes the newest
  // bytes; the one in between is cancelled and never sent; LED 4's request is untouched.
  auto oldest = led->SetLEDState_Async(3, LEDState::On, 0, 0, 0);
  auto between = led->SetLEDState_Async(3, LEDState::Off, 0, 0, 0);
  auto other = led->SetLEDState_Async(4, LEDState::Off, 0, 0, 0);
  auto newest = led->SetLEDState_Async(3, LEDState::Blink, 0, 0, 0);
  gate->open();
  EXPECT_NO_THROW(occupier.get());
  EXPECT_NO_THROW(oldest.get());
  EXPECT_THROW(between.get(), VurovExceptionRequestCancelled);
  EXPECT_NO_THROW(other.get());
  EXPECT_NO_THROW(newest.get());
  EXPECT_EQ(leds->get().stateRequests, (std::vector<uint8_t>{0, 3, 4, 3}));
  std::vector<std::string> states;
  for (const auto& line : requests()) {
    if (line.rfind("5 03", 0) == 0) states.push_back(line);
  }
  EXPECT_EQ(states, (std::vector<std::string>{"5 030004", "5 030004"}));  // Blink twice, Off never
}

TEST(LedText, NamesOfTypesEffectsAndConfigs) {
  using L = IFeature1300LEDControl;
  EXPECT_EQ(L::LEDTypeToString(LEDType::Logo), "Logo");
  EXPECT_EQ(L::LEDTypeToString(static_cast<LEDType>(9)), "Unknown");
  EXPECT_EQ(L::LEDCapabilityToString(0), "");
  EXPECT_EQ(L::LEDCapabilityToString(0x1FF), "Off On Blink Traveling RampUp RampDown HeartBeat Breathing ");
  EXPECT_EQ(L::LEDNvConfigToString(3), "None");
  EXPECT_EQ(L::LEDNvConfigToString(4), "OnThenOff");
  EXPECT_EQ(L::LEDStateToString(static_cast<LEDCapability>(3)), "Off");
  EXPECT_EQ(L::LEDStateToString(LEDCapability::Breathing), "Breathing");
}

// ---- backlights ----------------------------------------------------------------------

class KeyboardBacklightEvents : public Recorder<IIFeature1981KeyboardBacklight::Report> {
 public:
  void onBacklightChangeEvent(short level, short mode, short status) override {
    log.add(std::to_string(level) + " " + std::to_string(mode) + " " + std::to_string(status));
  }
};

class BacklightEvents : public Recorder<IIFeature1982Backlight::Report> {
 public:
  void onBacklightInfoEvent(Byte levels, Byte current, Byte status, Byte effect) override {
    log.add(std::to_string(levels) + " " + std::to_string(current) + " " + std::to_string(status) + " " +
            std::to_string(effect));
  }
};

TEST_F(LightingFeaturesTest, BacklightsReadWriteAndNotify) {
  backlight->change([](sim::Backlight& b) {
    b.enable = 1;
    b.options = 0x05;
    b.supported = 0x07;
    b.effects = 0x7F;
  });
  deviceWith({sim::keyboardBacklightFeature(backlight), sim::backlightFeature(backlight)});
  auto keyboard = featureOf<IFeature1981KeyboardBacklight>(0x1981);
  auto light = featureOf<IFeature1982Backlight>(0x1982);
  ASSERT_TRUE(keyboard && light);

  short duration = 0;
  ASSERT_TRUE(keyboard->SetBacklightDuration(300));
  ASSERT_TRUE(keyboard->GetBacklightDuration(&duration));
  EXPECT_EQ(duration, 0x2C);

  Config config;
  IIFeature1982Backlight::SupportedOptions supported;
  IIFeature1982Backlight::BacklightEffectList effects;
  ASSERT_TRUE(light->GetBacklightConfig(&config, &supported, &effects));
  EXPECT_EQ((std::vector<int>{config.enable, config.option0, config.option1, config.powerSave}),
            (std::vector<int>{1, 1, 0, 1}));
  EXPECT_EQ((std::vector<int>{supported.supported0, supported.supported1, supported.supported2}),
            (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(effects.effect0 + effects.effect1 + effects.effect2 + effects.effect3 + effects.effect4 + effects.effect5 +
                effects.effect6,
            7);
  underTest = 0x1982;
  const size_t from = mark();
  ASSERT_TRUE(light->SetBacklightConfig({1, 1, 1, 0}, 255));
  ASSERT_TRUE(light->SetBacklightEffect(3));
  EXPECT_EQ(requests(from), (std::vector<std::string>{"1 0103FF", "3 03"}));
  Byte levels = 0, current = 0, status = 0, effect = 0;
  ASSERT_TRUE(light->GetBacklightInfo(&levels, &current, &status, &effect));
  EXPECT_EQ((std::vector<int>{levels, current, status, effect}), (std::vector<int>{5, 2, 1, 3}));

  KeyboardBacklightEvents keyboardEvents;
  BacklightEvents lightEvents;
  keyboardEvents.listenTo(keyboard);
  lightEvents.listenTo(light);
  notify(0x1981, 3, {2, 1, 0});
  notify(0x1981, 0, {4, 0, 1});
  notify(0x1982, 1, {9, 9, 9, 9});  // only traced
  notify(0x1982, 0, {5, 2, 1, 0});
  EXPECT_EQ(keyboardEvents.log.waitFor(2), (std::vector<std::string>{"2 1 0", "4 0 1"}));
  EXPECT_EQ(lightEvents.log.waitFor(1), std::vector<std::string>{"5 2 1 0"});
}

TEST_F(LightingFeaturesTest, ShortBacklightAnswersFail) {
  deviceWith({sim::backlightFeature(backlight)}, 0x10);
  auto light = featureOf<IFeature1982Backlight>(0x1982);
  ASSERT_TRUE(light);
  Config config{7, 7, 7, 7};
  EXPECT_FALSE(light->GetBacklightConfig(&config, nullptr, nullptr));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
  EXPECT_EQ(config.enable, 7);
  EXPECT_FALSE(light->GetBacklightInfo(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
}

// Payloads shorter than the device path ever delivers (the request engine zero-extends
// every report to 16 payload bytes), handed to the features directly.
TEST(BacklightNotifications, ShortPayloadsPublishNothing) {
  auto keyboard = detachedFeature<Feature1981KeyboardBacklight>(0x1981);
  auto light = detachedFeature<Feature1982Backlight>(0x1982);
  ASSERT_TRUE(keyboard && light);
  expectStatusAfterNotifications({
      {keyboard, 0, 2, ErrorCode::CommandResponseTooShort},
      {light, 0, 3, ErrorCode::CommandResponseTooShort},
      {light, 1, 2, ErrorCode::CommandResponseTooShort},
      {light, 1, 16, ErrorCode::Success},
  });
}

}  // namespace
}  // namespace vurov::testing
