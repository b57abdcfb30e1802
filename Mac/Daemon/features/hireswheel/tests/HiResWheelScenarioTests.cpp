// The high-resolution wheel against a simulated mouse: the mode written from the settings
// and developer keys, the ratchet switch rewriting it, movements scrolled or redirected,
// Option over Photoshop suspending smooth scrolling, and access granted late.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <tuple>
#include <vector>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/devices/tests/FakeForegroundSource.h"
#include "Mac/Daemon/features/hireswheel/QB2121FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Mac/Daemon/features/tests/ScrollDirectionErrors.h"
#include "Mac/Daemon/features/tests/TestWheelServices.h"
#include "Platform/defaults/UserDefaults.h"
#include "Simulator/HiResWheelFeature.h"

namespace {

// Mode byte bits as the device keeps them.
constexpr uint8_t kDivert = 0x01, kHighRes = 0x02, kInvert = 0x04;

// Each test works on both ends of the connection: it alters the simulated wheel's state or sends a
// report, runs the main loop until the effect shows, and then reads the mode back from the
// simulated device.
class HiResWheelScenario : public agent_testing::FeatureScenarioRig {
 protected:
  HiResWheelScenario() : FeatureScenarioRig("hires-wheel") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    // The source and the wheel services must be in place before connectMouse(), since the
    // implementation's constructor already starts the application watch.
    foregroundApplications->setSource(foreground);
    wheelServices = wheels;
  }
  void TearDown() override {
    // The rig goes down first, then the detector is stopped, and its source is taken away last.
    FeatureScenarioRig::TearDown();
    foregroundApplications->stop();
    foregroundApplications->setSource(nullptr);
  }
  // The developer keys: in the user defaults of the services the device object is handed.
  defaults::UserDefaults& developerKeys() { return services->testDefaults(); }

  // Returns null when the implementation is missing or the loop does not settle, so callers assert
  // on the result before using it.
  QB2121FeatureImplementation* connectMouse() {
    model = makeModel(0x4082, {sim::hiResWheelFeature(wheel)});
    auto* impl = connectedImplementation<QB2121FeatureImplementation>(model);
    if (impl) connected->onConnected(false);  // as the device manager does on connection
    // The setups it asks for run as the device's passes: until they have ended.
    if (impl && !runMainUntil([] { return true; })) return nullptr;
    return impl;
  }
  // Needs the handler, so it has to follow a connection with access granted. Scrolls made before
  // this call are not in posts.
  void recordScrolls(QB2121FeatureImplementation* impl) {
    ASSERT_TRUE(impl->mouseWheelHandler());
    impl->mouseWheelHandler()->setScrollSink([this](const QBWheelMouseHandler::ScrollPost& post) { posts.push_back(post); });
  }
  // The first byte holds the resolution flag in bit 4 and the periods in the low four bits; the
  // vertical delta follows, high byte first, and the horizontal one is zero. With -300, 3 periods
  // and high resolution the bytes are 0x13, 0xFE, 0xD4, 0, 0.
  sim::Bytes movementReport(int16_t deltaV, uint8_t periods = 1, bool high = false) const {
    const uint8_t payload[] = {static_cast<uint8_t>((high ? 0x10 : 0) | (periods & 0x0F)),
                               static_cast<uint8_t>(static_cast<uint16_t>(deltaV) >> 8),
                               static_cast<uint8_t>(deltaV & 0xFF), 0, 0};
    return model.device->makeReport(model.device->indexOf(sim::kFeatureHiResWheel), 0x00, payload);
  }
  // Waits for a scroll post, so it cannot be used while a redirect takes the movements or before
  // recordScrolls().
  void turn(int16_t deltaV) {
    const std::size_t before = posts.size();
    send(movementReport(deltaV));
    // The clock counts nanoseconds: every turn moves it on by 200 ms.
    upTime += 200'000'000;
    ASSERT_TRUE(runMainUntil([&] { return posts.size() > before; }));
  }
  // The mouse's ratchet switch, waited for until the implementation saw it.
  void switchRatchet(QB2121FeatureImplementation* impl, bool engaged) {
    // The device state changes along with the report, so a later setup that queries the switch
    // gets the same answer as the report gave.
    wheel->change([&](sim::HiResWheelState& s) { s.ratchet = engaged; });
    const uint8_t payload[] = {static_cast<uint8_t>(engaged ? 1 : 0)};
    send(model.device->makeReport(model.device->indexOf(sim::kFeatureHiResWheel), 0x10, payload));
    // The implementation sets freespin() and rewrites the mode within one callback on this loop,
    // so once the wait ends the new mode can be checked. The wait tells something only if the
    // switch really changes state.
    ASSERT_TRUE(runMainUntil([&] { return impl->freespin() == !engaged; }));
  }
  // The simulated device's own copy, so the checks cover what arrived there and not what the
  // implementation believes it sent.
  uint8_t mode() const { return wheel->get().mode; }

