// The update manager on a private session bus, as the agent wires it: its notices go to
// python3-dbusmock's notification daemon, its abort requests are distributed
// notifications, and its updaters are the fake updater. The manager runs on its own loop
// thread; the test hands it each call there.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <signal.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/updates/CSoftwareUpdaterMgr.h"
#include "Mac/Daemon/updates/PendingUpdates.h"
#include "Mac/Daemon/updates/RunNotificationHistory.h"
#include "Mac/Daemon/updates/UINotificationMgr.h"
#include "Mac/Daemon/updates/tests/ScopedEnvironment.h"
#include "Platform/desktop/FreedesktopNotifications.h"
#include "Platform/desktop/tests/NotificationDaemonSignals.h"
#include "Platform/desktop/tests/RequestedNotices.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/tests/DbusMockTemplate.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "testing/Patience.h"

namespace {

using namespace std::chrono_literals;
using namespace Corvane::KDeviceMgr::KUpdater;
using Corvane::KDeviceMgr::UI::Notifications::UINotificationMgr;
using Mgr = CSoftwareUpdaterMgr;
// Sets up a private session bus, a mock notification service and a loop thread, builds the manager
// on that thread, and checks the notices, updater sessions and abort requests its calls lead to.
// The test thread reaches the manager through onLoop, which hands over a call and waits for its
// result, and uses waitUntil for effects that come back over the bus. Observers on the loop
// collect abort requests under a mutex, because the test thread reads them. Teardown takes the
// objects apart on the loop before stopping it.
const std::chrono::milliseconds kGuard = corv::testing::patience();
constexpr const char* kAbortRequest = "com.corvane.corvmgr.updater_request";
// Posted by the test itself, to mark a point in the stream of notifications.
constexpr const char* kSentinel = "com.corvane.test.sentinel";

class UpdateManagerOnTheBus : public ::testing::Test {
 protected:
  // The update notices the manager is handed.
  std::shared_ptr<UINotificationMgr> updateNotices = std::make_shared<UINotificationMgr>();
  // Blocks until f has run on the loop, so it is for the test thread and needs the loop to be
  // running; otherwise nothing would complete the future.
  template <class F>
  std::invoke_result_t<F> onLoop(F f) {
    // The task passes a result or an exception on through its future. Handing the loop a reference
    // to this local is sound because get() does not return before the task has run.
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    loop.perform([&task] { task(); });
    return result.get();
  }
  template <class Condition>
  bool waitUntil(Condition condition) {
    // The condition runs on the calling thread about every 10 ms, so it must take the lock or go
    // through onLoop for whatever it reads.
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      if (condition()) return true;
      std::this_thread::sleep_for(10ms);
    }
    // One last look, for a condition that came true during the final sleep.
    return condition();
  }

