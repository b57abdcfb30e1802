// The Pivex implementation against a simulated mouse: the ratchet control command chosen
// from the Pivex settings and the wheel-mode shift button, written once per change of the
// choice; the Fn settings group after a normal setup writes nothing; a refused write, or
// one that could not be made without the special-keys implementation, is redone at the
// next setup.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature1B04DivertedControls.h"
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"
#include "Mac/Daemon/features/QB2110FeatureImplementation.h"
#include "Mac/Daemon/features/QBDivertedControlsQuestions.h"
#include "Mac/Daemon/features/pivex/QB2111FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Simulator/PivexFeatures.h"

namespace {

// The special-keys implementation as the Pivex implementation asks it: answers set by the test.
struct ShiftButton {
  // The tests fill this struct by position: ShiftButton{true, true} is present and diverted, and
  // the fifth value is the mode switch task. A field added anywhere but at the end would silently
  // change the meaning of the case tables below.
  bool present = true;
  bool diverted = false, remapped = false, remappedTo = false;
  bool modeSwitchTask = false;  // some control carries the wheel-mode switch task
};
// One state for the whole process, because the fake is created by the class registry, which leaves
// a test no object to set, and its support check is static. It outlives a test, so SetUp puts it
// back to the defaults.
ShiftButton& shiftButton() {
  static ShiftButton button;
  return button;
}

// Stands in for 0x1B04 on a mouse that lacks the feature. The second base carries the four
// questions about controls, and their answers are read from shiftButton() at the moment of asking,
// so a test can change them while the mouse stays connected.
class FakeSpecialKeys : public QBFeatureImplementationFrame<FakeSpecialKeys, vurov::IFeature1B04SpecialKeys>,
                        public QBDivertedControlsQuestions {
 public:
  static constexpr int kFeatureID = 0x1B04;
  static constexpr const char* kClassName = "FakeSpecialKeys";
  using QBFeatureImplementationFrame::QBFeatureImplementationFrame;
  // Every device has it unless the test says otherwise (the simulated mouse has no 0x1B04).
  static bool isFeatureSupportedForDravikDevice(QBDravikDevice&) { return shiftButton().present; }
  // Control 0xC4 is the one the answers are for; other controls get false. The answers ignore the
  // settings dictionary, so the "0xc4" entry in the tests' settings does not make the button count
  // as diverted.
  bool isButtonDiverted(std::uint32_t control) override { return control == 0xC4 && shiftButton().diverted; }
  bool isButtonRemapped(std::uint32_t control) override { return control == 0xC4 && shiftButton().remapped; }
  bool isThereAButtonRemappedTo(std::uint32_t control) override { return control == 0xC4 && shiftButton().remappedTo; }
  bool isThereAButtonWithTask(std::int32_t task) override { return task == 157 && shiftButton().modeSwitchTask; }
};

using Command = QB2110FeatureImplementation::Command;

// Each test connects the mouse, sets shiftButton() and runs setups, comparing the bytes that
// reached the mouse. A Command is the wheel mode, then the threshold: mode 1 is free spin, 2 is
// ratchet and 0 leaves the wheel's mode as it is.
class PivexScenario : public agent_testing::FeatureScenarioRig {
 protected:
  PivexScenario() : FeatureScenarioRig("pivex") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    shiftButton() = ShiftButton{};
    featureClasses.registerFeatureImplementationClassForFeature(
        QBFeatureImplementationClass::of<FakeSpecialKeys>("FakeSpecialKeys"), 0x1B04);
  }
  void TearDown() override { FeatureScenarioRig::TearDown(); }

