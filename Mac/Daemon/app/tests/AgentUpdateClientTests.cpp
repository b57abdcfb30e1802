// The agent's update client on the fake updater: each package asked for by name becomes
// its description's updater run; only the updater it started counts as its own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/AgentUpdateClient.h"
#include "Mac/Daemon/updates/PendingUpdates.h"
#include "Mac/Daemon/updates/RunNotificationHistory.h"
#include "Mac/Daemon/updates/UINotificationMgr.h"
#include "Mac/Daemon/updates/tests/ScopedEnvironment.h"
#include "Platform/desktop/RecordingNotifications.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using Corvane::KDeviceMgr::KUpdater::CSoftwareUpdaterMgr;

class AgentUpdates : public ::testing::Test {
 protected:
  // The update notices the manager is handed.
  std::shared_ptr<Corvane::KDeviceMgr::UI::Notifications::UINotificationMgr> updateNotices = std::make_shared<Corvane::KDeviceMgr::UI::Notifications::UINotificationMgr>();
  void SetUp() override {
    environment.set("HOME", home.path().string());
    environment.set("XDG_DATA_HOME", std::nullopt);
    environment.set("CORV_FAKE_UPDATER_RECORD", (home / "arguments").string());
    updateNotices->SetNotificationCenter(&center);
    client = makeClient([](const std::string& key) { return "[" + key + "]"; });
  }
  std::unique_ptr<agent::AgentUpdateClient> makeClient(const agent::AgentUpdateClient::Localized& localized) {
    CSoftwareUpdaterMgr::Services services;
    services.loop = &loop;
    services.notifications = &posted;
    services.notificationHistory = &history;
    services.updaterPath = CORV_FAKE_UPDATER;
    return std::make_unique<agent::AgentUpdateClient>(services, updateNotices, localized);
  }
  // A pending firmware update and one of the suite, announced one after the other.
  std::vector<std::pair<std::string, std::string>> announcedTitlesAndButtons() {
    namespace Pending = Corvane::KDeviceMgr::KUpdater::Records::PendingUpdates;
    Pending::PendingUpdates file(home / ".local/share/corvane/Updates");
    for (const char* name : {"24082_fw_bt_1", "corvmgr"}) {
      Pending::tagOfRecord record;
      record.name = name;
      record.version = "12.4";
      record.extension = "zip";
      record.rank = name[0] == '2' ? -1 : 0;
      EXPECT_TRUE(file.InsertRecord(record, true));
    }
    std::vector<std::pair<std::string, std::string>> shown;
    for (int notice = 0; notice < 2; ++notice) {
      client->notifyPendingUpdates();
      for (const auto& [id, delivered] : center.delivered())
        shown.emplace_back(delivered.title + "|" + delivered.informativeText, delivered.actionButtonTitle);
    }
    return shown;
  }
  void TearDown() override {
    client.reset();
    updateNotices->SetNotificationCenter(nullptr);
  }
  // The options of session `id`'s updater, once it has ended.
  std::map<std::string, std::string> options(std::uint32_t id) {
    if (const pid_t pid = client->manager().updaterProcess(id); pid > 0) {
      siginfo_t info{};
      ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    }
    std::ifstream in(home / ("arguments." + std::to_string(id)), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> args;
    for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
      args.push_back(bytes.substr(start, end - start));
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) out[args[i]] = args[i + 1];
    return out;
  }

  corv::testing::TempDir home;
  corv::testing::ScopedEnvironment environment;
  runloop::ManualRunLoop loop;
  ipc::InProcessNotificationCenter posted;
  desktop::RecordingNotifications center;
  RunNotificationHistory history;
  std::unique_ptr<agent::AgentUpdateClient> client;
};

