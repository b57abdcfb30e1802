// A wheel mouse behind a receiver, end to end through the agent: the device manager finds
// the simulated mouse (high-resolution wheel, special keys, button swap cancel) on the
// simulated receiver and sets it up from the stored settings; its wheel reports come
// through the library and the wheel's bridges to the main loop, the wheel handler and the
// injector, and the output queue's recorder gets the evdev events. Holding the control
// assigned to zooming turns the wheel into Control + wheel until the release, a ratchet
// switch rewrites the wheel mode on the wire, and the desktop's left-handed setting is
// written to the mouse once per change. Wheel times come from a fake clock moved 1 ms per
// report (a 1 kHz report pace).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/actions/tests/DeviceTaskRegistryWiring.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/buttons/tests/DivertedControlsWiring.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/features/buttonswap/QB2005FeatureImplementation.h"
#include "Mac/Daemon/features/hireswheel/QB2121FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/input/DesktopGestureTranslator.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Simulator/ButtonSwapFeature.h"
#include "Simulator/HiResWheelFeature.h"
#include "Simulator/DivertedControlsFeature.h"
#include "Platform/input/DesktopCommands.h"

namespace {

using Lines = std::vector<std::string>;

constexpr std::uint32_t kModelId = 0x24082;
constexpr std::uint16_t kWheelModeControl = 0x00C4;
constexpr std::uint8_t kDeviceIndexOfSlot1 = 1;
constexpr int kZoomTask = 50;
// Wheel mode bits as the device keeps them.
constexpr std::uint8_t kDivert = 0x01, kHighRes = 0x02;

plist::Dictionary mouseSettings(int speed) {
  return plist::Dictionary{
      {"scrollDirectionNatural", false},
      {"scrollingSpeed", speed},
      {"smoothScrolling", false},
      {"controlIDPreferences",
       plist::Dictionary{{"0xc4", plist::Dictionary{{"currentAssignment", kZoomTask}, {"name", "Wheel mode"}}}}}};
}

class WheelMouseBehindReceiver : public agent_testing::FeatureScenarioRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    return agent_testing::withDivertedControls(tasks.wiring());
  }
  WheelMouseBehindReceiver() : FeatureScenarioRig("wheel-mouse-receiver") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    services->setLeftHandedSetting(leftHanded);
    wheelServices = std::make_shared<agent_testing::TestWheelServices>(*queue, wheelClock);
  }
  void TearDown() override {
    manager.reset();
    FeatureScenarioRig::TearDown();
  }

  // The mouse on slot 1 of a receiver, found and set up by the agent's device manager.
  void connectMouse(int speed) {
    model = makeModel(0x4082, {sim::hiResWheelFeature(wheel), sim::specialKeysFeature(keys),
                               sim::buttonSwapCancelFeature(swap)});
    sim::VextorDevice* device = model.device.get();
    device->setRequestHook([device, this](std::span<const std::uint8_t> request) -> std::optional<sim::Bytes> {
      if (request.size() >= 4 && (request[3] >> 4) == 1 && request[2] == device->indexOf(sim::kFeatureButtonSwapCancel))
        ++swapWrites;
      if (request.size() >= 4 && (request[3] >> 4) == 2 && request[2] == device->indexOf(sim::kFeatureHiResWheel))
        ++modeWrites;
      return std::nullopt;
    });
    store(kModelId, model.firmware->identity().unitId, mouseSettings(speed));

    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.test", dataDir + "/defaults");
    QBDeviceIoManager::Configuration configuration(wiring(), *userDefaults);
    configuration.facade = &facade;
    configuration.persistentDataDirectory = dataDir + "/featurecache";
    configuration.ambrelFile = dataDir + "/none.plist";
    configuration.updatesFolder = dataDir + "/none";
    manager = QBDeviceIoManager::create(configuration);
    startAsTheAgentDoes();

    auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
    receiver->pair(0, pairedDevice(0x4082, "Made-up Wheel Mouse", model.device));
    ASSERT_TRUE(attachReceiver(receiver));
    ASSERT_TRUE(runMainUntil([&] {
      hiRes = nullptr;
      for (const auto& object : liveObjects->all())
        if (object->isConnected() && object->modelId() == kModelId)
          hiRes = dynamic_cast<QB2121FeatureImplementation*>(object->getFeatureImplementationForFeatureID(0x2121));
      return hiRes && hiRes->mouseWheelHandler() && (keys->reporting(kWheelModeControl).reporting & sim::special_keys::kDiverted);
    }));
    mainLoop.runUntilIdle();
    ASSERT_EQ(wheel->get().mode, kDivert);
  }

  // A report of the mouse as the receiver passes it on.
  void sendFromMouse(sim::Bytes report) {
    report[1] = kDeviceIndexOfSlot1;
    receiverLink->send(std::move(report));
  }
  // One wheel report in low resolution (one period), waited for until the recorder has
  // `until` more events, then the clock moves on 1 ms.
  void turn(std::int16_t deltaV, std::size_t until = 1) {
    const std::size_t before = sink->size();
    const std::uint8_t payload[] = {1, static_cast<std::uint8_t>(static_cast<std::uint16_t>(deltaV) >> 8),
                                    static_cast<std::uint8_t>(deltaV & 0xFF), 0, 0};
    sendFromMouse(model.device->makeReport(model.device->indexOf(sim::kFeatureHiResWheel), 0x00, payload));
    ASSERT_TRUE(runMainUntil([&] { return sink->size() >= before + until; }));
    upTime += 1'000'000;
  }
  void keyReports(const std::vector<sim::SpecialKeysState::Notification>& notifications) {
    for (auto& report : sim::specialKeysReports(*model.device, notifications)) sendFromMouse(std::move(report));
  }
  void switchRatchet(bool engaged) {
    wheel->change([&](sim::HiResWheelState& s) { s.ratchet = engaged; });
    const std::uint8_t payload[] = {static_cast<std::uint8_t>(engaged ? 1 : 0)};
    sendFromMouse(model.device->makeReport(model.device->indexOf(sim::kFeatureHiResWheel), 0x10, payload));
    ASSERT_TRUE(runMainUntil([&] { return hiRes->freespin() == !engaged; }));
  }
  // The recorded events since `from`, as short text.
  Lines recordedSince(std::size_t from) const {
    const Lines all = sink->describe();
    return Lines(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
  }
  // Values of the vertical high-resolution wheel events among `lines`.
  static std::vector<int> hiResSteps(const Lines& lines) {
    const std::string prefix = "ptr REL_WHEEL_HI_RES ";
    std::vector<int> steps;
    for (const auto& line : lines)
      if (line.rfind(prefix, 0) == 0) steps.push_back(std::stoi(line.substr(prefix.size())));
    return steps;
  }

  std::shared_ptr<sim::Guarded<sim::HiResWheelState>> wheel = std::make_shared<sim::Guarded<sim::HiResWheelState>>();
  std::shared_ptr<sim::SpecialKeysState> keys = std::make_shared<sim::SpecialKeysState>(
      std::vector<sim::SpecialKeyControl>{{kWheelModeControl, 0x00AD, 0x31, 0, 1, 0x03, 0}});
  std::shared_ptr<sim::Guarded<sim::ButtonSwapState>> swap = std::make_shared<sim::Guarded<sim::ButtonSwapState>>();
  std::shared_ptr<FixedLeftHandedSetting> leftHanded = std::make_shared<FixedLeftHandedSetting>();
  std::atomic<int> swapWrites{0}, modeWrites{0};
  Model model;
  QB2121FeatureImplementation* hiRes = nullptr;
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  std::shared_ptr<QBDeviceIoManager> manager;
  input::RecordingSink* sink = nullptr;
  // The synthetic input, on the main loop; the tasks' injectors and translators post to it.
  std::unique_ptr<input::OutputQueue> queue = input::recordingQueue(mainLoop, sink);
  input::NoDesktopCommands noDesktop;
  // The tasks' injectors turn their gesture events into the desktop's, as the agent's do:
  // the zoom gesture into Control + wheel.
  const input::QBInjectorFactory injectors{
      *queue, std::make_shared<input::InjectorSharedState>([] { return runloop::Clock::now(); }),
      input::DesktopGestureTranslator::injectorMaker(noDesktop)};
  const agent_testing::RegistryTasks tasks{injectors, agent_testing::actionsWithDeviceActions()};
};

