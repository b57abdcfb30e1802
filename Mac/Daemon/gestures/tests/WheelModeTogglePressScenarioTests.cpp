// The wheel-mode toggle pressed on simulated mice, through the device manager: back (0x53)
// carries the toggle, forward (0x56) the Forward key. The mouse holds back the answers to
// the toggle's requests until the test lets them go, so a press of forward meanwhile shows
// whether the toggle holds the mouse's next press; then the mouse answers, at once, late,
// or busy and then not at all, and the test reads the wheel's mode from the simulator and
// the mode stored for the configuration.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "CrossPlatform/vurov/Source/Device.h"
#include "Mac/Daemon/assignments/tests/PerDeviceWiring.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/devices/tests/InjectingDeviceRig.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Platform/input/Log.h"
#include "Platform/input/RecordingSink.h"
#include "Simulator/DivertedControlsFeature.h"
#include "Simulator/PivexFeatures.h"
#include "testing/Patience.h"

namespace agent_testing {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kBack = 0x53;
constexpr std::uint16_t kForward = 0x56;
// A mouse whose special keys divert the wheel-mode switch task to the agent.
constexpr std::uint16_t kPid = 0xB025;
constexpr std::uint32_t kModelId = 0x6B025;
constexpr std::uint32_t kUnitId = 0x0C0FFEE7;

// Holds back, passes late, refuses with Busy or drops the mouse's answers to the Pivex
// features' requests; the rest pass as the mouse gives them. Runs on the simulator's loop,
// read by the test.
class PivexAnswers {
 public:
  enum class Mode { Pass, Hold, Busy, Drop };

  PivexAnswers(const sim::VextorDevice& mouse, std::vector<std::uint8_t> featureIndexes)
      : mouse_(mouse), indexes_(std::move(featureIndexes)) {}

  sim::SimulatedDevice::AnswerShaper shaper() {
    return [this](std::span<const uint8_t> request, std::optional<sim::Bytes> answer, runloop::Duration delay) {
      std::vector<sim::SimulatedDevice::Outgoing> sent;
      const bool pivex =
          request.size() > 2 && std::find(indexes_.begin(), indexes_.end(), request[2]) != indexes_.end();
      std::lock_guard lock(mutex_);
      if (!pivex || !answer) {
        if (answer) sent.push_back({delay, *answer});
        return sent;
      }
      if (mode_ == Mode::Hold) held_.push_back({sim::Bytes(request.begin(), request.end()), *answer});
      if (mode_ == Mode::Pass) sent.push_back({delay + lateness_, *answer});
      if (mode_ == Mode::Busy) {
        // The simulated features carried the request out before it came here.
        if (undo_) undo_();
        sent.push_back({delay, mouse_.makeError(request, sim::vextor::Error::Busy)});
      }
      return sent;
    };
  }
  void set(Mode mode, runloop::Duration lateness = {}) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
    lateness_ = lateness;
  }
  // Busy from now on, each refused request undone with `undo`.
  void refuse(std::function<void()> undo) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Busy;
    undo_ = std::move(undo);
  }
  std::size_t held() {
    std::lock_guard lock(mutex_);
    return held_.size();
  }
  struct Held {
    sim::Bytes request, answer;
  };
  std::vector<Held> takeHeld() {
    std::lock_guard lock(mutex_);
    return std::exchange(held_, {});
  }

 private:
  const sim::VextorDevice& mouse_;
  const std::vector<std::uint8_t> indexes_;
  std::mutex mutex_;
  Mode mode_ = Mode::Pass;
  runloop::Duration lateness_{};
  std::function<void()> undo_;
  std::vector<Held> held_;
};

// How the mouse answers the toggle's requests once the test lets them go.
enum class Answers { Prompt, Late, None };

struct Mouse {
  const char* name;
  bool pivex, withTorque;
  Answers answers;
  // Afterwards: the wheel's mode in the simulator and the mode stored (none: as before).
  int wheelMode;
  std::optional<int> stored;
};
void PrintTo(const Mouse& mouse, std::ostream* out) { *out << mouse.name; }

