// The account sheet's texts as a person sees them, on a private X server under a window
// manager, over the fake agent: the "sign-in not kept" sheet shows all of its text above
// its buttons, and a sign-out the agent could not keep (the keyring locked) leaves the
// profile sheet open with the agent's message on it, as the notice says it when the window
// signed out by itself (the session check found the session invalid). Layout is read from the widgets
// (inside the sheet, not covered: QApplication::widgetAt), never from pixels; each sheet is
// grabbed to a PNG beside the test.

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <memory>
#include <string>

#include "Mac/Common/AppKitAdditions/ViewAlpha.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/PreferencePane/Account/QBSSOFailureViewController.h"
#include "Mac/PreferencePane/Account/QBSSOSheet.h"
#include "Mac/PreferencePane/Account/QBSSOUserProfile.h"
#include "Mac/PreferencePane/Account/tests/AccountSheetOnFakeAgent.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/XTestDesktop.h"
#include "Mac/PreferencePane/tests/XWindowManager.h"
#include "testing/Patience.h"

namespace prefpane::testing {
namespace {

std::string gDisplay;  // the private X server's, empty without one
bool gWindowManaged = false;
const int kExposedWithin = static_cast<int>(corv::testing::patience().count());

const plist::Dictionary kSignedIn{{"cache", true},
                                  {"verified", true},
                                  {"token", plist::Dictionary{{"access_token", "tok-9"}}},
                                  {"userinfo", plist::Dictionary{{"firstname", "jane"}, {"lastname", "doe"},
                                                                 {"email", "jane.doe@example.invalid"}}}};

class AccountSheetsOnXServer : public AccountSheetOnFakeAgent {
 protected:
  void SetUp() override {
    if (gDisplay.empty()) GTEST_SKIP() << "no X server (Xvfb) to show the window on";
    if (!gWindowManaged) GTEST_SKIP() << "no window manager (" << XWindowManager::kProgram << ") on the X server";
    windowResources = &englishTexts.resources();
    AccountSheetOnFakeAgent::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    pane->mainView()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane->mainView(), kExposedWithin));
  }

  // Whether the sheet is up on the screen, its queue's animations run on.
  bool shown(QWidget* sheet) {
    animations.advanceBy(100);
    const QWindow* window = sheet->window()->windowHandle();
    return sheet->isVisible() && window && window->isExposed();
  }
  // What is wrong with how `text` is shown on the sheet: not all of its lines fit its frame,
  // it reaches out of the sheet or under one of `buttons`, or a point on its last line is
  // covered by another widget.
  static std::vector<std::string> textFaults(QWidget* sheet, CorvaneTextFieldView* text,
                                             std::initializer_list<QWidget*> buttons) {
    std::vector<std::string> faults;
    if (!text->isVisible()) return {"the text is not shown"};
    const QRect frame(text->mapTo(sheet, QPoint(0, 0)), text->size());
    if (text->height() < text->heightForWidth(text->width()))
      faults.push_back("the text needs " + std::to_string(text->heightForWidth(text->width())) + " px but has " +
                       std::to_string(text->height()));
    if (!sheet->rect().contains(frame)) faults.push_back("the text reaches out of the sheet");
    for (QWidget* button : buttons) {
      const QRect other(button->mapTo(sheet, QPoint(0, 0)), button->size());
      if (frame.intersects(other)) faults.push_back("the text lies under " + button->objectName().toStdString());
    }
    const QPoint lastLine(frame.center().x(), frame.top() + text->heightForWidth(text->width()) - 4);
    // A text lets clicks through to what holds it: reached there, or itself, it is not covered.
    QWidget* reached = QApplication::widgetAt(sheet->mapToGlobal(lastLine));
    if (!reached || (reached != text && !reached->isAncestorOf(text)))
      faults.push_back("its last line is covered by " + (reached ? reached->objectName().toStdString() : "nothing"));
    return faults;
  }

  // The agent's answer to the sign-out under `request`: signed out, but the keyring locked
  // keeps the secret.
  void agentCouldNotKeepSignOut(const std::string& request) {
    agentSays(plist::Dictionary{
        {"reason", "response"},
        {"request", request},
        {"payload", plist::Dictionary{{"succeeded", false},
                                      {"info", plist::Dictionary{{"clear_cache", true}, {"trigger", "signOut"}}},
                                      {"error", kSignOutNotKept}}}});
  }
  static constexpr const char* kSignOutNotKept =
      "the secret store cannot remove refresh_token: the Secret Service: removing refresh_token: the keyring is locked "
      "and keeps it";

  BuildWindowTexts englishTexts;  // the window's
};

TEST_F(AccountSheetsOnXServer, TheSignInNotKeptSheetShowsItsWholeTextAboveItsButtons) {
  for (const char* locale : {"en_US", "ja_JP"}) {
    SCOPED_TRACE(locale);
    BuildWindowTexts texts(locale);
    // An account controller over the window with the texts of the locale.
    QBSSO controller(pane.get(), *link, texts.resources(), recordedLinks.links, loop, {}, nullptr);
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
  QBSSO controller(pane.get(), *link, japanese, recordedLinks.links, loop, {}, nullptr);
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
  ASSERT_TRUE(sso().openInParentWindowWithViewCompletionBlock(pane->mainView(), profile.view(), [] {}));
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

// A user the agent holds signed in: the account button goes to the session check.
class SignedInAccount final : public agent::AccountBackend {
 public:
  bool isUserLoggedIn() override { return true; }
  plist::Dictionary cachedAccountInfo() override { return kSignedIn; }
};

class AccountSheetsOfSignedInUserOnXServer : public AccountSheetsOnXServer {
 protected:
  void startFakeAgent() override {
    agent = std::make_unique<agent::testing::ServedAgent>(
        bus->address(), nullptr, [](agent::Neighbours& n) { n.account = std::make_shared<SignedInAccount>(); });
  }
};

// The person opens the account sheet, the session check finds the session no longer valid
// and the window signs out by itself; the agent answers that it could not keep the sign-out
// (the keyring locked): a notice says what the agent said, and its OK ends it.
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
  auto* notice = dynamic_cast<GenericModalNotificationViewController*>(queued.front().get());
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(turnUntil([&] { return notice->sheet() && shown(notice->sheet()); })) << "the notice is not shown";
  QWidget* sheet = notice->sheet();
  auto* text = sheet->findChild<CorvaneTextFieldView*>("notificationTextOutlet");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->stringValue().toStdString(), why);
  EXPECT_TRUE(sso().busy());
  sheet->grab().save("account-automatic-sign-out-not-kept-x11.png");
  for (const std::string& fault : textFaults(sheet, text, {notice->OkButtonOutlet()})) ADD_FAILURE() << fault;
  EXPECT_EQ(notice->cancelButtonOutlet(), nullptr) << "a notice of what happened has nothing to cancel";
  QTest::mouseClick(notice->OkButtonOutlet(), Qt::LeftButton);
  for (int i = 0; i < 4; ++i) animations.advanceBy(300);
  EXPECT_TRUE(turnUntil([&] { return !sso().busy(); })) << "the notice's end did not end the opening";
  EXPECT_TRUE(opened().empty()) << "nothing asks the browser to sign in over a sign-out that failed";
}

}  // namespace
}  // namespace prefpane::testing

int main(int argc, char** argv) {
  prefpane::testing::XTestDesktop desktop("1280x1024x24");
  prefpane::testing::gDisplay = desktop.display();
  prefpane::testing::gWindowManaged = desktop.managed();
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
