// A firmware update through the running agent: corv-sim-receiver serves a mouse, the
// settings window's call asks the agent to check for updates, and the agent starts the
// real updater (its test build) against an HTTPS server of the test's own that serves a
// signed firmware package for the mouse. The download leaves a pending record and the
// agent's notice at python3-dbusmock's notification daemon; the notice's action installs
// the package, the record goes and the package history holds each result.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "CorvMgrUpdater/tests/UpdaterTestSupport.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/Daemon/updates/OsFlag.h"
#include "Mac/Daemon/updates/SoftwarePackageKinds.h"
#include "Platform/desktop/tests/NotificationDaemonSignals.h"
#include "Platform/desktop/tests/RequestedNotices.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/plist/File.h"
#include "testing/https/TestCertificates.h"

namespace agent::testing {
namespace {

constexpr const char* kUpdaterNotification = "com.corvane.corvmgr.updater_notification";
constexpr std::int64_t kDownloadSuccess = 1, kDownloadFailure = 2, kInstallSuccess = 3;

class UpdateProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    noticeDaemon = std::make_unique<ipc::testing::DbusMockTemplate>(session->address(), "notification_daemon");
    ASSERT_TRUE(noticeDaemon->waitForName("org.freedesktop.Notifications"));
    // The agent and the updater it starts find their folders below HOME, the updater its
    // server, CA and key in the test's.
    setVariable("XDG_DATA_HOME", std::nullopt);
    setVariable("XDG_CACHE_HOME", std::nullopt);
    setVariable("CORV_UPDATER_TEST_CA_FILE", caFile.path());
    setVariable("CORV_UPDATER_TEST_SERVER", server.url());
    setVariable("CORV_UPDATER_TEST_PUBLIC_KEY", install.keyFile.string());
    setVariable("CORV_UPDATER_TEST_KEY_ROOT", install.root.path().string());
    setVariable("CORV_UPDATER_TEST_CHUNK_SIZE", "4096");
    ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.tarsel.plist",
                                             plist::Dictionary{{"CorvMgrUpdaterPath", CORV_UPDATER_TEST_PROGRAM}})
                    .ok());
    updates = home / ".local/share/corvane/Updates";
    marker = home / "installed";
  }
  void TearDown() override {
    agentProcess.reset();
    receiverProcess.reset();
    for (const auto& [name, value] : saved) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
    SimulatedMouseAgentTest::TearDown();
  }
  void setVariable(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }

  // The request the updater makes for the mouse's firmware package, as the agent
  // describes it.
  purvek::RequestInfo firmwareInfo() const {
    const Corvane::KDeviceMgr::KUpdater::Package::CKDeviceFirmwarePackageDescription firmware(kFirmwareDeviceId,
                                                                                    kFirmwareVersion, kFirmwareBus);
    purvek::RequestInfo info;
    info.brand = firmware.GetBrand();
    info.businessUnit = firmware.GetBusinessName();
    info.applicationName = firmware.GetApplicationName();
    info.applicationVersion = firmware.GetApplicationVersion();
    info.productName = firmware.GetProductName();
    info.productVersion = firmware.GetProductVersion();
    info.productExtension = firmware.GetProductExtension();
    info.osFlag = Corvane::KDeviceMgr::KUpdater::OsFlag::OsFlagFromSystem();
    info.osBit = "64";
    return info;
  }
  purvek::PurvekRequest firmwareRequest() const { return purvek::PurvekRequest(firmwareInfo(), install.environment); }
  // The package history's line of a result that ended the firmware package's session.
  std::string completedLine(const std::string& actionAndResult) const {
    const purvek::RequestInfo info = firmwareInfo();
    return " \t" + info.applicationName + " \t" + info.applicationVersion + " \t" + info.productName + " \t" +
           info.productVersion + " \tManualRequest \t" + actionAndResult + " \tcompleted";
  }
  std::string firmwareFile() const { return firmwareRequest().createTargetFileName(); }

  template <class Condition>
  bool waitUntil(Condition condition) {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      if (condition()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return condition();
  }
  // The mouse on its receiver and the agent, running until it serves the mouse.
  void startAgent() {
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiverProcess = std::make_unique<ControlledReceiver>(folder);
    ASSERT_TRUE(receiverProcess->ready());
    notifications = std::make_unique<NotificationLog>(session->address(), std::vector<std::string>{kUpdaterNotification});
    agentProcess = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log",
                                                  folder.string());
    ASSERT_TRUE(waitUntil([&] {
      try {
        return !ipc::DaemonAccessClient(session->address()).getDeviceInfoList().empty();
      } catch (const sdbus::Error&) {
        return false;  // not serving yet
      }
    })) << agentProcess->log();
  }
  // The settings window's "check for updates".
  void checkForUpdates() {
    ipc::DaemonAccessClient(session->address()).call(ipc::DaemonAccessClient::kInterface, "checkCorvMgrUpdates", {}, {});
  }
  // The updater's result for the firmware package with this code, once it came (bounded).
  bool waitForFirmwareResult(std::int64_t code) {
    return notifications
        ->waitFor([&](const ipc::Notification& n) {
          return n.name == kUpdaterNotification && n.userInfo.getInteger("ipc_result", -1) == code &&
                 n.userInfo.getString("product_name") == firmwareInfo().productName;
        })
        .has_value();
  }
  // The notices the daemon was asked to show: their summaries, bodies and action lists.
  std::vector<desktop::testing::RequestedNotice> notices() { return desktop::testing::requestedNotices(*noticeDaemon); }
  // The mouse's firmware package in a release above the one the mouse has.
  std::string bundle() const {
    return updater::testing::makeBundleZip("MouseFirmware", "echo \"$@\" > '" + marker.string() + "'",
                                           firmwareInfo().productName, "12.4.34");
  }
  std::vector<std::string> updatesFiles() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(updates, error))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The simulator's mouse as the agent asks for its firmware: its device id, firmware
  // version and bus.
  static constexpr std::uint64_t kFirmwareDeviceId = kMouseModelId;
  static constexpr const char* kFirmwareVersion = "12.4.33";
  static constexpr std::uint16_t kFirmwareBus = 1;

  updater::testing::Installation install;
  corv::testing::TestCertificateAuthority ca{"Corvane Update Test CA"};
  corv::testing::TemporaryFile caFile{ca.certificatePem()};
  corv::testing::MockHttpsServer server{ca.issueForLoopback()};
  std::unique_ptr<ipc::testing::DbusMockTemplate> noticeDaemon;
  std::unique_ptr<NotificationLog> notifications;
  std::unique_ptr<ControlledReceiver> receiverProcess;
  std::unique_ptr<AgentProcess> agentProcess;
  std::filesystem::path updates, marker;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(UpdateProcessTest, AFirmwarePackageIsDownloadedAnnouncedAndInstalledByTheNoticesAction) {
  updater::testing::serve(server, updater::testing::signPackage(install.signer, firmwareRequest(), bundle(),
                                                                "<package><arguments>--firmware</arguments></package>"));
  ASSERT_NO_FATAL_FAILURE(startAgent());
  AgentProcess& agent = *agentProcess;
  checkForUpdates();

  // The download: the verified package and its signature in Updates, a pending record, one
  // notice with the install action.
  ASSERT_TRUE(waitForFirmwareResult(kDownloadSuccess)) << agent.log();
  ASSERT_TRUE(waitUntil([&] { return !notices().empty(); })) << agent.log();
  const auto shown = notices();
  ASSERT_EQ(shown.size(), 1u);
  // The title from the agent's string table, not its key.
  EXPECT_EQ(shown[0].summary, "Firmware update available");
  EXPECT_EQ(shown[0].actions, (std::vector<std::string>{"default", "", "action", "Install"}));
  const std::string file = firmwareFile();
  EXPECT_EQ(updatesFiles(), (std::vector<std::string>{file, file + ".manifest", file + ".manifest.sigx", file + ".sigx",
                                                      "PackageHistory.log", "PendingUpdates.xml"}));
  EXPECT_NE(updater::testing::readText(updates / "PendingUpdates.xml").find("name=\"24082_fw_bt_1\" version=\"12.4.33\" extension=\"zip\""),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(marker));

  // The notice's action, as the daemon sends it: the package is installed from Updates and
  // its record goes.
  desktop::testing::emitFromNotificationDaemon(*noticeDaemon, "ActionInvoked", "us",
                                               {sdbus::Variant(std::uint32_t(1)), sdbus::Variant(std::string("action"))});
  ASSERT_TRUE(waitForFirmwareResult(kInstallSuccess)) << agent.log();
  EXPECT_EQ(updater::testing::readText(marker), "--firmware\n");
  ASSERT_TRUE(waitUntil([&] {
    return updater::testing::readText(updates / "PendingUpdates.xml").find("24082_fw_bt_1") == std::string::npos;
  })) << updater::testing::readText(updates / "PendingUpdates.xml");
  // Each result has its entry; those that ended a session are the download's and the
  // install's.
  std::vector<std::string> completed;
  // The agent writes the install's line after it dropped the record.
  waitUntil([&] {
    completed.clear();
    for (const std::string& line : readLines(updates / "PackageHistory.log"))
      if (line.ends_with("\tcompleted")) completed.push_back(line);
    return completed.size() >= 2;
  });
  EXPECT_EQ(completed, (std::vector<std::string>{completedLine("DownloadUpdate (1) \tDownloadSuccess (1)"),
                                                 completedLine("InstallUpdate (2) \tInstallSuccess (3)")}));
}

