// Plug-in installation through the running agent on private buses: the settings window's
// request starts the fake Plugsetter behind the fake elevation (both named in the agent's
// user defaults), and each plug-in's result reaches the bus with the user info of
// Plugsetter's line; an installation notification another client posts creates nothing,
// while the agent's own result for the same plug-in creates its profile on the dial
// keyboard that corv-sim-receiver serves.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/MethodServer.h"
#include "Platform/plist/File.h"
#include "Mac/Daemon/plugins/tests/PlugsetterOnTestRoot.h"
#include "generated/CorvTreePaths.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

using namespace agent::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kFirst = "b230b36c-c624-40e3-a120-5486fdf4df0e";
constexpr const char* kSecond = "74350dfc-af50-4c6d-a794-713241725690";
constexpr const char* kSketcher = "3c1d5e7f-9a2b-4c6d-8e0f-1a3b5c7d9e2f";  // an SDK package, off the agent's list
constexpr std::uint32_t kDialKeyboard = 0x6B350;
const std::string kScripts = CORV_SOURCE_DIR "/Mac/Daemon/plugins/tests/";

class PluginInstallProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.tarsel.plist",
                                             plist::Dictionary{{"PluginInstallerElevation", kScripts + "fake_elevation.sh"},
                                                               {"PlugsetterPath", kScripts + "fake_plugsetter.sh"}})
                    .ok());
    ::setenv("FAKE_ELEVATION_ARGS", (home / "elevation-args").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("FAKE_ELEVATION_ARGS");
    SimulatedMouseAgentTest::TearDown();
  }
  void install(const plist::Array& plugins) {
    ipc::DaemonAccessClient client(session->address());
    client.call(agent::kDaemonAccessInterface, "installPlugins",
                [&](sdbus::Message& m) {
                  std::vector<plist::Dictionary> requests;
                  for (const auto& p : plugins) requests.push_back(*p.asDict());
                  ipc::writeDictionaries(m, requests);
                },
                {});
  }
  static plist::Dictionary request(const std::string& guid) {
    return plist::Dictionary{{"pluginGUID", guid}, {"whitelisted", true}, {"modelId", kDialKeyboard}};
  }
};

TEST_F(PluginInstallProcessTest, TwoPluginsGetOneNotificationEachWithTheInstallersUserInfo) {
  NotificationLog notes(session->address(), {agent::kNotificationPluginInstall});
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(notes.waitFor(agent::kDarwinNotificationUpAndRunning)) << agent.log();
  install(plist::Array{request(kFirst), request(kSecond)});
  for (const char* guid : {kFirst, kSecond}) {
    const auto result = notes.waitFor([&](const ipc::Notification& n) {
      return n.name == agent::kNotificationPluginInstall && n.userInfo.getString("PlugInGuid") == guid;
    });
    ASSERT_TRUE(result) << guid << "\n" << agent.log();
    EXPECT_EQ(result->userInfo,
              (plist::Dictionary{{"PlugInGuid", guid}, {"PlugsetterResult", 0}, {"modelId", kDialKeyboard}}));
  }
  EXPECT_EQ(notes.count(agent::kNotificationPluginInstall), 2u);
  EXPECT_EQ(readLines(home / "elevation-args"),
            (std::vector<std::string>{kScripts + "fake_plugsetter.sh", "--install", kFirst, "--install", kSecond,
                                      "--modelId", "0x6b350", "--notificationName",
                                      agent::kNotificationPluginInstall}));
}