TEST_F(WheelMouseBehindReceiver, WheelReportsBecomeHighResolutionStepsOfTheConfiguredSpeed) {
  connectMouse(61);
  // One notch is 7/54 inch of wheel; on a 100 dpi screen a notch from rest scrolls that
  // far (12.96 pixels, 12 high-resolution units a pixel). Notches 1 ms apart are at full
  // acceleration: the curve's top gain of 12, scaled by the speed's factor.
  const double notchFromRest = 12.0 * 100 * 7.0 / 54.0;
  const int speeds[] = {0, 45, 61, 100};
  double previousFast = 0;
  for (int speed : speeds) {
    SCOPED_TRACE(speed);
    hiRes->setupDevicePidDictContext({}, mouseSettings(speed), 0);
    upTime += 1'000'000'000;  // a pause: the turn starts from rest
    const std::size_t from = sink->size();
    for (int i = 0; i < 6; ++i) turn(1);
    const auto steps = hiResSteps(recordedSince(from));
    ASSERT_EQ(steps.size(), 6u) << ::testing::PrintToString(recordedSince(from));
    // Whole pixels leave, the rest is carried: each step is within a pixel of its share.
    EXPECT_NEAR(steps[0], notchFromRest, 12.0);
    const double gain = 1 + 11 * *QB2121FeatureImplementation::speedFactorForScrollingSpeed(speed);
    int fast = 0;
    for (int i = 1; i < 6; ++i) fast += steps[i];
    EXPECT_NEAR(fast, 5 * notchFromRest * gain, 24.0) << ::testing::PrintToString(steps);
    EXPECT_GT(fast, previousFast);
    previousFast = fast;
  }
  // Down scrolls the other way.
  const std::size_t from = sink->size();
  upTime += 1'000'000'000;
  turn(-1);
  const auto down = hiResSteps(recordedSince(from));
  ASSERT_EQ(down.size(), 1u);
  EXPECT_NEAR(down[0], -notchFromRest, 12.0);
}

