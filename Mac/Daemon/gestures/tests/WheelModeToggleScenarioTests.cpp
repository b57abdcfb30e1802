// The wheel-mode toggle against a simulated mouse: the gesture device reads the wheel's
// ratchet mode through the device library's Pivex feature (0x2110 first, else the one with
// tunable torque, 0x2111) and writes a mode to the latter where the mouse has it, else to
// 0x2110, each answer coming through the main loop; the toggle pressed with its default data
// turns ratchet into free spin on the device and stores the mode the device took.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Mac/Daemon/gestures/DravikGestureDevice.h"
#include "Mac/Daemon/gestures/PointerSpeedActions.h"
#include "Simulator/PivexFeatures.h"

namespace {

class WheelModeToggleScenario : public agent_testing::FeatureScenarioRig {
 protected:
  WheelModeToggleScenario() : FeatureScenarioRig("wheel-mode-toggle") {}
  void TearDown() override {
    gestures.reset();
    FeatureScenarioRig::TearDown();
  }

  // Connects a mouse with these Pivex features over the test's wheel, and its gesture device.
  void connectMouse(bool pivex, bool withTorque) {
    Model model = makeModel(0x4082);
    if (pivex) model.device->addFeature(sim::pivexFeature(wheel));
    if (withTorque) model.device->addFeature(sim::pivexTunableTorqueFeature(torqueWheel));
    connected = connect(model);
    ASSERT_TRUE(connected);
    gestures = std::make_unique<DravikGestureDevice>(*connected, mainLoop);
  }
  // The mode as both features hold it.
  void setWheelMode(std::uint8_t mode) {
    for (auto* state : {&wheel, &torqueWheel}) (*state)->change([mode](sim::PivexState& s) { s.wheelMode = mode; });
  }
  // The mode as the feature with torque holds it.
  std::uint8_t wheelMode() { return torqueWheel->get().wheelMode; }

  // What the gesture device answers, once it came through the main loop.
  std::optional<int> readMode() {
    auto read = std::make_shared<std::optional<std::optional<int>>>();
    gestures->readWheelMode([read](std::optional<int> mode) { *read = mode; });
    EXPECT_TRUE(runMainUntil([&] { return read->has_value(); })) << "no answer to the read";
    return read->value_or(std::nullopt);
  }
  bool writeMode(int mode) {
    auto written = std::make_shared<std::optional<bool>>();
    gestures->writeWheelMode(mode, [written](bool confirmed) { *written = confirmed; });
    EXPECT_TRUE(runMainUntil([&] { return written->has_value(); })) << "no answer to the write";
    return written->value_or(false);
  }

  // What the mouse's 0x2110 and 0x2111 features answer (each its own record, so that a test
  // sees which one is read).
  std::shared_ptr<sim::Guarded<sim::PivexState>> wheel = std::make_shared<sim::Guarded<sim::PivexState>>();
  std::shared_ptr<sim::Guarded<sim::PivexState>> torqueWheel = std::make_shared<sim::Guarded<sim::PivexState>>();
  std::unique_ptr<DravikGestureDevice> gestures;
};

// Which Pivex features the mouse has.
struct PivexFeatures {
  const char* name;
  bool pivex, withTorque;
};
void PrintTo(const PivexFeatures& features, std::ostream* out) { *out << features.name; }

class WheelModeAccess : public WheelModeToggleScenario, public ::testing::WithParamInterface<PivexFeatures> {};

TEST_P(WheelModeAccess, TheModeIsReadFromEitherFeatureAndWrittenToTheOneWithTorqueFirst) {
  ASSERT_NO_FATAL_FAILURE(connectMouse(GetParam().pivex, GetParam().withTorque));
  for (const std::uint8_t mode : {2, 1}) {
    setWheelMode(mode);
    EXPECT_EQ(readMode(), std::optional<int>(mode));
  }
  if (GetParam().pivex && GetParam().withTorque) {
    torqueWheel->change([](sim::PivexState& s) { s.wheelMode = 2; });
    EXPECT_EQ(readMode(), 1) << "0x2110 answers first";
    setWheelMode(1);
  }
  EXPECT_TRUE(writeMode(2));
  const bool torqueWritten = GetParam().withTorque;
  EXPECT_EQ(torqueWheel->get().wheelMode, torqueWritten ? 2 : 1);
  EXPECT_EQ(wheel->get().wheelMode, torqueWritten ? 1 : 2) << "0x2110 is written only without 0x2111";
}

INSTANTIATE_TEST_SUITE_P(Mice, WheelModeAccess,
                         ::testing::Values(PivexFeatures{"Pivex", true, false},
                                           PivexFeatures{"PivexWithTorque", false, true},
                                           PivexFeatures{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WheelModeToggleScenario, AMouseWithoutPivexReadsAsNoModeAndTakesNone) {
  ASSERT_NO_FATAL_FAILURE(connectMouse(false, false));
  EXPECT_EQ(readMode(), std::optional<int>(0));
  EXPECT_FALSE(writeMode(1));
}

// Pressed with its default data, the toggle turns the ratchet wheel to free spin and back,
// storing each mode it chose for the configuration applied again after it.
TEST_F(WheelModeToggleScenario, TheTogglePressedWithItsDefaultDataSwitchesTheWheel) {
  ASSERT_NO_FATAL_FAILURE(connectMouse(false, true));
  setWheelMode(2);
  const AssignmentData data = QBPivexModeAction::defaultAssignmentDataForTask(157);
  for (const std::uint8_t expected : {1, 2}) {
    SCOPED_TRACE(static_cast<int>(expected));
    QBPivexModeAction::executeActionWithData(data, connected.get(), 0xC4);
    EXPECT_TRUE(runMainUntil([&] {
      const auto settings = gestures->currentDeviceSettings();
      return settings && settings->getInteger("pivexButtonWheelMode", -1) == expected;
    })) << "the chosen mode is not stored";
    EXPECT_EQ(wheelMode(), expected);
  }
}

}  // namespace
