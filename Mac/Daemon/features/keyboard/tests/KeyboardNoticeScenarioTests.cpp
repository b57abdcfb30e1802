// Keyboard notices against simulated keyboards: the backlight notice of each backlight
// change (unless turned off), the caps-lock notice with the keyboard's name and the
// menu-bar indicator combined over every keyboard the agent knows, and the keyboard's
// name and type as the notices show them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/features/QB0005FeatureImplementation.h"
#include "Mac/Daemon/features/keyboard/QB1981FeatureImplementation.h"
#include "Mac/Daemon/features/keyboard/QB4220FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Simulator/IdentityFeatures.h"
#include "Simulator/LightingFeatures.h"
#include "Simulator/LockKeyFeature.h"

namespace {

using Kind = QBFeatureNotice::Kind;
constexpr int kOn = QBCapsLockNoticeFlags::kCapsLockOn;
constexpr int kNotice = QBCapsLockNoticeFlags::kShowNotice;
constexpr int kIndicator = QBCapsLockNoticeFlags::kUpdateMenuBarIndicator;

class KeyboardNoticeScenario : public agent_testing::FeatureScenarioRig {
 protected:
  KeyboardNoticeScenario() : FeatureScenarioRig("keyboard-notices") {}

  // Notices of one kind, as (value, information).
  std::vector<std::pair<int, std::string>> notices(Kind kind) const {
    std::vector<std::pair<int, std::string>> found;
    for (const auto& n : services->notices)
      if (n.kind == kind) found.emplace_back(n.value, n.information);
    return found;
  }
  // Sends a report and runs the loop until `count` notices were posted in all.
  void sendAndWait(const sim::Bytes& report, std::size_t count) {
    send(report);
    ASSERT_TRUE(runMainUntil([&] { return services->notices.size() >= count; }));
  }
  sim::Bytes lockEvent(const Model& model, uint8_t states) const {
    const uint8_t payload[] = {states};
    return model.device->makeReport(model.device->indexOf(sim::kFeatureLockKeyState), 0x00, payload);
  }
};

TEST_F(KeyboardNoticeScenario, BacklightChangesShowTheirLevelUnlessTurnedOff) {
  auto backlight = std::make_shared<sim::Guarded<sim::Backlight>>();
  Model model = makeModel(0x4082, {sim::keyboardBacklightFeature(backlight)});
  auto* impl = connectedImplementation<QB1981FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  EXPECT_EQ(impl->defaultFeatureSettings(nullptr), (plist::Dictionary{{"enableBacklightOsd", true}}));
  impl->onConnected(false);
  impl->onConnected(true);  // a second connection: still one subscription
  impl->setupDevicePidDictContext({}, plist::Dictionary{{"enableBacklightOsd", true}}, 0);
  // A missing key keeps the flag.
  impl->setupDevicePidDictContext({}, plist::Dictionary{}, 0);
  EXPECT_TRUE(impl->backlightNoticeEnabled());

  // Levels up to the warnings go to the dispatcher as they are; the dispatcher decides
  // on the picture and whether a level shows anything at all.
  services->handleNotices = false;
  for (uint8_t level : {0, 24, 100, 101, 102, 130}) {
    SCOPED_TRACE(level);
    const std::size_t before = services->notices.size();
    sendAndWait(sim::keyboardBacklightEvent(*model.device, 0, level, 1, 2), before + 1);
    ASSERT_EQ(services->notices.size(), before + 1);
    EXPECT_EQ(services->notices.back().kind, Kind::Backlight);
    EXPECT_EQ(services->notices.back().value, level);
  }

  impl->setupDevicePidDictContext({}, plist::Dictionary{{"enableBacklightOsd", false}}, 0);
  services->notices.clear();
  impl->onBacklightChangeEventModeStatus(50, 1, 2);
  EXPECT_TRUE(services->notices.empty());
}

TEST_F(KeyboardNoticeScenario, HiddenBacklightGetsNoImplementation) {
  auto backlight = std::make_shared<sim::Guarded<sim::Backlight>>();
  sim::VextorFeature hidden = sim::keyboardBacklightFeature(backlight);
  hidden.type |= 0x40;
  Model model = makeModel(0x4082, {hidden});
  connected = connect(model);
  ASSERT_TRUE(connected);
  EXPECT_FALSE(implementation<QB1981FeatureImplementation>(connected));
}

TEST_F(KeyboardNoticeScenario, CapsLockChangesShowTheNoticeAndTheCombinedIndicator) {
  auto locks = std::make_shared<sim::Guarded<uint8_t>>(0x02);
  Model model =
      makeModel(0x4082, {sim::lockKeyStateFeature(locks), sim::deviceNameTypeFeature("Corvane Keys K1", 0)});
  auto* impl = connectedImplementation<QB4220FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  EXPECT_EQ(impl->defaultFeatureSettings(nullptr),
            (plist::Dictionary{{"enableCapsLockOsd", true}, {"enableCapsLockMenuBarIcon", true}}));
  impl->onConnected(false);
  store(connected->modelId(), connected->unitId(), plist::Dictionary{{"enableCapsLockMenuBarIcon", true}});

  // The first setup shows the keyboard's own state on the indicator.
  impl->setupDevicePidDictContext({}, plist::Dictionary{{"enableCapsLockOsd", true}}, 0);
  EXPECT_TRUE(impl->lastReadCapsLockState());
  EXPECT_TRUE(connected->capsLockState());
  ASSERT_EQ(notices(Kind::CapsLock), (std::vector<std::pair<int, std::string>>{{kOn | kIndicator, ""}}));

  // Each step's reports in order, and every notice they show: an unchanged caps lock
  // shows nothing.
  struct Step {
    const char* what;
    std::vector<uint8_t> states;
    bool legacyOn;
    std::vector<std::pair<int, std::string>> shown;
  } steps[] = {
      {"caps lock off: notice and indicator", {0x00}, false, {{kNotice, "Keys K1"}, {kIndicator, ""}}},
      {"num lock alone shows nothing, then caps lock on", {0x01, 0x03}, false,
       {{kOn | kNotice, "Keys K1"}, {kOn | kIndicator, ""}}},
      {"off while an older keyboard has it on: the indicator stays on", {0x01}, true,
       {{kNotice, "Keys K1"}, {kOn | kIndicator, ""}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    services->notices.clear();
    services->legacyCapsLock = step.legacyOn;
    for (uint8_t states : step.states) send(lockEvent(model, states));
    ASSERT_TRUE(runMainUntil([&] { return services->notices.size() >= step.shown.size(); }));
    EXPECT_EQ(notices(Kind::CapsLock), step.shown);
  }

  // The notice turned off on this keyboard: only the indicator follows. (The setup reads
  // the keyboard, whose caps lock is on.)
  impl->setupDevicePidDictContext({}, plist::Dictionary{{"enableCapsLockOsd", false}}, 0);
  EXPECT_TRUE(impl->lastReadCapsLockState());
  services->legacyCapsLock = false;
  services->notices.clear();
  send(lockEvent(model, 0x00));
  ASSERT_TRUE(runMainUntil([&] { return !services->notices.empty(); }));
  EXPECT_EQ(notices(Kind::CapsLock), (std::vector<std::pair<int, std::string>>{{kIndicator, ""}}));
}

TEST_F(KeyboardNoticeScenario, NoDeviceWantsTheIndicator) {
  auto locks = std::make_shared<sim::Guarded<uint8_t>>(0x02);
  Model model = makeModel(0x4082, {sim::lockKeyStateFeature(locks)});
  auto* impl = connectedImplementation<QB4220FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  impl->onConnected(false);
  store(connected->modelId(), connected->unitId(), plist::Dictionary{{"enableCapsLockMenuBarIcon", false}});
  impl->setupDevicePidDictContext({}, plist::Dictionary{{"enableCapsLockOsd", true}}, 0);
  // Turned off, and the keyboard's state not read.
  EXPECT_EQ(notices(Kind::CapsLock), (std::vector<std::pair<int, std::string>>{{kIndicator, ""}}));
  EXPECT_FALSE(impl->lastReadCapsLockState());
  // Without a name implementation the notice is not shown; the indicator is not wanted.
  services->notices.clear();
  send(lockEvent(model, 0x02));
  ASSERT_TRUE(runMainUntil([&] { return impl->lastReadCapsLockState(); }));
  EXPECT_TRUE(services->notices.empty());
  // A missing key stops the setup before the indicator is touched.
  impl->setupDevicePidDictContext({}, plist::Dictionary{}, 0);
  EXPECT_TRUE(services->notices.empty());
  EXPECT_TRUE(impl->capsLockNoticeEnabled());
}

TEST_F(KeyboardNoticeScenario, NameAndTypeAreReadAtEveryConnection) {
  Model model = makeModel(0x4082, {sim::deviceNameTypeFeature("Corvane Keys K1 \t  ", 0)});
  auto* impl = connectedImplementation<QB0005FeatureImplementation>(model);
  ASSERT_TRUE(impl);
  EXPECT_EQ(impl->getDeviceType(), 0);
  EXPECT_EQ(impl->getDeviceName(), "Corvane Keys K1");
  EXPECT_EQ(impl->defaultFeatureSettings(nullptr), (plist::Dictionary{{"deviceName", connected->deviceName()}}));
}

TEST(DeviceNameText, TrimmingAndFilteringForDisplay) {
  EXPECT_EQ(QB0005FeatureImplementation::trimmedName(std::string("Mouse M1\0\0 \r\n", 14)), "Mouse M1");
  EXPECT_EQ(QB0005FeatureImplementation::trimmedName(std::string(" \0\t", 3)), "");
  EXPECT_EQ(QB0005FeatureImplementation::trimmedName("Souris \xC3\xA9"), "Souris \xC3\xA9");
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"Corvane Wireless Mouse", "Wireless Mouse"},
      {"Corvanu Wireless Mouse", "Wireless Mouse"},
      {"Corvane Corvane Mouse", "Mouse"},
      {"Corvane Corvanu Mouse", "Corvanu Mouse"},
      {"Wireless  Mouse", "Wireless  Mouse"},
      {"Corvane Wireless  Mouse", "WirelessMouse"},  // double blanks go once a brand went
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(QB0005FeatureImplementation::createFilteredName(std::string(c.name)), c.shown) << c.name;
  EXPECT_FALSE(QB0005FeatureImplementation::createFilteredName(std::nullopt));
}

}  // namespace
