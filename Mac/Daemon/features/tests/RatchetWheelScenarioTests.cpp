// The ratchet-wheel implementation against a simulated mouse: the wheel is diverted once
// the agent may post input, its movements become scroll events of the right sign and
// size, a refused diversion is tried again, Photoshop makes lines finer while Option is
// held, an action can take the wheel over, and the wheel scrolls through the wheel services
// its device object was handed, turned horizontal while they say Shift is held.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/devices/tests/FakeForegroundSource.h"
#include "Mac/Daemon/features/QB2130FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Mac/Daemon/features/tests/ScrollDirectionErrors.h"
#include "Mac/Daemon/features/tests/TestWheelServices.h"
#include "Mac/Daemon/features/tests/RecordingWheelServices.h"
#include "Simulator/RatchetWheelFeature.h"

namespace {

class RatchetWheelScenario : public agent_testing::FeatureScenarioRig {
 protected:
  RatchetWheelScenario() : FeatureScenarioRig("ratchet-wheel") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    foregroundApplications->setSource(foreground);
    wheelServices = wheels;
  }
  void TearDown() override {
    FeatureScenarioRig::TearDown();
    foregroundApplications->stop();
    foregroundApplications->setSource(nullptr);
  }

  QB2130FeatureImplementation* connectMouse() {
    model = makeModel(0x4082, {sim::ratchetWheelFeature(wheel)});
    sim::VextorDevice* device = model.device.get();
    auto fail = failWrites;
    model.device->setRequestHook([device, fail](std::span<const uint8_t> request) -> std::optional<sim::Bytes> {
      if (request.size() < 4 || !*fail) return std::nullopt;
      if (request[2] != device->indexOf(sim::kFeatureRatchetWheel) || (request[3] >> 4) != 1) return std::nullopt;
      return device->makeError(request, sim::vextor::Error::HwError);
    });
    auto* impl = connectedImplementation<QB2130FeatureImplementation>(model);
    if (impl) connected->onConnected(false);  // as the device manager does on connection
    // The setups it asks for run as the device's passes: until they have ended.
    if (impl && !runMainUntil([] { return true; })) return nullptr;
    return impl;
  }
  // Follows the scroll events the handler posts.
  void recordScrolls(QB2130FeatureImplementation* impl) {
    ASSERT_TRUE(impl->mouseWheelHandler());
    impl->mouseWheelHandler()->setScrollSink([this](const QBWheelMouseHandler::ScrollPost& post) { posts.push_back(post); });
  }
  // One wheel report from the mouse, waited for on the main loop.
  void turn(int8_t deltaV, int8_t deltaH = 0, std::uint64_t gapNs = 200'000'000) {
    const std::size_t before = posts.size();
    const uint8_t payload[] = {static_cast<uint8_t>(deltaV), static_cast<uint8_t>(deltaH)};
    send(model.device->makeReport(model.device->indexOf(sim::kFeatureRatchetWheel), 0x00, payload));
    upTime += gapNs;  // by default well apart: no acceleration between reports
    ASSERT_TRUE(runMainUntil([&] { return posts.size() > before; }));
  }

  static plist::Dictionary settings(bool natural, int speed) {
    return plist::Dictionary{{"scrollDirectionNatural", natural}, {"scrollingSpeed", speed}};
  }

  std::shared_ptr<sim::Guarded<sim::RatchetWheelState>> wheel = std::make_shared<sim::Guarded<sim::RatchetWheelState>>();
  std::shared_ptr<std::atomic<bool>> failWrites = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<agent_testing::FakeForegroundSource> foreground = std::make_shared<agent_testing::FakeForegroundSource>();
  // The device object's wheel services, whose Option the test holds.
  std::shared_ptr<agent_testing::TestWheelServices> wheels = std::make_shared<agent_testing::TestWheelServices>(wheelClock);
  Model model;
  std::vector<QBWheelMouseHandler::ScrollPost> posts;
};