  void SetUp() override {
    // Leaves before the thread is started, which TearDown recognises by the thread not being
    // joinable.
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    // With HOME in the temporary folder and XDG_DATA_HOME cleared, the data folder falls under
    // .local/share there, where writePending puts its file. Both must be set before the manager is
    // built.
    environment.set("HOME", home.path().string());
    environment.set("XDG_DATA_HOME", std::nullopt);
    environment.set("CORV_FAKE_UPDATER_RECORD", (home / "arguments").string());
    bus = std::make_unique<ipc::testing::PrivateBus>();
    daemon = std::make_unique<ipc::testing::DbusMockTemplate>(bus->address(), "notification_daemon");
    // The service has to own its name before a notice is sent to it.
    ASSERT_TRUE(daemon->waitForName("org.freedesktop.Notifications"));
    thread = std::thread([this] { loop.run(); });
    // The connection and everything built on it are made on the loop thread, where they are also
    // used and destroyed.
    onLoop([&] {
      connection = sdbus::createSessionBusConnectionWithAddress(bus->address());
      driver = std::make_unique<ipc::BusDriver>(*connection, loop, [](const std::string&) {});
      // The callback goes through driver, so the driver is made before this object and destroyed
      // after it.
      notices = std::make_unique<desktop::FreedesktopNotifications>(*connection, "CorvMgrDaemon",
                                                                    [this] { driver->refresh(); });
      updateNotices->SetNotificationCenter(notices.get());
      ipc::DBusNotificationCenter::Options options;
      options.address = bus->address();
      center = std::make_unique<ipc::DBusNotificationCenter>(options);
      // The observer runs on the loop while the test thread reads the list, hence the lock.
      center->addObserver(kAbortRequest, loop, [this](const ipc::Notification& n) {
        std::lock_guard lock(mutex);
        aborts.push_back(n.userInfo);
      });
      center->addObserver(kSentinel, loop, [this](const ipc::Notification&) {
        std::lock_guard lock(mutex);
        ++sentinelsSeen;
      });
      Mgr::Services services;
      services.loop = &loop;
      services.notifications = center.get();
      services.notificationHistory = &history;
      services.updaterPath = CORV_FAKE_UPDATER;
      // Built last, because the services it is given point to the loop, the notification center
      // and the history, which must exist by then.
      manager = std::make_unique<Mgr>("", services, updateNotices);
      manager->SetNotificationTexts("Update available", "An update is available for Corvane Brivel", "Install");
      manager->SetFWNotificationTexts("FW_NOTIFICATION_TITLE", "FW_NOTIFICATION_BODY");
    });
  }
  void TearDown() override {
    // SetUp was skipped or failed before the thread began, so there is no loop to run the steps
    // below.
    if (!thread.joinable()) return;
    // Updaters told to wait would outlive the test, so they are killed while the manager can still
    // name their processes. The check for a pid above 0 matters: kill with 0 would signal the
    // test's whole process group.
    onLoop([&] {
      for (std::uint32_t id = 1; id <= 10; ++id)
        if (const pid_t pid = manager->updaterProcess(id); pid > 0) ::kill(pid, SIGKILL);
      manager.reset();
      // updateNotices outlives the notification object and holds a plain pointer to it, so the
      // pointer is cleared before that object goes.
      updateNotices->SetNotificationCenter(nullptr);
      center.reset();
      notices.reset();
      driver.reset();
      connection.reset();
    });
    // Stopped only now, since the steps above needed a running loop. The join must follow, because
    // destroying a joinable std::thread ends the program.
    loop.stop();
    thread.join();
  }

  void writePending(const std::string& name, std::int32_t rank) {
    // The default data folder under the temporary HOME.
    Records::PendingUpdates::PendingUpdates file(home / ".local/share/corvane/Updates");
    Records::PendingUpdates::tagOfRecord record;
    record.name = name;
    record.version = "1.2";
    record.extension = "zip";
    record.success = "0";
    record.failure = ">0";
    record.rank = rank;
    // The rewrite flag lets a record of the same identity be written again without failing. A
    // failed ASSERT leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(file.InsertRecord(record, true));
  }
  // The notices the daemon was asked to show: summary, body and actions.
  using Shown = desktop::testing::RequestedNotice;
  std::vector<Shown> shown() { return desktop::testing::requestedNotices(*daemon); }
  void emitFromDaemon(const char* signal, const std::string& signature, std::vector<sdbus::Variant> args) {
    desktop::testing::emitFromNotificationDaemon(*daemon, signal, signature, std::move(args));
  }
  void invokeFromDaemon(std::uint32_t id, const std::string& action) {
    // The signature us means an unsigned 32-bit notice id followed by the action's name.
    emitFromDaemon("ActionInvoked", "us", {sdbus::Variant(id), sdbus::Variant(action)});
  }
  std::size_t sessionCount() {
    return onLoop([&] { return manager->sessions().size(); });
  }
  std::vector<plist::Dictionary> abortsSeen() {
    // Returns a copy made under the lock, so the caller can compare it while the loop goes on
    // adding.
    std::lock_guard lock(mutex);
    return aborts;
  }

  corv::testing::TempDir home;
  corv::testing::ScopedEnvironment environment;
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  std::unique_ptr<ipc::testing::DbusMockTemplate> daemon;
  // Must not end when idle: between the test's calls there may be nothing to do.
  runloop::AsioRunLoop loop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread thread;
  std::unique_ptr<sdbus::IConnection> connection;
  std::unique_ptr<ipc::BusDriver> driver;
  std::unique_ptr<desktop::FreedesktopNotifications> notices;
  std::unique_ptr<ipc::DBusNotificationCenter> center;
  RunNotificationHistory history;
  std::unique_ptr<Mgr> manager;
  std::mutex mutex;
  std::vector<plist::Dictionary> aborts;
  int sentinelsSeen = 0;
};

