/*
 * Shows the account's name and address and carries out the subscription choice and the sign-out.
 * viewWillAppear fills the view from the controller, sets the checkbox from the cache, and then
 * lets the service's reply correct both box and cache. A click on the checkbox sends the new
 * choice, which is cached only on success. Sign-out goes through one flag shared by all profile
 * views, and its reply works on the controller rather than on this object.
 */
#include "Mac/PreferencePane/Account/QBSSOUserProfile.h"

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Account/AccountIdentityViews.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/Account/QBSSOSheet.h"
#include "Mac/PreferencePane/Account/SubscriptionCache.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {
// A sign-out sent from a profile view and not yet answered (one for the window process).
bool gSignOutInProgress = false;
// The close button, as the window's other sheets have it below their content.
constexpr QSize kCloseButtonSize{144, 36};
constexpr int kCloseButtonSpacing = 12;
}  // namespace

bool QBSSOUserProfile::signOutInProgress() { return gSignOutInProgress; }

void QBSSOUserProfile::loadView(QWidget* view, QVBoxLayout* layout) {
  const AccountIdentityViews identity = addAccountIdentityViews(view, layout);
  avatarOutlet_ = identity.avatar;
  userNameOutlet_ = identity.userName;
  userEmailOutlet_ = identity.userEmail;
  editProfileOutlet_ = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", view);
  editProfileOutlet_->setObjectName("editProfileOutlet");
  editProfileOutlet_->setTitle(localized("EDIT_PROFILE"));
  changePasswordOutlet_ = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", view);
  changePasswordOutlet_->setObjectName("changePasswordOutlet");
  changePasswordOutlet_->setTitle(localized("CHANGE_PASSWORD"));
  subscriptionOutlet_ = new CorvaneCheckboxView(view);
  subscriptionOutlet_->setObjectName("subscriptionOutlet");
  subscriptionOutlet_->setTitle(localized("SSO_EMAIL_SUBSCRIPTION"));
  subscriptionOutlet_->setAction([this](CorvaneCheckboxView*) { subscribe(); });
  layout->addWidget(subscriptionOutlet_);
  errorMessageOutlet_ = new CorvaneTextFieldView(view);
  errorMessageOutlet_->setObjectName("errorMessageOutlet");
  errorMessageOutlet_->hide();
  layout->addWidget(errorMessageOutlet_);
  logOutOutlet_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", view);
  logOutOutlet_->setObjectName("logOutOutlet");
  logOutOutlet_->setTitle(localized("LOG_OUT"));
  QObject::connect(logOutOutlet_, &QAbstractButton::clicked, view, [this] { logOut(); });
  auto* row = new QHBoxLayout;
  row->addWidget(editProfileOutlet_);
  row->addWidget(changePasswordOutlet_);
  row->addStretch(1);
  row->addWidget(logOutOutlet_);
  layout->addLayout(row);
  // The sheet closes as the window's other sheets do, by its OK button.
  closeButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", view);
  closeButton_->setObjectName("closeButton");
  closeButton_->setTitle(localized("OK"));
  closeButton_->setFixedSize(kCloseButtonSize);
  QObject::connect(closeButton_, &QAbstractButton::clicked, view, [this] { close(); });
  layout->addSpacing(kCloseButtonSpacing);
  layout->addWidget(closeButton_, 0, Qt::AlignRight);
}

void QBSSOUserProfile::setUserName(const QString& name) { userNameOutlet()->setStringValue(name); }
void QBSSOUserProfile::setUserEmail(const QString& email) { userEmailOutlet()->setStringValue(email); }

void QBSSOUserProfile::enableComponents() {
  // The element type is written out because the pointers have different types and the list could
  // not be deduced. The checkbox is left out: subscribeOrOptOut turns it off and on around its
  // request.
  for (QWidget* control : std::initializer_list<QWidget*>{avatarOutlet_, userNameOutlet_, userEmailOutlet_,
                                                         editProfileOutlet_, changePasswordOutlet_, logOutOutlet_})
    if (control) control->setEnabled(true);
}

