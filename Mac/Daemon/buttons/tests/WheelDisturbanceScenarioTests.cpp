// A mouse with special keys and a high-resolution wheel, connected over the simulated
// device: a press of its middle button (one of the controls that disturb the wheel, with
// the tilts) arms the wheel's disturbance filter, so the spin the click may cause is
// swallowed.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/buttons/tests/DivertedControlsWiring.h"
#include "Mac/Daemon/features/hireswheel/QB2121FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Simulator/HiResWheelFeature.h"
#include "Simulator/DivertedControlsFeature.h"

namespace agent_testing {
namespace {

class WheelDisturbanceScenario : public FeatureScenarioRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    return agent_testing::withDivertedControls(agent_testing::taskRegistryWiring());
  }
  WheelDisturbanceScenario() : FeatureScenarioRig("wheel-disturbance") {}

  std::shared_ptr<sim::Guarded<sim::HiResWheelState>> wheel = std::make_shared<sim::Guarded<sim::HiResWheelState>>();
  std::shared_ptr<sim::SpecialKeysState> keys = std::make_shared<sim::SpecialKeysState>(std::vector<sim::SpecialKeyControl>{
      {0x0052, 0x003A, 0x31, 0, 1, 0x03, sim::special_keys::kCanRawXY},
  });
};

TEST_F(WheelDisturbanceScenario, TheSpecialKeysDisturbanceArmsTheHighResolutionWheelsFilter) {
  Model model = makeModel(0x4082, {sim::hiResWheelFeature(wheel), sim::specialKeysFeature(keys)});
  auto* wheelImplementation = connectedImplementation<QB2121FeatureImplementation>(model);
  ASSERT_TRUE(wheelImplementation);
  connected->onConnected(false);
  ASSERT_TRUE(runMainUntil([] { return true; }));
  ASSERT_TRUE(wheelImplementation->mouseWheelHandler());
  QBWheelDisturbanceFilter* filter = wheelImplementation->mouseWheelHandler()->disturbanceFilter();
  ASSERT_TRUE(filter);
  ASSERT_GT(filter->disturbanceTime(), 0);
  auto* keysImplementation = implementation<QB1B04FeatureImplementation>(connected);
  ASSERT_TRUE(keysImplementation);

  EXPECT_FALSE(filter->disturbed());
  keysImplementation->onKeyChange({0x52});  // the device's report: the middle button down
  EXPECT_TRUE(runMainUntil([&] { return filter->disturbed(); }));
  // Within the window a motion is swallowed and its speed kept.
  EXPECT_EQ(filter->filterWheelMotionPeriodCount(6, 1), 0);
  EXPECT_EQ(filter->spinning(), 6);
}

// Without a high-resolution wheel the disturbance goes nowhere, harmlessly.
TEST_F(WheelDisturbanceScenario, WithoutAHighResolutionWheelTheDisturbanceIsDropped) {
  Model model = makeModel(0x4082, {sim::specialKeysFeature(keys)});
  auto* keysImplementation = connectedImplementation<QB1B04FeatureImplementation>(model);
  ASSERT_TRUE(keysImplementation);
  keysImplementation->onKeyChange({0x52});
  keysImplementation->onKeyChange({});
  EXPECT_EQ(connected->getFeatureImplementationForFeatureID(QB2121FeatureImplementation::kFeatureID), nullptr);
}

}  // namespace
}  // namespace agent_testing