  static plist::Dictionary settings(bool natural, int speed, bool smooth) {
    return plist::Dictionary{{"scrollDirectionNatural", natural}, {"scrollingSpeed", speed}, {"smoothScrolling", smooth}};
  }

  std::shared_ptr<sim::Guarded<sim::HiResWheelState>> wheel = std::make_shared<sim::Guarded<sim::HiResWheelState>>();
  std::shared_ptr<agent_testing::FakeForegroundSource> foreground = std::make_shared<agent_testing::FakeForegroundSource>();
  // The device object's wheel services, whose Option the test holds.
  std::shared_ptr<agent_testing::TestWheelServices> wheels = std::make_shared<agent_testing::TestWheelServices>(wheelClock);
  Model model;
  std::vector<QBWheelMouseHandler::ScrollPost> posts;
};

TEST_F(HiResWheelScenario, ModeFollowsSettingsAndDeveloperKeys) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  // The exact comparison also pins that no scroll direction is among the defaults.
  EXPECT_EQ(impl->defaultFeatureSettings(nullptr),
            (plist::Dictionary{{"scrollingSpeed", 61}, {"smoothScrolling", false}}));
  // The rows share one implementation and depend on their order. In the fourth the ratchet is
  // released, but the mode is written with the earlier state and stays low; the fifth has the free
  // spin read by the fourth and so gets high resolution.
  struct Case {
    const char* what;
    bool lowResRatchet, disable, ratchet, natural, smooth;
    uint8_t mode;
  } cases[] = {
      {"defaults: diverted, low resolution", false, false, true, true, false, kDivert},
      {"smooth scrolling: high resolution", false, false, true, true, true, kDivert | kHighRes},
      {"low resolution while ratcheting", true, false, true, true, true, kDivert},
      // The switch is read after the write: free spin counts from the next write on.
      {"free spin read after the write", true, false, false, true, true, kDivert},
      {"free spin known: high resolution", true, false, false, false, true, kDivert | kHighRes},
      {"processing disabled, natural off: native, inverted", false, true, true, false, true, kInvert},
      {"processing disabled, natural on: native", false, true, true, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    developerKeys().set(QB2121FeatureImplementation::kLowResRatchetKey, c.lowResRatchet);
    developerKeys().set(QB2121FeatureImplementation::kDisableWheelProcessingKey, c.disable);
    wheel->change([&](sim::HiResWheelState& s) { s.ratchet = c.ratchet; });
    // The second and third rows differ in a developer key alone, which the change check does not
    // compare. Without this reset the third would write nothing and keep the high-resolution mode.
    impl->resetCachedProperties();
    impl->setupDevicePidDictContext({}, settings(c.natural, 61, c.smooth), 0);
    EXPECT_EQ(mode(), c.mode);
    EXPECT_EQ(wheel->get().priority, 1);
    EXPECT_EQ(wheel->get().rate, 1);
    // Holds in every row, including those with processing disabled, because the switch is read
    // after each write of a setup.
    EXPECT_EQ(impl->freespin(), !c.ratchet);
  }
  // Unchanged settings write nothing.
  const int writes = impl->wheelModeWrites();
  // The first call differs from the last row in speed and direction and writes once; the second
  // repeats it and must not write, hence writes + 1.
  impl->setupDevicePidDictContext({}, settings(false, 50, false), 0);
  impl->setupDevicePidDictContext({}, settings(false, 50, false), 0);
  EXPECT_EQ(impl->wheelModeWrites(), writes + 1);
}

