#pragma once
// The account controller and its sheet over the fake agent on a private bus, without the
// window's shell: the controller made as the window makes it, over the window's link to the
// agent, for a top-level view of 800 x 600 that stands in for the window (its notice queue,
// the host's defaults, a device page shown in it, a profile button); a recording launcher
// stands in for the browser, the window's loop is a manual loop on a fake clock, and the
// agent's account messages are sent from the agent's own connection as the test says.

#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/tests/ManualAnimationDriver.h"
#include "Mac/PreferencePane/Account/AccountWindow.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Account/tests/AccountConversation.h"
#include "Mac/PreferencePane/AgentLink/DBusAgentBus.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Notices/NoticeCatalogue.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"
#include "Mac/PreferencePane/tests/ScriptedAgentBus.h"
#include "Mac/PreferencePane/tests/TurnUntil.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"
#include "testing/agent/ServedAgent.h"

namespace prefpane::testing {

// What the account controller asks of the window that owns it, for a view of 800 x 600 with
// a device page shown in it: the notice queue over the view (its notices made as the
// window's catalogue makes them), the host's defaults and a profile button. What the
// controller tells the window's footer is recorded.
class AccountWindowOnScreen final : public AccountWindow {
 public:
  AccountWindowOnScreen(runloop::RunLoop& loop, defaults::UserDefaults& hostDefaults,
                        NoticeCatalogue::Surroundings notices)
      : loop_(loop), hostDefaults_(hostDefaults), view_(new QWidget) {
    view_->setObjectName("preferenceView");
    view_->resize(800, 600);
    profileButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", view_);
    profileButton_->setObjectName("profileButton");
    queue_ = std::make_unique<ModalNotificationQueue>(
        ModalNotificationQueue::Context{&loop, [this] { return view_; }, [] { return false; }, [this] { return view_; },
                                        [notices](const plist::Dictionary& settings) {
                                          return NoticeCatalogue::modalNotificationDialog(settings, notices);
                                        }});
  }
  ~AccountWindowOnScreen() override {
    queue_.reset();
    delete view_;
  }
  AccountWindowOnScreen(const AccountWindowOnScreen&) = delete;
  AccountWindowOnScreen& operator=(const AccountWindowOnScreen&) = delete;

  // The view the window shows.
  QWidget* mainView() const { return view_; }

  runloop::RunLoop* loop() const override { return &loop_; }
  ModalNotificationQueue& modalQueue() override { return *queue_; }
  QWidget* mainWindow() const override { return view_->window(); }
  defaults::UserDefaults* hostDefaults() const override { return &hostDefaults_; }
  std::shared_ptr<PrefDeviceModel> activeDevice() const override { return device; }
  bool isPageShown() const override { return true; }
  QWidget* pageWindow() const override { return view_->window(); }
  CorvaneRoundedButtonView* profileButton() const override { return profileButton_; }
  void updateProfileUnverifiedBadge() override { ++badgeUpdates; }
  void updateLoggedInUI(bool signedIn) override { footerStates.push_back(signedIn); }

  std::shared_ptr<PrefDeviceModel> device;  // the device shown (null: none)
  std::vector<bool> footerStates;           // each signed-in state the footer was told, in order
  int badgeUpdates = 0;

 private:
  runloop::RunLoop& loop_;
  defaults::UserDefaults& hostDefaults_;
  QWidget* view_;
  CorvaneRoundedButtonView* profileButton_;
  std::unique_ptr<ModalNotificationQueue> queue_;
};

class AccountSheetOnFakeAgent : public ::testing::Test, public AccountConversation<AccountSheetOnFakeAgent> {
 protected:
  friend class AccountConversation<AccountSheetOnFakeAgent>;

  void SetUp() override {
    if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    bus = std::make_unique<ipc::testing::PrivateBus>();
    writeIdentitySettings(folder / "identity.conf");
    startFakeAgent();
    // The sign-in onboarding has run: the account button goes to the session check.
    recordIntroductionAsRun(true);
    paneBus = std::make_unique<DBusAgentBus>(loop, bus->address(), corv::testing::patience());
    link = windowLinkOn(loop, *paneBus, hostDefaults, folder.path());
    window = std::make_unique<AccountWindowOnScreen>(
        loop, hostDefaults,
        NoticeCatalogue::Surroundings{*link, *windowResources, recordedLinks.links, folder.path(), loop, controlTexts});
    controller = std::make_unique<QBSSO>(window.get(), *link, *windowResources, recordedLinks.links, loop,
                                         signInOnboarder, nullptr);
    // The window tells its controller once it reaches the agent.
    ASSERT_TRUE(turnUntil([&] { return link->daemonProxy() != nullptr; })) << "the window's link reaches the agent";
    controller->daemonConnected();
    syncWithAgent();
    agent->clearCalls();
    countAccountMessages();
  }
  // The fake agent of the test (its account neighbour as the test needs it).
  virtual void startFakeAgent() { agent = std::make_unique<agent::testing::ServedAgent>(bus->address()); }
  void TearDown() override {
    stopCountingAccountMessages();
    forgetIdentitySettings();
    controller.reset();
    window.reset();
    link.reset();
    paneBus.reset();
    agent.reset();
  }
  QBSSO& sso() { return *controller; }
  // The view that stands in for the window.
  QWidget* windowView() { return window->mainView(); }
  // Waits until the agent has taken every call sent before (one-way ones too): calls of
  // one connection are served in order.
  void syncWithAgent() {
    auto proxy = link->daemonProxy();
    ASSERT_NE(proxy, nullptr);
    proxy->getDaemonVersion();
  }
  template <class Pred>
  bool turnUntil(Pred done) {
    return prefpane::testing::turnUntil(loop, done);
  }

  // Its pictures and texts, set before the controller is made: none read (every text its
  // key) or a test's own.
  const PaneResources* windowResources = &keylessResources();
  std::shared_ptr<const corv::ui::UIStrings> controlTexts = installedControlTexts();  // the texts its notices read
  QBSSO::OnboarderMaker signInOnboarder;  // its sign-in introduction's presenter; empty: none
  RecordedLinks recordedLinks;            // what its links open: recorded, never started
  corv::testing::TempDir folder;
  std::unique_ptr<ipc::testing::PrivateBus> bus;
  runloop::ManualRunLoop loop;
  defaults::UserDefaults hostDefaults{"com.corvane.brivel", folder / "defaults"};
  std::unique_ptr<agent::testing::ServedAgent> agent;
  std::unique_ptr<DBusAgentBus> paneBus;
  std::unique_ptr<QBUIDaemonInterface> link;
  std::unique_ptr<AccountWindowOnScreen> window;
  std::unique_ptr<QBSSO> controller;
  CapturedLog log;
  // The browser: the launcher under the opener the controller is made with.
  desktop::RecordingLauncher* const browser = &recordedLinks.launcher;
  ManualAnimationDriver animations;
};

}  // namespace prefpane::testing
