// The window's account button as a person uses it, on a private X server under a window
// manager, over the fake agent: the session check finds the session invalid, the window
// signs out by itself and the agent could not keep the sign-out (the keyring locked): the
// notice says so with the window's own heading and text, all of it above its button, and
// the agent's reason goes to the window's log. Layout is read from
// the widgets (inside the sheet, not covered: QApplication::widgetAt), never from pixels;
// the notice is grabbed to a PNG beside the test.

#include <QTest>

#include <string>

#include "Mac/Common/AppKitAdditions/ViewAlpha.h"
#include "Mac/PreferencePane/Account/tests/AccountSheetsOnScreen.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"
#include "Mac/PreferencePane/tests/Account/AccountSheetInWindow.h"

namespace prefpane::testing {
namespace {

class AccountSheetsOnXServer : public AccountSheetsOnXServerOf<AccountSheetInWindow> {};

// A user the agent holds signed in: the account button goes to the session check.
class AccountSheetsOfSignedInUserOnXServer : public AccountSheetsOnXServer {
 protected:
  void startFakeAgent() override { startAgentWithSignedInUser(kSignedIn); }
};

// The person opens the account sheet, the session check finds the session no longer valid
// and the window signs out by itself; the agent answers that it could not keep the sign-out
// (the keyring locked): a notice with the window's heading and text says it, the agent's
// words only in the log, and its OK ends it.
TEST_F(AccountSheetsOfSignedInUserOnXServer, AnAutomaticSignOutTheAgentCouldNotKeepIsSaidInANotice) {
  CorvaneRoundedButtonView* account =
      corv::alphaValue(*pane->profileButton()) == 1.0 ? pane->profileButton() : pane->SSOButton();
  QTest::mouseClick(account, Qt::LeftButton);
  reply(requestOf("SSOValidateLogin"), false, plist::Dictionary{{"error_code", 401}});
  syncWithAgent();
  const auto signOuts = agent->recordedCalls("SSOSignOutManualAction");
  ASSERT_EQ(signOuts.size(), 1u);
  EXPECT_FALSE(signOuts[0].arguments.at(1).boolOr(true)) << "the window's sign-out is the program's, not the user's";
  const std::string why = kSignOutNotKept;
  agentCouldNotKeepSignOut(signOuts[0].arguments.at(0).stringOr(""));
  for (int i = 0; i < 4; ++i) animations.advanceBy(300);
  const auto& queued = pane->modalQueue().arrayModalViewControllers();
  ASSERT_FALSE(queued.empty()) << "the sign-out's failure ended without a sheet";
  auto* notice = dynamic_cast<GenericModalNotificationWithTitleViewController*>(queued.front().get());
  ASSERT_NE(notice, nullptr) << "the notice has no heading";
  ASSERT_TRUE(turnUntil([&] { return notice->sheet() && shown(notice->sheet()); })) << "the notice is not shown";
  QWidget* sheet = notice->sheet();
  auto* text = sheet->findChild<CorvaneTextFieldView*>("notificationTextOutlet");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(notice->titleTextOutlet(), nullptr);
  const PaneResources& texts = englishTexts.resources();
  EXPECT_EQ(notice->titleTextOutlet()->stringValue(), paneLocalizedString(texts, "SSO_SIGN_OUT_FAILED_TITLE"));
  EXPECT_EQ(text->stringValue(), paneLocalizedString(texts, "SSO_SIGN_OUT_FAILED"));
  EXPECT_NE(paneLocalizedString(texts, "SSO_SIGN_OUT_FAILED"), "SSO_SIGN_OUT_FAILED") << "the build's texts lack it";
  EXPECT_TRUE(log.has(0, why)) << "the agent's reason is not in the window's log";
  EXPECT_TRUE(sso().busy());
  sheet->grab().save("account-automatic-sign-out-not-kept-x11.png");
  for (const std::string& fault : textFaults(sheet, text, {notice->OkButtonOutlet()})) ADD_FAILURE() << fault;
  for (const std::string& fault : textFaults(sheet, notice->titleTextOutlet(), {notice->OkButtonOutlet()}))
    ADD_FAILURE() << fault;
  EXPECT_EQ(notice->cancelButtonOutlet(), nullptr) << "a notice of what happened has nothing to cancel";
  QTest::mouseClick(notice->OkButtonOutlet(), Qt::LeftButton);
  for (int i = 0; i < 4; ++i) animations.advanceBy(300);
  EXPECT_TRUE(turnUntil([&] { return !sso().busy(); })) << "the notice's end did not end the opening";
  EXPECT_TRUE(opened().empty()) << "nothing asks the browser to sign in over a sign-out that failed";
}

}  // namespace
}  // namespace prefpane::testing

int main(int argc, char** argv) { return prefpane::testing::runTestsOnPrivateXServer(argc, argv); }