TEST_F(AgentUpdates, EachPackageNameStartsItsDescription) {
  struct Case {
    const char* name;
    const char *product, *extension, *messageId;
  };
  const Case cases[] = {
      {"Ambrel", "Ambrel", "zip", "2"},
      {"firstrun", "firstrun", "zip", "3"},
      {"npidevices", "npidevices", "json", "0"},
      {"NewSoftwareSettings", "NewSoftwareSettings", "json", "0"},
      {"configdialogpackage", "configdialogpackage", "json", "0"},
      {"configdialogselkaimage", "configdialogselkaimage", "png", "0"},
      {"configdialogdefaultimage", "configdialogdefaultimage", "png", "0"},
      {"video:45068", "b00c_video", "zip", "2"},
  };
  std::uint32_t id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client->downloadPackage(c.name, false);
    ASSERT_EQ(client->manager().sessions().size(), ++id);
    auto got = options(id);
    EXPECT_EQ(got["/prodName"], c.product);
    EXPECT_EQ(got["/prodExt"], c.extension);
    EXPECT_EQ(got["/messageId"], c.messageId);
  }
  for (const char* unknown : {"video:", "video:12x", "video:-1", "Unknown", ""}) {
    SCOPED_TRACE(unknown);
    client->downloadPackage(unknown, false);
    EXPECT_EQ(client->manager().sessions().size(), id);
  }
}

TEST_F(AgentUpdates, ResultsReachTheManagerByTheirContext) {
  client->enqueueFirmwarePackageRequest(0x4082, "12.1", 2);
  EXPECT_FALSE(client->isRequestsQueueEmpty());
  client->processUpdateResult(1, std::int64_t(1) << 32 | 1, 2, 0);  // no such context
  EXPECT_FALSE(client->isRequestsQueueEmpty());
  client->processUpdateResult(1, 1, 2, 0);
  EXPECT_TRUE(client->isRequestsQueueEmpty());
  EXPECT_TRUE(client->manager().sessions().empty());
}

// What the updater sent through its channel reaches the client's result handler, which
// the agent hands on to the client as it was sent.
TEST_F(AgentUpdates, TheUpdatersResultsReachTheResultHandler) {
  std::vector<plist::Dictionary> sent;
  client->setResultHandler([&](const plist::Dictionary& result) {
    sent.push_back(result);
    client->processUpdateResult(1, result.getInteger("context_id", 0),
                                static_cast<std::uint16_t>(result.getInteger("ipc_result", -1)), 0);
  });
  environment.set("CORV_FAKE_UPDATER_RESULT", "0");
  client->enqueueFirmwarePackageRequest(0x4082, "12.1", 2);
  const pid_t updater = client->manager().updaterProcess(1);
  ASSERT_GT(updater, 0);
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(updater), &info, WEXITED | WNOWAIT);
  loop.runUntilIdle();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].getInteger("context_id", -1), 1);
  EXPECT_EQ(sent[0].getInteger("ipc_result", -1), 0);
  EXPECT_EQ(sent[0].getString("product_name"), "4082_fw_bt_2");
  // The session ended with the result it sent, not with the failure of a silent updater.
  EXPECT_TRUE(client->isRequestsQueueEmpty());
  EXPECT_TRUE(client->manager().sessions().empty());
  EXPECT_EQ(client->manager().updaterProcess(1), -1) << "reaped";
}

TEST_F(AgentUpdates, TheNoticesTextsAreTheTranslationsElseTheirKeys) {
  using Shown = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(announcedTitlesAndButtons(),
            (Shown{{"[FW_NOTIFICATION_TITLE]|[FW_NOTIFICATION_BODY]", "[Install]"},
                   {"[Update available]|[An update is available for Corvane Brivel]", "[Install]"}}));
  // Without a string table: the keys, never an empty notice without its button.
  client.reset();
  for (const auto& [id, notice] : center.delivered()) center.remove(id);
  history.times.clear();
  client = makeClient([](const std::string&) { return std::string(); });
  EXPECT_EQ(announcedTitlesAndButtons(),
            (Shown{{"FW_NOTIFICATION_TITLE|FW_NOTIFICATION_BODY", "Install"},
                   {"Update available|An update is available for Corvane Brivel", "Install"}}));
}

}  // namespace
