// The Backups page's states through the running agent: signed out, unverified, verified,
// an expired sign-in and a sign-in check that times out; the unverified page's resend and
// subscription.

#include <cmath>

#include "Mac/Common/AppKitAdditions/ViewAlpha.h"
#include "Mac/PreferencePane/Account/SubscriptionCache.h"
#include "Mac/CorvUIControls/CorvaneWebKitTextField.h"
#include "Mac/PreferencePane/Backup/MoreSettingsBackups.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsDeviceViewController.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsServices.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsViewController.h"
#include "Mac/PreferencePane/tests/Backup/BackupPagesOnRealAgent.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane::testing {
namespace {

using State = MoreSettingsBackups::State;

class BackupSettingsPages : public BackupPagesOnRealAgent {
 protected:
  void TearDown() override {
    page.reset();
    BackupPagesOnRealAgent::TearDown();
  }
  // The container made and shown as the More Settings sheet shows it.
  void appear() {
    page = std::make_unique<MoreSettingsBackups>(pages());
    requestsBeforeShown = sso().pendingRequestCount();
    show(page->view());
  }
  void grab(const char* name) { host.grab().save(QString("backup-pages-%1.png").arg(name)); }
  std::unique_ptr<MoreSettingsBackups> page;
  std::size_t requestsBeforeShown = 0;
};

TEST_F(BackupSettingsPages, ASignedOutUserSeesTheSignedOutPageAtOnceWithoutASessionCheck) {
  appear();
  // At once: no turn of the loop, no request waiting, no spinner.
  EXPECT_EQ(page->state(), State::SignedOut);
  ASSERT_NE(page->signedOutVC(), nullptr);
  EXPECT_EQ(page->topView(), page->signedOutVC()->view());
  EXPECT_EQ(sso().pendingRequestCount(), requestsBeforeShown);
  EXPECT_FALSE(page->spinner()->isAnimating());
  EXPECT_FALSE(page->spinner()->isVisible()) << "a spinner for a check never made";
  grab("signed-out");
  // Shown again, a new page replaces the first; never two at once.
  page->view()->hide();
  EXPECT_EQ(page->topView()->parent(), nullptr);
  page->view()->show();
  ASSERT_NE(page->signedOutVC(), nullptr);
  EXPECT_EQ(page->view()->findChildren<QWidget*>("MoreSettingsBackupsSignedOut", Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(BackupSettingsPages, AnUnverifiedAccountShowsItsPageAndBadgeAndEachOfItsRequestsEnds) {
  ASSERT_NO_FATAL_FAILURE(signIn(false));
  window->pane->profileButton()->setShowBadge(false);
  appear();
  EXPECT_EQ(page->state(), State::Confirming);
  EXPECT_TRUE(page->spinner()->isAnimating());
  ASSERT_TRUE(turn([&] { return page->state() != State::Confirming; })) << agentProcess->log();
  ASSERT_EQ(page->state(), State::Unverified);
  EXPECT_FALSE(page->spinner()->isAnimating());
  EXPECT_TRUE(window->pane->profileButton()->showBadge());
  MoreSettingsBackupsUnverified* unverified = page->notVerifiedVC();
  ASSERT_NE(unverified, nullptr);
  EXPECT_EQ(unverified->userNameOutlet()->stringValue(), "Tamsin Vell");
  EXPECT_EQ(unverified->userEmailOutlet()->stringValue().toStdString(), agent::testing::kTestEmail);
  EXPECT_EQ(unverified->subscriptionOutlet()->state(), CorvaneCheckboxView::Off);
  EXPECT_FALSE(unverified->resendErrMsgTxt()->isVisible());
  grab("unverified");

  // The news checkbox: disabled until its reply, which this system never sends; at the
  // window's time-out it is enabled again and nothing is stored.
  QTest::mouseClick(unverified->subscriptionOutlet(), Qt::LeftButton);
  EXPECT_EQ(unverified->subscriptionOutlet()->state(), CorvaneCheckboxView::On);
  EXPECT_FALSE(unverified->subscriptionOutlet()->isEnabled());
  window->loop.advance(std::chrono::seconds(kTimeoutSeconds) - 100ms);
  EXPECT_FALSE(unverified->subscriptionOutlet()->isEnabled());
  window->loop.advance(200ms);
  EXPECT_TRUE(unverified->subscriptionOutlet()->isEnabled());
  EXPECT_EQ(unverified->subscriptionOutlet()->state(), CorvaneCheckboxView::On);
  EXPECT_FALSE(globalSettings().contains(SubscriptionCache::kDaemonKeySSOEmailSubscriptionCache));

  // The resend: the service's answer reaches the result line and the shade goes.
  serve("/identity/resendVerificationEmail", {200, "{}", {}, false});
  QTest::mouseClick(unverified->resendOutlet(), Qt::LeftButton);
  EXPECT_FALSE(unverified->resendOutlet()->isEnabled());
  EXPECT_EQ(shades(), 1u);
  ASSERT_TRUE(turn([&] { return unverified->resendOutlet()->isEnabled(); })) << agentProcess->log();
  EXPECT_TRUE(unverified->resendErrMsgTxt()->isVisible());
  const QString result = unverified->resendErrMsgTxt()->stringValue();
  EXPECT_TRUE(result == text("CONFIRMATION_EMAIL_SENT") || result == text("SOMETHING_WENT_WRONG"))
      << result.toStdString();
  EXPECT_EQ(shades(), 0u);
  grab("unverified-resent");
}

TEST_F(BackupSettingsPages, AVerifiedAccountShowsTheOverviewClearsTheBadgeAndListsTheBackups) {
  ASSERT_NO_FATAL_FAILURE(signIn(true));
  list({backupPath("c0ffee", "20261102T101500Z", "quill-desk::Quillmere::QM-7::")});
  window->pane->profileButton()->setShowBadge(true);
  appear();
  ASSERT_TRUE(turn([&] { return page->state() != State::Confirming; })) << agentProcess->log();
  ASSERT_EQ(page->state(), State::Overview);
  EXPECT_FALSE(window->pane->profileButton()->showBadge());
  MoreSettingsBackupsOverview* overview = page->backupsOverviewVC();
  ASSERT_NE(overview, nullptr);
  ASSERT_TRUE(turn([&] { return overview->backups().size() == 1; })) << agentProcess->log();
  ASSERT_TRUE(turn([&] { return overview->lastBackup()->stringValue().startsWith("Last backup on"); }));
  EXPECT_TRUE(overview->restoreButton()->isEnabled());
  grab("overview");
}

TEST_F(BackupSettingsPages, AnExpiredSignInIsSignedOutAndTheSignedOutPageSaysSo) {
  ASSERT_NO_FATAL_FAILURE(signIn(true));
  serve("/identity/refresh", {401, R"({"error":"invalid_grant"})", {}, false});
  serve("/identity/signout", {200, "", {}, false});
  appear();
  ASSERT_TRUE(turn([&] { return page->state() != State::Confirming; })) << agentProcess->log();
  ASSERT_TRUE(turn([&] { return page->state() == State::SignedOut; })) << MoreSettingsBackups::stateName(page->state());
  EXPECT_EQ(page->signedOutVC()->msgTextOutlet()->stringValue(), text("LOGIN_NEEDED_IN_BACKUPS"));
  EXPECT_FALSE(isUserLoggedIn());
  // The footer's account button is back, the profile button gone.
  EXPECT_EQ(corv::alphaValue(*window->pane->SSOButton()), 1.0);
  EXPECT_EQ(corv::alphaValue(*window->pane->profileButton()), 0.0);
  grab("signed-out-expired");
}

TEST_F(BackupSettingsPages, ASessionCheckThatTimesOutLeavesThePageEmptyWithTheSpinnerStopped) {
  ASSERT_NO_FATAL_FAILURE(signIn(true));
  serve("/identity/refresh", {200, "", {}, true});  // the service does not answer
  appear();
  ASSERT_TRUE(turn([&] { return requestsTo("/identity/refresh") > 0; })) << agentProcess->log();
  EXPECT_EQ(page->state(), State::Confirming);
  window->loop.advance(std::chrono::seconds(kTimeoutSeconds) + 10ms);
  ASSERT_TRUE(turn([&] { return page->state() != State::Confirming; }));
  EXPECT_EQ(page->state(), State::Idle);
  EXPECT_EQ(page->topView(), nullptr);
  EXPECT_FALSE(page->spinner()->isAnimating());
  server.releaseHeld();
  grab("idle");
}

// The More Settings sheet of the mouse's page lists the Backups page; shown, it restyles
// the sheet's OK button as a secondary button until another page is chosen.
TEST_F(BackupSettingsPages, TheMoreSettingsSheetShowsTheBackupsPageWithASecondaryOkButton) {
  window->pane->resizeAnimation();
  for (int i = 0; i < 4; ++i) animations.advanceBy(300);
  window->pane->showMoreSettingsWithAdditionalSettings(
      std::make_shared<MoreSettingsDeviceViewController>(*mousePages, MoreSettingsServices::ofPane(*window->pane)), {});
  MoreSettingsViewController* sheet = nullptr;
  ASSERT_TRUE(turn([&] {
    const auto& shown = window->pane->modalQueue().arrayModalViewControllers();
    sheet = shown.empty() ? nullptr : dynamic_cast<MoreSettingsViewController*>(shown.front().get());
    return sheet && sheet->okButton();
  }));
  int backups = -1;
  for (std::size_t i = 0; i < sheet->arraySettingsControllers().size(); ++i)
    if (dynamic_cast<MoreSettingsBackups*>(sheet->arraySettingsControllers()[i].get())) backups = static_cast<int>(i);
  ASSERT_GE(backups, 0);
  const auto style = [&] { return sheet->okButton()->property(QBStyleSheet::kStyleSheetKeyProperty).toString(); };
  EXPECT_EQ(style(), "mainButtonStyleSheet");
  sheet->selectControllerAtIndex(backups);
  auto* shownPage = dynamic_cast<MoreSettingsBackups*>(sheet->currentlySelectedController());
  ASSERT_NE(shownPage, nullptr);
  EXPECT_EQ(shownPage->state(), State::SignedOut);
  EXPECT_EQ(style(), "secondaryButtonStyleSheet");
  // Its text shows whole at the page's width, and no spinner waits for a check never made.
  ASSERT_TRUE(turn([&] { return shownPage->signedOutVC()->msgTextOutlet()->isVisible(); }));
  const CorvaneTextFieldView* text = shownPage->signedOutVC()->msgTextOutlet();
  EXPECT_GE(text->height(), std::ceil(text->attributedStringValue().sizeForWidth(text->width() - 2).height()))
      << text->stringValue().toStdString() << " at " << text->width() << "x" << text->height();
  // The creation line below it is set in the page's text size, not the browser's default
  // (which drew it twice as tall as the message's lines).
  CorvaneWebKitTextField* creation = shownPage->signedOutVC()->createIdLinkTxt();
  const double messageLine = text->attributedStringValue().sizeForWidth(1e4).height();
  EXPECT_LE(creation->intrinsicContentSize().height(), messageLine * 1.5)
      << "the creation line at " << creation->width() << " px is " << creation->intrinsicContentSize().height()
      << " px tall; a line of the message is " << messageLine << " px";
  EXPECT_FALSE(shownPage->spinner()->isVisible());
  sheet->okButton()->window()->grab().save("backup-pages-more-settings-sheet.png");
  sheet->selectControllerAtIndex(0);
  EXPECT_EQ(style(), "mainButtonStyleSheet");
  ASSERT_NE(shownPage->topView(), nullptr);
  EXPECT_EQ(shownPage->topView()->parent(), nullptr);
  sheet->closeSheet();
}

}  // namespace
}  // namespace prefpane::testing
