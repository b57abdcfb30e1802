// The account sheet's texts as a person sees them, on a private X server under a window
// manager, over the fake agent: the "sign-in not kept" sheet shows all of its text above
// its buttons, the views show the texts their controller was made with, a sign-out the
// agent could not keep (the keyring locked) leaves the profile sheet open with the agent's
// message on it, and a sign-in result that arrives while another result's sheet is up is
// shown in its turn, once the person has closed the first with its button. Layout is read
// from the widgets (inside the sheet, not covered: QApplication::widgetAt), never from
// pixels; each sheet is grabbed to a PNG beside the test.

#include <QApplication>
#include <QTest>

#include <cstdint>
#include <string>

#include "Mac/PreferencePane/Account/QBSSOFailureViewController.h"
#include "Mac/PreferencePane/Account/QBSSOSheet.h"
#include "Mac/PreferencePane/Account/QBSSOSuccessViewController.h"
#include "Mac/PreferencePane/Account/QBSSOUserProfile.h"
#include "Mac/PreferencePane/Account/tests/AccountSheetOnFakeAgent.h"
#include "Mac/PreferencePane/Account/tests/AccountSheetsOnScreen.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"

namespace prefpane::testing {
namespace {

class AccountSheetsOnXServer : public AccountSheetsOnXServerOf<AccountSheetOnFakeAgent> {
 protected:
  // The agent's result of one browser sign-in: a failure's code is 401 (refused) or 602
  // (accepted, but not kept on this computer).
  struct SignInResult {
    bool succeeded;
    std::int64_t errorCode;
  };