TEST_F(RatchetWheelScenario, DivertedWheelScrollsWithTheUsersDirectionAndSpeed) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  impl->setupDevicePidDictContext({}, settings(false, 61), 0);
  EXPECT_EQ(wheel->get().mode, 1);
  recordScrolls(impl);

  turn(2);
  turn(-2);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_GT(posts[0].y, 0);
  EXPECT_LT(posts[1].y, 0);
  EXPECT_DOUBLE_EQ(posts[0].yFixedLineFactor, 1.0);

  // The same settings again send nothing (the device's own change stays).
  wheel->change([](sim::RatchetWheelState& s) { s.mode = 0; });
  impl->setupDevicePidDictContext({}, settings(false, 61), 0);
  EXPECT_EQ(wheel->get().mode, 0);

  // Natural direction reverses the sign; a faster speed scrolls further for the same quick
  // spin (the speed acts through the acceleration curve).
  auto spin = [&](int speed) {
    impl->setupDevicePidDictContext({}, settings(true, speed), 0);
    wheels->postState() = {};  // each spin starts afresh
    double total = 0;
    for (int i = 0; i < 20; ++i) {
      turn(4, 0, 10'000'000);
      EXPECT_LT(posts.back().y, 0);
      total += posts.back().y;
    }
    return total;
  };
  const double slow = spin(22);
  EXPECT_EQ(wheel->get().mode, 1);
  EXPECT_LT(spin(100), slow);
}

TEST_F(RatchetWheelScenario, TheWheelScrollsThroughTheServicesItsDeviceObjectWasHanded) {
  auto handed = std::make_shared<agent_testing::RecordingWheelServices>(posts, wheelClock);
  wheelServices = handed;
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  impl->setupDevicePidDictContext({}, settings(false, 61), 0);

  turn(2);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_GT(posts[0].y, 0);
  EXPECT_EQ(posts[0].x, 0);
  // Shift held, as the handed services tell it: the same movement scrolls sideways.
  handed->shift = true;
  turn(2);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].y, 0);
  EXPECT_LT(posts[1].x, 0);
}

TEST_F(RatchetWheelScenario, RefusedDiversionIsTriedAgainAtTheNextSetup) {
  *failWrites = true;
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  impl->setupDevicePidDictContext({}, settings(false, 61), 0);
  EXPECT_EQ(wheel->get().mode, 0);
  *failWrites = false;
  impl->setupDevicePidDictContext({}, settings(false, 61), 0);
  EXPECT_EQ(wheel->get().mode, 1);
}

TEST_F(RatchetWheelScenario, MouseConnectedBeforeAccessIsDivertedOnceAccessComes) {
  services->accessibility = false;
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  EXPECT_FALSE(impl->mouseWheelHandler());
  ASSERT_FALSE(services->accessRequests.empty());
  EXPECT_EQ(services->accessRequests.back(), std::make_pair(connected->modelId(), connected->unitId()));
  // Setup without access diverts nothing and leaves the values to be written later.
  impl->setupDevicePidDictContext({}, settings(false, 61), 0);
  EXPECT_EQ(wheel->get().mode, 0);

  services->grantAccessibility();
  ASSERT_TRUE(runMainUntil([] { return true; }));  // the device's setups that the access asks for
  ASSERT_TRUE(impl->mouseWheelHandler());
  impl->setupDevicePidDictContext({}, settings(false, 61), 0);
  EXPECT_EQ(wheel->get().mode, 1);
  recordScrolls(impl);
  turn(1);
  EXPECT_GT(posts.back().y, 0);
}