TEST_F(UpdateManagerOnTheBus, ThePendingNoticesActionFromTheServiceAloneInstallsThem) {
  // The updater it installs with runs until the test ends.
  environment.set("CORV_FAKE_UPDATER_WAIT", "1");
  ASSERT_NO_FATAL_FAILURE(writePending("4082_fw_bt_2", -1));
  onLoop([&] { manager->NotifyPendingUpdates(); });
  ASSERT_TRUE(waitUntil([&] { return shown().size() == 1; }));
  // A firmware record brings the FW texts, not those of SetNotificationTexts. Actions come in
  // pairs of key and label, so default has an empty label and action is shown as Install.
  EXPECT_EQ(shown()[0], (Shown{"FW_NOTIFICATION_TITLE", "FW_NOTIFICATION_BODY", {"default", "", "action", "Install"}}));

  // Another program's signal, or the service's for another notice, installs nothing; the
  // service's close that follows them shows they have been handled.
  ASSERT_NO_FATAL_FAILURE(desktop::testing::emitActionFromForeignSender(bus->address(), 1, "action"));
  // Here the sender is right and the id is not: only notice 1 has been shown so far.
  invokeFromDaemon(2, "action");
  emitFromDaemon("NotificationClosed", "uu", {sdbus::Variant(std::uint32_t(1)), sdbus::Variant(std::uint32_t(2))});
  ASSERT_TRUE(waitUntil([&] { return onLoop([&] { return notices->delivered().empty(); }); }));
  EXPECT_EQ(sessionCount(), 0u);

  // Announced again, its action from the service installs the record.
  onLoop([&] {
    // Empties the history, so the earlier announcement does not count against this one.
    history.times.clear();
    manager->NotifyPendingUpdates();
  });
  ASSERT_TRUE(waitUntil([&] { return shown().size() == 2; }));
  // The same call as before, but now notice 2 exists and belongs to the manager, so it starts an
  // install.
  invokeFromDaemon(2, "action");
  ASSERT_TRUE(waitUntil([&] { return sessionCount() == 1; }));
  onLoop([&] {
    const auto& [id, session] = *manager->sessions().begin();
    EXPECT_EQ(session.action, Mgr::InstallUpdate);
    EXPECT_EQ(session.package->GetProductName(), "4082_fw_bt_2");
    // A pid above 0 shows that an updater process was started for the session, not just an entry
    // made.
    EXPECT_GT(manager->updaterProcess(id), 0);
  });
}

TEST_F(UpdateManagerOnTheBus, EachAbortCallWhileADownloadRunsIsOneRequestOnTheBus) {
  // What has come of the calls so far: a sentinel posted after them from the same
  // connection arrives after their requests.
  int sentinels = 0;
  // Each call posts one more sentinel and waits until the number seen equals the number posted, so
  // the list it returns is complete up to that point. Without it, an empty list could mean only
  // that a request had not arrived yet.
  const auto abortsSoFar = [&] {
    ++sentinels;
    onLoop([&] { center->post(kSentinel, {}, {}); });
    EXPECT_TRUE(waitUntil([&] {
      std::lock_guard lock(mutex);
      return sentinelsSeen == sentinels;
    }));
    return abortsSeen();
  };
  const std::vector<plist::Dictionary> one{plist::Dictionary{{"request_type", std::int64_t(0)}}};
  // The downloads run until the test ends.
  environment.set("CORV_FAKE_UPDATER_WAIT", "1");

  ASSERT_TRUE(onLoop([&] { return manager->InstallFirmwarePackage(0x4082, "1.2", 2); }));
  onLoop([&] { manager->AbortCurrentOperation(); });
  EXPECT_TRUE(abortsSoFar().empty());  // an installation only: nothing to abort
  ASSERT_TRUE(onLoop([&] { return manager->DownloadFirmwarePackage(false, 0x4083, "1.2", 2, false); }));
  ASSERT_TRUE(onLoop([&] { return manager->DownloadCorvMgrPackage(false, false, {}); }));
  onLoop([&] { manager->AbortCurrentOperation(); });
  // Two downloads are running besides the installation, yet one call makes one request, not one
  // for each download.
  EXPECT_EQ(abortsSoFar(), one);
  onLoop([&] { manager->AbortCurrentOperation(); });
  // The downloads are still running after the first request, so a second call adds a second, equal
  // one.
  EXPECT_EQ(abortsSoFar(), (std::vector<plist::Dictionary>{one[0], one[0]}));
}

}  // namespace
