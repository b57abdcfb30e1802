// The update manager with the fake updater on a manual loop: requests, sessions and the
// queue; the updater's results; pending updates, their notice and their installation;
// the abort request; the clean-up of the Updates folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/updates/CSoftwareUpdaterMgr.h"
#include "Mac/Daemon/updates/RunNotificationHistory.h"
#include "Mac/Daemon/updates/SoftwarePackageKinds.h"
#include "Mac/Daemon/updates/UINotificationMgr.h"
#include "Mac/Daemon/updates/tests/ScopedEnvironment.h"
#include "Platform/desktop/RecordingNotifications.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

namespace fs = std::filesystem;
using namespace Corvane::KDeviceMgr::KUpdater;
using Corvane::KDeviceMgr::UI::Notifications::UINotificationMgr;
using Records::PendingUpdates::tagOfRecord;
using Mgr = CSoftwareUpdaterMgr;
using Arguments = std::vector<std::string>;

class UpdateManager : public ::testing::Test {
 protected:
  // The update notices the manager is handed.
  std::shared_ptr<UINotificationMgr> updateNotices = std::make_shared<UINotificationMgr>();
  void SetUp() override {
    environment.set("HOME", home.path().string());
    environment.set("XDG_DATA_HOME", std::nullopt);
    environment.set("CORV_FAKE_UPDATER_RECORD", (home / "arguments").string());
    updateNotices->SetNotificationCenter(&center);
    manager = makeManager(CORV_FAKE_UPDATER);
  }
  void TearDown() override {
    for (std::uint32_t id = 1; id <= 20; ++id)
      if (const pid_t pid = manager->updaterProcess(id); pid > 0) {
        ::kill(pid, SIGKILL);
        waitForEnd(pid);
      }
    manager.reset();
    updateNotices->SetNotificationCenter(nullptr);
    for (const auto& [id, notice] : center.delivered()) center.remove(id);
  }

  template <class Manager = Mgr>
  std::unique_ptr<Manager> makeManager(const std::string& updater) {
    Mgr::Services services;
    services.loop = &loop;
    services.notifications = &posted;
    services.notificationHistory = &history;
    services.updaterPath = updater;
    services.updatesFolder = updates;
    auto made = std::make_unique<Manager>("", services, updateNotices);
    made->SetNotificationTexts("Update available", "An update is available for Corvane Brivel", "Install");
    made->SetFWNotificationTexts("FW_NOTIFICATION_TITLE", "FW_NOTIFICATION_BODY");
    return made;
  }

  // Blocks until the process has ended, leaving it to its parent to reap.
  static void waitForEnd(pid_t pid) {
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  }
  // The arguments the updater of session `id` got: a waiting updater's from its command
  // line (it may not have written them yet), an ended one's from what it wrote.
  Arguments arguments(std::uint32_t id) {
    const pid_t pid = manager->updaterProcess(id);
    const bool waits = pid > 0 && std::getenv("CORV_FAKE_UPDATER_WAIT");
    if (pid > 0 && !waits) waitForEnd(pid);
    const auto read = [](const fs::path& path) {
      std::ifstream in(path, std::ios::binary);
      return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    std::string bytes;
    if (waits) {
      // A program just started shows its command line once the kernel has laid it out.
      for (int looks = 0; bytes.empty() && looks < 10000; ++looks) {
        if (looks) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bytes = read(fs::path("/proc") / std::to_string(pid) / "cmdline");
      }
    } else {
      bytes = read(home / ("arguments." + std::to_string(id)));
    }
    Arguments out;
    for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
      out.push_back(bytes.substr(start, end - start));
    if (waits && !out.empty()) out.erase(out.begin());  // the program's own name
    return out;
  }
  std::optional<std::string> option(std::uint32_t id, const std::string& name) {
    const Arguments args = arguments(id);
    for (std::size_t i = 0; i + 1 < args.size(); i += 2)
      if (args[i] == name) return args[i + 1];
    return std::nullopt;
  }
  std::vector<std::uint32_t> sessionIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, entry] : manager->sessions()) ids.push_back(id);
    return ids;
  }
  std::vector<std::string> queueNames() const {
    std::vector<std::string> names;
    for (const auto& package : manager->requestsQueue()) names.push_back(package->GetProductName());
    return names;
  }
  std::string historyText() {
    std::ifstream in(updates / "PackageHistory.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<tagOfRecord> pendingRecords() {
    Records::PendingUpdates::PendingUpdates file(updates);
    std::vector<tagOfRecord> out;
    tagOfRecord r;
    for (bool more = file.FirstRecord(r); more; more = file.NextRecord(r)) out.push_back(r);
    return out;
  }
  void writePending(std::initializer_list<tagOfRecord> records) {
    Records::PendingUpdates::PendingUpdates file(updates);
    for (const tagOfRecord& r : records) ASSERT_TRUE(file.InsertRecord(r, true));
  }

  corv::testing::TempDir home;
  corv::testing::ScopedEnvironment environment;
  fs::path updates = home / ".local/share/corvane/Updates";
  runloop::ManualRunLoop loop;
  ipc::InProcessNotificationCenter posted;
  desktop::RecordingNotifications center;
  RunNotificationHistory history;
  std::unique_ptr<Mgr> manager;
};

