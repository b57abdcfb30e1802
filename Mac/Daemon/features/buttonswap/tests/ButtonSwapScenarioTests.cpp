// Button swap cancel against simulated mice: the device's mode follows the desktop's
// left-handed setting at every connection and every change, is written only when it
// differs, and each mouse has its own watch.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "Mac/Daemon/features/buttonswap/QB2005FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Simulator/ButtonSwapFeature.h"

namespace {

class ButtonSwapScenario : public agent_testing::FeatureScenarioRig {
 protected:
  ButtonSwapScenario() : FeatureScenarioRig("button-swap") {}
  void SetUp() override {
    FeatureScenarioRig::SetUp();
    services->setLeftHandedSetting(system);
  }
  void TearDown() override {
    FeatureScenarioRig::TearDown();
  }

  struct Mouse {
    Model model;
    std::shared_ptr<sim::Guarded<sim::ButtonSwapState>> swap = std::make_shared<sim::Guarded<sim::ButtonSwapState>>();
    std::shared_ptr<std::atomic<int>> writes = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<QBDravikDevice> object;
    QB2005FeatureImplementation* impl = nullptr;
  };
  // A mouse with the feature whose swap-cancel writes are counted.
  void connectMouse(Mouse& mouse, const char* path = "/sim/usb-1", std::uint16_t pid = 0x4082) {
    mouse.model = makeModel(pid, {sim::buttonSwapCancelFeature(mouse.swap)});
    sim::VextorDevice* device = mouse.model.device.get();
    auto writes = mouse.writes;
    device->setRequestHook([device, writes](std::span<const uint8_t> request) -> std::optional<sim::Bytes> {
      if (request.size() >= 4 && request[2] == device->indexOf(sim::kFeatureButtonSwapCancel) && (request[3] >> 4) == 1)
        ++*writes;
      return std::nullopt;
    });
    mouse.object = connect(mouse.model, path, pid);
    ASSERT_TRUE(mouse.object);
    mouse.object->onConnected(false);  // as the device manager does on connection
    ASSERT_TRUE(runMainUntil([] { return true; }));  // the setups it asks for, the device's passes
    mouse.impl = implementation<QB2005FeatureImplementation>(mouse.object);
    ASSERT_TRUE(mouse.impl);
  }

  std::shared_ptr<FixedLeftHandedSetting> system = std::make_shared<FixedLeftHandedSetting>();
};

TEST_F(ButtonSwapScenario, DeviceFollowsTheSystemSettingAndIsWrittenOnlyWhenItDiffers) {
  system->set(true);
  Mouse mouse;
  connectMouse(mouse);
  // The connection itself brings the device into step (the watch is in place first).
  EXPECT_TRUE(mouse.swap->get().swapCancel);
  EXPECT_EQ(*mouse.writes, 1);
  EXPECT_TRUE(mouse.impl->watching());

  struct Step {
    const char* what;
    bool leftHanded;
    bool mode;
    int writes;
  } steps[] = {
      {"swapping back turns the mode off", false, false, 2},
      {"an unchanged value writes nothing", false, false, 2},
      {"swapping again turns it on", true, true, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    system->set(step.leftHanded);
    EXPECT_EQ(mouse.swap->get().swapCancel, step.mode);
    EXPECT_EQ(*mouse.writes, step.writes);
  }

  // A reconnection checks again: the device lost its mode meanwhile.
  mouse.swap->change([](sim::ButtonSwapState& s) { s.swapCancel = false; });
  mouse.impl->onConnected(true);
  EXPECT_TRUE(mouse.swap->get().swapCancel);
  EXPECT_EQ(*mouse.writes, 4);

  // Disconnected: no watch, no write.
  mouse.impl->onDisconnected();
  EXPECT_FALSE(mouse.impl->watching());
  system->set(false);
  EXPECT_EQ(*mouse.writes, 4);
  mouse.impl->cancelSwapIfNecessary();
  EXPECT_EQ(*mouse.writes, 4);
}

TEST_F(ButtonSwapScenario, EachMouseHasItsOwnWatch) {
  Mouse first, second;
  connectMouse(first, "/sim/usb-1", 0x4082);
  connectMouse(second, "/sim/usb-2", 0x4083);
  EXPECT_TRUE(first.impl->watching());
  EXPECT_TRUE(second.impl->watching());
  EXPECT_EQ(system->observers(), 2);
  EXPECT_EQ(*first.writes + *second.writes, 0);  // both already match a right-handed system

  first.impl->onDisconnected();
  EXPECT_FALSE(first.impl->watching());
  EXPECT_TRUE(second.impl->watching());
  EXPECT_EQ(system->observers(), 1);
  system->set(true);
  EXPECT_FALSE(first.swap->get().swapCancel);
  EXPECT_TRUE(second.swap->get().swapCancel);
  EXPECT_EQ(*second.writes, 1);
}

}  // namespace