TEST_F(UpdateProcessTest, ATamperedFirmwarePackageLeavesNothingInUpdatesAndNoRecord) {
  auto package = updater::testing::signPackage(install.signer, firmwareRequest(), bundle(), "");
  package.bodies["/" + firmwareRequest().createDownloadLocation()][40] ^= 1;
  updater::testing::serve(server, package);
  ASSERT_NO_FATAL_FAILURE(startAgent());
  AgentProcess& agent = *agentProcess;
  checkForUpdates();

  ASSERT_TRUE(waitForFirmwareResult(kDownloadFailure)) << agent.log();
  const std::vector<std::string> files = updatesFiles();
  EXPECT_EQ(std::find(files.begin(), files.end(), firmwareFile()), files.end());
  EXPECT_EQ(std::find(files.begin(), files.end(), firmwareFile() + ".sigx"), files.end());
  EXPECT_EQ(updater::testing::readText(updates / "PendingUpdates.xml").find("24082_fw_bt_1"), std::string::npos);
  EXPECT_TRUE(notices().empty());
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// A system without the updater: each check is answered at once with its failure for the
// settings window, and the agent says once, at its start, that no updater is installed;
// it does not take its own answers for an updater's results.
TEST_F(UpdateProcessTest, WithoutAnUpdaterEachCheckFailsAtOnceAndTheAgentSaysSoOnce) {
  ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.tarsel.plist",
                                           plist::Dictionary{{"CorvMgrUpdaterPath", (home / "no-updater").string()}})
                  .ok());
  ASSERT_NO_FATAL_FAILURE(startAgent());
  AgentProcess& agent = *agentProcess;
  for (int check = 1; check <= 2; ++check) {
    SCOPED_TRACE(check);
    checkForUpdates();
    ASSERT_TRUE(waitUntil([&] {
      std::size_t failures = 0;
      for (const auto& n : notifications->seen())
        failures += n.name == kUpdaterNotification && n.userInfo.getInteger("ipc_result", -1) == kDownloadFailure &&
                    n.userInfo.getString("product_name") == firmwareInfo().productName;
      return failures == static_cast<std::size_t>(check);
    })) << agent.log();
  }
  // The checks' answers have reached the agent's own observer too by now: a call after
  // them returns once the agent has handled what came before on its loop.
  ipc::DaemonAccessClient(session->address()).getDeviceInfoList();
  const std::string log = agent.log();
  std::size_t said = 0;
  for (auto at = log.find("no updater is installed"); at != std::string::npos;
       at = log.find("no updater is installed", at + 1))
    ++said;
  EXPECT_EQ(said, 1u) << log;
  EXPECT_EQ(log.find("not posted by the updater"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(updates / "PendingUpdates.xml") &&
               updater::testing::readText(updates / "PendingUpdates.xml").find("24082_fw_bt_1") != std::string::npos);
}

