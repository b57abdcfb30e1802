// The window's account controls over the fake agent: the footer's account and profile
// buttons as the profile's one sign-out at a time, an invalid session's sign-out and the
// agent's sign-in event leave them, the login-needed notice in the window's queue, and the
// footer's sign-in at each click and after the window's own offer of the sign-in
// introduction.

#include "Mac/Common/AppKitAdditions/ViewAlpha.h"
#include "Mac/PreferencePane/Account/QBSSOFailureViewController.h"
#include "Mac/PreferencePane/Account/QBSSOSheet.h"
#include "Mac/PreferencePane/Account/QBSSOSuccessViewController.h"
#include "Mac/PreferencePane/Account/QBSSOUserProfile.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"
#include "Mac/PreferencePane/tests/Account/AccountSheetInWindow.h"

namespace prefpane::testing {
namespace {

// Kept as an artifact beside the test, as the other sheet states are.
void grab(QWidget* sheet, const std::string& name) {
  if (sheet) sheet->grab().save(QString::fromStdString("account-" + name + ".png"));
}

class AccountSheetOfSignedInUser : public AccountSheetInWindow {
 protected:
  // The agent reports a user signed in; the test answers the session check.
  void startFakeAgent() override { startAgentWithSignedInUser(kVerifiedUser); }
  QWidget* pageWindow() { return pane->currentViewController()->view()->window(); }
};

// A new user: the agent has not recorded the sign-in introduction as run.
class AccountSheetOfNewUser : public AccountSheetInWindow {
 protected:
  void SetUp() override {
    AccountSheetInWindow::SetUp();
    if (IsSkipped()) return;
    recordIntroductionAsRun(false);
    syncWithAgent();
  }
};

TEST_F(AccountSheetInWindow, TheProfileSendsOneSignOutUntilTheAgentAnswers) {
  sso().getInfo([](bool, const plist::Dictionary&, const std::string&) {});
  reply(requestOf("SSOGetInfo"), true, kSignedIn);
  ASSERT_TRUE(sso().isSignedIn());
  QBSSOUserProfile& profile = sso().profileViewController();
  sso().switchToView(profile.view());
  profile.viewWillAppear();
  EXPECT_EQ(profile.userNameOutlet()->stringValue(), "jane doe");
  EXPECT_EQ(profile.userEmailOutlet()->stringValue(), "jane.doe@example.invalid");
  EXPECT_EQ(profile.subscriptionOutlet()->state(), CorvaneCheckboxView::Off);  // no cache entry
  grab(sso().window(), "profile");
  sso().drapeUpForWindow(sso().window());
  EXPECT_TRUE(sso().drapeIsUp());
  grab(sso().window(), "profile-under-drape");
  sso().drapeDown();
  EXPECT_FALSE(sso().drapeIsUp());

  profile.logOutOutlet()->click();
  profile.logOutOutlet()->click();
  EXPECT_TRUE(QBSSOUserProfile::signOutInProgress());
  syncWithAgent();
  const auto signOuts = agent->recordedCalls("SSOSignOutManualAction");
  ASSERT_EQ(signOuts.size(), 1u);
  EXPECT_EQ(signOuts[0].arguments.at(1).boolOr(false), true);  // manual
  reply(signOuts[0].arguments.at(0).stringOr(""), true, plist::Dictionary{{"clear_cache", true}});
  EXPECT_FALSE(QBSSOUserProfile::signOutInProgress());
  EXPECT_FALSE(sso().isSignedIn());
  EXPECT_EQ(corv::alphaValue(*pane->SSOButton()), 1.0);  // the footer shows signed out
}

TEST_F(AccountSheetOfSignedInUser, AnInvalidSessionSignsOutAndAsksTheUserToSignInAgain) {
  ASSERT_TRUE(sso().openInParentWindowCompletionBlock(pageWindow(), {}));
  reply(requestOf("SSOValidateLogin"), false, plist::Dictionary{{"error_code", 401}});
  EXPECT_TRUE(log.has(3, "QBSSO: openInParentWindow  401 received!"));
  syncWithAgent();
  const auto signOuts = agent->recordedCalls("SSOSignOutManualAction");
  ASSERT_EQ(signOuts.size(), 1u);
  EXPECT_FALSE(signOuts[0].arguments.at(1).boolOr(true));  // the program's, not the user's
  reply(signOuts[0].arguments.at(0).stringOr(""), true, plist::Dictionary{{"clear_cache", true}});
  for (int i = 0; i < 4; ++i) animations.advanceBy(300);
  EXPECT_TRUE(sso().busy());  // the login-needed notice is up
  EXPECT_EQ(corv::alphaValue(*pane->SSOButton()), 1.0);
  const auto& shown = pane->modalQueue().arrayModalViewControllers();
  ASSERT_FALSE(shown.empty());
  auto* notice = dynamic_cast<GenericModalNotificationViewController*>(shown.front().get());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->notificationText(), paneLocalizedString(pane->resources(), "LOGIN_NEEDED_NOTIF"));
  // Kept as an artifact beside the test, as the other sheet states are.
  notice->preloadUI();
  ASSERT_NE(notice->sheet(), nullptr);
  EXPECT_TRUE(notice->sheet()->grab().save("account-login-needed.png"));
}

TEST_F(AccountSheetOfSignedInUser, TheAgentsSignInEventReloadsTheCacheAndTheFooter) {
  pane->updateLoggedInUI(false);
  agent->postNotification(QBSSO::kEventNotification, {});
  ASSERT_TRUE(turnUntil([&] { return corv::alphaValue(*pane->profileButton()) == 1.0; }));
  EXPECT_TRUE(sso().isSignedIn());
  EXPECT_EQ(sso().email(), "orla.brenn@example.invalid");
}

// The browser's redirect with no sign-in started shows the failure sheet; closed before the
// window's shade has faded in for it, that sheet ends at its turn without taking the view of
// the sign-in that follows: the success shows, on the sheet the queue shows.
TEST_F(AccountSheetInWindow, AResultClosedBeforeItsTurnLeavesTheNextResultItsView) {
  const std::string redirect = "com.corvane.brivel://cidpauth?code=c0de-Quill";
  pane->handleGetURLEvent(redirect);
  ASSERT_EQ(sso().currentContentView(), sso().failureViewController().view());
  sso().close();
  sso().openWebSSOBrowser();
  ASSERT_EQ(opened().size(), 1u);
  pane->handleGetURLEvent(redirect);
  reply(requestOf("SSOSignInWithWebSSOCodeVerifierChallangeRequest"), true, kSignedIn);
  ASSERT_EQ(sso().currentContentView(), sso().successViewController().view());
  // The closed sheet's turn, then the success's.
  const auto& shown = pane->modalQueue().arrayModalViewControllers();
  ASSERT_TRUE(turnUntil([&] {
    animations.advanceBy(50);
    return shown.size() == 1u && shown.front()->sheet() && shown.front()->sheet()->isVisible();
  }));
  EXPECT_EQ(shown.front()->sheet(), sso().window());
  EXPECT_EQ(sso().currentContentView(), sso().successViewController().view());
  EXPECT_TRUE(sso().successViewController().view()->isVisibleTo(shown.front()->sheet()));
  EXPECT_TRUE(sso().busy());
}

TEST_F(AccountSheetOfNewUser, TheFooterSignInCallsTheBrowserAtEachClick) {
  for (std::size_t click = 1; click <= 2; ++click) {
    pane->SSOButton()->click();
    ASSERT_TRUE(turnUntil([&] { return opened().size() == click; })) << "click " << click;
    EXPECT_FALSE(sso().busy());
  }
  // The window's offer, which shows nothing here, leaves the button working too.
  pane->showSSOOnboardingIfNeeded();
  pane->SSOButton()->click();
  EXPECT_TRUE(turnUntil([&] { return opened().size() == 3u; }));
}

}  // namespace
}  // namespace prefpane::testing
