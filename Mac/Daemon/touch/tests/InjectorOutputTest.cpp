// What leaves the agent for the gesture devices' requests: the platform injector behind the
// agent's injection, writing to a recording sink.
#include <gtest/gtest.h>

#include <algorithm>

#include "Mac/Daemon/touch/QBGestureDeviceMouse.h"
#include "Mac/Daemon/touch/QBGestureDeviceTrackpad.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/input/UnavailableOutput.h"
#include "TouchFakes.h"
#include "TouchSettings.h"
#include "Platform/input/DesktopCommands.h"

namespace {

using namespace touchtest;
using namespace gesture;

struct InjectorOutput : ::testing::Test {
  DeviceRig rig;
  Calls driverCalls;
  input::RecordingSink* sink = nullptr;
  std::unique_ptr<input::OutputQueue> queue = input::recordingQueue(rig.loop, sink);
  // Plain injectors: nothing translates their system gesture events.
  const input::PlainInjectorFactory injectors{*queue};

  // The agent's own injection.
  touch::GestureDeviceEnvironment agentEnvironment() {
    auto e = rig.environment();
    e.makeInjector = touch::desktopGestureInjection(rig.noDesktop, injectors);
    return e;
  }
  template <typename Device>
  std::unique_ptr<Device> make(const plist::Dictionary& settings, int maxX, int maxY) {
    auto device = std::make_unique<Device>(agentEnvironment());
    device->setDriverClient(std::make_unique<RecordingDriver>(driverCalls));
    device->setDeviceMaxXMaxYResXResYOrgQuadrant(maxX, maxY, 600, 600, 1);
    device->setupDeviceGblSettings(settings, globalSettings());
    EXPECT_TRUE(device->engineConfigured());
    return device;
  }
  static GestureInfo record(uint32_t id, uint32_t status, eGestureDirection direction = directionNone) {
    GestureInfo info;
    info.gestureId = static_cast<eGestureId>(id);
    info.status = static_cast<eGestureStatus>(status);
    info.initialDirection = direction;
    return info;
  }
  std::vector<std::string> output() {
    rig.loop.runUntilIdle();
    return sink->describe();
  }
  static bool has(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
};

TEST_F(InjectorOutput, CursorMotionMovesTheVirtualPointer) {
  auto mouse = make<touch::QBGestureDeviceMouse>(touchMouseSettings(), 2820, 1428);
  auto info = record(Gesture1FingerCursor, gestureOngoing);
  info.deltaX = -0.01;
  mouse->handleGestureActiontimeFingertimeFingersFingercount(info, 1000, 1000, {}, 0);
  const auto lines = output();
  EXPECT_TRUE(has(lines, "ptr REL_X 14")) << ::testing::PrintToString(lines);
}

TEST_F(InjectorOutput, OneFingerPanScrollsTheWheel) {
  auto mouse = make<touch::QBGestureDeviceMouse>(with(touchMouseSettings(), "scrollDirectionNatural", on(false)), 1258,
                                                 1428);
  for (uint32_t s : {gestureStarted, gestureOngoing, gestureOngoing}) {
    auto info = record(Gesture1FingerPanScroll, s, directionDown);
    info.deltaY = -0.02;
    info.velocityY = -2;
    std::vector<TouchPoint> finger(1);
    mouse->handleGestureActiontimeFingertimeFingersFingercount(info, 1000, 1000, finger, 1);
  }
  const auto lines = output();
  EXPECT_TRUE(has(lines, "ptr REL_WHEEL_HI_RES")) << ::testing::PrintToString(lines);
  EXPECT_FALSE(has(lines, "ptr REL_HWHEEL"));
}

TEST_F(InjectorOutput, ThreeFingerTapLooksUp) {
  auto pad = make<touch::QBGestureDeviceTrackpad>(touchpadSettings(), 2835, 2356);
  std::vector<TouchPoint> fingers(3);
  pad->handleGestureActiontimeFingertimeFingersFingercount(record(Gesture3FingerDoubleTap, gestureStarted), 1000, 1000,
                                                          fingers, 3);
  const auto lines = output();
  EXPECT_TRUE(has(lines, "kbd KEY_D 1")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has(lines, "kbd KEY_LEFTCTRL 1"));
}

// The agent's injection makes its injector with the factory it is handed: the gesture
// events of a pinch reach that factory's translator, and nothing else makes one.
TEST(AgentGestureInjection, MakesItsInjectorWithTheFactoryItIsHanded) {
  struct RecordingTranslator final : input::GestureTranslator {
    void postGestureEvent(const input::GestureEvent& event) override { zoomStates.push_back(event.state); }
    std::vector<int> zoomStates;
  };
  auto translator = std::make_shared<RecordingTranslator>();
  int made = 0;
  input::UnavailableOutput nowhere("a test of the factory's maker");
  const input::QBInjectorFactory injectors(
      nowhere.queue(), std::make_shared<input::InjectorSharedState>([] { return runloop::Clock::now(); }),
      [&made, translator](double unit, double width, double height, input::QBGestureLogger* logger,
                          std::shared_ptr<input::InjectorSharedState> shared, input::OutputQueue& queue) {
        ++made;
        auto injector = std::make_unique<input::QBInjector>(unit, width, height, logger, std::move(shared), queue);
        injector->setGestureTranslator(translator);
        return injector;
      });
  input::NoDesktopCommands noDesktop;
  const auto injection = touch::desktopGestureInjection(noDesktop, injectors)(1, 4, 3, nullptr);
  ASSERT_TRUE(injection);
  EXPECT_EQ(made, 1);
  for (int state : {1, 2, 4}) injection->InjectZoom(1000, 1000, {}, 0, state, 16, 0.2, 0, 0);
  EXPECT_EQ(translator->zoomStates, (std::vector<int>{1, 2, 4}));
}

}  // namespace