// Updaters that send their result and end in the same instant, gone from the bus before
// the agent could look their sender up: the agent takes each result through the channel
// it handed its updater. A result another process of the user posts on the bus is not
// taken.
TEST_F(UpdateProcessTest, AnUpdaterEndingAsItPostsIsBelievedAndAStrangersResultIsNot) {
  constexpr int kChecks = 100;
  ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.tarsel.plist",
                                           plist::Dictionary{{"CorvMgrUpdaterPath", CORV_FAKE_UPDATER}})
                  .ok());
  setVariable("CORV_FAKE_UPDATER_RECORD", (home / "updater-arguments").string());
  setVariable("CORV_FAKE_UPDATER_RESULT", "7");  // no connection: a final result of every request
  setVariable("CORV_FAKE_UPDATER_BUS", session->address());
  ASSERT_NO_FATAL_FAILURE(startAgent());
  AgentProcess& agent = *agentProcess;

  // The stranger: the first-run check's success, which the agent would remember. It posts
  // before the updaters do, so that its look-up waits behind none of theirs; it stays on the
  // bus until the agent has named it.
  ipc::DBusNotificationCenter::Options options;
  options.address = session->address();
  ipc::DBusNotificationCenter stranger(options);
  stranger.post(
      kUpdaterNotification, {},
      plist::Dictionary{{"message_id", 0}, {"context_id", 1}, {"ipc_result", 17}, {"product_name", "firstrun"}});
  const std::string strangerSeen = "(sender process " + std::to_string(::getpid()) + ")";
  ASSERT_TRUE(waitUntil([&] { return agent.log().find(strangerSeen) != std::string::npos; })) << agent.log();

  // The history lines of the suite's own package (the product field, after the time,
  // application and version): how many there are, and how many say what the updater sent.
  struct Lines {
    std::size_t all = 0, sent = 0;
  };
  const auto corvmgrLines = [&] {
    Lines lines;
    for (const std::string& line : readLines(updates / "PackageHistory.log")) {
      std::vector<std::string> fields;
      for (std::size_t start = 0, end; start <= line.size(); start = end + 2) {
        end = line.find(" \t", start);
        if (end == std::string::npos) end = line.size();
        fields.push_back(line.substr(start, end - start));
      }
      if (fields.size() <= 3 || fields[3] != "corvmgr") continue;
      ++lines.all;
      lines.sent += line.ends_with("DownloadUpdate (1) \tNoInternetConnection (7) \tcompleted");
    }
    return lines;
  };
  // Each check, asked for once the last one has ended, ends with a line (the agent's own
  // checks at its start add lines), and every line is the result the updater sent, never
  // the failure of an updater that ended without one.
  for (int check = 1; check <= kChecks; ++check) {
    SCOPED_TRACE(check);
    checkForUpdates();
    Lines lines;
    ASSERT_TRUE(waitUntil([&] { return (lines = corvmgrLines()).all >= static_cast<std::size_t>(check); }))
        << agent.log();
    ASSERT_EQ(lines.sent, lines.all) << updater::testing::readText(updates / "PackageHistory.log");
  }

  EXPECT_EQ(agent.log().find("FirstRun check was successfully performed"), std::string::npos) << agent.log();
}

}  // namespace
}  // namespace agent::testing