tagOfRecord pending(const std::string& name, const std::string& version, std::int32_t rank = 0, bool force = false,
                    std::int32_t status = 0) {
  tagOfRecord r;
  r.name = name;
  r.version = version;
  r.extension = "zip";
  r.success = "0";
  r.failure = ">0";
  r.rank = rank;
  r.force = force;
  r.status = status;
  return r;
}

TEST_F(UpdateManager, EnqueuedRequestsStartAtOnceOneSessionPerPackage) {
  manager->EnqueueFirmwarePackageRequest(0x4082, "12.1", 2);
  manager->EnqueueFirmwarePackageRequest(0x4083, "12.1", 2);
  manager->EnqueueFirmwarePackageRequest(0x4084, "12.1", 2);
  EXPECT_EQ(sessionIds(), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(queueNames(), (std::vector<std::string>{"4082_fw_bt_2", "4083_fw_bt_2", "4084_fw_bt_2"}));
  EXPECT_FALSE(manager->IsRequestsQueueEmpty());
  EXPECT_EQ(option(2, "/prodName"), "4083_fw_bt_2");
  EXPECT_EQ(option(2, "/prodVersion"), "12.1");
  EXPECT_EQ(option(2, "/cancel"), "2");
  EXPECT_EQ(option(2, "/messageId"), "0");
  EXPECT_EQ(option(2, "/uid"), "");
  EXPECT_EQ(option(2, "/skipElevated"), std::nullopt);

  // A request equal to a running one uses no session id and stays queued.
  manager->EnqueueFirmwarePackageRequest(0x4082, "12.1", 2);
  EXPECT_EQ(sessionIds().size(), 3u);
  EXPECT_EQ(queueNames().size(), 4u);
  EXPECT_FALSE(manager->DownloadFirmwarePackage(false, 0x4082, "12.1", 2, false));
  EXPECT_TRUE(manager->DownloadCorvMgrPackage(false, false, {0x4082}));
  EXPECT_EQ(sessionIds().back(), 4u);
  EXPECT_EQ(option(4, "/skipElevated"), "1");
  EXPECT_EQ(option(4, "/queryString"), "hcd0=4082");
  EXPECT_EQ(option(4, "/messageId"), "2");
}

TEST_F(UpdateManager, TheQueueAdvancesByTheOutcomeAtItsFront) {
  struct Case {
    const char* what;
    Mgr::Action action;
    std::uint16_t result;
    std::vector<std::string> queue;
  };
  const Case cases[] = {
      {"A installs: the other firmware goes", Mgr::InstallUpdate, 3, {"corvmgr"}},
      {"A fails to download", Mgr::DownloadUpdate, 2, {"corvmgr", "4083_fw_bt_2", "4084_fw_bt_2"}},
      {"no update for A", Mgr::DownloadUpdate, 0, {"corvmgr", "4083_fw_bt_2", "4084_fw_bt_2"}},
      {"A downloaded: the queue waits", Mgr::DownloadUpdate, 1,
       {"4082_fw_bt_2", "corvmgr", "4083_fw_bt_2", "4084_fw_bt_2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    manager->EnqueueFirmwarePackageRequest(0x4082, "12.1", 2);  // A, session 1
    manager->EnqueueCorvMgrPackageRequest({});                  // X, session 2
    manager->EnqueueFirmwarePackageRequest(0x4083, "12.1", 2);  // B, session 3
    manager->EnqueueFirmwarePackageRequest(0x4084, "12.1", 2);  // C, session 4
    // The sessions behind the front end without touching the queue.
    for (std::uint32_t id : {2u, 3u, 4u}) manager->ProcessUpdateResult(Mgr::DownloadUpdate, id, 0, 0);
    EXPECT_EQ(queueNames().size(), 4u);
    manager->ProcessUpdateResult(c.action, 1, c.result, 0);
    EXPECT_EQ(queueNames(), c.queue);
    const bool advanced = c.queue.front() == "corvmgr";
    EXPECT_EQ(sessionIds(), advanced ? std::vector<std::uint32_t>{5} : std::vector<std::uint32_t>{});
    if (advanced) {
      EXPECT_EQ(option(5, "/prodName"), "corvmgr");
    }
  }
}

TEST_F(UpdateManager, AnUpdaterThatCannotStartIsADownloadFailure) {
  const fs::path updater = home / "CorvMgrUpdater";
  manager = makeManager(updater.string());
  manager->EnqueueFirmwarePackageRequest(0x4082, "12.1", 2);  // A: no updater there
  fs::create_symlink(CORV_FAKE_UPDATER, updater);
  ASSERT_TRUE(manager->DownloadCorvMgrPackage(false, false, {}));  // X runs
  environment.set("CORV_FAKE_UPDATER_WAIT", "1");  // the next session's updater stays until it is looked at
  manager->EnqueueCorvMgrPackageRequest({});                      // and waits in the queue behind A
  manager->ProcessUpdateResult(Mgr::DownloadInstallUpdate, 2, 3, 0);
  EXPECT_EQ(sessionIds(), std::vector<std::uint32_t>{1});
  loop.runUntilIdle();
  EXPECT_EQ(queueNames(), std::vector<std::string>{"corvmgr"});
  EXPECT_EQ(sessionIds(), std::vector<std::uint32_t>{3});
  EXPECT_EQ(option(3, "/prodName"), "corvmgr");
  const std::string text = historyText();
  EXPECT_NE(text.find("4082_fw_bt_2 \t12.1 \tManualRequest \tDownloadUpdate (1) \tDownloadFailure (2) \tcompleted\n"),
            std::string::npos)
      << text;
}

TEST_F(UpdateManager, AnUpdaterEndedWithoutItsResultIsADownloadFailure) {
  environment.set("CORV_FAKE_UPDATER_WAIT", "1");
  manager->EnqueueFirmwarePackageRequest(0x4082, "12.1", 2);  // A
  ASSERT_TRUE(manager->DownloadCorvMgrPackage(false, false, {}));
  manager->EnqueueCorvMgrPackageRequest({});
  manager->ProcessUpdateResult(Mgr::DownloadInstallUpdate, 2, 3, 0);
  const pid_t a = manager->updaterProcess(1);
  ASSERT_GT(a, 0);
  loop.runUntilIdle();
  EXPECT_EQ(sessionIds(), (std::vector<std::uint32_t>{1})) << "a running updater's session waits";
  ::kill(a, SIGKILL);
  waitForEnd(a);
  loop.runUntilIdle();
  EXPECT_EQ(manager->updaterProcess(1), -1);
  EXPECT_EQ(::waitpid(a, nullptr, WNOHANG), -1);  // reaped
  EXPECT_EQ(sessionIds(), std::vector<std::uint32_t>{3});
  EXPECT_EQ(queueNames(), std::vector<std::string>{"corvmgr"});
}

// An updater that sends its result and ends in the same instant: the result is taken
// from the channel the manager handed it, each time, and no session fails.
TEST_F(UpdateManager, AnUpdaterThatSendsItsResultAndEndsAtOnceIsBelievedEachTime) {
  constexpr int kRuns = 100;
  environment.set("CORV_FAKE_UPDATER_RESULT", "3");  // installed
  std::vector<plist::Dictionary> sent;
  // As the agent does: each result goes back to the manager by its message and context.
  manager->SetResultHandler([&](const plist::Dictionary& result) {
    sent.push_back(result);
    ASSERT_EQ(result.getInteger("message_id", -1), 2);
    manager->ProcessUpdateResult(Mgr::DownloadInstallUpdate,
                                 static_cast<std::uint32_t>(result.getInteger("context_id", 0)),
                                 static_cast<std::uint16_t>(result.getInteger("ipc_result", -1)), 0);
  });
  for (int run = 1; run <= kRuns; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(manager->DownloadCorvMgrPackage(false, false, {}));
    const auto id = static_cast<std::uint32_t>(run);
    const pid_t updater = manager->updaterProcess(id);
    ASSERT_GT(updater, 0);
    waitForEnd(updater);
    loop.runUntilIdle();
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(run));
    EXPECT_EQ(sent.back().getInteger("context_id", -1), run);
    EXPECT_EQ(manager->updaterProcess(id), -1);
    ASSERT_EQ(sessionIds(), std::vector<std::uint32_t>{});
  }
  const std::string text = historyText();
  std::size_t taken = 0;
  for (auto at = text.find("InstallSuccess (3) \tcompleted"); at != std::string::npos;
       at = text.find("InstallSuccess (3) \tcompleted", at + 1))
    ++taken;
  EXPECT_EQ(taken, static_cast<std::size_t>(kRuns)) << text;
  EXPECT_EQ(text.find("Failure"), std::string::npos) << text;
}

TEST_F(UpdateManager, EachResultIsJudgedByItsAction) {
  struct Step {
    Mgr::Action action;
    std::uint16_t result;
  };
  struct Case {
    const char* what;
    bool automatic;
    std::vector<Step> steps;
    bool erased, pendingWritten, pendingForced, notice;
    const char* historyEnd;  // the last history line's end; "" for none
  };
  const Case cases[] = {
      {"downloaded", false, {{Mgr::DownloadUpdate, 1}}, true, true, false, true,
       "ManualRequest \tDownloadUpdate (1) \tDownloadSuccess (1) \tcompleted\n"},
      {"downloaded automatically", true, {{Mgr::DownloadUpdate, 1}}, true, true, false, true,
       "AutomaticRequest \tDownloadUpdate (1) \tDownloadSuccess (1) \tcompleted\n"},
      {"forced, then downloaded", false, {{Mgr::DownloadUpdate, 13}, {Mgr::DownloadUpdate, 1}}, true, true, true,
       false, "DownloadSuccess (1) \tcompleted\n"},
      {"download failed", false, {{Mgr::DownloadUpdate, 2}}, true, false, false, false,
       "DownloadFailure (2) \tcompleted\n"},
      {"in progress", false, {{Mgr::DownloadUpdate, 5}}, false, false, false, false, "DownloadInProgress (5) \n"},
      {"install reports a download failure", false, {{Mgr::InstallUpdate, 2}}, true, false, false, false,
       "InstallUpdate (2) \tDownloadFailure (2) \n"},
      {"needs elevation", false, {{Mgr::DownloadInstallUpdate, 14}}, true, true, false, true,
       "InstallRequiresElevation(14) \tcompleted\n"},
      {"no update", false, {{Mgr::DownloadUpdate, 0}}, true, false, false, false, ""},
      {"check result", false, {{Mgr::CheckUpdate, 1}}, false, false, false, false, "(4) \tDownloadSuccess (1) \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    fs::remove_all(updates);
    history.times.clear();
    SetUp();
    ASSERT_TRUE(manager->DownloadFirmwarePackage(c.automatic, 0x4082, "12.1", 2, false));
    for (const Step& step : c.steps) manager->ProcessUpdateResult(step.action, 1, step.result, 0);
    EXPECT_EQ(manager->sessions().count(1) == 0, c.erased);
    const auto records = pendingRecords();
    ASSERT_EQ(records.size(), c.pendingWritten ? 1u : 0u);
    if (c.pendingWritten) {
      EXPECT_EQ(records[0].name, "4082_fw_bt_2");
      EXPECT_EQ(records[0].rank, -1);
      EXPECT_EQ(records[0].force, c.pendingForced);
    }
    EXPECT_EQ(center.delivered().size(), c.notice ? 1u : 0u);
    const std::string text = historyText();
    if (*c.historyEnd)
      EXPECT_TRUE(text.size() >= std::strlen(c.historyEnd) && text.ends_with(c.historyEnd)) << text;
    else
      EXPECT_EQ(text, "");
  }
}

TEST_F(UpdateManager, ANewerVersionReplacesTheOlderPendingOne) {
  writePending({pending("4082_fw_bt_2", "1.2", -1)});
  ASSERT_TRUE(manager->DownloadFirmwarePackage(true, 0x4082, "1.3", 2, false));
  EXPECT_EQ(pendingRecords().size(), 0u);  // acting on 1.3 drops 1.2
  manager->ProcessUpdateResult(Mgr::DownloadUpdate, 1, 1, 0);
  ASSERT_EQ(pendingRecords().size(), 1u);
  EXPECT_EQ(pendingRecords()[0].version, "1.3");
  ASSERT_TRUE(manager->DownloadFirmwarePackage(true, 0x4082, "1.1", 2, false));
  manager->ProcessUpdateResult(Mgr::DownloadUpdate, 2, 1, 0);
  ASSERT_EQ(pendingRecords().size(), 1u);
  EXPECT_EQ(pendingRecords()[0].version, "1.3");
}

TEST_F(UpdateManager, EachPendingKeyIsAnnouncedOnceWithItsTexts) {
  writePending({pending("4082_fw_bt_2", "1.2", -1), pending("corvmgr", "10.27")});
  manager->NotifyPendingUpdates();
  ASSERT_EQ(center.delivered().size(), 1u);
  EXPECT_EQ(center.delivered()[0].second.title, "FW_NOTIFICATION_TITLE");
  EXPECT_EQ(center.delivered()[0].second.informativeText, "FW_NOTIFICATION_BODY");
  EXPECT_EQ(center.delivered()[0].second.actionButtonTitle, "Install");
  manager->NotifyPendingUpdates();
  ASSERT_EQ(center.delivered().size(), 1u);
  EXPECT_EQ(center.delivered()[0].second.title, "Update available");
  const int deliveries = center.deliveries();
  manager->NotifyPendingUpdates();
  EXPECT_EQ(center.deliveries(), deliveries);
  EXPECT_EQ(history.times.count("corvmgr10.27"), 1u);
  EXPECT_EQ(history.times.count("4082_fw_bt_2"), 1u);
  // Forced records alone are nothing pending.
  TearDown();
  fs::remove_all(updates);
  SetUp();
  writePending({pending("4082_fw_bt_2", "1.2", -1, true)});
  EXPECT_FALSE(manager->CheckForPendingPackages());
}

TEST_F(UpdateManager, TheNoticesActionInstallsThePendingUpdatesOneAtATimeByRank) {
  writePending({pending("corvmgr", "10.27"), pending("4082_fw_bt_2", "1.2", -1, false, 2), pending("Grelt", "3")});
  manager->NotifyPendingUpdates();
  ASSERT_EQ(center.delivered().size(), 1u);
  center.click(center.delivered()[0].first, desktop::kActivationActionButtonClicked);
  EXPECT_TRUE(center.delivered().empty());
  // The firmware first (it failed before, so it is tried again).
  EXPECT_EQ(sessionIds(), std::vector<std::uint32_t>{1});
  EXPECT_EQ(option(1, "/prodName"), "4082_fw_bt_2");
  EXPECT_EQ(option(1, "/messageId"), "1");
  EXPECT_EQ(option(1, "/copyDirectory"), updates.string());
  manager->InstallPendingPackages();  // a pass is under way: nothing more
  EXPECT_EQ(sessionIds().size(), 1u);
  auto records = pendingRecords();
  EXPECT_EQ(records[1].status, 1);
  EXPECT_EQ(records[1].attempt, 1);

  manager->ProcessUpdateResult(Mgr::InstallUpdate, 1, 4, 9);  // fails
  EXPECT_EQ(sessionIds(), std::vector<std::uint32_t>{2});
  EXPECT_EQ(option(2, "/prodName"), "corvmgr");
  manager->ProcessUpdateResult(Mgr::InstallUpdate, 2, 3, 0);  // installs
  EXPECT_EQ(option(3, "/prodName"), "Grelt");
  manager->ProcessUpdateResult(Mgr::InstallUpdate, 3, 15, 0);  // ends the pass
  EXPECT_TRUE(manager->sessions().empty());
  records = pendingRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(std::tie(records[0].name, records[0].status, records[0].result),
            std::make_tuple(std::string("4082_fw_bt_2"), 2, 9));
  EXPECT_EQ(records[1].name, "Grelt");

  // The next pass sets the failed record back and tries it again.
  manager->InstallPendingPackages();
  EXPECT_EQ(option(4, "/prodName"), "4082_fw_bt_2");
  EXPECT_EQ(pendingRecords()[0].attempt, 2);
}

TEST_F(UpdateManager, APassGoesOnWhenAnInstallerCannotStart) {
  manager = makeManager((home / "CorvMgrUpdater").string());
  writePending({pending("corvmgr", "10.27"), pending("4082_fw_bt_2", "1.2", -1)});
  manager->InstallPendingPackages();
  EXPECT_EQ(sessionIds(), std::vector<std::uint32_t>{1});
  loop.runUntilIdle();  // the firmware's installation failed; the next record's too
  EXPECT_TRUE(manager->sessions().empty());
  auto records = pendingRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(std::make_pair(records[0].status, records[0].attempt), std::make_pair(2, 1));
  EXPECT_EQ(std::make_pair(records[1].status, records[1].attempt), std::make_pair(2, 1));
  // The pass is over: the next one starts again with the firmware.
  fs::create_symlink(CORV_FAKE_UPDATER, home / "CorvMgrUpdater");
  manager->InstallPendingPackages();
  EXPECT_EQ(sessionIds(), std::vector<std::uint32_t>{3});
  EXPECT_EQ(option(3, "/prodName"), "4082_fw_bt_2");
}

TEST_F(UpdateManager, AForcedUpdateInstallsWhenASessionEnds) {
  writePending({pending("Grelt", "3", 0, true)});
  ASSERT_TRUE(manager->DownloadFirmwarePackage(false, 0x4082, "1.2", 2, false));
  manager->ProcessUpdateResult(Mgr::DownloadUpdate, 1, 0, 0);
  EXPECT_EQ(sessionIds(), std::vector<std::uint32_t>{2});
  EXPECT_EQ(option(2, "/prodName"), "Grelt");
  EXPECT_EQ(option(2, "/messageId"), "1");
}

TEST_F(UpdateManager, OneAbortRequestPerCallWhileADownloadRuns) {
  ASSERT_TRUE(manager->InstallFirmwarePackage(0x4082, "1.2", 2));
  manager->AbortCurrentOperation();
  EXPECT_TRUE(posted.posted().empty());
  ASSERT_TRUE(manager->DownloadFirmwarePackage(false, 0x4083, "1.2", 2, false));
  ASSERT_TRUE(manager->DownloadCorvMgrPackage(false, false, {}));
  manager->AbortCurrentOperation();
  ASSERT_EQ(posted.posted().size(), 1u);
  EXPECT_EQ(posted.posted()[0].name, "com.corvane.corvmgr.updater_request");
  EXPECT_EQ(posted.posted()[0].userInfo, (plist::Dictionary{{"request_type", std::int64_t(0)}}));
  manager->AbortCurrentOperation();
  EXPECT_EQ(posted.posted().size(), 2u);
}

// A manager whose sessions a test opens for any action.
class ActingManager : public Mgr {
 public:
  using Mgr::Mgr;
  using Mgr::DoAction;
};

TEST_F(UpdateManager, NothingAndNewSoftwareSessionsStartNoUpdaterAndTakeTheirResults) {
  struct Case {
    Mgr::Action action;
    std::uint16_t result;
    bool erased;
    const char* historyEnd;
  };
  const Case cases[] = {
      {Mgr::Nothing, 1, false, "ManualRequest \tNothing (0) \tDownloadSuccess (1) \n"},
      {Mgr::Nothing, 2, true, "ManualRequest \tNothing (0) \tDownloadFailure (2) \n"},
      {Mgr::DownloadNewSoftware, 0, true, ""},
      {Mgr::DownloadNewSoftware, 1, true, "ManualRequest \t(5) \tDownloadSuccess (1) \tcompleted\n"},
      {Mgr::DownloadNewSoftware, 2, true, "ManualRequest \t(5) \tDownloadFailure (2) \tcompleted\n"},
      {Mgr::DownloadNewSoftware, 7, true, "ManualRequest \t(5) \tNoInternetConnection (7) \tcompleted\n"},
      {Mgr::DownloadNewSoftware, 13, false, "ManualRequest \t(5) \t(13) \n"},
      {Mgr::DownloadNewSoftware, 3, false, "ManualRequest \t(5) \tInstallSuccess (3) \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.action) + " " + std::to_string(c.result));
    TearDown();
    fs::remove_all(updates);
    SetUp();
    auto acting = makeManager<ActingManager>(CORV_FAKE_UPDATER);
    ASSERT_TRUE(acting->DoAction(c.action, std::make_shared<Package::CCorvVelmoraPackagePackageDescription>(), false,
                                 true));
    ASSERT_EQ(acting->sessions().count(1), 1u);
    EXPECT_EQ(acting->sessions().at(1).action, c.action);
    EXPECT_EQ(acting->updaterProcess(1), -1);
    loop.runUntilIdle();
    EXPECT_FALSE(fs::exists(home / "arguments.1"));
    // The same package again is refused while its session is open.
    EXPECT_FALSE(acting->DoAction(c.action, std::make_shared<Package::CCorvVelmoraPackagePackageDescription>(),
                                  false, true));
    acting->ProcessUpdateResult(c.action, 1, c.result, 0);
    EXPECT_EQ(acting->sessions().count(1) == 0, c.erased);
    EXPECT_TRUE(pendingRecords().empty());
    EXPECT_TRUE(center.delivered().empty());
    const std::string text = historyText();
    if (*c.historyEnd)
      EXPECT_TRUE(text.ends_with(c.historyEnd)) << text;
    else
      EXPECT_EQ(text, "");
  }
}

TEST_F(UpdateManager, TemporaryFilesGoOnlyWhenNothingWaits) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool removed;
  };
  const Case cases[] = {
      {"idle", [] {}, true},
      {"a forced record only", [this] { writePending({pending("Grelt", "3", 0, true)}); }, true},
      {"a pending record", [this] { writePending({pending("Grelt", "3")}); }, false},
      {"a session open", [this] { ASSERT_TRUE(manager->DownloadFirstRunPackage(true)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    fs::remove_all(updates);
    SetUp();
    fs::create_directories(updates / "payload");
    for (const char* name : {"4082_fw_bt_2.zip", "npidevices.json.sig", "npidevices.json", "keep.txt"})
      std::ofstream(updates / name) << "x";
    c.arrange();
    manager->RemoveTemporaryFiles();
    for (const char* name : {"4082_fw_bt_2.zip", "npidevices.json.sig", "npidevices.json", "payload"})
      EXPECT_EQ(fs::exists(updates / name), !c.removed) << name;
    EXPECT_TRUE(fs::exists(updates / "keep.txt"));
  }
}

}  // namespace