TEST_F(WheelMouseBehindReceiver, HoldingTheZoomControlMakesTheWheelControlPlusWheelUntilTheRelease) {
  connectMouse(61);
  keyReports(keys->press(kWheelModeControl));
  ASSERT_TRUE(runMainUntil([&] { return hiRes->swizzledWheelHandler() != nullptr; }));
  std::size_t from = sink->size();
  turn(1, 3);  // one notch zooms in at once: Control down, a wheel step up
  Lines zoom = recordedSince(from);
  ASSERT_FALSE(zoom.empty());
  EXPECT_EQ(zoom.front(), "kbd KEY_LEFTCTRL 1");
  EXPECT_EQ(std::count(zoom.begin(), zoom.end(), "ptr REL_WHEEL 1"), 1) << ::testing::PrintToString(zoom);

  // A ratchet switch while the wheel zooms writes no mode.
  const int writes = modeWrites;
  switchRatchet(false);
  EXPECT_EQ(modeWrites, writes);

  from = sink->size();
  keyReports(keys->release(kWheelModeControl));
  ASSERT_TRUE(runMainUntil([&] { return hiRes->swizzledWheelHandler() == nullptr; }));
  ASSERT_TRUE(runMainUntil([&] {
    const Lines lines = recordedSince(from);
    return std::find(lines.begin(), lines.end(), "kbd KEY_LEFTCTRL 0") != lines.end();
  }));

  // Released: the wheel scrolls again, without Control.
  from = sink->size();
  upTime += 1'000'000'000;
  turn(1);
  const Lines scroll = recordedSince(from);
  EXPECT_EQ(hiResSteps(scroll).size(), 1u) << ::testing::PrintToString(scroll);
  EXPECT_EQ(std::count_if(scroll.begin(), scroll.end(),
                          [](const std::string& line) { return line.find("KEY_LEFTCTRL") != std::string::npos; }),
            0);
}

TEST_F(WheelMouseBehindReceiver, RatchetSwitchRewritesTheWheelMode) {
  connectMouse(61);
  hiRes->setupDevicePidDictContext({}, plist::Dictionary{{"scrollingSpeed", 61}, {"smoothScrolling", true}}, 0);
  ASSERT_EQ(wheel->get().mode, kDivert | kHighRes);
  struct Step {
    bool engaged;
  } steps[] = {{false}, {true}, {false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.engaged);
    const int writes = modeWrites;
    wheel->change([](sim::HiResWheelState& s) { s.mode = 0; });  // as the device forgets it
    switchRatchet(step.engaged);
    EXPECT_EQ(modeWrites, writes + 1);
    EXPECT_EQ(wheel->get().mode, kDivert | kHighRes);
  }
}

TEST_F(WheelMouseBehindReceiver, LeftHandedSettingIsWrittenOncePerChange) {
  connectMouse(61);
  EXPECT_EQ(swapWrites, 0);  // a right-handed desktop and a mouse that does not cancel
  struct Step {
    bool leftHanded;
    bool swapCancel;
    int writes;
  } steps[] = {{true, true, 1}, {true, true, 1}, {false, false, 2}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.leftHanded);
    leftHanded->set(step.leftHanded);
    EXPECT_EQ(swap->get().swapCancel, step.swapCancel);
    EXPECT_EQ(swapWrites, step.writes);
  }
}

}  // namespace
