// The account sheet's views over the fake agent: the sign-in outcome sheets, the
// subscription offer, the sheets' analytics, the forgotten-password form, the resend and
// text fields that take focus only with a caret colour. Each sheet state is grabbed to a
// PNG beside the test (kept as an artifact).

#include <QApplication>
#include <QTest>

#include "CORVAnalytics/OptInFiles.h"
#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"
#include "Mac/PreferencePane/Account/CustomColorCursorTextField.h"
#include "Mac/PreferencePane/Account/QBSSOCreateSuccess.h"
#include "Mac/PreferencePane/Account/QBSSOEmailSubscription.h"
#include "Mac/PreferencePane/Account/QBSSOFailureViewController.h"
#include "Mac/PreferencePane/Account/QBSSOForgotPassword.h"
#include "Mac/PreferencePane/Account/QBSSOVerificationResend.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Account/QBSSOSheet.h"
#include "Mac/PreferencePane/Account/QBSSOSuccessViewController.h"
#include "Mac/PreferencePane/Account/tests/AccountSheetOnFakeAgent.h"
#include "testing/Patience.h"

namespace prefpane::testing {
namespace {

// How long a window may take to be shown on a busy machine (the run's ceiling).
const int kExposedWithin = static_cast<int>(corv::testing::patience().count());

void grab(QWidget* sheet, const std::string& name) {
  if (sheet) sheet->grab().save(QString::fromStdString("account-" + name + ".png"));
}

TEST_F(AccountSheetOnFakeAgent, TheOutcomeSheetsGreetTheUserOrOfferTheSignInAgain) {
  sso().showSuccessView();
  animations.advanceBy(300);
  ASSERT_TRUE(turnUntil([&] { return sso().currentContentView() == sso().successViewController().view(); }));
  EXPECT_TRUE(sso().busy());
  EXPECT_TRUE(sso().successViewController().fnameTxtOutlet()->stringValue().contains("UNKNOWN_USER"));
  grab(sso().window(), "success-unknown");
  sso().close();
  animations.advanceBy(300);
  EXPECT_FALSE(sso().busy());

  // Its button clicked once the failure's sheet is up.
  sso().showFailureView();
  ASSERT_TRUE(turnUntil([&] {
    animations.advanceBy(50);
    const auto& shown = window->modalQueue().arrayModalViewControllers();
    return sso().currentContentView() == sso().failureViewController().view() && shown.size() == 1u &&
           shown.front()->isSheetBegun();
  }));
  grab(sso().window(), "failure");
  sso().failureViewController().loginButton()->click();
  ASSERT_EQ(opened().size(), 1u);  // a new browser sign-in
  EXPECT_FALSE(sso().busy());
}

TEST(CustomCaretFields, AFieldWithoutCaretColourRefusesFocusAndTheFontNameDecides) {
  QWidget form;
  auto* plain = new CustomColorCursorTextField(&form);
  auto* secure = new CustomColorCursorSecureTextField(&form);
  auto* other = new QLineEdit(&form);
  plain->setPlaceholderText("e");
  secure->setPlaceholderText("e");
  secure->cursorColor = QColor(10, 20, 30);
  secure->placeholderColor = QColor(1, 2, 3);
  plain->textFieldFont = QString("No Such Font Family 7");
  plain->awakeFromNib();
  secure->awakeFromNib();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kExposedWithin));

  EXPECT_EQ(plain->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(plain->becomeFirstResponder());
  QTest::mouseClick(plain, Qt::LeftButton);
  EXPECT_FALSE(plain->hasFocus());
  // A font that does not exist leaves the plain placeholder.
  EXPECT_NE(plain->palette().color(QPalette::PlaceholderText), CustomColorCursorTextField::defaultPlaceholderColor());

  EXPECT_EQ(secure->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(secure->becomeFirstResponder());
  EXPECT_EQ(secure->palette().color(QPalette::PlaceholderText), QColor(1, 2, 3));
  EXPECT_EQ(secure->palette().color(QPalette::Text), QColor(10, 20, 30));
  other->setFocus();
  EXPECT_TRUE(other->hasFocus());
}

}  // namespace
}  // namespace prefpane::testing

