// The wheel-mode toggle against a simulated mouse: the gesture device reads the wheel's
// ratchet mode through the device library's Pivex feature (0x2110 first, else the one with
// tunable torque, 0x2111) and writes a mode to the latter where the mouse has it, else to
// 0x2110, each answer coming through the main loop; the toggle pressed with its default data
// turns ratchet into free spin on the device and stores the mode the device took; on a mouse
// with both features the one with tunable torque owns the toggle: its presses queue there and
// write to it.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Mac/Daemon/features/QB2110FeatureImplementation.h"
#include "Mac/Daemon/features/pivex/QB2111FeatureImplementation.h"
#include "Mac/Daemon/features/pivex/WheelModeToggles.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Mac/Daemon/gestures/DravikGestureDevice.h"
#include "Mac/Daemon/gestures/PointerSpeedActions.h"
#include "Simulator/PivexFeatures.h"

namespace {

// A mode written to a feature (0x2110 or 0x2111).
struct Write {
  std::uint16_t feature;
  int mode;
  bool operator==(const Write&) const = default;
};

class WheelModeToggleScenario : public agent_testing::FeatureScenarioRig {
 protected:
  WheelModeToggleScenario() : FeatureScenarioRig("wheel-mode-toggle") {}
  void TearDown() override {
    gestures.reset();
    FeatureScenarioRig::TearDown();
  }

  // Connects a mouse with these Pivex features over the test's wheel, and its gesture device;
  // with `oneWheel` both features show and move the same wheel (`wheel`), as a mouse's do.
  // The modes written to each feature are recorded in `writes`.
  void connectMouse(bool pivex, bool withTorque, bool oneWheel = false) {
    Model model = makeModel(0x4082);
    if (pivex) model.device->addFeature(sim::pivexFeature(wheel));
    if (withTorque) model.device->addFeature(sim::pivexTunableTorqueFeature(oneWheel ? wheel : torqueWheel));
    sim::VextorDevice* device = model.device.get();
    model.device->setRequestHook([device, writes = this->writes](
                                     std::span<const uint8_t> request) -> std::optional<sim::Bytes> {
      // SetRatchetControlMode: function 1 of 0x2110, function 2 of 0x2111; the mode first.
      if (request.size() < 5) return std::nullopt;
      constexpr std::pair<std::uint16_t, int> kSets[] = {{sim::kFeaturePivex, 1}, {sim::kFeaturePivexTunableTorque, 2}};
      for (const auto& [feature, function] : kSets)
        if (device->indexOf(feature) != 0 && request[2] == device->indexOf(feature) && (request[3] >> 4) == function)
          writes->add({feature, request[4]});
      return std::nullopt;
    });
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
  // Added on the device's thread, read on the test's.
  struct Writes {
    void add(Write write) {
      std::lock_guard lock(mutex);
      all.push_back(write);
    }
    std::vector<Write> seen() {
      std::lock_guard lock(mutex);
      return all;
    }
    void clear() {
      std::lock_guard lock(mutex);
      all.clear();
    }
    std::mutex mutex;
    std::vector<Write> all;
  };
  std::shared_ptr<Writes> writes = std::make_shared<Writes>();
};

void PrintTo(const Write& write, std::ostream* out) {
  *out << "mode " << write.mode << " to 0x" << std::hex << write.feature;
}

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

// On a mouse with both Pivex features the one with tunable torque owns the toggle: two
// presses wait for each other in its implementation's queue (0x2110's holds none), each
// writes its mode to 0x2111, and the wheel goes to free spin and back to ratchet.
TEST_F(WheelModeToggleScenario, OnAMouseWithBothFeaturesTheOneWithTorqueOwnsTheToggle) {
  ASSERT_NO_FATAL_FAILURE(connectMouse(true, true, true));
  auto* pivex = implementation<QB2110FeatureImplementation>(connected);
  auto* torque = implementation<QB2111FeatureImplementation>(connected);
  ASSERT_TRUE(pivex && torque) << "the mouse lacks a Pivex implementation";
  setWheelMode(2);
  writes->clear();
  const AssignmentData data = QBPivexModeAction::defaultAssignmentDataForTask(157);
  QBPivexModeAction::executeActionWithData(data, connected.get(), 0xC4);
  QBPivexModeAction::executeActionWithData(data, connected.get(), 0xC4);
  EXPECT_TRUE(torque->wheelModeToggles().busy()) << "the presses do not queue at 0x2111";
  EXPECT_FALSE(pivex->wheelModeToggles().busy()) << "a press queues at 0x2110";
  ASSERT_TRUE(runMainUntil([&] { return !torque->wheelModeToggles().busy() && !pivex->wheelModeToggles().busy(); }))
      << "the presses do not end";
  EXPECT_EQ(writes->seen(),
            (std::vector<Write>{{sim::kFeaturePivexTunableTorque, 1}, {sim::kFeaturePivexTunableTorque, 2}}));
  EXPECT_EQ(wheel->get().wheelMode, 2);
  const auto settings = gestures->currentDeviceSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->getInteger("pivexButtonWheelMode", -1), 2);
}

}  // namespace
