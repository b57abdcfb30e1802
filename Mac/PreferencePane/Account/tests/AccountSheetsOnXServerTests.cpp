// The account sheet's texts as a person sees them, on a private X server under a window
// manager, over the fake agent: the "sign-in not kept" sheet shows all of its text above
// its buttons, the views show the texts their controller was made with, and a sign-out the
// agent could not keep (the keyring locked) leaves the profile sheet open with the agent's
// message on it. Layout is read from the widgets (inside the sheet, not covered:
// QApplication::widgetAt), never from pixels; each sheet is grabbed to a PNG beside the
// test.

#include <string>

#include "Mac/PreferencePane/Account/QBSSOFailureViewController.h"
#include "Mac/PreferencePane/Account/QBSSOSheet.h"
#include "Mac/PreferencePane/Account/QBSSOUserProfile.h"
#include "Mac/PreferencePane/Account/tests/AccountSheetOnFakeAgent.h"
#include "Mac/PreferencePane/Account/tests/AccountSheetsOnScreen.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"

namespace prefpane::testing {
namespace {

class AccountSheetsOnXServer : public AccountSheetsOnXServerOf<AccountSheetOnFakeAgent> {};

TEST_F(AccountSheetsOnXServer, TheSignInNotKeptSheetShowsItsWholeTextAboveItsButtons) {
  for (const char* locale : {"en_US", "ja_JP"}) {
    SCOPED_TRACE(locale);
    BuildWindowTexts texts(locale);
    // An account controller over the window with the texts of the locale.
    QBSSO controller(window.get(), *link, texts.resources(), recordedLinks.links, loop, {}, nullptr);
    controller.failureViewController().setNotKept(true);
    controller.showFailureView();
    animations.advanceBy(600);
    ASSERT_TRUE(turnUntil([&] { return controller.currentContentView() == controller.failureViewController().view(); }));
    QBSSOSheet* sheet = controller.window();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(turnUntil([&] { return shown(sheet); })) << "the sheet is not shown";
    QBSSOFailureViewController& failure = controller.failureViewController();
    ASSERT_EQ(failure.fnameTxtOutlet()->stringValue(), paneLocalizedString(texts.resources(), "SSO_SIGN_IN_NOT_KEPT"));
    ASSERT_NE(paneLocalizedString(texts.resources(), "SSO_SIGN_IN_NOT_KEPT"), "SSO_SIGN_IN_NOT_KEPT")
        << "the build's texts are not there";
    sheet->grab().save(QString("account-sign-in-not-kept-x11-%1.png").arg(locale));
    for (const std::string& fault : textFaults(sheet, failure.fnameTxtOutlet(),
                                               {failure.loginButton(), failure.view()->findChild<QWidget*>("closeButton")}))
      ADD_FAILURE() << fault;
    controller.close();
    animations.advanceBy(600);
    ASSERT_TRUE(turnUntil([&] { return !controller.busy(); }));
  }
}

// The sheet's views show the texts of the resources their controller was made with, not the
// window's: Japanese ones handed, the window's English.
TEST_F(AccountSheetsOnXServer, TheViewsShowTheTextsTheirControllerWasMadeWith) {
  const PaneResources japanese(CORV_PREFPANE_RESOURCES_DIR, corv::readResourceKeyFile(CORV_RESOURCE_KEY_FILE),
                               corv::BrandDomains{}, corv::Locale("ja_JP"));
  ASSERT_TRUE(japanese.hasKey()) << CORV_RESOURCE_KEY_FILE;
  QBSSO controller(window.get(), *link, japanese, recordedLinks.links, loop, {}, nullptr);
  QBSSOFailureViewController& failure = controller.failureViewController();
  ASSERT_NE(failure.view(), nullptr);
  EXPECT_EQ(failure.loginButton()->attributedTitle().string(), QString::fromUtf8("\u30b5\u30a4\u30f3\u30a4\u30f3"));
  EXPECT_EQ(failure.fnameTxtOutlet()->stringValue(), paneLocalizedString(japanese, "SSO_SIGN_IN_FAILED"));
  EXPECT_NE(failure.fnameTxtOutlet()->stringValue(),
            paneLocalizedString(englishTexts.resources(), "SSO_SIGN_IN_FAILED"));
}

TEST_F(AccountSheetsOnXServer, ASignOutTheAgentCouldNotKeepLeavesTheProfileSayingWhy) {
  BuildWindowTexts texts;
  sso().getInfo([](bool, const plist::Dictionary&, const std::string&) {});
  reply(requestOf("SSOGetInfo"), true, kSignedIn);
  ASSERT_TRUE(sso().isSignedIn());
  QBSSOUserProfile& profile = sso().profileViewController();
  ASSERT_TRUE(sso().openInParentWindowWithViewCompletionBlock(window->mainView(), profile.view(), [] {}));
  profile.viewWillAppear();
  animations.advanceBy(600);
  QBSSOSheet* sheet = sso().window();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(turnUntil([&] { return shown(sheet) && sso().currentContentView() == profile.view(); }));
  profile.logOutOutlet()->click();
  syncWithAgent();
  const auto signOuts = agent->recordedCalls("SSOSignOutManualAction");
  ASSERT_EQ(signOuts.size(), 1u);
  const std::string why = kSignOutNotKept;
  agentCouldNotKeepSignOut(signOuts[0].arguments.at(0).stringOr(""));
  EXPECT_FALSE(QBSSOUserProfile::signOutInProgress());
  ASSERT_TRUE(turnUntil([&] { return profile.errorMessageOutlet()->isVisible(); })) << "the agent's message is not shown";
  EXPECT_EQ(profile.errorMessageOutlet()->stringValue().toStdString(), why);
  EXPECT_EQ(sso().currentContentView(), profile.view()) << "the sheet closed over the message";
  EXPECT_TRUE(shown(sheet));
  sheet->grab().save("account-sign-out-not-kept-x11.png");
  for (const std::string& fault : textFaults(sheet, profile.errorMessageOutlet(), {profile.logOutOutlet()}))
    ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace prefpane::testing

int main(int argc, char** argv) { return prefpane::testing::runTestsOnPrivateXServer(argc, argv); }