namespace prefpane::testing {
namespace {

// An account controller whose subscription status answers as the test says, and whose
// subscription requests are kept for the test to answer.
class StatusAnsweringSSO final : public QBSSO {
 public:
  using QBSSO::QBSSO;
  void emailSubscriptionStatus(const Response& response) override {
    if (code) response(false, plist::Dictionary{{"error_code", *code}}, "status");
  }
  void subscribeToEmailNotificationsWithResponse(bool subscribe, const Response& response) override {
    asked.push_back(subscribe);
    replies.push_back(response);
  }
  std::optional<std::int64_t> code;
  std::vector<bool> asked;
  std::vector<Response> replies;
};

TEST_F(AccountSheetOnFakeAgent, OnlyANoContentStatusMakesContinueOfferTheSubscription) {
  for (std::int64_t code : {204, 401, 501}) {
    SCOPED_TRACE(code);
    StatusAnsweringSSO controller(window.get(), *link, *windowResources, recordedLinks.links, loop, {}, nullptr);
    controller.code = code;
    QBSSOCreateSuccess created(&controller);
    controller.switchToView(created.view());
    EXPECT_EQ(created.welcomeInfo()->stringValue().contains("%@"), false);
    EXPECT_EQ(created.showEmailRequest(), code == 204);
    if (code == 204) grab(controller.window(), "account-created");
    created.continueButton()->click();
    if (code == 204) {
      ASSERT_NE(created.emailSubscription(), nullptr);
      EXPECT_EQ(controller.currentContentView(), created.emailSubscription()->view());
      grab(controller.window(), "subscription-offer");
      // Dismissed: an opt-out goes out and the sheet closes without waiting for it.
      created.emailSubscription()->dismiss();
      EXPECT_EQ(controller.asked, std::vector<bool>{false});
      EXPECT_FALSE(controller.busy());
      EXPECT_TRUE(created.emailSubscription()->subscribeButton()->isEnabled() == false);
      // Its reply still keeps the choice for the address.
      controller.getInfo([](bool, const plist::Dictionary&, const std::string&) {});
    } else {
      EXPECT_EQ(created.emailSubscription(), nullptr);
      EXPECT_TRUE(log.has(3, code == 401 ? "401 response: Authorization header missing or invalid"
                                         : "501 response received from server. Will not show signup request."));
    }
  }
  // The window's own controller forwards no status request: continue ends the sheet.
  QBSSOCreateSuccess created(&sso());
  sso().switchToView(created.view());
  created.continueButton()->click();
  EXPECT_FALSE(created.showEmailRequest());
  EXPECT_EQ(created.emailSubscription(), nullptr);
}

}  // namespace
}  // namespace prefpane::testing