  // Connects a mouse with Pivex; its ratchet control writes are recorded (and refused
  // while `refuse` holds).
  QB2110FeatureImplementation* connectMouse() {
    // The hook is stored in the device itself, so it takes the device as a plain pointer. The log
    // and the refusal switch are captured as shared pointers, which keeps them alive for as long
    // as the hook exists, whatever becomes of the fixture.
    Model model = makeModel(0x4082, {sim::pivexFeature(pivex)});
    sim::VextorDevice* device = model.device.get();
    auto log = writes;
    auto refusing = refuse;
    model.device->setRequestHook([device, log, refusing](std::span<const uint8_t> request) -> std::optional<sim::Bytes> {
      // Lets through to the log just function 1 of the Pivex feature, whose number is in the upper
      // four bits of byte 3. The size is checked first because bytes 4 and 5 are read below. An
      // empty result leaves the answer to the simulated mouse.
      if (request.size() < 6 || request[2] != device->indexOf(sim::kFeaturePivex) || (request[3] >> 4) != 1)
        return std::nullopt;
      // Comes before the log entry, so a refused command never shows up in `writes`.
      if (*refusing) return device->makeError(request, sim::vextor::Error::HwError);
      log->add(Command{request[4], request[5]});
      return std::nullopt;
    });
    auto* impl = connectedImplementation<QB2110FeatureImplementation>(model);
    if (impl) impl->onConnected(false);
    return impl;
  }
  // The control preferences hold an empty entry for 0xc4. They are there to be replaced by a test
  // that wants the settings to differ without touching the Pivex values. An empty group name is
  // the default group.
  static plist::Dictionary settings(bool pivexOn, int threshold, int wheelMode, const char* group = "") {
    return plist::Dictionary{{"pivex", pivexOn},
                             {"pivexAutoDisengage", threshold},
                             {"pivexWheelMode", wheelMode},
                             {"controlIDPreferences", plist::Dictionary{{"0xc4", plist::Dictionary{}}}},
                             {"currentSettingsGroup", std::string(group)}};
  }
  // Sets up and answers the commands written by it.
  std::vector<Command> setup(QB2110FeatureImplementation* impl, const plist::Dictionary& s) {
    // Emptied first, so the answer holds this setup's commands alone and an empty vector means
    // that this setup wrote nothing.
    writes->clear();
    impl->setupDevicePidDictContext({}, s, 0);
    return writes->get();
  }

