/*
 * Fills the page with the name and address the parent controller holds, and turns its two buttons
 * into calls on that parent. loadView() creates the widgets, viewWillAppear() refreshes what they
 * say, and resend() blocks the page until the parent's reply arrives. The page stores no account
 * data itself; its methods share the widget pointers and the alive_ token, which ties a pending
 * reply to this object's lifetime.
 */
#include "Mac/PreferencePane/Account/QBSSOVerificationResend.h"

#include <QHBoxLayout>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PreferencePane/Account/AccountIdentityViews.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Account/SubscriptionCache.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {
constexpr int kProfilePage = 0;
}  // namespace

QBSSOVerificationResend::~QBSSOVerificationResend() { *alive_ = false; }

void QBSSOVerificationResend::loadView(QWidget* view, QVBoxLayout* layout) {
  const AccountIdentityViews identity = addAccountIdentityViews(view, layout);
  avatarOutlet_ = identity.avatar;
  userNameOutlet_ = identity.userName;
  userEmailOutlet_ = identity.userEmail;
  const VerificationViews verification = addVerificationViews(resources(), view, layout);
  textualInstructionOutlet_ = verification.instructions;
  subscriptionOutlet_ = verification.subscription;
  reSendErrMsgTxt_ = new CorvaneTextFieldView(view);
  reSendErrMsgTxt_->setObjectName("reSendErrMsgTxt");
  reSendErrMsgTxt_->hide();
  layout->addWidget(reSendErrMsgTxt_);
  auto* row = new QHBoxLayout;
  logOutOutlet_ = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", view);
  logOutOutlet_->setTitle(localized("LOG_OUT"));
  QObject::connect(logOutOutlet_, &QAbstractButton::clicked, view, [this] { logOut(); });
  resendOutlet_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", view);
  resendOutlet_->setObjectName("resendOutlet");
  resendOutlet_->setTitle(localized("RESEND"));
  QObject::connect(resendOutlet_, &QAbstractButton::clicked, view, [this] { resend(); });
  row->addWidget(logOutOutlet_);
  row->addStretch(1);
  row->addWidget(resendOutlet_);
  layout->addLayout(row);
}

void QBSSOVerificationResend::enableComponents() {
  for (QWidget* control : std::initializer_list<QWidget*>{avatarOutlet_, userNameOutlet(), userEmailOutlet_,
                                                         resendOutlet_, textualInstructionOutlet_, logOutOutlet_})
    if (control) control->setEnabled(true);
}

void QBSSOVerificationResend::viewWillAppear() {
  // Goes through the getter, whose view() call builds the widgets on first use; the lines below
  // read the outlet fields directly and rely on that.
  reSendErrMsgTxt()->hide();
  if (!parent_) return;
  userNameOutlet_->setStringValue(QString::fromStdString(parent_->fullName().value_or("")));
  const std::string email = parent_->email().value_or("");
  userEmailOutlet_->setStringValue(QString::fromStdString(email));
  subscriptionOutlet_->setTitleHonoringStyleSettings(localized("SSO_EMAIL_SUBSCRIPTION"));
  // Without an agent the checkbox keeps the state it had; with one, an address that has no entry
  // shows as off.
  if (auto proxy = agent())
    subscriptionOutlet_->setState(SubscriptionCache::read(*proxy, email) ? CorvaneCheckboxView::On
                                                                          : CorvaneCheckboxView::Off);
}

void QBSSOVerificationResend::resend() {
  if (!parent_) return;
  if (auto* analytics = parent_ ? parent_->analytics() : nullptr) analytics->SSOVerification(kProfilePage);
  reSendErrMsgTxt()->hide();
  // Disabled until the reply, so a second click cannot start another request while one is pending.
  // The callback undoes the spinner, the shade and this in turn.
  resendOutlet_->setEnabled(false);
  shade(view(), true);
  resendOutlet_->startSpinning();
  parent_->resend([this, alive = std::weak_ptr<bool>(alive_)](bool success, const plist::Dictionary&,
                                                              const std::string&) {
    // The lock fails once this object and its alive_ are gone, so a late reply returns here before
    // it touches any member.
    if (!alive.lock()) return;
    resendOutlet_->stopSpinning();
    shade(view(), false);
    resendOutlet_->setEnabled(true);
    reSendErrMsgTxt_->setStringValue(localized(success ? "CONFIRMATION_EMAIL_SENT" : "SOMETHING_WENT_WRONG"));
    reSendErrMsgTxt_->show();
  });
}

void QBSSOVerificationResend::logOut() {
  if (auto* analytics = parent_ ? parent_->analytics() : nullptr) analytics->SSOLogoutButtonClicked();
  if (!parent_) return;
  // Held in a local so that the calls after close() no longer read a member of this view
  // controller.
  QBSSO* controller = parent_;
  controller->userSignOutUpdateFooter();
  controller->close();
  // The reply is ignored: the sheet has been told to close by then, so this page reports no
  // outcome.
  controller->signOutManualAction([](bool, const plist::Dictionary&, const std::string&) {}, true);
}

}  // namespace prefpane
