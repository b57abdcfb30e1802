#pragma once
// A settings store of the test's own in a temporary folder, installed as the shared one,
// and a manual main run loop; for device-object tests that need no device library.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/PrivateHome.h"

namespace agent_testing {

class SettingsStoreRig : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(corv::testing::privateHome().empty()) << "no private HOME for the standard defaults";
    char pattern[] = "/tmp/corvane-device-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    QBSettingsManager::Configuration config;
    config.settingsFolder = folder / "settings";
    config.root = folder / "root";
    config.bundleVersion = "1.0";
    config.hostName = [] { return std::string("testhost"); };
    config.deviceFactory = std::make_shared<QBDeviceFactory>();
    QBSettingsManager::installInstance(std::make_unique<QBSettingsManager>(std::move(config)));
    runloop::RunLoop::setMain(&mainLoop);
  }
  void TearDown() override {
    mainLoop.runUntilIdle();
    runloop::RunLoop::setMain(nullptr);
    QBSettingsManager::installInstance(nullptr);
    std::filesystem::remove_all(folder);
  }

  // Stores `settings` (top-level keys replace the stored ones) for the model and unit.
  static void store(std::uint32_t modelId, std::uint32_t unitId, const plist::Dictionary& settings) {
    QBSettingsManager::instance().accessSettingsByDevicePidUnitId(modelId, unitId);
    QBSettingsManager::instance().updateSettingsByDevicePidUnitIdPreferences(modelId, unitId, settings);
  }

  std::filesystem::path folder;
  runloop::ManualRunLoop mainLoop;
};

}  // namespace agent_testing
