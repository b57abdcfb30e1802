// The campaign notice through the running agent: corv-sim-receiver serves two mice of a
// campaign model, CorvMgrDaemon runs on private buses with python3-dbusmock's notification
// daemon and the fake updater at its updater path. The campaign is in the global settings
// as a downloaded settings file leaves it; the notice is due from the agent's second start
// and comes once its display delay (2 s here) has passed; its "Download" has the update
// client start the updater for the successor's installer.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/desktop/tests/NotificationDaemonSignals.h"
#include "Platform/desktop/tests/RequestedNotices.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/plist/File.h"

namespace agent::testing {
namespace {

constexpr std::uint32_t kCampaignModel = 0xB034;

class CampaignProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    noticeDaemon = std::make_unique<ipc::testing::DbusMockTemplate>(session->address(), "notification_daemon");
    ASSERT_TRUE(noticeDaemon->waitForName("org.freedesktop.Notifications"));
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CACHE_HOME");
    record = home / "updater-record";
    ::setenv("CORV_FAKE_UPDATER_RECORD", record.c_str(), 1);
    // The campaign model is served as a generic device; the updater is the fake.
    ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.tarsel.plist",
                                             plist::Dictionary{{"CorvMgrUpdaterPath", CORV_FAKE_UPDATER},
                                                               {"com.corvane.manager.genericDeviceSupport", true}})
                    .ok());
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiver = std::make_unique<ControlledReceiver>(
        folder, std::vector<std::string>{"--model", "0:0xB034:Sim Mouse A", "--model", "1:0xB034:Sim Mouse B"});
    ASSERT_TRUE(receiver->ready());
    devicesFolder = folder;
  }
  void TearDown() override {
    agent.reset();
    receiver.reset();
    ::unsetenv("CORV_FAKE_UPDATER_RECORD");
    SimulatedMouseAgentTest::TearDown();
  }

  template <class Condition>
  bool waitUntil(Condition condition) {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      if (condition()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return condition();
  }
  // Starts the agent and waits until it serves the mice (the window's list names a model once).
  void startAgent(const char* logName) {
    agent = std::make_unique<AgentProcess>(home, session->address(), system->address(), logName,
                                           devicesFolder.string());
    ASSERT_TRUE(waitUntil([&] {
      try {
        return ipc::DaemonAccessClient(session->address()).getDeviceInfoList().empty() == false;
      } catch (const sdbus::Error&) {
        return false;  // not serving yet
      }
    })) << agent->log();
  }
  void stopAgent() {
    agent->signal(SIGTERM);
    ASSERT_EQ(agent->wait(), 0) << agent->log();
    agent.reset();
  }
  // The settings window's calls of the new-software interface.
  bool isCampaignDevice(std::uint32_t model) {
    bool answer = false;
    ipc::DaemonAccessClient(session->address())
        .call(
            ipc::DaemonAccessClient::kNewSoftwareInterface, "isCampaignDevice", [&](sdbus::Message& m) { m << model; },
            [&](sdbus::Message& m) { m >> answer; });
    return answer;
  }
  void askForCampaignNotice() {
    ipc::DaemonAccessClient(session->address())
        .call(ipc::DaemonAccessClient::kNewSoftwareInterface, "showNewSoftwareCampaignOSNotification", {}, {});
  }
  plist::Dictionary globalSettings() {
    return ipc::DaemonAccessClient(session->address()).getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
  }
  double startsCounted() { return globalSettings().getReal("CampingnNotificationDaemonStartedCounterKey"); }
  // The notices the daemon was asked to show: summary, body and actions.
  std::vector<desktop::testing::RequestedNotice> notices() { return desktop::testing::requestedNotices(*noticeDaemon); }
  // Whether one of the fake updater's records (one per start, its arguments each ended by
  // a NUL) is a download request for `product`: "/prodName" `product` and "/download" "1".
  bool updaterStartedToDownload(const std::string& product) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(home.path(), error)) {
      if (entry.path().filename().string().rfind("updater-record", 0) != 0) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<std::string> arguments;
      for (std::string argument; std::getline(in, argument, '\0');) arguments.push_back(argument);
      std::map<std::string, std::string> options;
      for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        if (!arguments[i].empty() && arguments[i][0] == '/') options[arguments[i]] = arguments[i + 1];
      if (options["/prodName"] == product && options["/download"] == "1") return true;
    }
    return false;
  }

  std::unique_ptr<ipc::testing::DbusMockTemplate> noticeDaemon;
  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;
  std::filesystem::path devicesFolder, record;
};

TEST_F(CampaignProcessTest, CampaignNoticeComesFromTheSecondStartAndItsDownloadStartsTheUpdater) {
  ASSERT_NO_FATAL_FAILURE(startAgent("agent-1.log"));
  // The release campaign for the model, as a downloaded settings file leaves it.
  ipc::DaemonAccessClient(session->address())
      .setDeviceSettingsUnitIdSettings(
          0xFFFF, 0xFFFF,
          plist::Dictionary{{"newSoftwareCampaign", "release"},
                            {"newSoftwareCampaignStatus", "active"},
                            {"newSoftwareCampaignDevices", plist::Array{"0xb034"}},
                            {"NewSoftwareNotificationDisplayTimeIntervalKey", 2.0}});
  EXPECT_TRUE(isCampaignDevice(kCampaignModel));
  EXPECT_FALSE(isCampaignDevice(0xB035));
  // The first start: counted (at the end of launching), no notice.
  ASSERT_TRUE(waitUntil([&] { return startsCounted() == 1.0; })) << agent->log();
  askForCampaignNotice();
  EXPECT_FALSE(globalSettings().getBool("NewSoftwareReleaseNotificationShowOnceOnStartKey"));
  ASSERT_NO_FATAL_FAILURE(stopAgent());

  ASSERT_NO_FATAL_FAILURE(startAgent("agent-2.log"));
  ASSERT_TRUE(waitUntil([&] { return startsCounted() == 2.0; })) << agent->log();
  // Due now, at start-up or at the window's request once the mice are served; shown once.
  // (Asked again until a connected mouse qualifies: the once-key keeps it to one notice.)
  ASSERT_TRUE(waitUntil([&] {
    askForCampaignNotice();
    return globalSettings().getBool("NewSoftwareReleaseNotificationShowOnceOnStartKey");
  })) << agent->log();
  ASSERT_TRUE(waitUntil([&] { return !notices().empty(); })) << agent->log();
  const auto shown = notices();
  ASSERT_EQ(shown.size(), 1u);
  // The agent has no string table of its own: the texts are their keys.
  EXPECT_EQ(shown[0].summary, "Next Generation Velmora");
  EXPECT_EQ(shown[0].body, "The next generation is here!  Click to upgrade to Corv Velmora");
  EXPECT_EQ(shown[0].actions, (std::vector<std::string>{"default", "", "action", "Download", "tomorrow", "tomorrow",
                                                         "next_week", "next week", "never", "never"}));
  EXPECT_TRUE(isCampaignDevice(kCampaignModel));

  EXPECT_FALSE(updaterStartedToDownload("corvvelmora"));
  desktop::testing::emitFromNotificationDaemon(*noticeDaemon, "ActionInvoked", "us",
                                               {sdbus::Variant(std::uint32_t(1)), sdbus::Variant(std::string("action"))});
  EXPECT_TRUE(waitUntil([&] { return updaterStartedToDownload("corvvelmora"); })) << agent->log();
  ASSERT_NO_FATAL_FAILURE(stopAgent());
}

}  // namespace
}  // namespace agent::testing
