#pragma once
// The backup pages through CorvMgrDaemon as a process: the agent on private buses with the
// test's HTTPS server as its account and cloud data services and the simulated mouse of
// slot 0, the window offscreen on its manual loop (the window's fake clock) with a page for
// the mouse that reads the mouse's settings back from the agent when it reloads.

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <memory>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"
#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/Backup/BackupPages.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/Daemon/account/tests/AccountProcessRig.h"
#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/tests/WindowOnRealAgent.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"

namespace prefpane::testing {

using namespace std::chrono_literals;
inline constexpr std::uint32_t kMouse = agent::testing::kMouseModelId;
inline constexpr double kRestoreImageOffset = 12.5;

// The mouse's page: each reload reads the mouse's settings from the agent.
class SettingsReadingPage final : public DeviceViewController {
 public:
  using DeviceViewController::DeviceViewController;
  void refreshSettings() override {
    ++reloads;
    if (PageShell* pane = shell())
      if (auto agent = pane->sso().agentProxy()) readBack = agent->getDeviceSettingsUnitId(modelId(), unitId());
    DeviceViewController::refreshSettings();
  }
  int reloads = 0;
  plist::Dictionary readBack;
};

class BackupPagesOnRealAgent : public agent::testing::AccountProcessTest {
 protected:
  void SetUp() override {
    AccountProcessTest::SetUp();
    if (IsSkipped()) return;
    // No automatic backups: the cloud sees only what the pages ask for.
    ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.manager.setting.ffff.plist",
                                             plist::Dictionary{{QBSSO::kAutobackupsKey, false}})
                    .ok());
    serve("/list", {200, "[]", {}, false});
    serve("/store", {200, "", {}, false});
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiver = std::make_unique<agent::testing::ControlledReceiver>(folder,
                                                                    agent::testing::ControlledReceiver::mouseInSlot0());
    ASSERT_TRUE(receiver->ready());
    agentProcess = std::make_unique<agent::testing::AgentProcess>(
        home, buses->session.address(), buses->system.address(), "agent.log", folder.string());
    ipc::DaemonAccessClient client(buses->session.address());
    for (auto until = std::chrono::steady_clock::now() + agent::testing::kGuard;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms))
      try {
        if (!client.getDeviceInfoList().empty()) break;
      } catch (const sdbus::Error&) {
      }
    ASSERT_FALSE(client.getDeviceInfoList().empty()) << agentProcess->log();
    window = std::make_unique<WindowOnRealAgent>(buses->session.address(), home.path());
    plist::Dictionary properties{{QBUIDeviceSSORestoreImageOffsetKey, kRestoreImageOffset}};
    mousePages = std::make_unique<FixedPageClass>(FixedPageClass::Description{
        "BackupTestMousePage",
        {kMouse},
        {},
        1,
        properties,
        // The page's own calls reach no agent (it reads through the account controller), so
        // that no receiver notice of its own comes up over the sheets counted here.
        [this](const std::string& nib, std::uint32_t id, std::shared_ptr<PrefDeviceModel> model,
               const ControllerClass& c, const EditorServices&) {
          return std::make_unique<SettingsReadingPage>(nib, id, std::move(model), c, pageLink.services);
        }});
    window->pages.registerViewControllerForPid(*mousePages, kMouse);
    // The pages' analytics, handed to the window, recorded, the user opted in.
    analytics = std::make_unique<corv::testing::RecordingQBAnalytics>(corv::testing::environmentIn(
        home / "analytics", "com.example.backup-pages", "com.example.brivel", analyticsLoop, &analyticsCenter));
    analyticsLoop.runUntilIdle();
    ASSERT_TRUE(corv::writeSuiteDefaultsOptIn(*corv::CORVAnalyticsSuiteDefaultsPath(analytics->settings()), true));
    window->analytics = analytics.get();
    window->resources = windowResources;
    ASSERT_TRUE(window->open()) << agentProcess->log();
    ASSERT_TRUE(turn([&] { return window->pane->currentPageId() == kMouse; })) << window->pane->currentPageId();
    // The mouse chosen: the device backups and restores are for.
    if (!window->pane->activeDevice()) window->pane->setActiveDevice(window->pane->findDeviceByPid(kMouse));
    ASSERT_TRUE(window->pane->activeDevice());
    // The mouse has a picture (the restore sheet shows the device only then): one of the
    // window's own pictures.
    window->pane->activeDevice()->imageName = "questionMark";
    ASSERT_TRUE(window->hostDefaults.set(QBSSO::kTimeoutKey, plist::Value(kTimeoutSeconds)));
    host.resize(720, 480);
    host.show();
  }
  // The names of the analytics events recorded so far, with their status when they have one.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& e : analytics->events) {
      const std::string status = e.getString("evstatus");
      out.push_back(e.getString("evname") + (status.empty() ? "" : ":" + status));
    }
    return out;
  }
  void TearDown() override {
    host.hide();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AccountProcessTest::TearDown();
    receiver.reset();
  }

  QBSSO& sso() { return window->pane->sso(); }
  // The window's pictures and texts, set before SetUp (they outlive the window): keyless
  // unless a fixture hands others.
  const PaneResources* windowResources = &keylessResources();
  // What the window hands its backup pages, and the text of a key in the resources among it.
  BackupPages pages() const {
    return BackupPages(window->pane.get(), window->pane->resources(), window->pane->systemLinks(),
                       window->pane->controlTexts(), window->pane->mainLoop());
  }
  QString text(const char* key) const { return paneLocalizedString(window->pane->resources(), key); }
  SettingsReadingPage* mousePage() { return dynamic_cast<SettingsReadingPage*>(window->pane->currentViewController()); }
  // Turns the window's loop (not its clock) until `done`, within the guard.
  template <class Pred>
  bool turn(Pred done) {
    for (auto until = std::chrono::steady_clock::now() + agent::testing::kGuard; !done();) {
      if (std::chrono::steady_clock::now() > until) return false;
      animations.advanceBy(50);
      QCoreApplication::processEvents();
      if (window->loop.runOnce() == 0) std::this_thread::yield();
    }
    return true;
  }
  // A few turns with no time passing.
  void nextTurns(int n = 4) {
    for (int i = 0; i < n; ++i) {
      QCoreApplication::processEvents();
      window->loop.runOnce();
    }
  }
  // The shades laid over windows that are still up (after their fades).
  std::size_t shades() {
    animations.advanceBy(1000);
    QCoreApplication::processEvents();
    std::size_t n = 0;
    for (const auto& overlay : window->pane->modalQueue().arrayUnresponsiveOverlays())
      n += overlay && overlay->isVisible();
    return n;
  }
  // A web sign-in through a window connection of the test; the window's account
  // controller has the new cache once the agent's event has reached it.
  void signIn(bool verified, const std::string& serial = "pages") {
    agent::testing::AccountWindow other(buses->session.address());
    webSignIn(other, "WEB-" + serial, serial, verified);
    const auto reply = other.reply("WEB-" + serial);
    ASSERT_TRUE(reply && reply->getBool("succeeded")) << agentProcess->log();
    ASSERT_TRUE(turn([&] { return sso().isSignedIn() && sso().isVerified() == verified; })) << agentProcess->log();
    // The session checks that follow find it valid.
    serve("/identity/refresh", {200, tokenReply(serial + "-checked").dump(), {}, false});
  }
  // Lays a page's view into the test's window and shows it.
  void show(QWidget* view) {
    view->setParent(&host);
    view->resize(host.size());
    view->show();
  }
  // A listed path of the mouse made on `computer` at `time` by `name`.
  static std::string backupPath(const std::string& computer, const std::string& time, const std::string& name) {
    char model[16];
    std::snprintf(model, sizeof model, "%x", kMouse);
    return "/Linux/12/" + computer + "/" + model + "/0/" + time + "/" + name;
  }
  // Every request to `path` gets this reply from now on.
  void serve(const std::string& path, corv::testing::ScriptedReply reply) {
    server.handle(path, [reply](const corv::testing::RecordedRequest&) { return reply; });
  }
  void list(const std::vector<std::string>& paths) { serve("/list", {200, nlohmann::json(paths).dump(), {}, false}); }
  static corv::testing::ScriptedReply fetched(const std::string& record) {
    return {200, nlohmann::json{{"data", record}}.dump(), {}, false};
  }
  std::size_t requestsTo(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path == path;
    return n;
  }

  static constexpr int kTimeoutSeconds = 5;
  std::unique_ptr<agent::testing::ControlledReceiver> receiver;
  NoAgentLink pageLink;  // before the window, whose pages it outlives
  std::unique_ptr<WindowOnRealAgent> window;
  std::unique_ptr<FixedPageClass> mousePages;
  ManualAnimationDriver animations;
  QWidget host;
  runloop::ManualRunLoop analyticsLoop;
  ipc::InProcessNotificationCenter analyticsCenter;
  std::unique_ptr<corv::testing::RecordingQBAnalytics> analytics;
};

}  // namespace prefpane::testing
