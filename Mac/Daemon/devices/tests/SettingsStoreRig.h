#pragma once
// A settings store of the test's own in a temporary folder (made with the fixture, so that
// the fixture's members can be handed it, and ended after them), and a manual main run
// loop; for device-object tests that need no device library.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/tests/DeviceSettingsStore.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/PrivateHome.h"

namespace agent_testing {

class SettingsStoreRig : public ::testing::Test {
 protected:
  // The live objects the store's device classes answer from; the test's device objects enter
  // them when their wirings are handed them.
  std::shared_ptr<LiveDeviceObjects> liveObjects = std::make_shared<LiveDeviceObjects>();

  void SetUp() override {
    ASSERT_FALSE(corv::testing::privateHome().empty()) << "no private HOME for the settings files";
    runloop::RunLoop::setMain(&mainLoop);
  }
  void TearDown() override {
    mainLoop.runUntilIdle();
    runloop::RunLoop::setMain(nullptr);
  }

  // The store the test hands its device objects.
  QBSettingsManager& settingsStore() const { return *temporaryStore; }
  // Stores `settings` (top-level keys replace the stored ones) for the model and unit.
  void store(std::uint32_t modelId, std::uint32_t unitId, const plist::Dictionary& settings) const {
    storeDeviceSettings(settingsStore(), modelId, unitId, settings);
  }

 private:
  TemporarySettingsStore temporaryStore{
      [this](QBSettingsManager::Configuration& config) { withAgentDeviceClasses(config, liveObjects); }};

 protected:
  const std::filesystem::path folder = temporaryStore.folder();
  runloop::ManualRunLoop mainLoop;
};

}  // namespace agent_testing