  // The lock covers the case where the hook runs on another thread than the test body; get() hands
  // out a copy, so the caller compares without holding it.
  struct Log {
    std::mutex lock;
    std::vector<Command> commands;
    void add(Command c) {
      std::lock_guard<std::mutex> hold(lock);
      commands.push_back(c);
    }
    void clear() {
      std::lock_guard<std::mutex> hold(lock);
      commands.clear();
    }
    std::vector<Command> get() {
      std::lock_guard<std::mutex> hold(lock);
      return commands;
    }
  };
  std::shared_ptr<sim::Guarded<sim::PivexState>> pivex = std::make_shared<sim::Guarded<sim::PivexState>>();
  std::shared_ptr<Log> writes = std::make_shared<Log>();
  std::shared_ptr<std::atomic<bool>> refuse = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(PivexScenario, CommandFollowsTheSettingsAndTheShiftButton) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  EXPECT_EQ(impl->defaultFeatureSettings(nullptr),
            (plist::Dictionary{{"pivex", true}, {"pivexAutoDisengage", 16}, {"pivexWheelMode", 1}}));
  // The shift is manual when the button is neither diverted nor remapped, or when another control
  // took it over. It then sends mode 0 with the threshold, or with 255 if Pivex is off. Without a
  // manual shift, Pivex on sends mode 2 with the threshold, and Pivex off follows the wheel mode:
  // 1 gives {1, 0}, 2 gives {2, 255}, 3 sends nothing. A threshold of 0x120 (288) goes out as 0x20
  // (32).
  struct Case {
    const char* what;
    ShiftButton button;
    bool pivexOn;
    int threshold, wheelMode;
    std::vector<Command> sent;
  } cases[] = {
      {"defaults, shift button untouched", {}, true, 16, 1, {{0, 16}}},
      {"shift button given another task", {true, true}, true, 16, 1, {{2, 16}}},
      {"Pivex off, free spin", {true, true}, false, 16, 1, {{1, 0}}},
      {"Pivex off, ratchet", {true, true}, false, 16, 2, {{2, 255}}},
      {"Pivex off, no such wheel mode", {true, true}, false, 16, 3, {}},
      {"manual shift, Pivex off", {}, false, 16, 1, {{0, 255}}},
      {"another control does the shift", {true, true, false, true}, true, 40, 1, {{0, 40}}},
      {"threshold sent as its low byte", {true, true}, true, 0x120, 1, {{2, 0x20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shiftButton() = c.button;
    // The first two cases have equal settings and differ in the button alone, so settings
    // remembered from the first could keep the second from being written.
    impl->onConnected(false);  // both caches cleared: each case writes afresh
    EXPECT_EQ(setup(impl, settings(c.pivexOn, c.threshold, c.wheelMode)), c.sent);
    // The same settings again: nothing written.
    EXPECT_TRUE(setup(impl, settings(c.pivexOn, c.threshold, c.wheelMode)).empty());
  }
}

// A control with the wheel-mode switch task shifts by hand: the mode the task stored is
// written with the threshold, each new one once, and without the task a stored mode is
// not looked at.
TEST_F(PivexScenario, TheModeTheSwitchTaskChoseIsWritten) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  const auto chosen = [](bool pivexOn, int mode) {
    plist::Dictionary s = settings(pivexOn, 16, 1);
    s.set("pivexButtonWheelMode", mode);
    return s;
  };
  // The button is diverted, which alone would mean no manual shift and mode 2; the task on some
  // control makes the shift manual again.
  shiftButton() = ShiftButton{true, true, false, false, true};
  EXPECT_EQ(setup(impl, settings(true, 16, 1)), (std::vector<Command>{{0, 16}})) << "nothing chosen yet";
  EXPECT_EQ(setup(impl, chosen(true, 1)), (std::vector<Command>{{1, 16}}));
  EXPECT_TRUE(setup(impl, chosen(true, 1)).empty());
  EXPECT_EQ(setup(impl, chosen(true, 2)), (std::vector<Command>{{2, 16}}));
  EXPECT_EQ(setup(impl, chosen(false, 1)), (std::vector<Command>{{1, 255}}));
  EXPECT_EQ(setup(impl, chosen(false, 0)), (std::vector<Command>{{0, 255}})) << "no mode: the wheel's stays";
  // Diverted and no task: mode 1 is still stored in the settings, yet the ratchet, mode 2, is what
  // gets written.
  shiftButton() = ShiftButton{true, true};
  impl->onConnected(false);
  EXPECT_EQ(setup(impl, chosen(true, 1)), (std::vector<Command>{{2, 16}})) << "no control with the task";
}

// Two checks stop a write: settings equal to the last ones, and a choice equal to the last one
// written. The Fn step also must not record its threshold of 30 as written, or the last setup,
// which expects {0, 30}, would send nothing.
TEST_F(PivexScenario, ChangesThatLeaveTheChoiceAloneWriteNothing) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  EXPECT_EQ(setup(impl, settings(true, 16, 1)), (std::vector<Command>{{0, 16}}));
  // Another control's assignment changes the settings but not the choice.
  plist::Dictionary other = settings(true, 16, 1);
  // Replaces the whole preferences dictionary, so the settings no longer equal the remembered ones
  // while the choice is still {0, 16}.
  other.set("controlIDPreferences", plist::Dictionary{{"0x52", plist::Dictionary{}}});
  EXPECT_TRUE(setup(impl, other).empty());
  // The Fn group after a normal setup of a connected device: nothing, even with new values.
  EXPECT_TRUE(setup(impl, settings(true, 30, 1, "Fn")).empty());
  // Back in the default group, the new threshold is written.
  EXPECT_EQ(setup(impl, settings(true, 30, 1)), (std::vector<Command>{{0, 30}}));
}

TEST_F(PivexScenario, WriteThatCouldNotBeMadeLeavesNothingCached) {
  // Set before connecting, so that the fake already reports itself unsupported when the mouse's
  // implementations are made.
  shiftButton().present = false;
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  EXPECT_TRUE(setup(impl, settings(true, 16, 1)).empty());
  // Had the settings been remembered although nothing was sent, a later setup with the same ones
  // would be skipped and the mouse would never get its command.
  EXPECT_FALSE(impl->cachedProperties());  // the next setup with these settings goes through
}

TEST_F(PivexScenario, RefusedWriteIsRedoneAtTheNextSetup) {
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  *refuse = true;
  // Called directly, since the helper's answer would be empty here whether the write was refused
  // or not attempted.
  impl->setupDevicePidDictContext({}, settings(true, 16, 1), 0);
  *refuse = false;
  // The same settings as in the refused setup: the command appears only if neither the settings
  // nor the choice was remembered after the error.
  EXPECT_EQ(setup(impl, settings(true, 16, 1)), (std::vector<Command>{{0, 16}}));
}

// ---- Pivex with tunable torque ----

using Ratchet = QB2111FeatureImplementation::Ratchet;

// Hides the base's connectMouse() with one for the other feature, whose command has a third byte,
// the torque. It shares the base's `pivex` state, but its hook logs to `sent` and does not look at
// `refuse`, so setting that has no effect here.
class TunableTorqueScenario : public PivexScenario {
 protected:
  QB2111FeatureImplementation* connectMouse() {
    Model model = makeModel(0x4082, {sim::pivexTunableTorqueFeature(pivex)});
    sim::VextorDevice* device = model.device.get();
    auto log = sent;
    model.device->setRequestHook([device, log](std::span<const uint8_t> request) -> std::optional<sim::Bytes> {
      // Function 2 here, against function 1 for plain Pivex, and at least 7 bytes because the
      // torque is read from byte 6.
      if (request.size() >= 7 && request[2] == device->indexOf(sim::kFeaturePivexTunableTorque) &&
          (request[3] >> 4) == 2) {
        std::lock_guard<std::mutex> hold(log->lock);
        log->writes.push_back(Ratchet{request[4], request[5], request[6]});
      }
      return std::nullopt;
    });
    auto* impl = connectedImplementation<QB2111FeatureImplementation>(model);
    if (impl) impl->onConnected(false);
    return impl;
  }
  // The stored button mode is fixed at 2, so a case whose manual shift writes mode 1 shows that
  // this value was not used.
  static plist::Dictionary torqueSettings(bool pivexOn, int threshold, int wheelMode, bool tunable, int torque,
                                          const char* group = "") {
    return plist::Dictionary{{"pivex", pivexOn},
                             {"pivexAutoDisengage", threshold},
                             {"pivexWheelMode", wheelMode},
                             {"tunableTorque", tunable},
                             {"currentTunableTorque", torque},
                             {"pivexButtonWheelMode", 2},
                             {"controlIDPreferences", plist::Dictionary{{"0xc4", plist::Dictionary{}}}},
                             {"currentSettingsGroup", std::string(group)}};
  }
  std::vector<Ratchet> setupTorque(QB2111FeatureImplementation* impl, const plist::Dictionary& s) {
    {
      // The block frees the lock before the setup runs. The hook takes the same lock for each
      // write it records, so holding it across the setup would block.
      std::lock_guard<std::mutex> hold(sent->lock);
      sent->writes.clear();
    }
    impl->setupDevicePidDictContext({}, s, 0);
    std::lock_guard<std::mutex> hold(sent->lock);
    return sent->writes;
  }
  struct Writes {
    std::mutex lock;
    std::vector<Ratchet> writes;
  };
  std::shared_ptr<Writes> sent = std::make_shared<Writes>();
};

TEST_F(TunableTorqueScenario, RatchetFollowsTheSettingsAndTheDevicesState) {
  // The current values, 20 and 50, differ on purpose from the 12 and 70 in the last group: the
  // expected defaults below show that the latter are used.
  pivex->change([](sim::PivexState& s) { s = sim::PivexState{2, 20, 50, {0x01, 12, 70, 0}}; });
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  EXPECT_EQ(impl->defaultFeatureSettings(nullptr),
            (plist::Dictionary{{"pivex", true}, {"pivexAutoDisengage", 12}, {"pivexWheelMode", 1},
                               {"tunableTorque", true}, {"currentTunableTorque", 70}, {"pivexButtonWheelMode", 2}}));
  // The command is also compared with what the device reports. The first two cases wish for {2,
  // 20, 50}: a device already there gets nothing, one in mode 1 gets the command. With a manual
  // shift the device's own mode is sent back, so {1, 20, 50} with settings 30 and 40 gives {1, 30,
  // 40}.
  struct Case {
    const char* what;
    ShiftButton button;
    sim::PivexState device;
    plist::Dictionary settings;
    std::vector<Ratchet> sent;
  } cases[] = {
      {"Pivex on, no manual shift, device already there", {true, true}, {2, 20, 50},
       torqueSettings(true, 20, 1, true, 50), {}},
      {"Pivex on, no manual shift: ratchet", {true, true}, {1, 20, 50}, torqueSettings(true, 20, 1, true, 50),
       {{2, 20, 50}}},
      {"Pivex off, free spin", {true, true}, {2, 20, 50}, torqueSettings(false, 20, 1, true, 50), {{1, 0, 0}}},
      {"Pivex off, no such wheel mode", {true, true}, {2, 20, 50}, torqueSettings(false, 20, 3, true, 50), {}},
      {"Pivex off, ratchet", {true, true}, {1, 20, 50}, torqueSettings(false, 20, 2, true, 50), {{2, 255, 50}}},
      {"button left alone: manual shift keeps the device's mode", {}, {1, 20, 50},
       torqueSettings(true, 30, 2, true, 40), {{1, 30, 40}}},
      {"mode switch task on another button: manual shift", {true, true, false, false, true}, {1, 20, 50},
       torqueSettings(false, 30, 2, true, 40), {{1, 255, 40}}},
      {"torque not tunable: torque 0", {true, true}, {2, 20, 50}, torqueSettings(true, 20, 1, false, 50),
       {{2, 20, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shiftButton() = c.button;
    // Sets the three current values one by one, so the last group set at the start of the test
    // stays; the cases leave it out.
    pivex->change([&](sim::PivexState& s) {
      s.wheelMode = c.device.wheelMode;
      s.autoDisengage = c.device.autoDisengage;
      s.tunableTorque = c.device.tunableTorque;
    });
    // The first two cases share button and settings and differ in the device's mode alone. With
    // the derived parameters still remembered, the second would write nothing.
    impl->onConnected(false);  // both caches cleared
    EXPECT_EQ(setupTorque(impl, c.settings), c.sent);
  }
}

TEST_F(TunableTorqueScenario, UnchangedChoicesAndTheFnGroupWriteNothing) {
  shiftButton() = ShiftButton{true, true};
  auto* impl = connectMouse();
  ASSERT_TRUE(impl);
  EXPECT_EQ(setupTorque(impl, torqueSettings(true, 25, 1, true, 45)), (std::vector<Ratchet>{{2, 25, 45}}));
  // Another control's assignment: the settings changed, the derived parameters did not.
  plist::Dictionary other = torqueSettings(true, 25, 1, true, 45);
  other.set("controlIDPreferences", plist::Dictionary{{"0x52", plist::Dictionary{}}});
  // The device now differs from the wanted {2, 25, 45}, so a comparison with it would lead to a
  // write. None is expected: unchanged parameters end the setup before the device's state counts.
  pivex->change([](sim::PivexState& s) { s.wheelMode = 1; });
  EXPECT_TRUE(setupTorque(impl, other).empty());
  // The Fn group after a setup: nothing.
  EXPECT_TRUE(setupTorque(impl, torqueSettings(true, 30, 1, true, 45, "Fn")).empty());
  EXPECT_EQ(setupTorque(impl, torqueSettings(true, 30, 1, true, 45)), (std::vector<Ratchet>{{2, 30, 45}}));
  // Without the special-keys implementation nothing is written.
  shiftButton().present = false;
  // A second connection, since support for special keys is a matter of connecting. The threshold
  // of 31 is new, so the missing write cannot come from an unchanged value.
  auto* again = connectMouse();
  ASSERT_TRUE(again);
  EXPECT_TRUE(setupTorque(again, torqueSettings(true, 31, 1, true, 45)).empty());
}

// Calls the choice directly, without a mouse. A command equal to the current state gives no value,
// as each nullopt row but the last shows; the last has wheel mode 0, which selects nothing. Wheel
// mode 7 in the first rows is ignored, because a manual shift keeps the current mode.
TEST(TunableTorqueCommand, ChoiceTable) {
  const Ratchet device{1, 20, 50};
  struct Case {
    bool manual, enabled;
    int wheelMode;
    uint8_t threshold, torque;
    Ratchet current;
    std::optional<Ratchet> command;
  } cases[] = {
      {true, true, 7, 30, 40, device, Ratchet{1, 30, 40}},
      {true, true, 7, 20, 50, device, std::nullopt},
      {true, false, 1, 30, 40, device, Ratchet{1, 255, 40}},
      {true, false, 1, 30, 50, Ratchet{1, 255, 50}, std::nullopt},
      {false, true, 1, 30, 40, device, Ratchet{2, 30, 40}},
      {false, true, 1, 30, 40, Ratchet{2, 30, 40}, std::nullopt},
      {false, false, 1, 30, 40, device, Ratchet{1, 0, 0}},
      {false, false, 1, 30, 40, Ratchet{1, 0, 0}, std::nullopt},
      {false, false, 2, 30, 40, device, Ratchet{2, 255, 40}},
      {false, false, 2, 30, 40, Ratchet{2, 255, 40}, std::nullopt},
      {false, false, 0, 30, 40, device, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QB2111FeatureImplementation::commandFor(c.manual, c.enabled, c.wheelMode, c.threshold, c.torque, c.current),
              c.command);
}

// Threshold comes before wheel mode here, the reverse of the tunable-torque table; both are plain
// numbers, so a swapped pair would compile. The first table leaves out the button mode, and a
// manual shift then sends mode 0.
TEST(PivexCommand, ChoiceTable) {
  struct Case {
    bool manual, enabled;
    int threshold, wheelMode;
    std::optional<Command> command;
  } cases[] = {
      {true, true, 16, 7, Command{0, 16}},  {true, false, 16, 1, Command{0, 255}}, {false, true, 9, 2, Command{2, 9}},
      {false, false, 9, 1, Command{1, 0}},  {false, false, 9, 2, Command{2, 255}}, {false, false, 9, 0, std::nullopt},
      {false, false, 9, -1, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QB2110FeatureImplementation::commandFor(c.manual, c.enabled, c.threshold, c.wheelMode), c.command);
  // The switch task's mode, which only a manual shift writes.
  struct ChosenCase {
    // Run with threshold 16 and wheel mode 1. A button mode of 3 is neither free spin nor ratchet
    // and becomes 0. In the last row the shift is not manual, so button mode 2 is ignored and
    // wheel mode 1 gives {1, 0}.
    bool manual, enabled;
    int buttonWheelMode;
    std::optional<Command> command;
  } chosen[] = {
      {true, true, 1, Command{1, 16}}, {true, true, 2, Command{2, 16}},  {true, false, 1, Command{1, 255}},
      {true, true, 3, Command{0, 16}}, {false, true, 1, Command{2, 16}}, {false, false, 2, Command{1, 0}},
  };
  for (const auto& c : chosen)
    EXPECT_EQ(QB2110FeatureImplementation::commandFor(c.manual, c.enabled, 16, 1, c.buttonWheelMode), c.command);
}

}  // namespace