TEST_F(PluginInstallProcessTest, AnInstallationNotificationOfAnotherClientCreatesNoProfile) {
  // The SDK package serves an application of the test's home.
  const auto application = home / "apps/Sketcher";
  std::filesystem::create_directories(application.parent_path());
  std::ofstream(application) << "#!/bin/sh\n";
  const auto manifest = home / ".local/share/corvane/Plugins" / kSketcher / "Manifest";
  std::filesystem::create_directories(manifest);
  std::ofstream(manifest / "info.json") << R"({"GUID": ")" << kSketcher
                                        << R"(", "info": {"name": "Sketcher", "api_version": "2.0", "mac_bundle": )"
                                        << R"("org.example.Sketcher", "mac_paths": [{"path": ")"
                                        << application.string() << R"("}]}})";
  std::ofstream(manifest / "defaults_6b350.json") << R"({"control_ids": []})";
  std::ofstream(manifest / "tools_6b350.json") << R"({"tools": [], "tasks": []})";

  // The keyboard's settings hold application profiles (none yet).
  char settings[64];
  std::snprintf(settings, sizeof settings, ".config/corvane/com.corvane.manager.setting.%08x.plist", kDialKeyboard);
  ASSERT_TRUE(plist::writePropertyListFile(home / settings,
                                           plist::Dictionary{{"profiles", plist::Dictionary{{"profileData",
                                                                                              plist::Dictionary{}}}}})
                  .ok());
  const auto folder = home / "devices";
  std::filesystem::create_directories(folder);
  ControlledReceiver receiver(folder, {"--model", "0:0x6B350:Dial Keyboard"});
  ASSERT_TRUE(receiver.ready());
  AgentProcess agent(home, session->address(), system->address(), "agent.log", folder.string());
  ASSERT_TRUE(agent.waitForLog("QBDravikDevice::onConnected ...End")) << agent.log();

  ipc::DBusNotificationCenter::Options options;
  options.address = session->address();
  ipc::DBusNotificationCenter otherClient(options);
  otherClient.post(agent::kNotificationPluginInstall, "",
                   plist::Dictionary{{"PlugInGuid", kSketcher}, {"PlugsetterResult", 0}, {"modelId", kDialKeyboard}});
  ASSERT_TRUE(agent.waitForLog("-- an installation notification on the bus")) << agent.log();
  EXPECT_THAT(agent.log(), Not(HasSubstr("Creating profile for GUID: " + std::string(kSketcher))));

  // The agent's own result for it (it needs no installer, and is off the agent's list):
  // outside developer mode a failure, and still no profile.
  install(plist::Array{request(kSketcher)});
  EXPECT_TRUE(agent.waitForLog("is not white-listed and developer mode is off: not installed")) << agent.log();
  EXPECT_TRUE(agent.waitForLog("pluginInstallerNotification:")) << agent.log();
  EXPECT_THAT(agent.log(), Not(HasSubstr("Creating profile for GUID: " + std::string(kSketcher))));
}

// The real Plugsetter behind the fake elevation, on the shipped table's layout below a test
// root: the Lightroom module (always installed for real) is copied and its result reaches
// the bus with Plugsetter's own user info; the Photoshop extension, with nothing to install
// it from, fails.
TEST_F(PluginInstallProcessTest, TheRealPlugsetterInstallsTheLightroomModuleAndItsLineReachesTheBus) {
  plugsetter::PlugsetterTable places;
  ASSERT_NO_FATAL_FAILURE(plugin_host_testing::placePlugsetterBelow(home.path(), CORV_PLUGSETTER, &places));
  std::filesystem::create_directories(places.lightroomSource);
  std::ofstream(places.lightroomSource / "Info.lua") << "return {}\n";
  std::filesystem::create_directories(places.lightroomTarget.parent_path());

  constexpr const char* kLightroom = "e9710460-cf66-49a2-80ed-5ee8a1b267e5";
  NotificationLog notes(session->address(), {agent::kNotificationPluginInstall});
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(notes.waitFor(agent::kDarwinNotificationUpAndRunning)) << agent.log();
  install(plist::Array{request(kLightroom), request(kFirst)});
  const auto resultOf = [&](const char* guid) {
    return notes.waitFor([&](const ipc::Notification& n) {
      return n.name == agent::kNotificationPluginInstall && n.userInfo.getString("PlugInGuid") == guid;
    });
  };
  const auto lightroom = resultOf(kLightroom);
  ASSERT_TRUE(lightroom) << agent.log();
  EXPECT_EQ(lightroom->userInfo,
            (plist::Dictionary{{"PlugInGuid", kLightroom}, {"PlugsetterResult", 0}, {"modelId", kDialKeyboard}}));
  EXPECT_TRUE(std::filesystem::exists(places.lightroomTarget / "Info.lua"));
  const auto photoshop = resultOf(kFirst);
  ASSERT_TRUE(photoshop) << agent.log();
  EXPECT_EQ(photoshop->userInfo.getInteger("PlugsetterResult"), -1);
  EXPECT_EQ(notes.count(agent::kNotificationPluginInstall), 2u);
}

}  // namespace