TEST_F(HiResWheelScenario, RatchetSwitchRewritesTheModeAndDisturbsTheWheel) {
  // With this key set the resolution depends on the ratchet, so each switch below shows up in the
  // mode byte; without it smooth scrolling would give high resolution in both positions.
  developerKeys().set(QB2121FeatureImplementation::kLowResRatchetKey, true);
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  impl->setupDevicePidDictContext({}, settings(false, 61, true), 0);
  EXPECT_EQ(mode(), kDivert);
  // Released, the condition becomes true && (true || false), which adds the high-resolution bit to
  // the divert bit.
  switchRatchet(impl, false);
  EXPECT_EQ(mode(), kDivert | kHighRes);
  EXPECT_TRUE(impl->mouseWheelHandler()->disturbanceFilter()->disturbed());
  switchRatchet(impl, true);
  EXPECT_EQ(mode(), kDivert);
}

TEST_F(HiResWheelScenario, MovementsScrollOrGoToTheRedirect) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  impl->setupDevicePidDictContext({}, settings(false, 61, false), 0);
  recordScrolls(impl);
  turn(2);
  turn(-2);
  ASSERT_EQ(posts.size(), 2u);
  // With natural scrolling off, a positive delta scrolls with positive y and a negative one with
  // negative y.
  EXPECT_GT(posts[0].y, 0);
  EXPECT_LT(posts[1].y, 0);

  // Stands in for another object that takes the wheel. The implementation keeps a bare pointer to
  // it, so the redirect has to be ended while zoom still exists.
  struct Redirect : QB2121EventsProtocol {
    std::vector<std::tuple<bool, uint32_t, int, int>> movements;
    int switches = 0;
    void onWheelMovementPeriodDeltaVDeltaH(bool h, uint32_t n, int v, int dh) override {
      movements.emplace_back(h, n, v, dh);
    }
    void onRatchetSwitch(bool) override { ++switches; }
  } zoom;
  impl->swizzleWheelHandler(&zoom);
  send(movementReport(-300, 3, true));
  ASSERT_TRUE(runMainUntil([&] { return !zoom.movements.empty(); }));
  // Resolution, periods and delta arrive exactly as reported, with no speed or multiplier applied.
  EXPECT_EQ(zoom.movements[0], std::make_tuple(true, 3u, -300, 0));
  // Still the two scrolls from before: a redirected movement must not scroll as well.
  EXPECT_EQ(posts.size(), 2u);
  // A ratchet switch under the redirect: free spin noted, disturbance signalled, no rewrite.
  const int writes = impl->wheelModeWrites();
  switchRatchet(impl, false);
  EXPECT_EQ(impl->wheelModeWrites(), writes);
  EXPECT_TRUE(impl->mouseWheelHandler()->disturbanceFilter()->disturbed());

  // With the redirect ended, the next turn adds the third post while the redirect's list stays at
  // one movement.
  impl->swizzleWheelHandler(nullptr);
  turn(1);
  EXPECT_EQ(zoom.movements.size(), 1u);
  EXPECT_EQ(posts.size(), 3u);
}

