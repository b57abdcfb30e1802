// From the simulated dial keyboard to a Python plug-in, with the agent's plug-in host
// deciding: the keyboard's profile of a hosted plug-in starts the server, the plug-in's
// registration is approved by the host against that profile, a touch of the dial reaches
// the plug-in in front, and removing the profile stops the server.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CrossPlatform/plugin_manager/tests/ClientProcess.h"
#include "CrossPlatform/plugin_manager/tests/ReceivedFrames.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/devices/tests/FakeForegroundSource.h"
#include "Mac/Daemon/plugins/tests/AgentPluginHostRig.h"
#include "generated/CorvTreePaths.h"

namespace {

using namespace plugin_host_testing;
using plugin_test::ClientProcess;

class AgentPluginHostEndToEnd : public AgentPluginHostRig {
 protected:
  void SetUp() override {
    AgentPluginHostRig::SetUp();
    interpreter_ = std::filesystem::canonical("/usr/bin/python3").string();
    // The hosted plug-in serves the interpreter the test plug-in runs in.
    manager_->RemovePlugin(GUID::FromString(kHostedGUID));
    WritePackage(root_ + "/Plugins", kHostedGUID, "Retoucher", {interpreter_}, interpreter_);
    manager_->ScanAndAddPlugin(GUID::FromString(kHostedGUID), root_ + "/Plugins");
    foregroundApplications->setSource(source_);
  }
  void TearDown() override {
    client_.reset();
    foregroundApplications->stop();
    foregroundApplications->setSource(nullptr);
    AgentPluginHostRig::TearDown();
  }
  std::vector<nlohmann::json> Frames(const std::string& type) const {
    return plugin_test::ReceivedFrames(client_.get(), type);
  }
  // A dial report of the simulated keyboard with only the touch field set.
  void Touch(std::uint8_t state) {
    std::vector<std::uint8_t> payload(16, 0);
    payload[4] = state;
    const std::size_t before = pluginLog_.CountStartingWith("===> Raw vantor data");
    send(keyboard().device->makeReport(keyboard().device->indexOf(sim::kFeatureDial), 0x00, payload));
    ASSERT_TRUE(runMainUntil([&] { return pluginLog_.CountStartingWith("===> Raw vantor data") > before; }));
  }

  std::string interpreter_;
  std::shared_ptr<agent_testing::FakeForegroundSource> source_ = std::make_shared<agent_testing::FakeForegroundSource>();
  std::unique_ptr<ClientProcess> client_;
};

TEST_F(AgentPluginHostEndToEnd, ThePluginOfTheProfileRegistersGetsTheTouchAndTheProfilesRemovalStopsTheServer) {
  // The dial turns the tool value of the application's plug-in.
  const plist::Dictionary dialSettings{
      {"events", plist::Dictionary{{"rotate", plist::Dictionary{{"currentAssignment", 2}}}}},
      {"taskMappings", plist::Dictionary{{"0x02", std::string(kHostedGUID) + ":changetoolvalue"}}}};
  QB4600FeatureImplementation* dial = ConnectKeyboard(plist::Dictionary{{interpreter_, Profile(kHostedGUID, true)}},
                                                      plist::Dictionary{{"0x4600", dialSettings}});
  ASSERT_TRUE(dial);
  dial->setupDevicePidDictContext({}, plist::Dictionary{{"0x4600", dialSettings}}, 0);
  connected->observeApplications();
  host->startPluginManagerIfNeeded();
  ASSERT_TRUE(host->pluginManagerInitialized());
  ASSERT_TRUE(runMainUntil([&] { return ServerListening(); }));

  client_ = std::make_unique<ClientProcess>(std::vector<std::string>{
      "/usr/bin/python3", CORV_SOURCE_DIR "/CrossPlatform/plugin_manager/tests/registering_plugin.py", "--port",
      std::to_string(ListeningPort()), "--guid", kHostedGUID, "--tool", "Brush"});
  ASSERT_TRUE(runMainUntil([&] { return !Frames("register_ack").empty(); }));
  const auto registered = manager_->impl().RegisteredPlugins().FindByPluginGUID(GUID::FromString(kHostedGUID));
  ASSERT_TRUE(registered);
  EXPECT_TRUE(registered->isEnabled());  // the keyboard's profile names this plug-in
  source_->switchTo({interpreter_, "", static_cast<std::uint32_t>(client_->Pid())});
  ASSERT_TRUE(runMainUntil([&] { return !Frames("activate_plugin").empty(); }));

  Touch(1);
  ASSERT_TRUE(runMainUntil([&] { return !Frames("vantor_touch_event").empty(); }));
  EXPECT_EQ(Frames("vantor_touch_event")[0]["touch_state"], 1);

  ASSERT_TRUE(connected->removeProfileWithAppPath(interpreter_));
  EXPECT_FALSE(host->pluginManagerInitialized());
  EXPECT_TRUE(manager_->impl().ServerEnded().Wait(plugin_test::kGuard));
}

}  // namespace