class WheelModeToggleRig : public InjectingDeviceRig {
 protected:
  TestObjectExtras objectExtras() const override { return withPerDeviceClasses(withGestureHandlers(tasks.wiring())); }
  WheelModeToggleRig() : InjectingDeviceRig("wheel-mode-toggle-press") {}

  void SetUp() override {
    InjectingDeviceRig::SetUp();
    input::setLogSink([this](input::LogLevel, std::string_view tag, std::string_view message) {
      std::lock_guard lock(logMutex);
      if (tag == "QBPivexModeAction") toggleLog.emplace_back(message);
    });
  }
  void TearDown() override {
    InjectingDeviceRig::TearDown();
    input::setLogSink(nullptr);
  }

  // The mouse connected, back and forward diverted from its settings, its wheel in ratchet.
  void connect(const Mouse& mouse) {
    sim::FirmwareIdentity identity = sim::typicalFirmware();
    identity.pid1 = kPid;
    identity.transport = 6;
    identity.unitId = kUnitId;
    model->addFeature(sim::firmwareInfoFeature(std::make_shared<sim::FirmwareInfoState>(identity)));
    model->addFeature(sim::specialKeysFeature(keys));
    std::vector<std::uint8_t> indexes;
    if (mouse.pivex) indexes.push_back(model->addFeature(sim::pivexFeature(wheel)));
    if (mouse.withTorque) indexes.push_back(model->addFeature(sim::pivexTunableTorqueFeature(wheel)));
    answers = std::make_unique<PivexAnswers>(*model, indexes);
    const auto assignment = [](std::int32_t task) { return plist::Dictionary{{"currentAssignment", task}}; };
    store(kModelId, kUnitId,
          plist::Dictionary{
              {"controlIDPreferences", plist::Dictionary{{"0x53", assignment(157)}, {"0x56", assignment(61)}}},
              {"currentSettingsGroup", ""},
              {"scrollDirectionNatural", false}});
    startManager();
    attach(sim::usbDevice("/sim/usb-1", kPid), model);
    simulated.back()->setAnswerShaper(answers->shaper());
    ASSERT_TRUE(runMainUntil([&] {
      return (keys->reporting(kBack).reporting & sim::special_keys::kDiverted) &&
             (keys->reporting(kForward).reporting & sim::special_keys::kDiverted) && keyHandler();
    })) << "back and forward are not diverted";
  }

