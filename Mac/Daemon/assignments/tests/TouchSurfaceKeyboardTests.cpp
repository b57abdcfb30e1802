// The keyboard with a touch surface: the tracking-speed parameter, the scrolling that its
// diverted two-finger movements become, its default touch settings, and the keyboard end to
// end in the agent on a simulated device: the first connection reads the gesture list and
// seeds the tap setting from the device, setup writes the speed, the enables and the
// diversion (each only when a setting changed), and two-finger movements leave as wheel
// events of the virtual pointer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Mac/Daemon/assignments/tests/PerDeviceWiring.h"
#include "Mac/Daemon/assignments/QB6501_Dev6536Implementation.h"
#include "Mac/Daemon/assignments/tests/PerDeviceTestSupport.h"
#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Simulator/SupportedModels.h"
#include "Mac/Common/tests/TempDir.h"

namespace {

using assignments::QB6501_Dev6536Implementation;
using assignments::TouchSurfaceWheel;
using namespace assignments::testing;

constexpr std::uint32_t kModelId = 0x6B353;
constexpr std::uint32_t kUnitId = 0x0C1D2E3F;

// What the class hands to its wheel, one line a call.
class RecordingWheel : public TouchSurfaceWheel {
 public:
  explicit RecordingWheel(std::vector<std::string>& lines) : lines_(lines) {}
  void setNaturalScroll(bool natural) override { lines_.push_back("natural " + std::to_string(natural)); }
  void setHorizontalOnly(bool horizontal) override { lines_.push_back("horizontal " + std::to_string(horizontal)); }
  void OnMouseWheelWithPeriodDeltaVDeltaH(unsigned period, int deltaV, int deltaH) override {
    lines_.push_back("wheel " + std::to_string(period) + " " + std::to_string(deltaV) + " " + std::to_string(deltaH));
  }
  void deInit() override { lines_.push_back("deInit"); }