void QBSSOUserProfile::viewWillAppear() {
  // An error left from an earlier showing must not greet the user again.
  errorMessageOutlet()->hide();
  if (!parent_) return;
  setUserName(QString::fromStdString(parent_->fullName().value_or("")));
  const std::string email = parent_->email().value_or("");
  setUserEmail(QString::fromStdString(email));
  subscriptionOutlet_->setTitleHonoringStyleSettings(localized("SSO_EMAIL_SUBSCRIPTION"));
  auto proxy = agent();
  if (!proxy) return;
  // The cached choice fills the box at once, so it shows something while the service is asked.
  // Without an agent there is no cache to read, and the service is not asked either.
  subscriptionOutlet_->setState(SubscriptionCache::read(*proxy, email) ? CorvaneCheckboxView::State::On
                                                                        : CorvaneCheckboxView::State::Off);
  parent_->emailSubscriptionStatus([this, email](bool success, const plist::Dictionary& info, const std::string&) {
    const plist::Value* subscribed = info.get("email_subscription");
    // This asks whether the entry holds a boolean, not whether it is true: a reply of false passes
    // and clears the box. A failed reply, or a missing or non-boolean entry, leaves the cached
    // state standing.
    if (!success || !subscribed || !subscribed->asBool()) return;
    subscriptionOutlet_->setState(*subscribed->asBool() ? CorvaneCheckboxView::State::On
                                                        : CorvaneCheckboxView::State::Off);
    // The address is the one captured when the question was sent, so the answer is kept under the
    // account it was asked for. The agent is fetched afresh, since the reply comes later.
    if (auto proxy = agent()) SubscriptionCache::write(*proxy, email, *subscribed->asBool());
  });
}

void QBSSOUserProfile::viewDidAppear() {
  if (logOutOutlet_ && logOutOutlet_->focusPolicy() != Qt::NoFocus) logOutOutlet_->setFocus();
}

void QBSSOUserProfile::subscribe() {
  // The box's own state is the choice: On subscribes, any other state opts out.
  subscribeOrOptOut(subscriptionOutlet()->state() == CorvaneCheckboxView::State::On);
}

void QBSSOUserProfile::subscribeOrOptOut(bool subscribe) {
  if (!parent_) return;
  // The box stays off until the reply, so that a second click cannot send the opposite choice
  // while the first is on its way.
  subscriptionOutlet()->setEnabled(false);
  parent_->subscribeToEmailNotificationsWithResponse(
      subscribe, [this, subscribe](bool success, const plist::Dictionary&, const std::string&) {
        // Turned on before the result is looked at, so a failed request can be tried again.
        subscriptionOutlet_->setEnabled(true);
        if (!success) {
          errorMessageOutlet_->setStringValue(localized("SOMETHING_WENT_WRONG"));
          errorMessageOutlet_->show();
          return;
        }
        errorMessageOutlet_->hide();
        const auto email = parent_ ? parent_->email() : std::nullopt;
        if (auto proxy = agent(); proxy && email) SubscriptionCache::write(*proxy, *email, subscribe);
      });
}

void QBSSOUserProfile::logOut() {
  if (gSignOutInProgress || !parent_) return;
  // Set only after the early return, because nothing but the reply clears it: set earlier, a press
  // without a controller would block every later sign-out in the process.
  gSignOutInProgress = true;
  if (auto* analytics = parent_ ? parent_->analytics() : nullptr) analytics->SSOLogoutButtonClicked();
  QBSSO* controller = parent_;
  // The reply captures the controller, a guarded pointer to the message line and the text already
  // localized, but not this object. If the view has gone by then, `message` is null and the text
  // is still at hand.
  controller->signOutManualAction(
      [controller, message = errorMessageOutlet_, noAnswer = localized("SOMETHING_WENT_WRONG")](
          bool succeeded, const plist::Dictionary&, const std::string& error) {
        controller->userSignOutUpdateFooter();
        // Cleared before the branches below, so that a sign-out without an answer can be pressed
        // again.
        gSignOutInProgress = false;
        // No answer in time: the sheet stays, the sign-out not known to have happened; the
        // person reads the window's words, the log says why.
        if (!succeeded && error == QBSSO::kTimedOutError && message) {
          paneLog("QBSSO", 0, "QBSSO: the user's sign-out got no answer in time (%s)", error.c_str());
          message->setStringValue(noAnswer);
          message->show();
          // The message line was hidden until now, so the sheet has to be measured again to make
          // room for it.
          if (QBSSOSheet* sheet = controller->window()) sheet->fitContent();
          return;
        }
        // Reached on success, on a failure with another error, and on a timeout whose message line
        // is gone. In the two failing cases the notice follows, after the sheet has been told to
        // close.
        controller->close();
        // Signed out, but a secret the agent could not remove is still kept (a locked
        // keyring): the window's notice says so in its own words, the agent's go to the log.
        if (!succeeded) controller->showSignOutFailedModalWithCompletionBlock(error, {}, QBSSO::SignOutBy::User);
      },
      true);
}

}  // namespace prefpane
