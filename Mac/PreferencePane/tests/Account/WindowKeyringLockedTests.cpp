// The account kept in a keyring locked since the login, as a person meets it: the agent as a
// process on private buses, the test's HTTPS server as the account service and a GNOME
// Keyring daemon started without its password over the login keyring that keeps the
// sign-in (as an automatic login leaves it); the window from its desktop entry on a
// private X server with a window manager, read through its layout probe. The footer says
// the keyring is locked, not SIGN IN; its click tells the user to unlock the keyring and
// opens no browser; the unlock signs the user in, the footer shows the profile, and no
// sign-in was asked.

#include "Mac/Daemon/account/tests/KeyringProcessRig.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {
namespace {

using agent::testing::Keyring;

class WindowKeyringLocked : public agent::testing::KeyringProcessTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(setUpWith(Keyring::Collection::kLogin));
    if (IsSkipped()) return;
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  }
  void TearDown() override {
    rig.reset();
    KeyringProcessTest::TearDown();
  }
  // The requests the account service received since the `from`th.
  std::vector<std::string> pathsSince(std::size_t from) {
    std::vector<std::string> paths;
    const auto requests = server.requests();
    for (std::size_t i = from; i < requests.size(); ++i) paths.push_back(requests[i].path);
    return paths;
  }

  std::unique_ptr<corv::testing::PrivateXServer> display;
  std::unique_ptr<DesktopWindowRig> rig;
};

TEST_F(WindowKeyringLocked, TheFooterSaysTheKeyringIsLockedAndTheUnlockSignsTheUserIn) {
  BuildWindowTexts texts("en_US");
  const QString lockedTitle = paneLocalizedString(texts.resources(), "KEYRING LOCKED");
  const QString lockedText = paneLocalizedString(texts.resources(), "SSO_KEYRING_LOCKED");
  const QString signIn = paneLocalizedString(texts.resources(), "SIGN IN");
  ASSERT_NE(lockedText, "SSO_KEYRING_LOCKED") << "not in the tables";
  ASSERT_NE(lockedTitle, signIn);

  ASSERT_NO_FATAL_FAILURE(signInAndStop("kept"));
  server.reply("/identity/refresh", {200, tokenReply("unlocked").dump(), {}, false});
  serveUserInfo(true);
  ASSERT_NO_FATAL_FAILURE(startKeyring(Keyring::Collection::kLocked));
  const std::size_t requestsBefore = server.requests().size();
  startAgent(false);
  // The window opens on the agent once it holds the account as locked.
  ASSERT_TRUE(eventually([&] { return cachedAccountInfo().getBool("keyring_locked"); })) << agentProcess->log();
  ipc::DaemonAccessClient(buses->session.address())
      .setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, plist::Dictionary{{"SSOOnboardingHasRun", true}});

  display = std::make_unique<corv::testing::PrivateXServer>("1600x1200x24");
  ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
  rig = std::make_unique<DesktopWindowRig>();
  ASSERT_TRUE(rig->startDesktopFor(buses->session.address(), buses->system.address(), display->name()))
      << rig->failure();
  rig->windowEnvironment = {"CORV_IDENTITY_SETTINGS=" + identityFile.string()};
  rig->logBrowserOpens();
  ASSERT_TRUE(rig->open()) << rig->failure();

  std::optional<ProbedWidget> account;
  const auto footer = rig->probeUntil([&](const ProbedWindow& w) {
    account = w.named("SSOButton");
    // Read once the window has come to its content's size and the button to its new
    // title's (beside a load a probe can come between the title and the layout it asks).
    const bool sized = w.geometry().width() >= w.minimumSize().width() &&
                       w.geometry().height() >= w.minimumSize().height() && w.geometry().width() > 0;
    return sized && account && account->seen() && account->reachable() && account->text() == lockedTitle &&
           account->o["textFits"].toBool(true);
  });
  ASSERT_TRUE(footer) << "the footer does not say the keyring is locked: "
                      << (account ? account->describe() : std::string("no account button")) << "\n"
                      << rig->windowLog();
  const auto profile = footer->named("profileButton");
  EXPECT_FALSE(profile && profile->seen()) << profile->describe();
  for (const std::string& fault : layoutFaults(*footer)) ADD_FAILURE() << fault;

  ASSERT_TRUE(rig->click(*account));
  const auto notice = rig->probeUntil([&](const ProbedWindow& w) {
    const auto text = w.named("notificationTextOutlet");
    const auto ok = w.named("OkButtonOutlet");
    return text && text->text() == lockedText && ok && ok->reachable();
  });
  ASSERT_TRUE(notice) << "no notice says to unlock the keyring\n" << rig->windowLog();
  for (const std::string& fault : layoutFaults(*notice)) ADD_FAILURE() << fault;
  EXPECT_TRUE(rig->screenshot("window-keyring-locked")) << rig->failure();
  ASSERT_TRUE(rig->click(*notice->named("OkButtonOutlet")));
  EXPECT_TRUE(rig->probeUntil([](const ProbedWindow& w) { return !w.named("notificationTextOutlet"); }))
      << "OK leaves the notice";
  EXPECT_TRUE(rig->browserOpens().empty()) << "a sign-in was asked: " << rig->browserOpens().front();
  EXPECT_FALSE(isUserLoggedIn());

  Keyring::unlockLogin(buses->session.address());
  const auto signedIn = rig->probeUntil([](const ProbedWindow& w) {
    const auto shown = w.named("profileButton");
    const auto button = w.named("SSOButton");
    return shown && shown->seen() && shown->reachable() && !(button && button->seen());
  });
  EXPECT_TRUE(signedIn) << "the footer does not show the profile after the unlock\n"
                        << rig->windowLog() << agentProcess->log();
  EXPECT_TRUE(isUserLoggedIn()) << agentProcess->log();
  EXPECT_TRUE(rig->browserOpens().empty()) << "a sign-in was asked: " << rig->browserOpens().front();
  for (const std::string& path : pathsSince(requestsBefore))
    EXPECT_NE(path, "/identity/oauth2/token") << "the account was signed in again";
  rig->close();
  EXPECT_EQ(rig->window->waitForExit(), 0) << rig->windowLog();
  expectNoSecretsLogged();
}

}  // namespace
}  // namespace prefpane::testing