 private:
  std::vector<std::string>& lines_;
};

struct TouchSurfaceInstance {
  Instance made = makeInstance(registeredRow(QB6501_Dev6536Implementation::kClassName), kModelId);
  QB6501_Dev6536Implementation& keyboard = dynamic_cast<QB6501_Dev6536Implementation&>(*made.implementation);
  std::vector<std::string> wheelCalls;
  TouchSurfaceInstance() { keyboard.setWheel(std::make_unique<RecordingWheel>(wheelCalls)); }
};

TEST(TouchSurfaceKeyboard, TrackingSpeedBecomesOneOfTwelveLevelsHighByteFirst) {
  const struct {
    double speed;
    std::vector<vurov::Byte> bytes;
  } cases[] = {
      {0, {0x00, 0x00}},      // a missing setting reads as 0 and is clamped to 1
      {-20, {0x00, 0x00}},    {1, {0x00, 0x00}},      {4.5, {0x00, 0x00}},
      {4.6, {0x00, 0x2E}},    // level 1: 46
      {50, {0x00, 0xE8}},     // 5.4999...: level 5, 232
      {54.6, {0x01, 0x17}},   // level 6: 279
      {95.5, {0x01, 0xFF}},   {100, {0x01, 0xFF}},    {250, {0x01, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    EXPECT_EQ(QB6501_Dev6536Implementation::trackingSpeedBytes(c.speed), c.bytes);
  }
}

TEST(TouchSurfaceKeyboard, TwoFingerMovementsScrollAsTheSwitchesSay) {
  const struct {
    bool horizontal, vertical;
    int dx, dy;
    std::vector<std::string> calls;
  } cases[] = {
      // A tie is vertical.
      {true, true, 3, -3, {"horizontal 0", "wheel 1 -3 3"}},
      {false, true, 3, -3, {"horizontal 0", "wheel 1 -3 3"}},
      {true, false, 3, -3, {}},
      {true, true, 5, 1, {"horizontal 1", "wheel 1 -5 0"}},
      {true, false, -5, 1, {"horizontal 1", "wheel 1 5 0"}},
      {false, true, 5, 1, {}},
      {false, false, 0, 5, {}},
      {true, true, 0, 0, {}},
      // The most negative delta: its magnitude and negation stay defined, clamped to int.
      {true, true, INT_MIN, 0, {"horizontal 1", "wheel 1 2147483647 0"}},
      {true, true, INT_MIN + 1, 0, {"horizontal 1", "wheel 1 2147483647 0"}},
      {true, true, 0, INT_MIN, {"horizontal 0", "wheel 1 -2147483648 0"}},
      {true, true, INT_MIN, INT_MIN, {"horizontal 0", "wheel 1 -2147483648 -2147483648"}},
      {true, true, INT_MIN, INT_MAX, {"horizontal 1", "wheel 1 2147483647 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.horizontal) + std::to_string(c.vertical) + " " + std::to_string(c.dx) + " " +
                 std::to_string(c.dy));
    TouchSurfaceInstance touch;
    touch.keyboard.setHorizontalScrolling(c.horizontal);
    touch.keyboard.setVerticalScrolling(c.vertical);
    // Event type, period, distance and angle play no part.
    touch.keyboard.onGestureDxDyGestureEventTypePeriodDxDyDistAngle(10, 44, 2, 7, c.dx, c.dy, 99, 45);
    EXPECT_EQ(touch.wheelCalls, c.calls);
  }
}

TEST(TouchSurfaceKeyboard, DefaultsAreEightTouchSettingsWithoutTheTapSetting) {
  TouchSurfaceInstance touch;
  const plist::Dictionary defaults = touch.made.defaults();
  EXPECT_EQ(defaults.size(), 8u);
  EXPECT_FALSE(defaults.contains("6501TapGestures"));
  EXPECT_EQ(defaults.getInteger("trackingSpeed"), 50);
  for (const char* key : {"6501Scroll2FingerHoriz", "6501Scroll2FingerVert", "6501Click1Finger", "6501Click2Finger",
                          "6501Zoom2FingerStateless", "smoothScrolling"})
    EXPECT_TRUE(defaults.getBool(key)) << key;
  const defaults::UserDefaults noKeys("com.corvane.tarsel", "");
  EXPECT_EQ(defaults.getBool("scrollDirectionNatural"), assignments::settingScrollingDirection(noKeys) == 1);
}

// The natural-scrolling default is the desktop's setting (here KDE's, from a configuration
// folder of the test's own), not the stored default.
TEST(TouchSurfaceKeyboard, NaturalScrollingDefaultIsTheDesktopsSetting) {
  const std::filesystem::path folder = ::corv::testing::makeTestFolder("touch-surface-natural");
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
  for (bool natural : {false, true}) {
    SCOPED_TRACE(natural);
    std::ofstream(folder / "kcminputrc") << "[Libinput][1267][12624][Made-up Touchpad]\nNaturalScroll="
                                         << (natural ? "true" : "false") << "\n";
    TouchSurfaceInstance touch;
    EXPECT_EQ(touch.made.defaults().getBool("scrollDirectionNatural"), natural);
    EXPECT_EQ(assignments::settingScrollingDirection(defaults::UserDefaults("com.corvane.tarsel", "")), natural ? 1 : 0);
  }
  unsetenv("XDG_CURRENT_DESKTOP");
  unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(folder);
}

TEST(TouchSurfaceKeyboard, WithoutTheGestureFeatureNothingIsSentAndNothingCountsAsApplied) {
  TouchSurfaceInstance touch;
  TraceRecorder trace;
  touch.keyboard.onConnected(false);
  EXPECT_TRUE(touch.keyboard.gestures().empty());
  bool enabled = true;
  EXPECT_FALSE(touch.keyboard.gestureIndexIsEnabled(0, &enabled));
  EXPECT_FALSE(touch.keyboard.enableGestureIndexEnabled(0, true));
  EXPECT_FALSE(touch.keyboard.divertDiverted(0, true));
  EXPECT_EQ(touch.keyboard.gestureIndexFromId(20), -1);

  const plist::Dictionary settings = touch.made.defaults();
  touch.keyboard.setupDevicePidDictContext({}, settings, 1);
  // Nothing reached a device: the same settings are tried again at the next setup.
  EXPECT_FALSE(touch.keyboard.cachedProperties().has_value());
  EXPECT_TRUE(trace.has("QB6501_Dev6536Implementation: QB6501_Dev6536Implementation::setupDevice"));
}

// ---- on a simulated keyboard in the agent ----

class TouchSurfaceKeyboardScenario : public agent_testing::AgentDeviceRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    return agent_testing::withPerDeviceClasses(agent_testing::withGestureHandlers(tasks.wiring()));
  }
  TouchSurfaceKeyboardScenario() : AgentDeviceRig("touch-surface-keyboard") {}

  void SetUp() override {
    AgentDeviceRig::SetUp();
    wheelServices = std::make_shared<agent_testing::TestWheelServices>(*queue);
  }
  void TearDown() override {
    manager.reset();
    AgentDeviceRig::TearDown();
    queue.reset();
  }

  // The keyboard arrives with gesture 34 (the Fn-click suppression) enabled or not on the
  // device, and the agent's device manager takes it up.
  void arrive(bool fnClickSuppression, bool withTrackingGesture = true) {
    keyboard = sim::modelDevice(*sim::supportedModel(kModelId), {.unitId = kUnitId});
    keyboard.gestures->change([&](sim::GesturesState& state) {
      if (fnClickSuppression) state.enableBits[0] |= 0x80;
      if (!withTrackingGesture) {
        // Gesture 20 and its parameter taken out of the descriptor.
        std::erase_if(state.descriptor, [](std::uint16_t field) { return field == 0x2206 || field == 0x1114; });
        state.params.resize(5);
        state.paramDefaults.resize(5);
      }
    });
    keyboard.device->setRequestHook([this](std::span<const uint8_t> request) -> std::optional<sim::Bytes> {
      if (refuseParameterWrites && request.size() > 3 && request[2] == gesturesIndex() && (request[3] >> 4) == 8)
        return keyboard.device->makeError(request, sim::vextor::Error::HwError);
      return std::nullopt;
    });

    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.test", dataDir + "/defaults");
    QBDeviceIoManager::Configuration configuration(wiring(), *userDefaults);
    configuration.facade = &facade;
    configuration.persistentDataDirectory = dataDir + "/featurecache";
    configuration.ambrelFile = dataDir + "/none.plist";
    configuration.updatesFolder = dataDir + "/none";
    manager = QBDeviceIoManager::create(configuration);
    followArrivalsOf(manager);
    attach(sim::usbDevice("/sim/usb-1", 0xB353), keyboard.device);
    ASSERT_TRUE(runMainUntil([&] { return touchSurface() && setupsSeen() > 0; }));
  }

  uint8_t gesturesIndex() const { return keyboard.device->indexOf(sim::kFeatureGestures); }

  QBDravikDevice* object() {
    auto objects = liveObjects->all();
    return objects.empty() ? nullptr : objects.front().get();
  }
  QB6501_Dev6536Implementation* touchSurface() {
    QBDravikDevice* device = object();
    return device ? dynamic_cast<QB6501_Dev6536Implementation*>(device->getFeatureImplementationForFeatureID(0x6536))
                  : nullptr;
  }
  int setupsSeen() const {
    return trace.count("QB6501_Dev6536Implementation: QB6501_Dev6536Implementation::setupDevice");
  }

  // Requests to the gesture feature's function, so far.
  int requestsOf(int function) {
    int count = 0;
    for (const auto& received : simulated.back()->received()) {
      const auto& report = received.report;
      if (report.size() > 3 && report[2] == gesturesIndex() && (report[3] >> 4) == function) ++count;
    }
    return count;
  }
  bool enableBit(unsigned position) { return (keyboard.gestures->get().enableBits[position >> 3] >> (position & 7)) & 1; }
  bool diverted44() { return keyboard.gestures->get().divertBits[0] & 1; }
  sim::Bytes trackingParameter() { return keyboard.gestures->get().params[5]; }

  // Stores settings for the keyboard and lets the agent configure the device again.
  void configureWith(const plist::Dictionary& changes) {
    const int before = setupsSeen();
    if (!changes.empty()) store(kModelId, kUnitId, changes);
    object()->agentServices().completeDravikDeviceConfigurationContext(*object(), 1);
    ASSERT_TRUE(runMainUntil([&] { return setupsSeen() > before; }));
    mainLoop.runUntilIdle();
  }

  void scroll(uint8_t eventType, int16_t dx, int16_t dy) {
    simulated.back()->send(
        keyboard.device->makeReport(gesturesIndex(), 0, sim::touchSurfaceScroll(eventType, 1, dx, dy)));
  }
  // The wheel events the virtual pointer put out for the movements, which end with one
  // that scrolls (the device's reports arrive in order: the last one's events tell that
  // the earlier ones have been handled).
  std::vector<std::string> wheelEventsOf(const std::vector<std::pair<int16_t, int16_t>>& moves) {
    sink->clear();
    for (auto [dx, dy] : moves) scroll(2, dx, dy);
    EXPECT_TRUE(runMainUntil([&] { return sink->size() > 0; }));
    mainLoop.runUntilIdle();
    std::vector<std::string> lines;
    for (const auto& line : sink->describe())
      if (line.find("WHEEL") != std::string::npos) lines.push_back(line);
    return lines;
  }
  static bool allOn(const std::vector<std::string>& lines, const std::string& axis) {
    if (lines.empty()) return false;
    for (const auto& line : lines)
      if (line.rfind("ptr " + axis + " ", 0) != 0 && line.rfind("ptr " + axis + "_HI_RES ", 0) != 0) return false;
    return true;
  }
  static bool negative(const std::string& line) { return line.find(" -") != std::string::npos; }

  TraceRecorder trace;
  sim::ModelDevice keyboard;
  std::atomic<bool> refuseParameterWrites = false;
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  std::shared_ptr<QBDeviceIoManager> manager;
  input::RecordingSink* sink = nullptr;
  std::unique_ptr<input::OutputQueue> queue = input::recordingQueue(mainLoop, sink);
  // The device objects' tasks, on the queue above.
  const input::PlainInjectorFactory injectors{*queue};
  const agent_testing::RegistryTasks tasks{injectors, agent_testing::actionsWithGestures()};

  // The first connection with the device's Fn-click suppression on or off.
  void checkFirstConnection(bool suppression) {
    arrive(suppression);
    std::vector<unsigned> ids;
    for (const auto& gesture : touchSurface()->gestures()) ids.push_back(gesture.gestureId);
    EXPECT_EQ(ids, (std::vector<unsigned>{1, 2, 4, 5, 10, 20, 30, 34, 42, 43, 44, 45, 84}));
    EXPECT_TRUE(trace.has("QB6501_Dev6536Implementation:   -- gesture ID: 34 (FnClickGestureSuppression) at index: 7"));

    const auto stored = object()->storedSettings();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getBool("6501TapGestures", suppression), !suppression);
    EXPECT_EQ(stored->getBool("6501FnClickGestureSuppressionInitialState", !suppression), suppression);
    // The taps (gestures 1, 2, 10 and 30) follow the seeded setting.
    for (unsigned position : {0u, 1u, 4u, 6u}) EXPECT_EQ(enableBit(position), !suppression) << position;
    // Gesture 34 itself is left as the device had it.
    EXPECT_EQ(enableBit(7), suppression);
  }
};

TEST_F(TouchSurfaceKeyboardScenario, FnClickSuppressionOnTheDeviceTurnsTheTapsOff) { checkFirstConnection(true); }

TEST_F(TouchSurfaceKeyboardScenario, FnClickSuppressionOffTurnsTheTapsOn) { checkFirstConnection(false); }

TEST_F(TouchSurfaceKeyboardScenario, StoredInitialStateIsNotSeededAgain) {
  store(kModelId, kUnitId, {{"6501FnClickGestureSuppressionInitialState", false}, {"6501TapGestures", false}});
  arrive(false);
  EXPECT_FALSE(object()->storedSettings()->getBool("6501TapGestures", true));
  EXPECT_FALSE(enableBit(0));
}

TEST_F(TouchSurfaceKeyboardScenario, SetupWritesSpeedEnablesAndDiversionOnlyWhenSomethingChanged) {
  arrive(false);
  // The defaults: level 5, every switch on, the natural scrolling the defaults chose.
  EXPECT_EQ(trackingParameter(), (sim::Bytes{0x00, 0xE8}));
  const bool natural = object()->storedSettings()->getBool("scrollDirectionNatural");
  const struct {
    unsigned position;
    bool on;
  } enables[] = {{2, true}, {3, true}, {8, true}, {9, true}, {11, natural}, {12, true}};
  for (const auto& e : enables) EXPECT_EQ(enableBit(e.position), e.on) << e.position;
  EXPECT_TRUE(diverted44());
  EXPECT_EQ(requestsOf(4), 1);
  EXPECT_EQ(requestsOf(8), 1);

  // A changed speed and switches: written, the diversion is not written again.
  configureWith({{"trackingSpeed", 100}, {"6501Click2Finger", false}, {"6501Scroll2FingerHoriz", false}});
  EXPECT_EQ(trackingParameter(), (sim::Bytes{0x01, 0xFF}));
  EXPECT_FALSE(enableBit(3));
  EXPECT_FALSE(enableBit(8));
  EXPECT_EQ(requestsOf(4), 1);
  EXPECT_EQ(requestsOf(8), 2);

  // Nothing changed: nothing written at all.
  const int writes = requestsOf(2) + requestsOf(4) + requestsOf(8);
  configureWith({});
  EXPECT_TRUE(trace.has("QB6501_Dev6536Implementation: -- no gesture settings have changed. Nothing to apply."));
  EXPECT_EQ(requestsOf(2) + requestsOf(4) + requestsOf(8), writes);

  // A connection whose settings were not kept writes everything again, the diversion too.
  object()->onConnected(false);
  ASSERT_TRUE(runMainUntil([] { return true; }));  // the setup it asks for is one of the device's passes
  EXPECT_EQ(requestsOf(4), 2);
  EXPECT_EQ(requestsOf(8), 3);
}

TEST_F(TouchSurfaceKeyboardScenario, RefusedWriteIsWrittenAgainAtTheNextSetup) {
  refuseParameterWrites = true;
  arrive(false);
  EXPECT_EQ(requestsOf(8), 1);
  EXPECT_FALSE(touchSurface()->cachedProperties().has_value());

  refuseParameterWrites = false;
  configureWith({});  // the same settings
  EXPECT_EQ(requestsOf(8), 2);
  EXPECT_EQ(trackingParameter(), (sim::Bytes{0x00, 0xE8}));
  EXPECT_TRUE(touchSurface()->cachedProperties().has_value());
  configureWith({});
  EXPECT_EQ(requestsOf(8), 2);
}

TEST_F(TouchSurfaceKeyboardScenario, WithoutTheTrackingGestureTheSpeedIsNotSent) {
  arrive(false, false);
  EXPECT_EQ(touchSurface()->gestureIndexFromId(20), -1);
  EXPECT_EQ(requestsOf(8), 0);
  EXPECT_TRUE(trace.has("QB6501_Dev6536Implementation: -- the device lists no tracking gesture: tracking speed not "
                        "written."));
  // The rest is written as usual.
  EXPECT_EQ(requestsOf(4), 1);
  EXPECT_TRUE(touchSurface()->cachedProperties().has_value());
}

TEST_F(TouchSurfaceKeyboardScenario, TwoFingerMovementsLeaveAsWheelEventsOfTheVirtualPointer) {
  arrive(false);
  configureWith({{"scrollDirectionNatural", false}});

  const auto down = wheelEventsOf({{0, 60}});
  EXPECT_TRUE(allOn(down, "REL_WHEEL")) << ::testing::PrintToString(down);
  const auto up = wheelEventsOf({{0, -60}});
  EXPECT_TRUE(allOn(up, "REL_WHEEL")) << ::testing::PrintToString(up);
  ASSERT_FALSE(down.empty() || up.empty());
  EXPECT_NE(negative(down.front()), negative(up.front()));  // the other way round

  const auto right = wheelEventsOf({{80, 4}});
  EXPECT_TRUE(allOn(right, "REL_HWHEEL")) << ::testing::PrintToString(right);
  const auto left = wheelEventsOf({{-80, 4}});
  EXPECT_TRUE(allOn(left, "REL_HWHEEL")) << ::testing::PrintToString(left);
  ASSERT_FALSE(right.empty() || left.empty());
  EXPECT_NE(negative(right.front()), negative(left.front()));

  // A start without movement scrolls nothing; nor, with horizontal scrolling off, does a
  // sideways movement: only the vertical one after them scrolls.
  configureWith({{"6501Scroll2FingerHoriz", false}});
  // (The amounts follow the wheel handler's acceleration: only the axis and way are fixed.)
  const auto probe = wheelEventsOf({{0, 0}, {80, 4}, {0, 60}});
  EXPECT_TRUE(allOn(probe, "REL_WHEEL")) << ::testing::PrintToString(probe);
  ASSERT_FALSE(probe.empty());
  EXPECT_EQ(negative(probe.front()), negative(down.front()));
}

}  // namespace