TEST_F(RatchetWheelScenario, PhotoshopWithOptionMakesLinesFiner) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  impl->setupDevicePidDictContext({}, settings(false, 61), 0);
  recordScrolls(impl);
  ASSERT_TRUE(foreground->started());

  const ForegroundApplication photoshop{"/opt/Adobe Photoshop CC 2026/Photoshop.exe", "", 4711};
  const ForegroundApplication editor{"/usr/bin/made-up-editor", "made-up-editor.desktop", 4712};
  struct Case {
    const char* what;
    const ForegroundApplication* front;
    bool underPointer, option, force;
    double lineFactor;
  } cases[] = {
      {"Photoshop in front, Option held", &photoshop, false, true, false, 0.1},
      {"Photoshop in front, Option released", &photoshop, false, false, false, 1.0},
      {"another application", &editor, false, true, false, 1.0},
      {"Photoshop under the pointer at the switch", &editor, true, true, false, 0.1},
      {"zoom action forcing, no Photoshop", &editor, false, false, true, 0.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    services->photoshopUnderCursor = c.underPointer;
    foreground->switchTo(*c.front);
    wheels->option = c.option;
    impl->setForcePhotoshopZoomMode(c.force);
    turn(1);
    EXPECT_DOUBLE_EQ(posts.back().yFixedLineFactor, c.lineFactor);
  }

  // A modifier change with Photoshop under the pointer sets the flag; only a switch clears it.
  services->photoshopUnderCursor = false;
  foreground->switchTo(editor);
  EXPECT_FALSE(impl->inPhotoshop());
  services->photoshopUnderCursor = true;
  ASSERT_TRUE(services->changeModifiers());
  EXPECT_TRUE(impl->inPhotoshop());
  services->photoshopUnderCursor = false;
  ASSERT_TRUE(services->changeModifiers());
  EXPECT_TRUE(impl->inPhotoshop());

  // Observing twice adds no second modifier monitor.
  const int monitors = services->modifierMonitors;
  impl->observeApplications();
  EXPECT_EQ(services->modifierMonitors, monitors);
  // Removal stops observing: no monitor left, switches reach nothing.
  impl->onDeviceRemoved();
  EXPECT_FALSE(impl->observingApplications());
  EXPECT_FALSE(services->changeModifiers());
}

TEST_F(RatchetWheelScenario, ActionHoldingTheWheelGetsItsMovements) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  impl->setupDevicePidDictContext({}, settings(false, 61), 0);
  recordScrolls(impl);
  struct Zoom : QB2130EventsProtocol {
    std::vector<std::pair<int, int>> movements;
    void onWheelMovementDeltaVDeltaH(int v, int h) override { movements.emplace_back(v, h); }
  } zoom;
  impl->swizzleWheelHandler(&zoom);
  const uint8_t payload[] = {0xFD, 0x01};  // -3 vertical, 1 horizontal
  send(model.device->makeReport(model.device->indexOf(sim::kFeatureRatchetWheel), 0x00, payload));
  ASSERT_TRUE(runMainUntil([&] { return !zoom.movements.empty(); }));
  EXPECT_EQ(zoom.movements[0], std::make_pair(-3, 1));
  EXPECT_TRUE(posts.empty());

  impl->swizzleWheelHandler(nullptr);
  turn(1);
  EXPECT_EQ(zoom.movements.size(), 1u);
}

// No scroll direction stored is the usual "nothing stored": no error, the wheel natural.
TEST_F(RatchetWheelScenario, NoStoredScrollDirectionIsNoError) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  {
    agent_testing::ScrollDirectionErrors errors(QB2130FeatureImplementation::kClassName);
    impl->setupDevicePidDictContext({}, plist::Dictionary{{"scrollingSpeed", 61}}, 0);
    EXPECT_EQ(errors.lines(), std::vector<std::string>{});
  }
  EXPECT_EQ(wheel->get().mode, 1);
  recordScrolls(impl);
  turn(2);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_LT(posts[0].y, 0);  // natural: the other sign than with the direction off
}

TEST(RatchetWheelSpeed, SettingsValueToSpeedFactor) {
  struct Case {
    int value;
    std::optional<double> factor;
  } cases[] = {{-2, std::nullopt}, {-1, 0.06},  {0, 0.06},   {21, 0.06}, {22, 0.125}, {33, 0.3125}, {45, 0.5},
               {61, 0.6875},       {67, 0.875}, {79, 1.0},   {89, 1.0},  {90, 1.2},   {100, 1.2},   {101, std::nullopt},
               {-2147483647, std::nullopt}, {2147483647, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(QB2130FeatureImplementation::speedFactorForScrollingSpeed(c.value), c.factor);
  }
}

}  // namespace