TEST_F(HiResWheelScenario, OptionOverPhotoshopSuspendsSmoothScrolling) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  wheel->change([](sim::HiResWheelState& s) { s.ratchet = false; });
  // The device's stored settings, which a reconfiguration reads.
  settingsStore().updateSettingsByDevicePidUnitIdPreferences(connected->modelId(), connected->unitId(),
                                                                          settings(false, 61, true));
  impl->setupDevicePidDictContext({}, settings(false, 61, true), 0);
  EXPECT_EQ(mode(), kDivert | kHighRes);
  recordScrolls(impl);

  // Bringing Photoshop to the front by itself changes no mode; the path marks the application, and
  // the modifier change below does the rest.
  foreground->switchTo({"/opt/Adobe Photoshop CC 2026/Photoshop.exe", "", 4711});
  // Set before the modifier change is announced, because the callback asks the wheel services for
  // Option at that moment.
  wheels->option = true;
  ASSERT_TRUE(services->changeModifiers());
  EXPECT_TRUE(impl->lowresScrollingOverride());
  // Smooth scrolling is still stored as on; the override alone has taken the high-resolution bit
  // away.
  EXPECT_EQ(mode(), kDivert);
  turn(1);
  // The finer line factor is worked out when the movement arrives, from Option and the Photoshop
  // flag, independently of the mode write.
  EXPECT_DOUBLE_EQ(posts.back().yFixedLineFactor, 0.1);

  wheels->option = false;
  ASSERT_TRUE(services->changeModifiers());
  EXPECT_FALSE(impl->lowresScrollingOverride());
  // Letting go turns the compared value back to true, which counts as a change and restores the
  // stored choice.
  EXPECT_EQ(mode(), kDivert | kHighRes);
  turn(1);
  EXPECT_DOUBLE_EQ(posts.back().yFixedLineFactor, 1.0);

  // Another application in front clears the override without a rewrite.
  wheels->option = true;
  ASSERT_TRUE(services->changeModifiers());
  foreground->switchTo({"/usr/bin/made-up-editor", "made-up-editor.desktop", 4712});
  EXPECT_FALSE(impl->lowresScrollingOverride());
  // The low-resolution mode from the Option press is still in the device, although the override is
  // gone.
  EXPECT_EQ(mode(), kDivert);
}

TEST_F(HiResWheelScenario, MouseConnectedBeforeAccessWorksOnceAccessComes) {
  // Must precede the connection, as access is checked in onConnected().
  services->accessibility = false;
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  // The implementation exists without a handler: the connection stopped at the access check,
  // before the lookup and the subscription.
  EXPECT_FALSE(impl->mouseWheelHandler());
  ASSERT_FALSE(services->accessRequests.empty());
  // Granting runs the postponed connection by itself; the test does not call onConnected() a
  // second time.
  services->grantAccessibility();
  ASSERT_TRUE(impl->mouseWheelHandler());
  impl->setupDevicePidDictContext({}, settings(false, 61, false), 0);
  EXPECT_EQ(mode(), kDivert);
  recordScrolls(impl);
  // A scroll arriving here shows that the late connection also made the subscription, not just the
  // handler.
  turn(1);
  EXPECT_GT(posts.back().y, 0);
}

// No scroll direction stored is the usual "nothing stored": no error, the mode written.
TEST_F(HiResWheelScenario, NoStoredScrollDirectionIsNoError) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  {
    // Collects during this block, so it has to be created before the setup whose messages it
    // checks.
    agent_testing::ScrollDirectionErrors errors(QB2121FeatureImplementation::kClassName);
    impl->setupDevicePidDictContext({}, plist::Dictionary{{"scrollingSpeed", 61}, {"smoothScrolling", false}}, 0);
    EXPECT_EQ(errors.lines(), std::vector<std::string>{});
  }
  // Tests the divert bit alone: the mode was written even though the direction key is missing.
  EXPECT_TRUE(mode() & kDivert);
}

// The function is static, so no rig or device is needed. The positions sit on both sides of the
// steps: 21 and 22 go from 0.06 to 0.125, 44 and 45 from 0.3125 to 0.5, while -2 and 101 lie just
// outside the range and give no factor. The values are compared exactly, without a tolerance.
TEST(HiResWheelSpeed, SpeedPositionToFactor) {
  struct Case {
    int position;
    std::optional<double> factor;
  } cases[] = {{-2, std::nullopt}, {-1, 0.06},  {21, 0.06}, {22, 0.125}, {44, 0.3125}, {45, 0.5},
               {61, 0.6875},       {78, 0.875}, {89, 1.0},  {100, 1.2},  {101, std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(QB2121FeatureImplementation::speedFactorForScrollingSpeed(c.position), c.factor) << c.position;
}

}  // namespace