namespace prefpane::testing {
namespace {

// An account controller that keeps the forgotten-password requests for the test to answer.
class AnsweringSSO final : public QBSSO {
 public:
  using QBSSO::QBSSO;
  void forgotPasswordResponse(const std::string& email, const Response& response) override {
    sent.push_back(email);
    pending = response;
  }
  std::vector<std::string> sent;
  Response pending;
};

// The account sheet and its views send their usage events to the analytics object their
// controller was made with: the forms' buttons, the sheet's dismissal, a link it opened and
// a sign-in that lacked its codes.
TEST_F(AccountSheetOnFakeAgent, TheSheetsReportToTheAnalyticsTheControllerWasMadeWith) {
  corv::testing::RecordingQBAnalytics analytics(
      corv::testing::environmentIn(folder / "analytics", "com.example.suite", "com.example.brivel", loop, nullptr));
  ASSERT_TRUE(corv::writeSuiteDefaultsOptIn(*corv::CORVAnalyticsSuiteDefaultsPath(analytics.settings()), true));
  AnsweringSSO controller(window.get(), *link, *windowResources, recordedLinks.links, loop, {}, &analytics);
  const auto sent = [&] {
    std::vector<std::string> out;
    for (const plist::Dictionary& event : analytics.events) out.push_back(plist::Value(event).describe());
    analytics.events.clear();
    return out;
  };
  const auto expectSent = [&](const std::vector<const char*>& names) {
    const std::vector<std::string> events = sent();
    ASSERT_EQ(events.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_NE(events[i].find(names[i]), std::string::npos) << events[i];
  };

  QBSSOForgotPassword form(&controller);
  controller.switchToView(form.view());
  form.emailOutlet()->setText("tamsin.vell@example.invalid");
  form.resendButton()->click();
  expectSent({"sso_reset_password"});
  form.dismiss();
  expectSent({"sso_dismiss_page"});

  controller.closeAction();
  expectSent({"sso_dismiss_page"});
  controller.linkClicked(QUrl("https://help.quillmere.example/account"));
  expectSent({"https://help.quillmere.example/account"});
  controller.loginWithWebSSOVerifierChallangeWindow("", "", "", window->mainView());
  expectSent({"sso_login_mode", "sso_login_result"});
  controller.close();
}

TEST_F(AccountSheetOnFakeAgent, TheForgottenPasswordFormRefusesBadAddressesAndConfirmsASentOne) {
  AnsweringSSO controller(window.get(), *link, *windowResources, recordedLinks.links, loop, {}, nullptr);
  QBSSOForgotPassword form(&controller);
  controller.switchToView(form.view());
  // The sheet is not placed over the window here: it is handed the window's texts itself.
  corv::ui::UIStrings::attach(*form.view()->window(), controlTexts);
  struct Case {
    const char* typed;
    const char* error;  // the bubble's text, none when sent
  };
  const Case cases[] = {{"", "EMPTY_EMAIL_ID"}, {"   ", "INVALID_EMAIL_FORMAT"}, {"mailto:a@example.invalid", "INVALID_EMAIL_FORMAT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    form.emailOutlet()->setText(c.typed);
    form.resendButton()->click();
    EXPECT_EQ(form.shownError(), paneLocalizedString(*windowResources, c.error));
  }
  EXPECT_TRUE(controller.sent.empty());
  form.emailOutlet()->setText("x");
  EXPECT_TRUE(form.shownError().isEmpty());  // typing hides the bubble

  form.emailOutlet()->setText("tamsin.vell@example.invalid");
  form.resendButton()->click();
  ASSERT_EQ(controller.sent, std::vector<std::string>{"tamsin.vell@example.invalid"});
  EXPECT_FALSE(form.resendButton()->isEnabled());
  controller.pending(false, plist::Dictionary{{"error_code", 401}}, "");
  EXPECT_TRUE(form.resendButton()->isEnabled());
  EXPECT_EQ(form.shownError(), paneLocalizedString(*windowResources, "COULD_NOT_LOGIN"));
  form.resendButton()->click();
  controller.pending(true, {}, "");
  ASSERT_NE(form.confirmation(), nullptr);
  EXPECT_EQ(controller.currentContentView(), form.confirmation()->view());
  EXPECT_TRUE(form.confirmation()->confirmationField()->stringValue().contains("tamsin.vell@example.invalid"));
  grab(controller.window(), "forgot-password-confirmation");
}

TEST_F(AccountSheetOnFakeAgent, AResendShowsItsOutcomeAndCanBePressedAgainAtOnce) {
  QBSSOVerificationResend verification(&sso());
  sso().switchToView(verification.view());
  verification.resendOutlet()->click();
  EXPECT_FALSE(verification.resendOutlet()->isEnabled());
  reply(requestOf("SSOResend"), false, plist::Dictionary{{"error_code", 500}});
  EXPECT_TRUE(verification.resendOutlet()->isEnabled());
  EXPECT_EQ(verification.reSendErrMsgTxt()->stringValue(), paneLocalizedString(*windowResources, "SOMETHING_WENT_WRONG"));
  verification.resendOutlet()->click();
  reply(requestOf("SSOResend", 1), true, {});
  EXPECT_EQ(verification.reSendErrMsgTxt()->stringValue(), paneLocalizedString(*windowResources, "CONFIRMATION_EMAIL_SENT"));
  grab(sso().window(), "verification-resend");
}

}  // namespace
}  // namespace prefpane::testing
