/*
 * Asks for an address, checks it, and sends the reset request through the controller. A refused
 * address or a failed request ends in showError, whose bubble goes away as soon as the text
 * changes. While a request waits, the view is shaded and its button is off; the reply undoes this
 * first and then shows either an error or the confirmation page. That page is made on the first
 * success, kept for later ones, and given the address before it is shown.
 */
#include "Mac/PreferencePane/Account/QBSSOForgotPassword.h"

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {
constexpr int kResetPasswordPage = 6;

// Shared by the form and its confirmation, so a dismissal of either is reported under the same
// page number. Without a controller or analytics nothing is reported.
void reportDismissal(const QBSSO* controller) {
  if (auto* analytics = controller ? controller->analytics() : nullptr) analytics->SSOUIDismissed(kResetPasswordPage);
}
}  // namespace

QBSSOForgotPassword::~QBSSOForgotPassword() { *alive_ = false; }

void QBSSOForgotPassword::loadView(QWidget* view, QVBoxLayout* layout) {
  emailOutletBackground_ = new QWidget(view);
  auto* inner = new QVBoxLayout(emailOutletBackground_);
  inner->setContentsMargins(0, 0, 0, 0);
  emailOutlet_ = new QLineEdit(emailOutletBackground_);
  emailOutlet_->setObjectName("emailOutlet");
  QObject::connect(emailOutlet_, &QLineEdit::textChanged, view, [this] { controlTextDidChange(); });
  inner->addWidget(emailOutlet_);
  layout->addWidget(emailOutletBackground_);
  resendButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", view);
  resendButton_->setObjectName("resendButton");
  resendButton_->setTitle(localized("SEND"));
  QObject::connect(resendButton_, &QAbstractButton::clicked, view, [this] { userClickResend(); });
  layout->addWidget(resendButton_, 0, Qt::AlignRight);
  errorPopover_ = new QBPopover(parentWindowController()->systemLinks(), view);
  errorPopover_->hide();
}

void QBSSOForgotPassword::enableComponents() {
  emailOutlet()->setEnabled(true);
  resendButton_->setEnabled(true);
}

void QBSSOForgotPassword::viewDidAppear() {
  errorPopover()->hide();
  error_.clear();
  // Clearing a filled field emits textChanged, so controlTextDidChange runs here too; it only
  // hides the bubble and empties the error again.
  emailOutlet_->clear();
  emailOutlet_->setFocus();
}

void QBSSOForgotPassword::controlTextDidChange() {
  if (errorPopover_) errorPopover_->hide();
  error_.clear();
}

// isHidden tells whether the bubble itself was hidden, so a message counts as shown even while the
// window around it is not on screen.
QString QBSSOForgotPassword::shownError() const { return errorPopover_ && !errorPopover_->isHidden() ? error_ : QString(); }

void QBSSOForgotPassword::showError(const char* key) {
  error_ = localized(key);
  // A key without a text is shown as it is, so the bubble is not left blank.
  if (error_.isEmpty()) error_ = key;
  errorPopover()->displayMessage(error_, emailOutletBackground_);
  errorPopover_->show();
}

void QBSSOForgotPassword::userClickResend() {
  // Counted before the checks, so a click refused for an empty or malformed address is reported as
  // well.
  if (auto* analytics = parent_ ? parent_->analytics() : nullptr) analytics->SSOResetPasswordButtonClicked();
  const std::string typed = emailOutlet()->text().toStdString();  // as typed, not trimmed
  if (typed.empty()) {
    showError("EMPTY_EMAIL_ID");
    return;
  }
  if (!QBSSO::_isValidEmail(typed)) {
    showError("INVALID_EMAIL_FORMAT");
    return;
  }
  if (!parent_) return;
  errorPopover_->hide();
  error_.clear();
  // The address is kept apart from the field, which viewDidAppear clears; the reply hands this
  // copy to the confirmation.
  userInputEmail_ = typed;
  resendButton_->setEnabled(false);
  shade(view(), true);
  resendButton_->startSpinning();
  parent_->forgotPasswordResponse(typed, [this, alive = std::weak_ptr<bool>(alive_)](
                                             bool success, const plist::Dictionary& info, const std::string&) {
    // This object alone owns alive_, so the weak pointer can be locked only while the object
    // exists. A reply that comes later leaves here before it touches a member.
    if (!alive.lock()) return;
    resendButton_->stopSpinning();
    shade(view(), false);
    resendButton_->setEnabled(true);
    if (success) {
      if (!confirm_) confirm_ = std::make_unique<QBSSOForgotPasswordConfirm>(parent_);
      // Set on each success and before the switch, because the page builds its sentence from it in
      // viewWillAppear; a reused page would otherwise name the earlier address.
      confirm_->setUserInputEmail(userInputEmail_);
      if (parent_) parent_->switchToView(confirm_->view());
      return;
    }
    showError(info.getInteger("error_code") == 401 ? "COULD_NOT_LOGIN" : "SOMETHING_WENT_WRONG");
  });
}

void QBSSOForgotPassword::dismiss() {
  reportDismissal(parent_);
  close();
}

void QBSSOForgotPasswordConfirm::loadView(QWidget* view, QVBoxLayout* layout) {
  confirmationField_ = new CorvaneTextFieldView(view);
  confirmationField_->setObjectName("confirmationField");
  layout->addWidget(confirmationField_);
  continueButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", view);
  continueButton_->setObjectName("continueButton");
  continueButton_->setTitle(localized("CONTINUE"));
  QObject::connect(continueButton_, &QAbstractButton::clicked, view, [this] { userClickContinue(); });
  layout->addWidget(continueButton_, 0, Qt::AlignRight);
}

void QBSSOForgotPasswordConfirm::viewWillAppear() {
  // Without an address, general words take the place of %@, so that the sentence has no gap.
  const QString email = userInputEmail_.empty() ? QString("the email address") : QString::fromStdString(userInputEmail_);
  confirmationField()->setStringValue(
      localized("If you have registered an account with the address %@, we have sent an email to that address.")
          .replace("%@", email));
}

void QBSSOForgotPasswordConfirm::cancelOperation() {
  reportDismissal(parent_);
  close();
}

}  // namespace prefpane