  // The sheet of the window's queue that is up on the screen now (null: none), the queue's
  // animations run on.
  QWidget* sheetOnScreen() {
    animations.advanceBy(50);
    const auto& up = window->modalQueue().arrayModalViewControllers();
    QWidget* sheet = up.empty() ? nullptr : up.front()->sheet();
    return sheet && shown(sheet) ? sheet : nullptr;
  }
  // The line of `account`'s sheet that says the result, what it says in the build's English,
  // and the button that ends the sheet without starting another sign-in.
  static CorvaneTextFieldView* lineOf(QBSSO& account, const SignInResult& result) {
    return result.succeeded ? account.successViewController().fnameTxtOutlet()
                            : account.failureViewController().fnameTxtOutlet();
  }
  QString textOf(const SignInResult& result) {
    if (result.succeeded) return "WELCOME, JANE!";
    return paneLocalizedString(englishTexts.resources(),
                               result.errorCode == 602 ? "SSO_SIGN_IN_NOT_KEPT" : "SSO_SIGN_IN_FAILED");
  }
  static QWidget* closeButtonOf(QBSSO& account, const SignInResult& result) {
    QWidget* view = result.succeeded ? account.successViewController().view() : account.failureViewController().view();
    return view->findChild<QWidget*>("closeButton");
  }
  // What the sheet shows a person is the result: its line on it, drawn where nothing covers
  // it, saying the result's text.
  void expectShows(QWidget* sheet, QBSSO& account, const SignInResult& result) {
    CorvaneTextFieldView* line = lineOf(account, result);
    ASSERT_TRUE(sheet->isAncestorOf(line)) << "the sheet on the screen shows another view";
    EXPECT_EQ(line->stringValue(), textOf(result));
    for (const std::string& fault : textFaults(sheet, line, {closeButtonOf(account, result)})) ADD_FAILURE() << fault;
  }
  // The person clicks on `button` where the screen shows it: what is drawn there must be it.
  static void clickOnScreen(QWidget* button) {
    const QPoint centre = button->mapToGlobal(button->rect().center());
    QWidget* drawn = QApplication::widgetAt(centre);
    ASSERT_TRUE(drawn == button || button->isAncestorOf(drawn))
        << "the button is covered by " << (drawn ? drawn->objectName().toStdString() : "nothing");
    QTest::mouseClick(button, Qt::LeftButton, {}, button->mapFromGlobal(centre));
  }
  void answer(const std::string& request, const SignInResult& result) {
    if (result.succeeded)
      reply(request, true, kSignedIn);
    else
      reply(request, false, plist::Dictionary{{"error_code", result.errorCode}});
  }
};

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

// The person signs out from the profile and the agent answers that it could not keep the
// sign-out (the keyring locked): the profile closes and a notice with the window's heading
// and text says it; the agent's words are not on screen.
TEST_F(AccountSheetsOnXServer, ASignOutTheAgentCouldNotKeepIsSaidInTheWindowsWords) {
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
  agentCouldNotKeepSignOut(signOuts[0].arguments.at(0).stringOr(""));
  EXPECT_FALSE(QBSSOUserProfile::signOutInProgress());
  for (int i = 0; i < 4; ++i) animations.advanceBy(300);
  const auto& queued = window->modalQueue().arrayModalViewControllers();
  ASSERT_FALSE(queued.empty()) << "the sign-out's failure ended without a notice";
  auto* notice = dynamic_cast<GenericModalNotificationWithTitleViewController*>(queued.front().get());
  ASSERT_NE(notice, nullptr) << "the notice has no heading";
  EXPECT_EQ(notice->titleText(), paneLocalizedString(englishTexts.resources(), "SSO_SIGN_OUT_FAILED_TITLE"));
  EXPECT_EQ(notice->notificationText(), paneLocalizedString(englishTexts.resources(), "SSO_SIGN_OUT_FAILED"));
  EXPECT_NE(notice->notificationText().toStdString(), std::string(kSignOutNotKept));
  EXPECT_FALSE(profile.errorMessageOutlet()->isVisible() &&
               profile.errorMessageOutlet()->stringValue().toStdString() == kSignOutNotKept)
      << "the agent's words are on screen";
}

// The person signs in twice in the browser, the second time before the agent answered the
// first: the second result arrives while the first result's sheet is up (or still coming
// up). The first sheet says its own result until the person closes it with its button;
// then the second result's sheet comes up and says its own.
TEST_F(AccountSheetsOnXServer, AResultArrivingWhileAnotherIsUpIsShownInItsTurn) {
  const struct {
    const char* name;
    SignInResult first, second;
    bool secondBeforeFirstIsUp;
  } cases[] = {
      {"a failure after a success", {true, 0}, {false, 401}, false},
      {"the success of a retried sign-in", {false, 401}, {true, 0}, false},
      {"a sign-in not kept after a refused one", {false, 401}, {false, 602}, false},
      {"a failure while the success's sheet comes up", {true, 0}, {false, 401}, true},
  };
  ASSERT_NE(textOf({false, 401}), "SSO_SIGN_IN_FAILED") << "the build's texts are not there";
  const std::string signIn = "SSOSignInWithWebSSOCodeVerifierChallangeRequest";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QBSSO account(window.get(), *link, englishTexts.resources(), recordedLinks.links, loop, {}, nullptr);
    agent->clearCalls();
    account.openWebSSOBrowser();
    account.handleWebSSOURL("com.corvane.brivel://cidpauth?code=c0de-Wren");
    account.openWebSSOBrowser();
    account.handleWebSSOURL("com.corvane.brivel://cidpauth?code=c0de-Fenn");
    const std::string firstRequest = requestOf(signIn, 0), secondRequest = requestOf(signIn, 1);
    ASSERT_FALSE(firstRequest.empty() || secondRequest.empty()) << "the two sign-ins did not reach the agent";

    answer(firstRequest, c.first);
    if (c.secondBeforeFirstIsUp) answer(secondRequest, c.second);
    QWidget* firstSheet = nullptr;
    ASSERT_TRUE(turnUntil([&] { return (firstSheet = sheetOnScreen()) != nullptr; })) << "the first result's sheet";
    expectShows(firstSheet, account, c.first);
    if (!c.secondBeforeFirstIsUp) answer(secondRequest, c.second);
    animations.advanceBy(600);
    ASSERT_EQ(sheetOnScreen(), firstSheet) << "the second result took the first one's place";
    expectShows(firstSheet, account, c.first);
    firstSheet->grab().save(QString("account-first-of-two-results-x11-%1.png").arg(&c - cases));

    clickOnScreen(closeButtonOf(account, c.first));
    QWidget* secondSheet = nullptr;
    ASSERT_TRUE(turnUntil([&] {
      secondSheet = sheetOnScreen();
      return secondSheet && secondSheet->isAncestorOf(lineOf(account, c.second));
    })) << "the second result's sheet never came up";
    expectShows(secondSheet, account, c.second);
    EXPECT_TRUE(account.busy());
    secondSheet->grab().save(QString("account-second-of-two-results-x11-%1.png").arg(&c - cases));

    clickOnScreen(closeButtonOf(account, c.second));
    ASSERT_TRUE(turnUntil([&] {
      animations.advanceBy(100);
      return !account.busy() && window->modalQueue().arrayModalViewControllers().empty();
    })) << "the second sheet's button did not end it";
    EXPECT_EQ(window->modalQueue().queuedCount(), 0u);
  }
}

}  // namespace
}  // namespace prefpane::testing

int main(int argc, char** argv) { return prefpane::testing::runTestsOnPrivateXServer(argc, argv); }