  QBDravikDevice::Pointer object() { return liveObjects->withModelIdUnitIdOnBusType(kModelId, kUnitId, 0); }
  std::shared_ptr<vurov::Device> library() {
    auto found = object();
    return found ? std::dynamic_pointer_cast<vurov::Device>(found->internalDevicePtr()) : nullptr;
  }
  QB1B04KeyChangeHandler* keyHandler() {
    auto found = object();
    auto* implementation =
        found ? dynamic_cast<QB1B04FeatureImplementation*>(found->getFeatureImplementationForFeatureID(0x1B04))
              : nullptr;
    return implementation && implementation->specialKeys() ? &implementation->specialKeys()->keys() : nullptr;
  }
  void click(std::uint16_t control) {
    for (const auto& report : sim::specialKeysReports(*model, keys->press(control))) simulated.back()->send(report);
    for (const auto& report : sim::specialKeysReports(*model, keys->release(control))) simulated.back()->send(report);
  }
  int stored() {
    auto found = object();
    auto settings = found ? found->currentDeviceSettings() : std::nullopt;
    return settings ? static_cast<int>(settings->getInteger("pivexButtonWheelMode", -1)) : -2;
  }
  bool sinkHas(const std::string& line) {
    const auto lines = sink->describe();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The next of the toggle's requests the mouse holds back, once it came; empty when none
  // comes.
  std::optional<PivexAnswers::Held> nextHeld() {
    if (!runMainUntil([&] { return answers->held() > 0; })) return std::nullopt;
    auto held = answers->takeHeld();
    EXPECT_EQ(held.size(), 1u) << "the toggle asked more than one thing at a time";
    return held.front();
  }
  // What the toggle logged so far.
  std::vector<std::string> toggleSaid() {
    std::lock_guard lock(logMutex);
    return toggleLog;
  }
  bool toggleSaid(const std::string& part) {
    const auto lines = toggleSaid();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }

  const RegistryTasks tasks{injectors, actionsWithGestures()};
  std::shared_ptr<sim::VextorDevice> model = std::make_shared<sim::VextorDevice>();
  std::shared_ptr<sim::SpecialKeysState> keys = std::make_shared<sim::SpecialKeysState>(sim::typicalMouseControls());
  std::shared_ptr<sim::Guarded<sim::PivexState>> wheel = std::make_shared<sim::Guarded<sim::PivexState>>();
  std::unique_ptr<PivexAnswers> answers;
  std::mutex logMutex;
  std::vector<std::string> toggleLog;
};

class WheelModeTogglePress : public WheelModeToggleRig, public ::testing::WithParamInterface<Mouse> {};

TEST_P(WheelModeTogglePress, TheNextPressGoesFirstAndTheModeIsStoredOnceTheMouseTookIt) {
  const Mouse& mouse = GetParam();
  ASSERT_NO_FATAL_FAILURE(connect(mouse));
  ASSERT_EQ(wheel->get().wheelMode, 2);
  const auto device = library();
  ASSERT_TRUE(device);
  // No attempt of the held request runs out while the test looks: its wait outlasts the
  // test's own patience.
  device->set_command_timeout(static_cast<std::uint32_t>(corv::testing::patience().count()) * 2);
  // A silent mouse's request is tried once more, which fails soon (below).
  if (mouse.answers == Answers::None) device->set_retries(1, 0, 0);
  answers->set(PivexAnswers::Mode::Hold);
  const int before = stored();
  const int expectedStored = mouse.stored.value_or(before);

  click(kBack);
  ASSERT_TRUE(runMainUntil([&] { return answers->held() > 0; })) << "the toggle asked the mouse nothing";
  click(kForward);
  ASSERT_TRUE(runMainUntil([&] { return sinkHas("kbd KEY_FORWARD 1"); }))
      << "forward was not handled while the toggle's request was outstanding";
  EXPECT_EQ(answers->held(), 1u) << "the toggle's first request is still unanswered";
  EXPECT_EQ(stored(), before);
  EXPECT_TRUE(toggleSaid().empty()) << "the toggle ended: " << toggleSaid().front();

  auto held = answers->takeHeld();
  if (mouse.answers == Answers::None) {
    // Busy, then silence: the engine's second attempt waits briefly and fails.
    device->set_command_timeout(100);
    answers->set(PivexAnswers::Mode::Drop);
    simulated.back()->send(model->makeError(held.front().request, sim::vextor::Error::Busy));
    ASSERT_TRUE(runMainUntil([&] { return toggleSaid("could not be read"); })) << "the toggle's read did not fail";
  } else {
    answers->set(PivexAnswers::Mode::Pass, mouse.answers == Answers::Late ? 500ms : 0ms);
    simulated.back()->send(held.front().answer);
    ASSERT_TRUE(runMainUntil([&] { return stored() == expectedStored; })) << "stored " << stored();
  }
  // The configuration applied again after the toggle.
  mainLoop.advance(2ms);
  EXPECT_TRUE(runMainUntil([&] { return wheel->get().wheelMode == mouse.wheelMode; }))
      << "wheel " << static_cast<int>(wheel->get().wheelMode);
  EXPECT_EQ(stored(), expectedStored);
}

INSTANTIATE_TEST_SUITE_P(Mice, WheelModeTogglePress,
                         ::testing::Values(Mouse{"PivexAlone", true, false, Answers::Prompt, 1, 1},
                                           Mouse{"PivexWithTorque", false, true, Answers::Prompt, 1, 1},
                                           Mouse{"Late", false, true, Answers::Late, 1, 1},
                                           Mouse{"Silent", false, true, Answers::None, 2, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// A mouse whose wheel takes the toggle's write, or refuses it with Busy (each of the
// library's tries).
struct Writing {
  const char* name;
  bool pivex, withTorque, refused;
};
void PrintTo(const Writing& writing, std::ostream* out) { *out << writing.name; }

class WheelModeToggleWrite : public WheelModeToggleRig, public ::testing::WithParamInterface<Writing> {};

// While the wheel has not answered the toggle's write, the next press of the mouse is
// handled; the mode is stored only once the wheel took it, and nothing is written for the
// toggle after it.
TEST_P(WheelModeToggleWrite, TheNextPressGoesFirstAndARefusedModeIsNotStored) {
  const Writing writing = GetParam();
  ASSERT_NO_FATAL_FAILURE(connect(Mouse{writing.name, writing.pivex, writing.withTorque, Answers::Prompt, 1, 1}));
  const auto device = library();
  ASSERT_TRUE(device);
  device->set_command_timeout(static_cast<std::uint32_t>(corv::testing::patience().count()) * 2);
  device->set_retries(1, 0, 0);
  const int before = stored();
  answers->set(PivexAnswers::Mode::Hold);

  click(kBack);
  const auto read = nextHeld();
  ASSERT_TRUE(read) << "the toggle did not read the wheel";
  simulated.back()->send(read->answer);
  const auto write = nextHeld();
  ASSERT_TRUE(write) << "the toggle did not write the wheel";
  click(kForward);
  ASSERT_TRUE(runMainUntil([&] { return sinkHas("kbd KEY_FORWARD 1"); }))
      << "forward was not handled while the toggle's write was outstanding";
  EXPECT_EQ(stored(), before);

  if (writing.refused) {
    // The wheel in ratchet whatever it was asked: the held write and its tries undone.
    const auto ratchet = [wheel = wheel] { wheel->change([](sim::PivexState& state) { state.wheelMode = 2; }); };
    ratchet();
    answers->refuse(ratchet);
    simulated.back()->send(model->makeError(write->request, sim::vextor::Error::Busy));
    ASSERT_TRUE(runMainUntil([&] { return toggleSaid("did not take mode 1"); })) << "the write was not refused";
  } else {
    answers->set(PivexAnswers::Mode::Pass);
    simulated.back()->send(write->answer);
    ASSERT_TRUE(runMainUntil([&] { return stored() == 1; })) << "stored " << stored();
  }
  mainLoop.advance(2ms);
  runMainUntil([] { return false; }, 50ms);
  EXPECT_EQ(answers->held(), 0u) << "the toggle wrote again";
  EXPECT_EQ(wheel->get().wheelMode, writing.refused ? 2 : 1);
  EXPECT_EQ(stored(), writing.refused ? before : 1) << "the stored mode is not the wheel's";
}

INSTANTIATE_TEST_SUITE_P(Mice, WheelModeToggleWrite,
                         ::testing::Values(Writing{"PivexAlone", true, false, false},
                                           Writing{"PivexAloneRefusing", true, false, true},
                                           Writing{"PivexWithTorque", false, true, false},
                                           Writing{"PivexWithTorqueRefusing", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class WheelModeToggleTwice : public WheelModeToggleRig, public ::testing::WithParamInterface<Writing> {};

// Two presses while the wheel is slow to answer are two toggles: the second reads the mode
// the first left.
TEST_P(WheelModeToggleTwice, EachPressActsOnTheModeThePressBeforeLeft) {
  const Writing writing = GetParam();
  ASSERT_NO_FATAL_FAILURE(connect(Mouse{writing.name, writing.pivex, writing.withTorque, Answers::Late, 2, 2}));
  answers->set(PivexAnswers::Mode::Hold);
  click(kBack);
  click(kBack);
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    for (const char* request : {"read", "write"}) {
      const auto held = nextHeld();
      ASSERT_TRUE(held) << "no " << request;
      simulated.back()->send(held->answer);
    }
    ASSERT_TRUE(runMainUntil([&] { return stored() == mode; })) << "stored " << stored();
    EXPECT_EQ(wheel->get().wheelMode, mode);
  }
}

INSTANTIATE_TEST_SUITE_P(Mice, WheelModeToggleTwice,
                         ::testing::Values(Writing{"PivexAlone", true, false, false},
                                           Writing{"PivexWithTorque", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace agent_testing
